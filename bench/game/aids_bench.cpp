// The play aids' costs in the real main scene: a hint's tap (the solver from the block's pose
// and the arrow put down), a level code's check and play, the level map's opening, and the
// day's level made while frames go on.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "bench/support/bench_world.h"
#include "content/aids/DailyCard.h"
#include "content/aids/HintButton.h"
#include "content/aids/LevelMap.h"
#include "content/aids/SharedLevel.h"
#include "flow/Game.h"
#include "platform/tween.h"
#include "services/Ads.h"
#include "time/DateTime.h"
#include "time/MyDailyRewards.h"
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

// The day's level made after the server's date comes, frames going on meanwhile: on the worker
// (the desktop) and in slices of frames (the page without threads). Each round a new date.
// The counters: the longest frame while it was made (and the 99th percentile: the longest
// alone on a shared machine is mostly the scheduler's), and how many frames it took.
void BM_DailyLevelMade(benchmark::State& state) {
    const bool onWorker = state.range(0) != 0;
    BenchWorld b(kMainSceneName, {{"UIShowLevelCount", 20}});
    for (int i = 0; i < 60; ++i) b.world->frame(kFrame);
    auto& card = *b.world->findAny("DailyCardRoot")->getComponent<tb::content::DailyCard>();
    card.makeOnWorker = onWorker;
    tb::MyDailyRewards& time = *Ads::instance->myDailyRewards;
    int day = 0;
    std::vector<double> took;  // each frame's time, µs
    for (auto _ : state) {
        time.NowDateTime = *tb::DateTime::fromCivil(2027, 1 + day / 28, 1 + day % 28, 9, 0, 0);
        time.isInitialized = true;
        day = (day + 1) % (12 * 28);
        do {
            const auto start = std::chrono::steady_clock::now();
            b.world->frame(kFrame);
            const std::chrono::duration<double, std::micro> frame =
                std::chrono::steady_clock::now() - start;
            took.push_back(frame.count());
        } while (card.stage() != tb::content::DailyCard::Stage::Ready);
    }
    std::sort(took.begin(), took.end());
    state.counters["longest_frame_us"] = took.back();
    state.counters["p99_frame_us"] = took[took.size() * 99 / 100];
    state.counters["frames"] =
        benchmark::Counter(static_cast<double>(took.size()), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_DailyLevelMade)
    ->ArgName("worker")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
