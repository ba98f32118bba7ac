// Readers and writers for the two level texts: one code per tile, and the tile list.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/board.h"

namespace tb::levels {

// A board read from one line, or why the line is no level. Readers take untrusted text and
// never throw or crash.
struct BoardResult {
    std::optional<Board> board;
    std::string error;

    explicit operator bool() const { return board.has_value(); }
};

// Splits at every line feed and keeps every piece, the last one too.
std::vector<std::string_view> splitLines(std::string_view text);

// A whole decimal number with white space around it, as the game reads numbers.
std::optional<long> parseWholeNumber(std::string_view text);

// --- The main level text: a line per level, 54 codes "0" hidden, "1" shown, "2" start, "3"
// hole. The text ends with a line feed; the piece after the last one is never a level.

// The levels of a text as the game sees them (the last piece dropped).
std::vector<std::string_view> levelTextLines(std::string_view text);
BoardResult readLevelLine(std::string_view line);
std::string writeLevelLine(const Board& board);
std::string writeLevelText(const std::vector<Board>& levels);

// --- The tile list: start tile, taken-away tiles, hole tile, numbered 1..54 row by row.
// Line k is level k; line 0 is never played; no line feed after the last line.

BoardResult readTileListLine(std::string_view line);
std::string writeTileListLine(const Board& board);
// Line 0 repeats level 1, so that a build of line 0 still shows a sound board.
std::string writeTileListText(const std::vector<Board>& levels);

// --- Both texts.

enum class LevelFormat { LevelText, TileList };

// A text whose first line holds 54 codes is a main level text; anything else a tile list.
LevelFormat detectFormat(std::string_view text);

// Every level of a text, level 1 first, as the game would number them.
std::vector<BoardResult> readLevels(std::string_view text, LevelFormat format);

}  // namespace tb::levels
