// What the main scene costs: building it (start-up), one LoadLevel of a shipped level (the
// level file is read and split again, as every load does), and one frame while a roll runs.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/support/bench_world.h"
#include "content/MainScene.h"
#include "core/PlayerControl.h"
#include "flow/Game.h"
#include "kits/disk_files.h"
#include "platform/gestures.h"
#include "platform/log.h"
#include "platform/scene.h"
#include "platform/store.h"

namespace {

using tb::bench::kFrame;

// The main scene on the shipped content, a memory store and the engine's quiet defaults.
struct Bench : tb::bench::BenchWorld {
    explicit Bench(int level) : BenchWorld(kMainSceneName, {{"UIShowLevelCount", level}}) {}
};

void BM_BuildMainScene(benchmark::State& state) {
    for (auto _ : state) {
        Bench b(1);
        benchmark::DoNotOptimize(b.world->objectCount());
    }
}
BENCHMARK(BM_BuildMainScene)->Unit(benchmark::kMillisecond);

void BM_LoadLevel(benchmark::State& state) {
    Bench b(3);
    Game* game = Game::instance;
    if (!game || game->maxLevelCount < 1) {
        state.SkipWithError("no levels in the shipped content");
        return;
    }
    int level = 3;
    for (auto _ : state) {
        game->LoadLevel(level);
        level = level % game->maxLevelCount + 1;
    }
    state.counters["levels"] = game->maxLevelCount;
}
BENCHMARK(BM_LoadLevel)->Unit(benchmark::kMicrosecond);

// Frames of play in which a roll is under way: a new swipe is queued whenever the block is
// still, alternating right and left so it rolls back and forth on its start row.
void BM_FrameDuringRoll(benchmark::State& state) {
    Bench b(3);
    Game* game = Game::instance;
    PlayerControl* pc = PlayerControl::instance;
    if (!game || !pc) {
        state.SkipWithError("the main scene has no block");
        return;
    }
    // A row of six tiles with the block at its left end, so right and left always roll.
    std::string line;
    for (int i = 0; i < 54; ++i) {
        const char* code = i == 24 ? "2" : (i > 24 && i < 30 ? "1" : (i == 50 ? "3" : "0"));
        line += (i ? "," : "") + std::string(code);
    }
    game->LocalLevelDataPath.clear();
    game->LocalLevelDataText = line + "\n" + line + "\n" + line + "\n";
    game->LoadLevel(3);
    bool right = true;
    std::int64_t rollingFrames = 0, frames = 0;
    for (auto _ : state) {
        if (!pc->isTurning && b.world->input().empty()) {
            b.world->input().swipe(right ? tb::SwipeDirection::Right : tb::SwipeDirection::Left);
            right = !right;
        }
        b.world->frame(kFrame);
        ++frames;
        rollingFrames += pc->isTurning ? 1 : 0;
    }
    state.counters["rolling_share"] =
        frames ? static_cast<double>(rollingFrames) / static_cast<double>(frames) : 0.0;
}
BENCHMARK(BM_FrameDuringRoll)->Unit(benchmark::kMicrosecond);

}  // namespace
