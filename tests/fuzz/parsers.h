// Every parser of outside input, as one function each that takes arbitrary bytes. Shared by
// the deterministic mutation suite (run by ctest, also under the sanitizers) and by the
// libFuzzer targets (built with clang: -DTIPBOX_FUZZ=ON).
#pragma once

#include <string_view>
#include <vector>

namespace tb::fuzz {

struct Parser {
    const char* name;
    void (*run)(std::string_view input);  // must never crash, hang or trip a sanitizer
    std::vector<const char*> seeds;       // well-formed inputs the mutations start from
};

// The parsers: level texts (the game's loader helpers and the tools' readers), settings
// files, HTTP dates, stored time stamps, web addresses, move strings.
const std::vector<Parser>& parsers();

}  // namespace tb::fuzz
