// tipbox-levels: checks, solves and generates the game's level texts; prints a daily level.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>

#include "tools/check.h"
#include "tools/daily_level.h"
#include "tools/generator.h"
#include "tools/level_code.h"
#include "tools/level_text.h"
#include "tools/solver.h"

namespace {

using namespace tb::levels;

// Level texts are a few kilobytes; anything far larger is not one, and reading it all
// would only stall.
constexpr std::size_t kMaxTextBytes = 8u << 20;

// Gives the whole file as bytes, or nothing once the reason has gone to standard error, so callers
// just exit with 1. An empty file is not a failure: it comes back as an empty string.
std::optional<std::string> readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::cerr << "tipbox-levels: cannot open " << path << "\n";
        return std::nullopt;
    }
    std::string text;
    char buffer[65536];
    // The last read usually comes up short, which makes the stream test false although bytes did
    // arrive; the gcount test keeps that tail. A file of 70000 bytes gives 65536, then a failed
    // read with 4464 still to append, then a count of 0 that ends the loop.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        text.append(buffer, static_cast<std::size_t>(in.gcount()));
        // Tested after each append, so the text never grows more than one buffer past the limit.
        // Exactly 8 MiB still passes.
        if (text.size() > kMaxTextBytes) {
            std::cerr << "tipbox-levels: " << path << " is too large for a level text\n";
            return std::nullopt;
        }
    }
    // Reaching the end sets the eof and fail bits on every normal run, so only the bad bit tells a
    // real read error from the end of the file.
    if (in.bad()) {
        std::cerr << "tipbox-levels: cannot read " << path << "\n";
        return std::nullopt;
    }
    return text;
}

// A flag from the command line wins over detection. The parser refuses both flags together, so
// their order here decides nothing.
LevelFormat formatOf(const std::string& text, bool tiles, bool main) {
    if (tiles) return LevelFormat::TileList;
    if (main) return LevelFormat::LevelText;
    return detectFormat(text);
}

const char* formatName(LevelFormat f) {
    return f == LevelFormat::LevelText ? "main level text" : "tile list";
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Checks, solves and generates Tipbox level texts."};
    // Exactly one subcommand must be given. The code after the parse relies on it: once check,
    // solve and daily are ruled out, generate is what remains.
    app.require_subcommand(1);

    // These three are bound to options of several subcommands; since one subcommand runs at a
    // time, they can share the storage.
    std::string file;
    bool tiles = false;
    bool mainText = false;

    auto* check = app.add_subcommand("check", "Check that every level is sound and solvable");
    check->add_option("FILE", file, "level text")->required();
    auto* checkTiles = check->add_flag("--tiles", tiles, "read a tile list");
    check->add_flag("--main", mainText, "read a main level text")->excludes(checkTiles);

    int number = 0;
    auto* solveCmd = app.add_subcommand("solve", "Print an optimal move string for a level");
    solveCmd->add_option("FILE", file, "level text")->required();
    solveCmd->add_option("N", number, "level number (line number in a tile list)")
        ->required()
        ->check(CLI::Range(1, 1000000));
    auto* solveTiles = solveCmd->add_flag("--tiles", tiles, "read a tile list");
    solveCmd->add_flag("--main", mainText, "read a main level text")->excludes(solveTiles);
    bool code = false;
    solveCmd->add_flag("--code", code, "print the level's code for a link instead");

    int count = 0;
    std::uint64_t seed = 0;
    std::string output;
    std::string date;
    auto* daily = app.add_subcommand("daily", "Print a day's daily level: its code, par and way");
    daily->add_option("DATE", date, "the day, YYYY-MM-DD")->required();

    auto* generate = app.add_subcommand("generate", "Generate a level text from a seed");
    generate->add_option("--count", count, "number of levels")
        ->required()
        ->check(CLI::Range(1, 2000));
    generate->add_option("--seed", seed, "seed; the same seed gives the same text")->required();
    generate->add_flag("--tiles", tiles, "write a tile list instead of the main level text");
    generate->add_option("-o,--output", output, "write to this file instead of standard output");

    // On a parse error or a help request this macro returns from main with the parser's exit
    // status, so nothing below sees unvalidated options.
    CLI11_PARSE(app, argc, argv);

    if (check->parsed()) {
        const auto text = readText(file);
        if (!text) return 1;
        const LevelFormat format = formatOf(*text, tiles, mainText);
        const CheckReport report = checkLevels(*text, format);
        std::cout << file << " (" << formatName(format) << ")\n" << describe(report);
        return report.ok() ? 0 : 1;
    }

    if (solveCmd->parsed()) {
        const auto text = readText(file);
        if (!text) return 1;
        const auto levels = readLevels(*text, formatOf(*text, tiles, mainText));
        // The option's range keeps the number at 1 or more; only the file can tell the upper
        // bound. With 3 levels, number 3 reads index 2 and number 4 stops here.
        if (number > static_cast<int>(levels.size())) {
            std::cerr << "tipbox-levels: there are " << levels.size() << " levels\n";
            return 1;
        }
        const BoardResult& level = levels[static_cast<std::size_t>(number - 1)];
        if (!level) {
            std::cerr << "tipbox-levels: level " << number << ": " << level.error << "\n";
            return 1;
        }
        // Solved even when only the code is wanted, so a level without a solution ends in an error
        // instead of a code.
        const Solution s = solve(*level.board);
        if (!s.solvable) {
            const std::string why = boardProblem(*level.board);
            std::cerr << "tipbox-levels: level " << number << " is "
                      << (why.empty() ? "unsolvable" : why) << "\n";
            return 1;
        }
        std::cout << (code ? encodeLevelCode(*level.board) : s.moves) << "\n";
        return 0;
    }

    if (daily->parsed()) {
        int y = 0, m = 0, d = 0;
        char tail = 0;
        // The extra character catches anything after the day: "2026-12-31" converts 3 fields,
        // while "2026-1-2xx", also 10 long, converts 4 and is refused. Month and day ranges are
        // not tested here.
        if (date.size() != 10 ||
            std::sscanf(date.c_str(), "%4d-%2d-%2d%c", &y, &m, &d, &tail) != 3) {
            std::cerr << "tipbox-levels: expected a date like 2026-12-31, not " << date << "\n";
            return 1;
        }
        const auto level = dailyLevel(y, m, d);
        if (!level) {
            std::cerr << "tipbox-levels: no daily level for " << date << "\n";
            return 1;
        }
        std::cout << encodeLevelCode(level->board) << " " << level->par << " "
                  << solve(level->board).moves << "\n";
        return 0;
    }

    const std::string text =
        generateText(count, seed, tiles ? LevelFormat::TileList : LevelFormat::LevelText);
    if (output.empty()) {
        std::cout << text;
        // Flushed before the stream is tested, so a failed write of buffered text still shows in
        // the exit status.
        std::cout.flush();
        return std::cout ? 0 : 1;
    }
    std::ofstream out(output, std::ios::binary | std::ios::trunc);
    out << text;
    // Closing writes out what is buffered and sets the fail bit if that goes wrong, so the one
    // test below covers opening, writing and closing.
    out.close();
    if (!out) {
        std::cerr << "tipbox-levels: cannot write " << output << "\n";
        return 1;
    }
    return 0;
}
