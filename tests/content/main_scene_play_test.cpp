// The real main scene in a headless world: the first two levels of the shipped level file,
// and the sound and haptic switches across a restart of the app.
#include <gtest/gtest.h>

#include "content/MainScene.h"
#include "core/PlayerControl.h"
#include "flow/Game.h"
#include "flow/shared/MyData.h"
#include "kits/sqlite_store.h"
#include "platform/ui.h"
#include "presentation/SoundManager.h"
#include "tests/support/world_rig.h"

using tb::WorldRig;

namespace {
// The level goes into the store through beforeScene, because the scene's first level load picks
// the level from there. Level 1 writes nothing, so it also stands for a player whose store has no
// level yet.
std::unique_ptr<WorldRig> MainWorld(int level) {
    WorldRig::Options o;
    o.scene = buildMainScene;
    o.sceneName = kMainSceneName;
    o.beforeScene = [level](WorldRig& h) {
        if (level > 1) h.store().setInt("UIShowLevelCount", level);
    };
    auto hw = std::make_unique<WorldRig>(std::move(o));
    // The predicate looks the block up anew at each call instead of capturing a pointer, since
    // reopen() replaces the scene; the null check covers the time when there is no block.
    hw->setSwipeReady(
        [] { return PlayerControl::instance && !PlayerControl::instance->isTurning; });
    hw->frames(1);
    return hw;
}

// The handler captures this, so a counter must stay at one address for as long as its world can
// still send a pass.
struct PassCounter {
    int passes = 0;
    explicit PassCounter(PlayerControl& pc) {
        pc.PassLevelEvent.add([this] { ++passes; }, this);
    }
};
}  // namespace

TEST(MainScene, LevelOneIsWonBySwipesRightAlone) {
    auto hw = MainWorld(1);
    ASSERT_NE(Game::instance, nullptr);
    ASSERT_NE(PlayerControl::instance, nullptr);
    auto& pc = *PlayerControl::instance;
    PassCounter counter(pc);
    const tb::Vec3 start = pc.transform().position();
    ASSERT_TRUE(hw->swipe("LUDLUD"));
    // Thirty frames give a swipe that was wrongly accepted time to show as a change of position.
    hw->frames(30);
    EXPECT_EQ(pc.transform().position(), start);
    EXPECT_EQ(hw->store().getInt("task2CompleteStepCount", 0), 0);
    ASSERT_TRUE(hw->swipe("RR"));
    hw->seconds(2.5);
    EXPECT_EQ(counter.passes, 1);
}

// D, L and U are refused from the start cell. Of the six later swipes R, R, L, U, D, D the middle
// L and U must be refused too: had either counted, the stored step count would be 5 or 6, not 4.
TEST(MainScene, LevelTwoAdmitsExactlyRightRightDownDown) {
    auto hw = MainWorld(2);
    auto& pc = *PlayerControl::instance;
    PassCounter counter(pc);
    const tb::Vec3 start = pc.transform().position();
    ASSERT_TRUE(hw->swipe("DLU"));
    EXPECT_EQ(pc.transform().position(), start);
    ASSERT_TRUE(hw->swipe("RRLUDD"));
    hw->seconds(2.5);
    EXPECT_EQ(counter.passes, 1);
    EXPECT_EQ(hw->store().getInt("task2CompleteStepCount", 0), 4);
}

TEST(MainScene, SoundAndHapticSwitchesSurviveARestart) {
    auto hw = MainWorld(1);
    Game* game = Game::instance;
    // The two switches of the HUD, by their objects' names.
    auto tapSwitches = [&hw] {
        for (const char* name : {"ShakeBtn", "SoundBtn"}) {
            tb::GameObject* o = hw->world().findAny(name);
            ASSERT_NE(o, nullptr) << name;
            ASSERT_NE(o->getComponent<tb::Button>(), nullptr) << name;
            o->getComponent<tb::Button>()->onClick.invoke();
        }
    };
    tapSwitches();
    hw->reopen();
    hw->frames(1);
    // The restart builds a new Game, so the pointer from before it must not be used again.
    game = Game::instance;
    EXPECT_EQ(game->canHaptic, 0);
    EXPECT_FLOAT_EQ(SoundManager::volume, 0.0f);
    ASSERT_NE(game->world().findAny("ShakeLockObj"), nullptr);
    ASSERT_NE(game->world().findAny("SoundLockObj"), nullptr);
    EXPECT_TRUE(game->world().findAny("ShakeLockObj")->shown());
    EXPECT_TRUE(game->world().findAny("SoundLockObj")->shown());
    ASSERT_NE(game->BGAudioSource, nullptr);
    EXPECT_FLOAT_EQ(game->BGAudioSource->volume, 0.0f);

    // Sound off: a move makes no one-shot sound; haptics off: no tick for it.
    const std::size_t before = hw->audio().plays().size();
    ASSERT_TRUE(hw->swipe("R"));
    // Starting at the old size leaves out earlier plays. Looping clips may still be recorded,
    // because the music keeps its source and is only turned down to volume 0.
    for (std::size_t i = before; i < hw->audio().plays().size(); ++i)
        EXPECT_TRUE(hw->audio().plays()[i].loop) << hw->audio().plays()[i].clip;
    EXPECT_EQ(hw->haptics().count(tb::HapticKind::Selection), 0);

    // And both back on, again across a restart.
    tapSwitches();
    hw->reopen();
    hw->frames(1);
    game = Game::instance;
    EXPECT_EQ(game->canHaptic, 1);
    EXPECT_FLOAT_EQ(SoundManager::volume, 1.0f);
    EXPECT_FALSE(game->world().findAny("ShakeLockObj")->shown());
    EXPECT_FALSE(game->world().findAny("SoundLockObj")->shown());
    // Switched on, the music plays at 0.5 while the overall sound volume is 1.
    EXPECT_FLOAT_EQ(game->BGAudioSource->volume, 0.5f);
}
