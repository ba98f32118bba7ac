// A level as a short code for links: the 54 tile codes packed (tiles, start, hole) in 14
// base-32 letters and two check letters. Pure; decoding takes untrusted text and never throws.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "tools/board.h"

namespace tb::levels {

inline constexpr std::size_t kLevelCodeLength = 16;

// The code of a playable board (boardProblem empty); empty for a board that is not.
std::string encodeLevelCode(const Board& board);

struct LevelCodeResult {
    std::optional<Board> board;
    std::string error;  // why the code was refused, in words a player can read

    explicit operator bool() const { return board.has_value(); }
};

// Reads a code (letters in either case; spaces and dashes between them are skipped). Refuses a
// code of the wrong length, a letter outside the alphabet, a wrong check letter, bits that no
// encoder writes and a board that cannot be played.
LevelCodeResult decodeLevelCode(std::string_view code);

// As decodeLevelCode, and the solver must win the level.
LevelCodeResult decodeWinnableLevelCode(std::string_view code);

// The page's link for a code: base + "#level=" + code.
std::string levelLink(std::string_view base, std::string_view code);
// The code in an address's fragment ("#level=CODE", with or without the '#', other keys
// joined by '&' allowed); none when the fragment names no level.
std::optional<std::string> levelCodeInFragment(std::string_view fragment);

}  // namespace tb::levels
