// A run through the gold mode as a player makes it: levels 1 to 5 by their solutions with a
// tap on Next after each, then home to the main game, whose level is where it was.
#include <gtest/gtest.h>

#include <string>

#include "content/MainScene.h"
#include "flow/Game.h"
#include "flow/shared/GameData.h"
#include "flow/shared/MyData.h"
#include "goldflow/GameControl.h"
#include "platform/store.h"
#include "tests/support/world_rig.h"

using tb::WorldRig;

// Plays gold levels 1 to 5 in one world, adding up what each pass panel offers and checking after
// each collect that the shared gold total and its label equal that sum. The store starts with the
// main game's level at 4 under its own key, so the last part can show that five gold passes move
// only the gold mode's level. Going home then loads the main scene, whose level and caption must
// still say 4.
TEST(GoldRun, LevelsOneToFiveByTheirSolutionsThenHomeToTheMainGame) {
    WorldRig::Options o = WorldRig::goldScene();
    o.store.fill = [](tb::Store& s) { s.setInt("UIShowLevelCount", 4); };
    WorldRig w(o);
    int paid = 0;
    for (int level = 1; level <= 5; ++level) {
        SCOPED_TRACE(level);
        GameControl& c = w.control();
        ASSERT_EQ(c.UIShowLevelCount, level);
        ASSERT_EQ(w.labelText("LevelCount"), "Level " + std::to_string(level));
        const std::string moves = w.solution();
        ASSERT_FALSE(moves.empty());
        ASSERT_TRUE(w.play(moves));
        ASSERT_TRUE(w.runUntil([&] { return w.named("PassLevelUI")->shown(); }, 300));
        // Read before collecting, while the panel is still up; std::stoi throws if the label does
        // not begin with a number.
        const int offered = std::stoi(w.labelText("RewardGold"));
        EXPECT_GE(offered, 100);
        EXPECT_LE(offered, 190);
        paid += offered;
        ASSERT_TRUE(w.collectAndGoOn());
        EXPECT_EQ(MyData::GoldCount, paid);
        EXPECT_EQ(w.labelText("GoldCount"), std::to_string(paid));
    }
    EXPECT_EQ(w.labelText("LevelCount"), "Level 6");
    EXPECT_EQ(GameData::totalScores, paid);
    // Five passes from level 1 give 6 here, while the main game's key below keeps its 4.
    EXPECT_EQ(w.store().getInt(GameControl::kLevelKey), 6);
    EXPECT_EQ(w.store().getInt("UIShowLevelCount"), 4);

    ASSERT_TRUE(w.tap("BackToMainBtn"));
    w.frames(2);
    ASSERT_EQ(w.world().sceneName(), kMainSceneName);
    ASSERT_NE(Game::instance, nullptr);
    EXPECT_EQ(Game::instance->UIShowLevelCount, 4);
    tb::GameObject* caption = Game::instance->world().findAny("LevelCount");
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->getComponent<tb::Text>()->text, "Level 4");
}
