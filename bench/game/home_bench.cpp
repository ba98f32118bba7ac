// What the IQ panel costs: one refresh of it (the store reads, the strips' colours, the texts),
// and one frame with the panel open while two claims count up and a day card turns.
#include <benchmark/benchmark.h>

#include <memory>

#include "content/MainScene.h"
#include "flow/Game.h"
#include "kits/disk_files.h"
#include "platform/log.h"
#include "platform/scene.h"
#include "platform/store.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

struct Bench {
    Bench() : files(TIPBOX_CONTENT_DIR, "/nonexistent-tipbox-bench", &log) {
        store.setInt("hasIQ", 2);
        store.setInt("task1CompleteLevelCount", 12);
        store.setInt("task2CompleteStepCount", 500);
        tb::Services services;
        services.store = &store;
        services.files = &files;
        services.log = &log;
        world = std::make_unique<tb::World>(services, 1);
        registerScenes(*world);
        world->loadScene(kMainSceneName);
        world->frame(kFrame);
    }
    tb::Log log;
    tb::MemoryStore store;
    tb::DiskFiles files;
    std::unique_ptr<tb::World> world;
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
