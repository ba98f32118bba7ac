// How long the solver takes over every shipped level, and for one hint.
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/daily_level.h"
#include "tools/level_text.h"
#include "tools/solver.h"

namespace {

using namespace tb::levels;

// Reads the whole file, lets the text itself decide the format, and keeps just the entries that
// parsed. A bad level is dropped silently, so the result can be shorter than the file's list.
std::vector<Board> shipped(const char* name) {
    // Binary mode hands the parser the bytes unchanged, line endings included.
    std::ifstream in(std::string(TIPBOX_TOOLS_REPO_DIR) + "/content/Resources/" + name,
                     std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    const std::string s = text.str();
    std::vector<Board> boards;
    for (const BoardResult& r : readLevels(s, detectFormat(s)))
        if (r) boards.push_back(*r.board);
    return boards;
}

void solveAll(benchmark::State& state, const char* name) {
    const std::vector<Board> boards = shipped(name);
    // There is no return here, but a skipped state makes the loop below run zero times.
    if (boards.empty()) state.SkipWithError("no shipped levels found");
    int moves = 0;
    for (auto _ : state) {
        // Reset on each pass, so the counter reports one pass however many iterations run:
        // solutions of 5 and 8 moves give 13, not 13 times the iterations.
        moves = 0;
        for (const Board& b : boards) {
            const Solution s = solve(b);
            benchmark::DoNotOptimize(s.moves.data());
            moves += s.length;
        }
    }
    state.counters["levels"] = static_cast<double>(boards.size());
    state.counters["moves"] = moves;
}

void BM_SolveShippedLevelData(benchmark::State& state) {
    solveAll(state, "LevelData.txt");
}
void BM_SolveShippedTileLevels(benchmark::State& state) {
    solveAll(state, "TileLevels.txt");
}

// The whole check's work per level: solution, ways, traps and the open-board length.
void BM_AnalyseShippedLevelData(benchmark::State& state) {
    // Reading and parsing happen before the loop, so the timing holds analyse() alone.
    const std::vector<Board> boards = shipped("LevelData.txt");
    for (auto _ : state)
        for (const Board& b : boards) benchmark::DoNotOptimize(analyse(b).difficulty);
}

// A hint from the start of the hardest shipped level, as a hint button would ask.
void BM_HintOnTheLastLevel(benchmark::State& state) {
    const std::vector<Board> boards = shipped("LevelData.txt");
    if (boards.empty()) {
        state.SkipWithError("no shipped levels found");
        return;
    }
    // Takes the last board that parsed. The guard above must return, as back() on an empty vector
    // is undefined.
    const Board& b = boards.back();
    // startState(b) is called inside the loop, so building the start position is part of the
    // hint's measured cost.
    for (auto _ : state) benchmark::DoNotOptimize(hint(b, startState(b)));
}

// The daily puzzle's level of one date (a new date each time: nothing is cached).
void BM_DailyLevel(benchmark::State& state) {
    int day = 0;
    for (auto _ : state) {
        auto d = dailyLevel(2027, 1 + day % 12, 1 + day % 28);
        if (!d) state.SkipWithError("no daily level");
        benchmark::DoNotOptimize(d);
        ++day;
    }
}

BENCHMARK(BM_SolveShippedLevelData)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SolveShippedTileLevels)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnalyseShippedLevelData)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HintOnTheLastLevel)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DailyLevel)->Unit(benchmark::kMillisecond);

}  // namespace
