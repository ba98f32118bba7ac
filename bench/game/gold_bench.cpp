// What the gold mode costs: building the gold scene (and switching to it from the main
// scene), one tile-list board build, and one frame of the coins flying to the counter.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/support/bench_world.h"
#include "content/GoldScene.h"
#include "content/MainScene.h"
#include "flow/shared/MyData.h"
#include "goldflow/GameControl.h"
#include "goldflow/SetLevels.h"
#include "kits/disk_files.h"
#include "platform/coinfly.h"
#include "platform/log.h"
#include "platform/scene.h"
#include "platform/store.h"

namespace {

using tb::bench::kFrame;

// The gold scene on the shipped content and a fresh store.
struct GoldBench : tb::bench::BenchWorld {
    GoldBench() : BenchWorld(kGoldSceneName) {}
};

void BM_GoldSceneBuild(benchmark::State& state) {
    for (auto _ : state) {
        GoldBench b;
        benchmark::DoNotOptimize(b.world->objectCount());
    }
}
BENCHMARK(BM_GoldSceneBuild)->Unit(benchmark::kMillisecond);

void BM_SwitchMainToGoldAndBack(benchmark::State& state) {
    GoldBench b;
    for (auto _ : state) {
        b.world->loadScene(kMainSceneName);
        b.world->frame(kFrame);
        b.world->loadScene(kGoldSceneName);
        b.world->frame(kFrame);
    }
}
BENCHMARK(BM_SwitchMainToGoldAndBack)->Unit(benchmark::kMillisecond);

void BM_TileListBoardBuild(benchmark::State& state) {
    GoldBench b;
    SetLevels* builder = SetLevels::instance;
    if (!builder) {
        state.SkipWithError("no builder in the scene");
        return;
    }
    int k = 1;
    for (auto _ : state) {
        MyData::CurrentLevelCount = k;
        builder->SettingLevels();
        k = k % MyData::AllLevelsCount + 1;
    }
}
BENCHMARK(BM_TileListBoardBuild)->Unit(benchmark::kMicrosecond);

void BM_CoinFlyFrame(benchmark::State& state) {
    GoldBench b;
    // The pass panel's coin flight, on its own object over the panel.
    tb::GameObject* flight = b.world->findAny("GoldCoinFly");
    tb::CoinFly* fly = flight ? flight->getComponent<tb::CoinFly>() : nullptr;
    if (!fly) {
        state.SkipWithError("no coin-fly effect in the scene");
        return;
    }
    fly->play(19);  // the largest reward roll
    b.world->frame(kFrame);
    for (auto _ : state) {
        if (fly->flyingCount() == 0) {
            state.PauseTiming();
            fly->play(19);
            state.ResumeTiming();
        }
        b.world->frame(kFrame);
    }
}
BENCHMARK(BM_CoinFlyFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
