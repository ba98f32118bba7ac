// Checking a level text line by line with the level tools' reader and solver.
#include "flow/sources/LevelTextCheck.h"

#include <algorithm>

#include "tools/level_text.h"
#include "tools/solver.h"

namespace LevelTextCheck {

namespace {

// Lines count from 1; 0 stands for the text as a whole and puts no "line N: " before the reason.
Result Bad(int line, const std::string& why) {
    Result r;
    r.badLine = line;
    r.error = line > 0 ? "line " + std::to_string(line) + ": " + why : why;
    return r;
}

// An empty piece is blank too, and so is a lone carriage return.
bool Blank(std::string_view s) {
    for (char c : s)
        if (c != ' ' && c != '\t' && c != '\r') return false;
    return true;
}

}  // namespace

// Refusals that need no reading of levels are settled here with done_ set, so a later step()
// returns at once. The text must outlive the checker, which reads it in place.
Checker::Checker(std::string_view text) {
    // Counted before anything is split: an oversized text costs one pass over its bytes.
    const auto feeds = std::count(text.begin(), text.end(), '\n');
    if (text.size() > kMaxTextBytes || feeds > kMaxLevels) {
        done_ = true;
        result_ =
            Bad(0, feeds > kMaxLevels ? std::to_string(feeds) + " levels, more than the " +
                                            std::to_string(kMaxLevels) + " a text may hold"
                                      : std::to_string(text.size()) + " bytes, more than the " +
                                            std::to_string(kMaxTextBytes) + " a text may hold");
        return;
    }
    pieces_ = tb::levels::splitLines(text);
    // The piece after the last feed is not a level: two lines that each end in a feed give three
    // pieces and lines_ = 2.
    lines_ = static_cast<int>(pieces_.size()) - 1;
    if (!Blank(pieces_.back())) {
        done_ = true;
        result_ = Bad(lines_ + 1, "no line feed after the last line, so it would never be loaded");
    } else if (lines_ < 1) {
        done_ = true;
        result_ = Bad(0, "no level at all");
    }
}

// Checks at most `lines` levels and keeps its place in next_, so the work can be spread over many
// calls. The first bad line ends the whole check.
bool Checker::step(int lines) {
    using namespace tb::levels;
    for (int n = 0; !done_ && n < lines; ++n) {
        if (next_ >= lines_) {
            done_ = true;
            result_.ok = true;
            result_.levels = lines_;
            break;
        }
        const int i = next_++;
        BoardResult read = readLevelLine(pieces_[static_cast<std::size_t>(i)]);
        if (!read) {
            done_ = true;
            result_ = Bad(i + 1, read.error);
            break;
        }
        // The solver comes last and sees only boards that were read and have no problem of their
        // own.
        const std::string problem = boardProblem(*read.board);
        if (!problem.empty()) {
            done_ = true;
            result_ = Bad(i + 1, problem);
            break;
        }
        if (!solve(*read.board).solvable) {
            done_ = true;
            result_ = Bad(i + 1, "no way from the start into the hole");
            break;
        }
    }
    // Catches a call whose budget ran out exactly on the last line: 64 levels and step(64) finish
    // in this call, not in one more.
    if (!done_ && next_ >= lines_) {
        done_ = true;
        result_.ok = true;
        result_.levels = lines_;
    }
    return done_;
}

Result Check(std::string_view text) {
    Checker checker(text);
    // The whole check in one go; each round moves next_ on or sets done_, so the loop ends.
    while (!checker.step(1 << 20)) {
    }
    return checker.result();
}

}  // namespace LevelTextCheck
