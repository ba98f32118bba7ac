// One frame of the main scene in plain play (the block rolling to and fro) against one frame
// while the pass panel is up with both celebration bursts and thirty stars in flight: the
// world's frame alone, and the frame drawn by the desktop front end offscreen (llvmpipe).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/bench_world.h"
#include "content/MainScene.h"
#include "core/PlayerControl.h"
#include "flow/Game.h"
#include "frontends/desktop/desktop.h"
#include "kits/disk_files.h"
#include "platform/coinfly.h"
#include "platform/gestures.h"
#include "platform/log.h"
#include "platform/scene.h"
#include "platform/store.h"

namespace {

using tb::bench::kFrame;

// The main scene on the shipped content at the given level.
struct Bench : tb::bench::BenchWorld {
    explicit Bench(int level) : BenchWorld(kMainSceneName, {{"UIShowLevelCount", level}}) {}
};

// A row of six tiles with the block at its left end, so right and left always roll.
void RollingRow(Game& game) {
    std::string line;
    for (int i = 0; i < 54; ++i) {
        const char* code = i == 24 ? "2" : (i > 24 && i < 30 ? "1" : (i == 50 ? "3" : "0"));
        line += (i ? "," : "") + std::string(code);
    }
    game.LocalLevelDataPath.clear();
    game.LocalLevelDataText = line;
    game.isNewLevelConfig = false;
    game.LoadLevel(3);
}

void BM_FramePlainPlay(benchmark::State& state) {
    Bench b(3);
    Game* game = Game::instance;
    PlayerControl* pc = PlayerControl::instance;
    if (!game || !pc) {
        state.SkipWithError("the main scene has no block");
        return;
    }
    RollingRow(*game);
    b.world->frame(kFrame);
    bool right = true;
    for (auto _ : state) {
        if (!pc->isTurning && b.world->input().empty()) {
            b.world->input().swipe(right ? tb::SwipeDirection::Right : tb::SwipeDirection::Left);
            right = !right;
        }
        b.world->frame(kFrame);
    }
}
BENCHMARK(BM_FramePlainPlay)->Unit(benchmark::kMicrosecond);

// The pass panel with its bursts, and thirty stars flying; both started again whenever the
// stars are in, so every measured frame has them under way.
void BM_FramePassPanelWithThirtyStars(benchmark::State& state) {
    Bench b(3);
    Game* game = Game::instance;
    tb::GameObject* pass = b.world->findAny("PassLevelUI");
    // The effects by their objects' names: the controller keeps them behind its face.
    tb::GameObject* fx1 = b.world->findAny("PassLevelFX1");
    tb::GameObject* fx2 = b.world->findAny("PassLevelFX2");
    tb::GameObject* layer = b.world->findAny("CoinFly");
    tb::CoinFly* fly = layer ? layer->getComponent<tb::CoinFly>() : nullptr;
    if (!game || !fly || !pass || !fx1 || !fx2) {
        state.SkipWithError("the main scene has no pass panel");
        return;
    }
    auto restart = [pass, fx1, fx2, fly] {
        pass->show();
        for (tb::GameObject* fx : {fx1, fx2}) {
            fx->hide();
            fx->show();
        }
        fly->play(30);
    };
    restart();
    long flying = 0, frames = 0;
    for (auto _ : state) {
        if (fly->flyingCount() == 0) restart();
        b.world->frame(kFrame);
        flying += fly->flyingCount();
        ++frames;
    }
    state.counters["stars_in_flight"] = frames ? static_cast<double>(flying) / frames : 0.0;
}
BENCHMARK(BM_FramePassPanelWithThirtyStars)->Unit(benchmark::kMicrosecond);

// Drawn frames, offscreen at 540 x 960: the desktop loop runs 120 frames of each kind and the
// median frame (input, world, drawing, swap) is reported.
double MedianMs(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void DrawnFrames(benchmark::State& state, bool panel) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    Bench b(3);
    Game* game = Game::instance;
    PlayerControl* pc = PlayerControl::instance;
    tb::GameObject* pass = b.world->findAny("PassLevelUI");
    // The effects by their objects' names: the controller keeps them behind its face.
    tb::GameObject* fx1 = b.world->findAny("PassLevelFX1");
    tb::GameObject* fx2 = b.world->findAny("PassLevelFX2");
    tb::GameObject* layer = b.world->findAny("CoinFly");
    tb::CoinFly* fly = layer ? layer->getComponent<tb::CoinFly>() : nullptr;
    if (!game || !pc || !fly || !pass || !fx1 || !fx2) {
        state.SkipWithError("the main scene is not complete");
        return;
    }
    RollingRow(*game);
    b.world->frame(kFrame);
    bool right = true;
    tb::DesktopOptions o;
    o.frames = 120;
    o.beforeFrame = [&](std::uint64_t) {
        if (panel) {
            if (fly->flyingCount() == 0) {
                pass->show();
                for (tb::GameObject* fx : {fx1, fx2}) {
                    fx->hide();
                    fx->show();
                }
                fly->play(30);
            }
        } else if (!pc->isTurning && b.world->input().empty()) {
            b.world->input().swipe(right ? tb::SwipeDirection::Right : tb::SwipeDirection::Left);
            right = !right;
        }
    };
    std::vector<double> medians;
    for (auto _ : state) {
        tb::DesktopStats stats;
        if (tb::runDesktop(*b.world, o, &stats) != tb::kDesktopOk) {
            state.SkipWithError("no offscreen GL context");
            return;
        }
        // The first frames pay for the window and the uploads.
        std::vector<double> steady(
            stats.frameMs.begin() + std::min<std::size_t>(10, stats.frameMs.size()),
            stats.frameMs.end());
        medians.push_back(MedianMs(steady));
    }
    state.counters["frame_ms"] = MedianMs(medians);
}

void BM_DrawnFramePlainPlay(benchmark::State& state) {
    DrawnFrames(state, false);
}
BENCHMARK(BM_DrawnFramePlainPlay)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_DrawnFramePassPanelWithThirtyStars(benchmark::State& state) {
    DrawnFrames(state, true);
}
BENCHMARK(BM_DrawnFramePassPanelWithThirtyStars)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
