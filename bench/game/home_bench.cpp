// What the IQ panel costs: one refresh of it (the store reads, the strips' colours, the texts),
// and one frame with the panel open while two claims count up and a day card turns.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/support/bench_world.h"
#include "content/MainScene.h"
#include "flow/Game.h"
#include "kits/disk_files.h"
#include "platform/log.h"
#include "platform/scene.h"
#include "platform/store.h"

namespace {

using tb::bench::kFrame;

// The main scene with the IQ tasks open and both tasks far along.
struct Bench : tb::bench::BenchWorld {
    Bench()
        : BenchWorld(
              kMainSceneName,
              {{"hasIQ", 2}, {"task1CompleteLevelCount", 12}, {"task2CompleteStepCount", 500}}) {}
};

void BM_UpdateIQUIShow(benchmark::State& state) {
    Bench b;
    Game* game = Game::instance;
    for (auto _ : state) game->UpdateIQUIShow();
}
BENCHMARK(BM_UpdateIQUIShow)->Unit(benchmark::kMicrosecond);

void BM_FrameIQPanelCountingUp(benchmark::State& state) {
    Bench b;
    Game* game = Game::instance;
    game->OnClickIQBtn();
    for (auto _ : state) {
        // Two claims' count-ups running side by side, started again whenever they end.
        if (game->runningSequenceCount("StartAddIQInIQUI") == 0) {
            game->todayTask1HasClaimIQ = game->todayTask2HasClaimIQ = 0;
            game->OnClickIQTask1ClaimBtn();
            game->OnClickIQTask2ClaimBtn();
        }
        b.world->frame(kFrame);
    }
}
BENCHMARK(BM_FrameIQPanelCountingUp)->Unit(benchmark::kMicrosecond);

}  // namespace
