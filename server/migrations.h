// The schema, as numbered steps both stores apply in order (portable SQL, ? placeholders).
#pragma once

#include <vector>

namespace tb::server {

struct Migration {
    int version;
    std::vector<const char*> statements;
};

// Every step so far; a store at version n applies the steps above n, each in one transaction.
const std::vector<Migration>& migrations();

}  // namespace tb::server
