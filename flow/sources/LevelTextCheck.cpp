// Checking a level text line by line with the level tools' reader and solver.
#include "flow/sources/LevelTextCheck.h"

#include "tools/level_text.h"
#include "tools/solver.h"

namespace LevelTextCheck {

namespace {

// Check splits the text at line feeds and takes each line through reading, a board check and the
// solver. The order matters, because the last two need the board that the reader made. The first
// failure ends the check through Bad, so a result never lists more than one problem.
Result Bad(int line, const std::string& why) {
    Result r;
    r.badLine = line;
    r.error = line > 0 ? "line " + std::to_string(line) + ": " + why : why;
    return r;
}

bool Blank(std::string_view s) {
    for (char c : s)
        if (c != ' ' && c != '\t' && c != '\r') return false;
    return true;
}

}  // namespace

Result Check(std::string_view text) {
    using namespace tb::levels;
    const std::vector<std::string_view> pieces = splitLines(text);
    // Whatever follows the last line feed is not counted: two ended lines give three pieces and a
    // count of 2.
    const int lines = static_cast<int>(pieces.size()) - 1;
    if (!Blank(pieces.back()))
        return Bad(lines + 1, "no line feed after the last line, so it would never be loaded");
    if (lines < 1) return Bad(0, "no level at all");
    for (int i = 0; i < lines; ++i) {
        BoardResult read = readLevelLine(pieces[static_cast<std::size_t>(i)]);
        if (!read) return Bad(i + 1, read.error);
        const std::string problem = boardProblem(*read.board);
        if (!problem.empty()) return Bad(i + 1, problem);
        if (!solve(*read.board).solvable) return Bad(i + 1, "no way from the start into the hole");
    }
    Result r;
    r.ok = true;
    r.levels = lines;
    return r;
}

}  // namespace LevelTextCheck
