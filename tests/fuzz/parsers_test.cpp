// Every parser of outside input survives seeds mutated a few thousand ways: bytes flipped,
// cut, repeated, and tokens that parsers trip on spliced in. Deterministic, so a failure
// replays; the sanitizer build runs it too.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "tests/fuzz/parsers.h"

namespace {

// Inputs that tend to hit edge cases of number, date, JSON and address parsers.
const char* const kTokens[] = {
    "\n", "\r\n", ",",    " ",    "\0", "-",      "+",    "9999999999", "-0",  "GMT", "+0",
    "Z",  "T",    ":",    "{",    "}",  "[",      "\"",   "\\u0",       "://", "?",   "#",
    "@",  "%00",  "\xff", "\xc3", "31", "Feb 29", "0000", "24:60:60",   "2",   "3"};

std::string mutate(const std::string& seed, std::mt19937& rng) {
    std::string s = seed;
    int edits = 1 + static_cast<int>(rng() % 4);
    for (int e = 0; e < edits; ++e) {
        std::size_t at = s.empty() ? 0 : rng() % (s.size() + 1);
        switch (rng() % 6) {
            case 0:  // flip a byte
                if (!s.empty()) s[at % s.size()] = static_cast<char>(rng() & 0xff);
                break;
            case 1:  // cut
                s.erase(at, rng() % 8);
                break;
            case 2:  // repeat a piece
                s.insert(at, s.substr(at, rng() % 16));
                break;
            case 3: {  // splice a token
                std::string t = kTokens[rng() % (sizeof(kTokens) / sizeof(kTokens[0]))];
                if (t.empty()) t.push_back('\0');
                s.insert(at, t);
                break;
            }
            case 4:  // truncate
                s.resize(at);
                break;
            default:  // random bytes
                for (int i = 0; i < 4; ++i)
                    s.insert(s.begin() + at, static_cast<char>(rng() & 0xff));
                break;
        }
    }
    return s;
}

}  // namespace

TEST(Parsers, SurviveMutatedInput) {
    for (const auto& parser : tb::fuzz::parsers()) {
        SCOPED_TRACE(parser.name);
        std::mt19937 rng(20261223);
        for (const char* seed : parser.seeds) parser.run(seed);
        for (int i = 0; i < 3000; ++i) {
            const std::string seed = parser.seeds[rng() % parser.seeds.size()];
            parser.run(mutate(seed, rng));
        }
    }
}
