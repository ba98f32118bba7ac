// The play aids' costs in the real main scene: a hint's tap (the solver from the block's pose
// and the arrow put down), a level code's check and play, the move counter's work at a load.
#include <benchmark/benchmark.h>

#include "bench/support/bench_world.h"
#include "content/aids/HintButton.h"
#include "content/aids/LevelMap.h"
#include "content/aids/SharedLevel.h"
#include "flow/Game.h"
#include "platform/tween.h"
#include "tools/level_code.h"
#include "tools/level_text.h"

namespace {

using tb::bench::BenchWorld;
using tb::bench::kFrame;

tb::content::HintButton& HintOf(tb::World& world) {
    return *world.findAny("HintRoot")->getComponent<tb::content::HintButton>();
}

// The tap on the bulb on each shipped level tried: level 200 (the last, a long way) and 9.
void BM_HintTap(benchmark::State& state) {
    const int level = static_cast<int>(state.range(0));
    BenchWorld b(kMainSceneName, {{"UIShowLevelCount", level}});
    for (int i = 0; i < 60; ++i) b.world->frame(kFrame);
    auto& hint = HintOf(*b.world);
    for (auto _ : state) {
        auto move = hint.ShowHint();
        benchmark::DoNotOptimize(move);
        if (!move) state.SkipWithError("no hint");
    }
}
BENCHMARK(BM_HintTap)->Arg(9)->Arg(200)->Unit(benchmark::kMicrosecond);

// A level's code checked (decoded and solved) and put on the board, as a link opens it.
void BM_PlaySharedCode(benchmark::State& state) {
    BenchWorld b(kMainSceneName, {{"UIShowLevelCount", 20}});
    auto* game = Game::instance;
    const std::string code =
        tb::levels::encodeLevelCode(*tb::levels::readLevelLine(game->Levels[199]).board);
    auto& shared = *b.world->findAny("SharedLevelRoot")->getComponent<tb::content::SharedLevel>();
    for (auto _ : state) {
        if (!shared.PlayCode(code)) state.SkipWithError("refused");
        b.world->frame(kFrame);
    }
}
BENCHMARK(BM_PlaySharedCode)->Unit(benchmark::kMicrosecond);

// The level map opened on a player at level 200 with a best on every level (20 cards, each
// par solved), and the frame after it.
void BM_OpenLevelMap(benchmark::State& state) {
    BenchWorld b(kMainSceneName, {{"UIShowLevelCount", 200}});
    for (int level = 1; level < 200; ++level)
        b.store.setInt("bestMoves" + std::to_string(level), 9);
    auto& map = *b.world->findAny("LevelMapUI")->getComponent<tb::content::LevelMap>();
    for (auto _ : state) {
        map.Open();
        b.world->frame(kFrame);
        map.Close();
    }
}
BENCHMARK(BM_OpenLevelMap)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
