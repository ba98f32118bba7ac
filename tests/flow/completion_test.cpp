// Level completion on the real scene: the reward's figure, stars kept only once they have
// flown, the interstitial's first level, the coin-fly effect, swipes kept out for the whole
// pass whatever panel opens and closes in it, a quick Next that ends the pass panel's show, and
// the celebration both panels share.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "content/MainScene.h"
#include "flow/shared/MyData.h"
#include "kits/sqlite_store.h"
#include "platform/coinfly.h"
#include "services/Ads.h"
#include "services/MyAds.h"
#include "tests/support/paths.h"
#include "tests/support/world_rig.h"

using tb::StoreSeed;
using tb::WorldRig;

TEST(Completion, ARewardOfThirteenShowsThirteenAndAddsThirteen) {
    WorldRig w(WorldRig::mainScene());
    Game& g = w.game();
    w.world().random().script({13});
    ASSERT_TRUE(w.playCurrentLevel());
    w.seconds(1.2);
    EXPECT_EQ(w.shownText("RewardCountText"), "13");
    ASSERT_TRUE(w.tap("NextLevelBtn"));
    w.seconds(1.6);
    EXPECT_EQ(g.starCount, 13);
    EXPECT_EQ(w.shownText("StarCount"), "13");
    EXPECT_EQ(w.storedInt("starCount"), 13);
}

TEST(Completion, AnAppClosedOnThePassPanelKeepsTheRewardItShowed) {
    WorldRig w(WorldRig::mainScene(StoreSeed{{{"starCount", 40}}}));
    w.world().random().script({13});
    ASSERT_TRUE(w.playCurrentLevel());
    w.seconds(1.2);
    ASSERT_TRUE(w.isShown("PassLevelUI"));
    w.reopen();
    w.frames(1);
    // Paid at the start from the record the pass wrote (pending_reward_test.cpp has the rest).
    EXPECT_EQ(w.game().starCount, 53);
    // The level counts as passed: the next start is on level 2.
    EXPECT_EQ(w.game().UIShowLevelCount, 2);
}

TEST(Completion, TheNextButtonFliesOneStarPerRewardIntoTheCounter) {
    WorldRig w(WorldRig::mainScene());
    Game& g = w.game();
    ASSERT_TRUE(w.playCurrentLevel());
    w.seconds(1.2);
    tb::GameObject* layer = w.named("CoinFly");
    ASSERT_NE(layer, nullptr);
    tb::CoinFly& fly = *layer->getComponent<tb::CoinFly>();
    int arrived = 0;
    fly.onIconArrived.add([&] { ++arrived; });
    ASSERT_TRUE(w.tap("NextLevelBtn"));
    EXPECT_EQ(fly.flyingCount(), g.currentReward);
    w.seconds(0.98);
    // All in before the counter takes them.
    EXPECT_EQ(arrived, g.currentReward);
    w.frames(2);
    EXPECT_EQ(fly.flyingCount(), 0);
}

TEST(Completion, TheBlackCoverShowsAtEachLoadAndClearsQuickly) {
    WorldRig w(WorldRig::mainScene());
    Game& g = w.game();
    tb::GameObject* cover = w.named("BlackScreen");
    ASSERT_NE(cover, nullptr);
    g.LoadLevel(g.UIShowLevelCount);
    EXPECT_TRUE(cover->shown());
    w.seconds(0.5);
    EXPECT_FALSE(cover->shown());
    // It never takes a tap meant for a button.
    g.LoadLevel(g.UIShowLevelCount);
    w.named("SkinBtn")->show();
    EXPECT_TRUE(w.tap("SkinBtn"));
}

// The coin-fly effect alone, on a canvas of its own.
TEST(CoinFly, BurstsFliesAndDestroysItsIconsWithTheEffect) {
    tb::WorldRig hw;
    tb::World& world = hw.world();
    auto& canvas = world.createObject("Canvas");
    canvas.addComponent<tb::Canvas>();
    auto& layer = world.createObject("Fly", &canvas);
    layer.addComponent<tb::RectTransform>().stretch();
    auto& fly = layer.addComponent<tb::CoinFly>();
    int arrived = 0;
    fly.onIconArrived.add([&] { ++arrived; });
    fly.play(30, {540, 700}, {900, 1800});
    EXPECT_EQ(fly.flyingCount(), 30);
    hw.seconds(0.3);
    // Spread out round the start, none yet at the target.
    float minX = 1e9f, maxX = -1e9f;
    for (tb::GameObject* c : layer.children()) {
        tb::Vec2 p = c->getComponent<tb::RectTransform>()->screenRect().center();
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
    }
    EXPECT_GT(maxX - minX, 150.0f);
    EXPECT_EQ(arrived, 0);
    hw.seconds(0.7);
    EXPECT_EQ(arrived, 30);
    EXPECT_EQ(fly.flyingCount(), 0);

    fly.play(5);
    EXPECT_EQ(fly.flyingCount(), 5);
    world.destroy(layer);
    hw.seconds(1.0);
    EXPECT_EQ(arrived, 30);  // destroyed with the effect: no arrivals, no tweens left behind
}

TEST(Completion, TheNextButtonPutsAwayAHouseAdShownOnThePassPanel) {
    WorldRig w(WorldRig::mainScene());
    ASSERT_NE(Ads::instance, nullptr);
    ASSERT_NE(Ads::instance->myAds, nullptr);
    tb::GameObject* card = w.world().findAny("HPADBtn");
    ASSERT_NE(card, nullptr);
    ASSERT_TRUE(w.playCurrentLevel());
    w.seconds(1.2);
    card->show();  // as a loaded house ad would be
    ASSERT_TRUE(w.tap("NextLevelBtn"));
    EXPECT_FALSE(card->shown());
}

// A panel opened and closed while the block flies out of the hole gives no swipes back: the
// next level's load does.
TEST(Completion, NoPanelClosedDuringThePassLetsSwipesThrough) {
    struct Case {
        const char* open;
        const char* close;
    } cases[] = {
        {"SkinBtn", "QuitSkinBtn"},
        {"IQBtn", "CloseIQUIBtn"},
        {"MoreBtn", "CloseMoreGamesBtn"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.open);
        WorldRig w(WorldRig::mainScene(
            StoreSeed{{{"UIShowLevelCount", 3}, {"hasSciBox", 1}, {"hasSkin", 2}, {"hasIQ", 2}}}));
        Game& g = w.game();
        ASSERT_NE(Ads::instance, nullptr);
        Ads::instance->myAds->showMore = true;  // as the remote settings allow
        w.seconds(3.2);
        ASSERT_TRUE(w.isShown(c.open));
        ASSERT_TRUE(w.swipe(w.solution()));  // on the hole: the pass has begun
        w.seconds(0.1);
        ASSERT_TRUE(w.tap(c.open));
        ASSERT_TRUE(w.tap(c.close));
        EXPECT_FALSE(MyData::CanTouch);
        w.seconds(1.4);  // the block is on its way up, out of the board
        const tb::Vec3 inAir = w.player().transform().position();
        w.world().input().swipe(tb::SwipeDirection::Right);
        w.frames(3);
        EXPECT_FALSE(w.player().isTurning);
        ASSERT_TRUE(w.runUntil([&] { return w.passes() == 1; }, 400));
        w.seconds(3.0);
        EXPECT_FALSE(w.player().isPlayerDie);
        EXPECT_EQ(g.UIShowLevelCount, 4);
        EXPECT_TRUE(w.isShown("PassLevelUI"));
        EXPECT_GT(w.player().transform().position().y, inAir.y) << "launched, never fell";
        ASSERT_TRUE(w.tap("NextLevelBtn"));
        w.seconds(1.6);
        EXPECT_FALSE(w.isShown("PassLevelUI"));
        EXPECT_TRUE(MyData::CanTouch) << "back with the next level";
    }
}

// Next at any moment of the pass panel's show ends that show: no burst, fanfare, house ad or
// interstitial of this pass comes after it.
TEST(Completion, AQuickNextEndsThePassPanelsShow) {
    for (double tapAt : {0.25, 0.6, 0.9}) {
        SCOPED_TRACE(tapAt);
        WorldRig w(WorldRig::mainScene(
            StoreSeed{{{"UIShowLevelCount", 3}, {"hasSciBox", 1}, {"hasSkin", 2}}}));
        Game& g = w.game();
        ASSERT_TRUE(w.playCurrentLevel());
        w.seconds(tapAt);
        w.audio().clear();
        ASSERT_TRUE(w.tap("NextLevelBtn"));
        bool effects = false;
        for (int f = 0; f < 180; ++f) {
            w.frames(1);
            effects = effects || w.isShown("PassLevelFX1") || w.isShown("PassLevelFX2");
        }
        EXPECT_FALSE(effects);
        EXPECT_EQ(g.runningSequenceCount("ShowPassLevel"), 0);
        const std::vector<std::string> clips = w.audio().clipNames();
        const std::vector<std::string> want = {"gold_out", "gold_in"};
        std::vector<std::string> flow;
        for (const std::string& c : clips)
            if (c == "gold_out" || c == "gold_in" || c == "bomb" || c == "win") flow.push_back(c);
        EXPECT_EQ(flow, want);
        EXPECT_EQ(g.UIShowLevelCount, 4);
        EXPECT_FALSE(w.isShown("PassLevelUI"));
    }
}

// The pass panel and the success panel celebrate a pass alike: the panel 0.2 s after the
// pass with the first burst and its bang, the second burst and bang 0.3 s later, the fanfare
// 0.5 s after that, and nothing more of it.
struct CelebrationCase {
    const char* name;
    int level;
    int rewardKind;  // the stored kind of the special level: 1 reward, 0 challenge
    const char* panel;
};

class Celebration : public ::testing::TestWithParam<CelebrationCase> {};

TEST_P(Celebration, ComesInTheSameOrderAndTimes) {
    const CelebrationCase& c = GetParam();
    WorldRig w(WorldRig::mainScene(StoreSeed{{{"UIShowLevelCount", c.level},
                                              {"specialLevelIsReward", c.rewardKind},
                                              {"hasSciBox", 1},
                                              {"hasSkin", 2}}}));
    ASSERT_TRUE(w.playCurrentLevel());
    const std::int64_t passAt = w.world().timeMicros();
    w.audio().clear();
    std::int64_t panelAt = -1, fx1At = -1, fx2At = -1;
    for (int f = 0; f < 150; ++f) {
        w.frames(1);
        const std::int64_t now = w.world().timeMicros();
        if (panelAt < 0 && w.isShown(c.panel)) panelAt = now;
        if (fx1At < 0 && w.isShown("PassLevelFX1")) fx1At = now;
        if (fx2At < 0 && w.isShown("PassLevelFX2")) fx2At = now;
    }
    std::vector<std::int64_t> bombs, wins;
    for (const auto& play : w.audio().plays()) {
        if (play.clip == "bomb") bombs.push_back(play.timeMicros);
        if (play.clip == "win") wins.push_back(play.timeMicros);
    }
    // Within a frame of each moment.
    const std::int64_t frame = 17000;
    EXPECT_NEAR(static_cast<double>(panelAt - passAt), 200000.0, frame);
    EXPECT_EQ(fx1At, panelAt);
    ASSERT_EQ(bombs.size(), 2u);
    EXPECT_EQ(bombs[0], panelAt);
    EXPECT_NEAR(static_cast<double>(bombs[1] - bombs[0]), 300000.0, frame);
    EXPECT_EQ(fx2At, bombs[1]);
    ASSERT_FALSE(wins.empty());
    EXPECT_NEAR(static_cast<double>(wins[0] - bombs[1]), 500000.0, frame);
}

INSTANTIATE_TEST_SUITE_P(
    BothPanels, Celebration,
    ::testing::Values(CelebrationCase{"AnOrdinaryLevel", 3, 1, "PassLevelUI"},
                      CelebrationCase{"ARewardLevel", 6, 1, "ChallengeSuccessUI"},
                      CelebrationCase{"AChallengeLevel", 12, 0, "ChallengeSuccessUI"}),
    [](const ::testing::TestParamInfo<CelebrationCase>& info) { return info.param.name; });

// A controller that no scene has handed its HUD, panels or effects plays on their do-nothing
// stand-ins: a special level's success with its SciBox, the star gift that flies no stars,
// an ordinary pass paid at Next, and a challenge's clock, without a widget anywhere.
TEST(Completion, AControllerWithoutItsPanelsStillPlaysThePassesThrough) {
    tb::WorldRig::Options o;
    o.sceneName = "Bare";
    o.scene = [](tb::World& world) {
        auto& g = world.createObject("Game").addComponent<Game>();
        g.LocalLevelDataPath = tb::testpaths::sourceDir() + "/content/Resources/LevelData.txt";
    };
    o.beforeScene = [](tb::WorldRig& h) { h.store().setInt("UIShowLevelCount", 6); };
    tb::WorldRig hw(std::move(o));
    hw.frames(2);
    ASSERT_NE(Game::instance, nullptr);
    Game& g = *Game::instance;
    ASSERT_TRUE(g.isSpecialLevel);
    EXPECT_TRUE(g.playerTypeGifts.empty()) << "no panel, no gift boxes";

    // The reward level's success: the SciBox taken, on to level 7.
    g.OnPassLevel();
    hw.seconds(1.1);
    EXPECT_EQ(g.specialLevelIsReward, 0);
    g.OnClickOpenGiftBtn();
    hw.seconds(0.6);
    g.OnClickUseSciBoxBtn();
    EXPECT_EQ(g.hasSciBox, 1);
    EXPECT_EQ(g.UIShowLevelCount, 7);
    EXPECT_FALSE(g.isSpecialLevel);

    // An ordinary pass, paid when Next has flown the (unseen) stars in.
    const int before = g.starCount;
    g.OnPassLevel();
    hw.seconds(1.1);
    g.OnClickNextLevelBtn();
    hw.seconds(1.6);
    EXPECT_EQ(g.starCount, before + g.currentReward * g.goldMultiple);
    EXPECT_GE(g.currentReward, 10);
    EXPECT_EQ(g.UIShowLevelCount, 8);

    // A star gift whose stars have nowhere to fly: nothing is owed for them, and the level
    // after it loads all the same.
    g.UIShowLevelCount = 12;
    g.LoadLevel(12);
    ASSERT_TRUE(g.IsChallengeLevel());
    g.StartCountdown();
    hw.seconds(2.05);
    EXPECT_EQ(g.timeLimit, 18) << "the clock runs without a HUD to show it";
    g.OnPassLevel();
    hw.seconds(1.1);
    g.getStarCount = 25;
    g.OnClickGetStarGiftBtn();
    hw.seconds(2.1);
    EXPECT_EQ(g.UIShowLevelCount, 13);
    EXPECT_FALSE(hw.store().hasKey(Game::kPendingStarsKey));
}

// A count stored as a real (by hand, by another build) is the player's all the same; an IQ score
// that is not a whole number is kept aside and named in the log, and play starts from 10.
TEST(Completion, AStarCountStoredAsARealIsTakenAndGrows) {
    StoreSeed seed;
    seed.options = [](tb::WorldRig::Options& o) {
        auto before = o.beforeScene;
        o.beforeScene = [before](tb::WorldRig& h) {
            if (before) before(h);
            h.store().setFloat("starCount", 500.0f);
            h.store().setFloat("IQCount", 12.5f);
        };
    };
    WorldRig w(WorldRig::mainScene(seed));
    Game& g = w.game();
    EXPECT_EQ(g.starCount, 500);
    EXPECT_EQ(g.IQCount, 10);
    EXPECT_FALSE(w.store().hasKey("IQCount"));
    EXPECT_TRUE(w.log().contains(tb::LogLevel::Warning, "\"IQCount\""));
    w.world().random().script({13});
    ASSERT_TRUE(w.playCurrentLevel());
    w.seconds(1.2);
    ASSERT_TRUE(w.tap("NextLevelBtn"));
    w.seconds(1.6);
    EXPECT_EQ(g.starCount, 513);
    EXPECT_EQ(w.storedInt("starCount"), 513);
}
