// Level text parsing by the game's own reading rules, strict where a tool must flag mistakes.
#include "tools/level_text.h"

#include <array>

namespace tb::levels {

namespace {

// Compares with six fixed characters, so the result does not depend on the locale and a negative
// char is no problem, as it would be for std::isspace.
bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// N separators give N + 1 parts, empty ones included, so even an empty text yields one part and
// callers may use front() or pop_back() unchecked. The parts are views into `text` and must not
// outlive its storage.
std::vector<std::string_view> splitAt(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    std::size_t from = 0;
    for (;;) {
        const std::size_t at = text.find(separator, from);
        if (at == std::string_view::npos) {
            parts.push_back(text.substr(from));
            return parts;
        }
        parts.push_back(text.substr(from, at - from));
        from = at + 1;
    }
}

// Keeps error texts readable when a line holds binary junk.
std::string shown(std::string_view code) {
    std::string out = "\"";
    for (char c : code.substr(0, 12)) {
        // Bytes from 0x80 up are negative where char is signed and large where it is not; either
        // way they fail this test and are escaped.
        if (c >= 0x20 && c < 0x7f) {
            out.push_back(c);
        } else {
            static constexpr char kHex[] = "0123456789abcdef";
            // Without the unsigned cast a negative char would give a negative index into kHex.
            const auto u = static_cast<unsigned char>(c);
            out += "\\x";
            out.push_back(kHex[u >> 4]);
            out.push_back(kHex[u & 15]);
        }
    }
    if (code.size() > 12) out += "...";
    return out + "\"";
}

}  // namespace

std::vector<std::string_view> splitLines(std::string_view text) {
    return splitAt(text, '\n');
}

// Trims both ends, takes one optional sign, then accepts digits alone: " +07 " gives 7, while "",
// "-" and "1 2" give nullopt. Callers check the range themselves.
std::optional<long> parseWholeNumber(std::string_view text) {
    std::size_t b = 0;
    std::size_t e = text.size();
    while (b < e && isSpace(text[b])) ++b;
    while (e > b && isSpace(text[e - 1])) --e;
    text = text.substr(b, e - b);
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        // Any number this large is out of every range we read; stop before it overflows.
        if (value > 100000000L) return std::nullopt;
        // The largest value let through is 100000000, so this reaches at most 1000000009, which
        // fits even a 32-bit long.
        value = value * 10 + (c - '0');
    }
    return negative ? -value : value;
}

std::vector<std::string_view> levelTextLines(std::string_view text) {
    auto lines = splitLines(text);
    // Drops the last piece whether or not it is empty: "a\nb" yields just "a".
    lines.pop_back();
    return lines;
}

// The board is stored in the result at the very end, so each early return leaves an error and no
// board. An empty line splits into one empty code and fails the count check.
BoardResult readLevelLine(std::string_view line) {
    const auto codes = splitAt(line, ',');
    BoardResult result;
    if (codes.size() != static_cast<std::size_t>(kCells)) {
        result.error = std::to_string(codes.size()) + " codes, not " + std::to_string(kCells);
        return result;
    }
    Board board;
    int starts = 0;
    int holes = 0;
    for (int i = 0; i < kCells; ++i) {
        const std::string_view text = codes[static_cast<std::size_t>(i)];
        int code = -1;
        // Exact text means " 2" is refused here, while the last code goes through
        // parseWholeNumber, so a line ending in "\r" still reads.
        if (i + 1 < kCells) {
            // Every code but the last is compared as exact text.
            if (text.size() == 1 && text[0] >= '0' && text[0] <= '3') code = text[0] - '0';
        } else if (const auto n = parseWholeNumber(text); n && *n >= 0 && *n <= 3) {
            code = static_cast<int>(*n);
        }
        if (code < 0) {
            result.error = "tile " + std::to_string(i) + ": unknown code " + shown(text);
            return result;
        }
        // The start cell counts as a tile and the hole cell does not; readTileListLine builds
        // boards by the same rule.
        board.tiles[static_cast<std::size_t>(i)] = code == 1 || code == 2;
        if (code == 2) {
            ++starts;
            board.start = i;
        }
        if (code == 3) {
            ++holes;
            board.hole = i;
        }
    }
    // With duplicates board.start holds the last one seen, so the counts must be checked before
    // the board is handed out.
    if (starts != 1) {
        result.error = std::to_string(starts) + " starts (code 2), not 1";
        return result;
    }
    if (holes != 1) {
        result.error = std::to_string(holes) + " holes (code 3), not 1";
        return result;
    }
    result.board = board;
    return result;
}

std::string writeLevelLine(const Board& board) {
    std::string line;
    line.reserve(2 * kCells);
    for (int i = 0; i < kCells; ++i) {
        if (i > 0) line.push_back(',');
        char code = board.tiles[static_cast<std::size_t>(i)] ? '1' : '0';
        if (i == board.start) code = '2';
        if (i == board.hole) code = '3';
        line.push_back(code);
    }
    return line;
}

// The line feed after each level leaves an empty last piece, which is the one levelTextLines
// drops, so no level is lost on reading back.
std::string writeLevelText(const std::vector<Board>& levels) {
    std::string text;
    for (const Board& b : levels) text += writeLevelLine(b) + '\n';
    return text;
}

// Position decides the meaning: "5,7,9" puts the start on cell 4, takes away the tile of cell 6
// and makes cell 8 the hole. Entries count from 1, cells from 0.
BoardResult readTileListLine(std::string_view line) {
    const auto parts = splitAt(line, ',');
    BoardResult result;
    if (parts.size() < 2) {
        result.error = "needs a start tile and a hole tile";
        return result;
    }
    if (parts.size() > static_cast<std::size_t>(kCells)) {
        result.error = std::to_string(parts.size()) + " entries, more than the board's tiles";
        return result;
    }
    Board board;
    board.tiles.fill(true);
    std::array<bool, kCells> listed{};
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const auto n = parseWholeNumber(parts[i]);
        if (!n || *n < 1 || *n > kCells) {
            result.error = "entry " + std::to_string(i) + ": " + shown(parts[i]) +
                           " is no tile number 1.." + std::to_string(kCells);
            return result;
        }
        const int cell = static_cast<int>(*n) - 1;
        // Refusing repeats also keeps the start from being taken away or doubling as the hole.
        if (listed[static_cast<std::size_t>(cell)]) {
            result.error = "tile " + std::to_string(*n) + " listed twice";
            return result;
        }
        listed[static_cast<std::size_t>(cell)] = true;
        if (i == 0) {
            board.start = cell;
        } else {
            // Runs for the last entry too, so the hole cell ends up without a tile.
            board.tiles[static_cast<std::size_t>(cell)] = false;
            if (i + 1 == parts.size()) board.hole = cell;
        }
    }
    result.board = board;
    return result;
}

// Taken-away tiles come out in ascending order whatever order they were read in: "5,9,7,20" is
// written back as "5,7,9,20". Start and hole are skipped in the loop because they have their own
// places at the ends.
std::string writeTileListLine(const Board& board) {
    std::string line = std::to_string(board.start + 1);
    for (int i = 0; i < kCells; ++i) {
        if (i == board.hole || i == board.start || board.tiles[static_cast<std::size_t>(i)])
            continue;
        line += ',' + std::to_string(i + 1);
    }
    line += ',' + std::to_string(board.hole + 1);
    return line;
}

std::string writeTileListText(const std::vector<Board>& levels) {
    std::string text;
    if (levels.empty()) return text;
    text = writeTileListLine(levels.front());
    // The loop begins again at the first level, so a single level gives two equal lines.
    for (const Board& b : levels) text += '\n' + writeTileListLine(b);
    return text;
}

LevelFormat detectFormat(std::string_view text) {
    const std::string_view first = splitLines(text).front();
    return splitAt(first, ',').size() == static_cast<std::size_t>(kCells) ? LevelFormat::LevelText
                                                                          : LevelFormat::TileList;
}

// Lines that fail to parse stay in the list as errors, so index k remains level k + 1 and later
// levels keep their numbers.
std::vector<BoardResult> readLevels(std::string_view text, LevelFormat format) {
    std::vector<BoardResult> levels;
    if (format == LevelFormat::LevelText) {
        for (std::string_view line : levelTextLines(text)) levels.push_back(readLevelLine(line));
    } else {
        const auto lines = splitLines(text);
        for (std::size_t i = 1; i < lines.size(); ++i) levels.push_back(readTileListLine(lines[i]));
    }
    return levels;
}

}  // namespace tb::levels
