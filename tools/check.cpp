// Runs every check on a level text and lays the results out as a table.
#include "tools/check.h"

#include <algorithm>
#include <cstdio>
#include <map>

namespace tb::levels {

namespace {

// Checks a level text first as raw lines, then board by board, and formats the outcome.
// checkLevels gives each board one row and sends its faults through fail, which feeds both the row
// and the flat problem list; describe then prints the finished report. A board that cannot be read
// or played skips the solver and the duplicate test but still gets its row, so numbering stays in
// step with the boards read.
std::string levelName(int n) {
    return "level " + std::to_string(n);
}

// The row keeps only its first reason while the list takes them all: an unsolvable duplicate shows
// "unsolvable" in its row and both faults in the list.
void fail(CheckReport& report, LevelCheck& level, std::string why) {
    if (level.error.empty()) level.error = why;
    report.problems.push_back(levelName(level.number) + ": " + why);
}

}  // namespace

bool wonByRightsAlone(const Board& board) {
    if (!boardProblem(board).empty()) return false;
    BlockState at = startState(board);
    // Each right roll moves the block on by at least one column, so this ends quickly.
    for (int i = 0; i < 2 * kColumns; ++i) {
        const Step step = applyMove(board, at, Move::Right);
        if (step.outcome == Outcome::Passed) return true;
        // A refusal leaves the pose unchanged, so another right swipe would be refused again; it
        // ends the try just as a fall does.
        if (step.outcome != Outcome::Rolled) return false;
        at = step.state;
    }
    return false;
}

CheckReport checkLevels(std::string_view text, LevelFormat format) {
    CheckReport report;
    report.format = format;
    const auto lines = splitLines(text);
    if (format == LevelFormat::LevelText) {
        if (!lines.back().empty())
            report.problems.push_back("the last line has no line feed, so the game never loads it");
    } else {
        // A lone empty line is let through here. The "\r" case catches a last line holding nothing
        // but a carriage return.
        if (lines.size() > 1 && (lines.back().empty() || lines.back() == "\r"))
            report.problems.push_back("the text ends with an empty line, which would be a level");
    }

    const auto boards = readLevels(text, format);
    if (boards.empty()) report.problems.push_back("no levels");
    std::map<std::string, int> seen;  // level line -> first level with it
    for (std::size_t i = 0; i < boards.size(); ++i) {
        LevelCheck level;
        level.number = static_cast<int>(i) + 1;
        const BoardResult& read = boards[i];
        if (!read) {
            fail(report, level, read.error);
            report.levels.push_back(std::move(level));
            continue;
        }
        const Board& board = *read.board;
        if (const std::string problem = boardProblem(board); !problem.empty()) {
            fail(report, level, problem);
            report.levels.push_back(std::move(level));
            continue;
        }
        level.analysis = analyse(board);
        // Refers into level, so it must not be used once level is moved into the report at the end
        // of the loop.
        const Solution& s = level.analysis.solution;
        if (!s.solvable) fail(report, level, "unsolvable");

        // emplace keeps an entry that is already there, so a third copy is also reported against
        // the first level, not the second.
        const auto [first, fresh] = seen.emplace(writeLevelLine(board), level.number);
        if (!fresh) fail(report, level, "the same board as " + levelName(first->second));

        // Winning by rights is not enough: the solver's own solution must hold nothing but R as
        // well.
        if (s.solvable && level.number == 1) {
            if (!wonByRightsAlone(board) || s.moves.find_first_not_of('R') != std::string::npos)
                fail(report, level, "not won by right swipes alone (solution " + s.moves + ")");
        }
        if (s.solvable && level.number == 2) {
            // The played count must equal the script's four letters, so a board already passed
            // after "RRD" fails.
            const ReplayResult r = replay(board, kLevel2Script);
            if (r.end != ReplayEnd::Passed || r.played != static_cast<int>(kLevel2Script.size()) ||
                s.moves != kLevel2Script)
                fail(report, level,
                     "not won by exactly " + std::string(kLevel2Script) + " (solution " + s.moves +
                         ")");
        }
        // Applies to levels 6, 12, 18 and so on, in the level text format only; 12 moves still
        // pass, 13 do not.
        if (s.solvable && format == LevelFormat::LevelText && level.number % 6 == 0 &&
            s.length > kSpecialLevelMaxMoves)
            fail(report, level,
                 "a special level needs " + std::to_string(s.length) + " moves, more than " +
                     std::to_string(kSpecialLevelMaxMoves));
        report.levels.push_back(std::move(level));
    }
    return report;
}

std::string describe(const CheckReport& report) {
    std::string out;
    char row[256];
    std::snprintf(row, sizeof row, "%5s %5s %6s %5s %8s %5s  %s\n", "level", "moves", "states",
                  "falls", "refusals", "ways", "solution");
    out += row;
    for (const LevelCheck& level : report.levels) {
        const Solution& s = level.analysis.solution;
        // Without a solution there are no figures worth a row, so the reason takes their place. A
        // solvable level with an error keeps its figures, and its reason appears only in the list
        // at the end.
        if (!level.error.empty() && !s.solvable) {
            std::snprintf(row, sizeof row, "%5d  %s\n", level.number, level.error.c_str());
            out += row;
            continue;
        }
        std::snprintf(row, sizeof row, "%5d %5d %6d %5d %8d %5d  %s\n", level.number, s.length,
                      s.states, s.falls, s.refusals, level.analysis.optimalPaths, s.moves.c_str());
        out += row;
    }

    // The ramp in blocks of twenty levels: shortest, mean and longest optimal length.
    out += "\noptimal lengths by level block:\n";
    // The last block may be shorter: 45 levels give 1-20, 21-40 and 41-45.
    for (std::size_t from = 0; from < report.levels.size(); from += 20) {
        const std::size_t to = std::min(report.levels.size(), from + 20);
        int lo = 1 << 30;
        int hi = -1;
        int sum = 0;
        int n = 0;
        for (std::size_t i = from; i < to; ++i) {
            const Solution& s = report.levels[i].analysis.solution;
            if (!s.solvable) continue;
            lo = std::min(lo, s.length);
            hi = std::max(hi, s.length);
            sum += s.length;
            ++n;
        }
        // A block with no solvable level is left out, which also keeps the mean below from
        // dividing by zero.
        if (n == 0) continue;
        // The printed range covers the whole block, while min, mean and max count its solvable
        // levels only.
        std::snprintf(row, sizeof row, "  levels %3zu-%3zu: min %2d  mean %5.1f  max %2d\n",
                      from + 1, to, lo, static_cast<double>(sum) / n, hi);
        out += row;
    }
    std::snprintf(row, sizeof row, "%zu levels, %zu problems\n", report.levels.size(),
                  report.problems.size());
    out += row;
    for (const std::string& p : report.problems) out += "  " + p + "\n";
    return out;
}

}  // namespace tb::levels
