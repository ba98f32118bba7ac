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
#include "tests/support/gold_world.h"

using tbtest::GoldWorld;

TEST(GoldRun, LevelsOneToFiveByTheirSolutionsThenHomeToTheMainGame) {
    GoldWorld::Options o;
    o.store = [](tb::Store& s) { s.setInt("UIShowLevelCount", 4); };
    GoldWorld w(o);
    int paid = 0;
    for (int level = 1; level <= 5; ++level) {
        SCOPED_TRACE(level);
        GameControl& c = w.control();
        ASSERT_EQ(c.UIShowLevelCount, level);
        ASSERT_EQ(w.Text("LevelCount"), "Level " + std::to_string(level));
        const std::string moves = w.Solution();
        ASSERT_FALSE(moves.empty());
        ASSERT_TRUE(w.Play(moves));
        ASSERT_TRUE(w.headless().runUntil([&] { return w.Object("PassLevelUI").shown(); }, 300));
        const int offered = std::stoi(w.Text("RewardGold"));
        EXPECT_GE(offered, 100);
        EXPECT_LE(offered, 190);
        paid += offered;
        ASSERT_TRUE(w.CollectAndGoOn());
        EXPECT_EQ(MyData::GoldCount, paid);
        EXPECT_EQ(w.Text("GoldCount"), std::to_string(paid));
    }
    EXPECT_EQ(w.Text("LevelCount"), "Level 6");
    EXPECT_EQ(GameData::totalScores, paid);
    EXPECT_EQ(w.store().getInt(GameControl::kLevelKey), 6);
    EXPECT_EQ(w.store().getInt("UIShowLevelCount"), 4);

    ASSERT_TRUE(w.Tap("BackToMainBtn"));
    w.Frames(2);
    ASSERT_EQ(w.world().sceneName(), kMainSceneName);
    ASSERT_NE(Game::instance, nullptr);
    EXPECT_EQ(Game::instance->UIShowLevelCount, 4);
    tb::GameObject* caption = Game::instance->world().findAny("LevelCount");
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->getComponent<tb::Text>()->text, "Level 4");
}
