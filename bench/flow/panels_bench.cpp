// One frame of the main scene in plain play (the block rolling to and fro) against one frame
// while the pass panel is up with both celebration bursts and thirty stars in flight.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "content/MainScene.h"
#include "core/PlayerControl.h"
#include "flow/Game.h"
#include "kits/disk_files.h"
#include "platform/coinfly.h"
#include "platform/gestures.h"
#include "platform/log.h"
#include "platform/scene.h"
#include "platform/store.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

struct Bench {
    explicit Bench(int level) : files(TIPBOX_CONTENT_DIR, "/nonexistent-tipbox-bench", &log) {
        store.setInt("UIShowLevelCount", level);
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
    if (!game || !game->coinFly || !game->PassLevelUI || !game->PassLevelFX1) {
        state.SkipWithError("the main scene has no pass panel");
        return;
    }
    auto restart = [game] {
        game->PassLevelUI->show();
        for (tb::GameObject* fx : {game->PassLevelFX1, game->PassLevelFX2}) {
            fx->hide();
            fx->show();
        }
        game->coinFly->play(30);
    };
    restart();
    long flying = 0, frames = 0;
    for (auto _ : state) {
        if (game->coinFly->flyingCount() == 0) restart();
        b.world->frame(kFrame);
        flying += game->coinFly->flyingCount();
        ++frames;
    }
    state.counters["stars_in_flight"] = frames ? static_cast<double>(flying) / frames : 0.0;
}
BENCHMARK(BM_FramePassPanelWithThirtyStars)->Unit(benchmark::kMicrosecond);

}  // namespace
