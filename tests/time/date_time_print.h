// How a DateTime shows in a failed expectation: its fields, kind and reading, not raw bytes.
#pragma once

#include <ostream>

#include "time/DateTime.h"

namespace tb {

inline void PrintTo(const DateTime& t, std::ostream* os) {
    static constexpr const char* kKinds[] = {"unspecified", "utc", "local"};
    *os << t.toString() << "." << t.fraction() << " " << kKinds[static_cast<int>(t.kind()) % 3];
    if (t.isEarlierReading()) *os << " (first time round)";
}

}  // namespace tb
