// The gold controller on the real gold scene: first start, the pass and its gold, the skip
// timer, replays after the last level, settings, sharing, a fall, and the two scenes' keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/GoldScene.h"
#include "content/MainScene.h"
#include "core/PlayerControl.h"
#include "flow/Game.h"
#include "flow/shared/ConstData.h"
#include "flow/shared/GameData.h"
#include "flow/shared/MyData.h"
#include "goldflow/GameControl.h"
#include "goldflow/SetLevels.h"
#include "platform/coinfly.h"
#include "platform/random.h"
#include "platform/share.h"
#include "platform/ui.h"
#include "presentation/SoundManager.h"
#include "tests/support/world_rig.h"
#include "tools/level_text.h"

using namespace tb;

namespace {

// The level is stored before the scene starts, so the controller reads it as a saved game. The
// lambda captures it by value because it runs after this function has returned.
WorldRig::Options AtLevel(int level) {
    WorldRig::Options o = WorldRig::goldScene();
    o.store.fill = [level](Store& s) { s.setInt(GameControl::kLevelKey, level); };
    return o;
}

// A tile list of `levels` levels (and line 0); line k starts on tile k, so the line on the
// board can be told from the block's start.
std::string ListOf(int levels) {
    // The hole is on tile 54 in each line, so the list must stay shorter than 54 levels or a start
    // would fall on its own hole.
    std::string text = "1,54";
    for (int k = 1; k <= levels; ++k) text += "\n" + std::to_string(k) + ",54";
    return text;
}

// The first move from the start of the board on screen that drops the block.
std::string AFallingMove(WorldRig& w) {
    // The line is read and played with the level tools' own rules, not by moving the block in the
    // scene. Only single moves from the start are tried; the result is empty if the line can't be
    // read or none of them falls, so callers check for that before playing it.
    auto board = levels::readTileListLine(w.builder().Levels[MyData::CurrentLevelCount]);
    if (!board) return {};
    for (levels::Move m : levels::kMoves)
        if (levels::applyMove(*board.board, levels::startState(*board.board), m).outcome ==
            levels::Outcome::Fell)
            return std::string(1, levels::letterOf(m));
    return {};
}

// Keeps the last text and link it was given and counts the calls. It always answers Copied, the
// outcome after which the controller shows its notice.
class RecordingShare : public ShareSheet {
  public:
    Outcome share(const std::string& t, const std::string& l) override {
        text = t, link = l;
        ++calls;
        return Outcome::Copied;
    }
    std::string text, link;
    int calls = 0;
};

}  // namespace

TEST(GoldControl, FirstStartIsLevelOneWithNoGoldSoundAndVibrationOnAndTheHint) {
    WorldRig w(WorldRig::goldScene());
    GameControl& c = w.control();
    EXPECT_EQ(c.UIShowLevelCount, 1);
    EXPECT_EQ(w.labelText("LevelCount"), "Level 1");
    EXPECT_EQ(MyData::GoldCount, 0);
    EXPECT_EQ(w.labelText("GoldCount"), "0");
    EXPECT_EQ(SoundManager::volume, 1.0f);
    EXPECT_EQ(MyData::CanHaptic, 1);
    EXPECT_FALSE(w.world().findAny("SoundLockObj")->shown());
    EXPECT_FALSE(w.world().findAny("ShakeLockObj")->shown());
    EXPECT_EQ(MyData::CurrentLevelCount, 1);

    // The hint belongs to levels 1 and 2 only, and there it is the left-right half that shows.
    // Level 3 is the first without it. Each level needs a rig of its own, since the stored level
    // is read at the start.
    for (int level : {1, 2, 3}) {
        SCOPED_TRACE(level);
        WorldRig at(AtLevel(level));
        EXPECT_EQ(at.named("TipsUI")->shown(), level <= 2);
        if (level <= 2) {
            EXPECT_TRUE(at.named("leftRightTips")->shown());
            EXPECT_FALSE(at.named("upDownTips")->shown());
        }
    }
}

// The reward is rolled in points and paid at ten gold a point, so 13 points are 130 gold. The test
// follows the order of a pass: the level is saved first, then the panel shows the roll, then the
// tap sends the coins, and only when they land do the gold, the scores and the next board change.
TEST(GoldControl, APassOfLevelFiveWithARollOfThirteenPaysOneHundredThirty) {
    WorldRig w(AtLevel(5));
    GameControl& c = w.control();
    ASSERT_TRUE(w.play(w.solution()));
    ASSERT_TRUE(w.runUntil([&] { return c.UIShowLevelCount == 6; }, 300));
    // Saved at the pass, before any gold is paid.
    EXPECT_EQ(w.store().getInt(GameControl::kLevelKey), 6);
    EXPECT_EQ(w.store().getInt(GameControl::kPlayTimesKey), 1);
    // Scripted only after the pass has been noted and before the panel opens, so that 13 is the
    // draw the reward takes.
    w.world().random().script({13});
    ASSERT_TRUE(w.runUntil([&] { return w.named("PassLevelUI")->shown(); }, 60));
    EXPECT_EQ(c.CurrentReward, 13);
    EXPECT_EQ(w.labelText("RewardGold"), "130");
    EXPECT_EQ(w.labelText("LevelCount"), "Level 5");  // the caption changes with the next board

    w.seconds(1.0);
    ASSERT_TRUE(w.tap("NextLevelBtn"));
    // One coin per reward point.
    EXPECT_EQ(w.named("GoldCoinFly")->getComponent<CoinFly>()->flyingCount(), 13);
    EXPECT_FALSE(w.named("NextLevelBtn")->shown());
    // Together the two waits pin the payment to between 1.4 and 1.6 seconds after the tap.
    w.seconds(1.4);
    EXPECT_EQ(MyData::GoldCount, 0);  // the coins are still on their way
    w.seconds(0.2);
    EXPECT_EQ(MyData::GoldCount, 130);
    EXPECT_EQ(GameData::totalScores, 130);
    EXPECT_EQ(w.labelText("GoldCount"), "130");
    ASSERT_TRUE(w.runUntil([&] { return !w.named("PassLevelUI")->shown(); }, 60));
    EXPECT_EQ(w.labelText("LevelCount"), "Level 6");
    EXPECT_EQ(MyData::CurrentLevelCount, 6);
    EXPECT_TRUE(w.named("NextLevelBtn")->shown());
    // Comparing the two flags with != asks for exactly one of the buttons, whichever it is.
    EXPECT_TRUE(w.world().findAny("HomeUIRateBtn")->shown() !=
                w.world().findAny("HomeUIShareBtn")->shown());
    EXPECT_EQ(w.store().getInt(GameControl::kGoldKey), 130);
    EXPECT_EQ(w.store().getInt(GameControl::kScoresKey), 130);
}

TEST(GoldControl, TheGoldLevelHasAKeyOfItsOwnAndTheMainLevelStays) {
    // Once, the gold game stored its level under the main game's key: playing gold levels
    // moved the main game on. The sound switch is still one for both.
    WorldRig::Options o = WorldRig::goldScene();
    o.store.fill = [](Store& s) {
        // This is the main game's key, written out because it is not one of the gold controller's.
        // The two levels differ, 7 and 1, so a read or write under the wrong key shows up in the
        // checks below.
        s.setInt("UIShowLevelCount", 7);
        s.setInt(GameControl::kLevelKey, 1);
    };
    WorldRig w(o);
    EXPECT_EQ(w.control().UIShowLevelCount, 1);
    ASSERT_TRUE(w.play(w.solution()));
    ASSERT_TRUE(w.collectAndGoOn());
    EXPECT_EQ(w.store().getInt(GameControl::kLevelKey), 2);
    EXPECT_EQ(w.store().getInt("UIShowLevelCount"), 7);

    ASSERT_TRUE(w.tap("BackToMainBtn"));
    w.frames(2);
    EXPECT_EQ(w.world().sceneName(), kMainSceneName);
    ASSERT_NE(Game::instance, nullptr);
    EXPECT_EQ(Game::instance->UIShowLevelCount, 7);
}

TEST(GoldControl, OneSkipTimerCountsTheSecondsOnTheLevelAndGoesOnAcrossAFall) {
    WorldRig w(AtLevel(3));
    GameControl& c = w.control();
    const char* timer = GameControl::kSkipTimerName;
    w.seconds(30.0);
    EXPECT_EQ(c.playSeconds, 30);
    // Passed before the button showed: that level's timer ends with it.
    ASSERT_TRUE(w.play(w.solution()));
    ASSERT_TRUE(w.collectAndGoOn());
    EXPECT_EQ(c.UIShowLevelCount, 4);
    // Exactly one: if the old timer ran on beside the new one, the seconds would be counted twice.
    EXPECT_EQ(c.runningSequenceCount(timer), 1);
    EXPECT_EQ(c.playSeconds, 0);

    w.seconds(20.0);
    const int line = MyData::CurrentLevelCount;
    const Vec3 start = w.player().transform().position();
    const std::string fall = AFallingMove(w);
    ASSERT_FALSE(fall.empty());
    ASSERT_TRUE(w.play(fall));
    // The two waits must come in this order. The flag is also false before the fall, so waiting
    // only for it to clear would end at once, with the block not yet fallen.
    ASSERT_TRUE(w.runUntil([&] { return w.player().isPlayerDie; }, 60));
    ASSERT_TRUE(w.runUntil([&] { return !w.player().isPlayerDie; }, 300));
    // The same board again, the block on its start, and the seconds go on.
    EXPECT_EQ(MyData::CurrentLevelCount, line);
    EXPECT_EQ(c.UIShowLevelCount, 4);
    EXPECT_LT(length(w.player().transform().position() - start), 1e-4f);
    EXPECT_EQ(w.player().currentPlayState, PlayerControl::PlayerState::Stand);
    EXPECT_TRUE(MyData::CanTouch);
    EXPECT_EQ(c.runningSequenceCount(timer), 1);
    // The 20 seconds from before the fall are kept and the fall itself adds more; a timer started
    // afresh would read far less.
    EXPECT_GE(c.playSeconds, 22);

    // Stops short of the minute, then steps over it. If playSeconds reads 23, this waits 35.5
    // seconds and ends near 58.5, or just under 59.5 if most of another second had already passed
    // uncounted. The 2 seconds after that cross 60 in either case.
    w.seconds(60.0 - c.playSeconds - 1.5);
    EXPECT_FALSE(w.world().findAny("HomeUISkipBtn")->shown());
    w.seconds(2.0);
    EXPECT_TRUE(w.world().findAny("HomeUISkipBtn")->shown());
    EXPECT_FALSE(w.world().findAny("HomeUIRateBtn")->shown());
    EXPECT_FALSE(w.world().findAny("HomeUIShareBtn")->shown());
    // The timer has done its work once the button shows, so it must not be left running.
    EXPECT_EQ(c.runningSequenceCount(timer), 0);
}

TEST(GoldControl, AfterTheLastLevelARandomLevelIsReplayedWithoutATimer) {
    struct Case {
        int levels, level;
        double draw;
        int line;
        bool timer;
    };
    const Case cases[] = {
        {30, 31, 17, 17, false},
        {30, 31, 10, 10, false},
        {30, 31, 40, 29, false},
        {30, 30, 0, 30, false},
        {30, 29, 0, 29, true},
        // Too few levels for a replay from line 10: any level from 1 to the last.
        {5, 6, 1, 1, false},
        {5, 9, 5, 5, false},
        {5, 6, 0, 1, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.levels) + " levels, level " + std::to_string(k.level) +
                     ", draw " + std::to_string(k.draw));
        WorldRig::Options o = AtLevel(k.level);
        o.tileList = ListOf(k.levels);
        // No frame may run before the draws are scripted, because the first load already uses
        // them.
        o.startFrames = 0;
        WorldRig w(o);
        // The first load draws the surroundings, then the replayed line.
        w.world().random().script({0, k.draw});
        w.frames(1);
        EXPECT_EQ(MyData::AllLevelsCount, k.levels);
        EXPECT_EQ(MyData::CurrentLevelCount, k.line);
        EXPECT_EQ(w.control().isSequenceRunning(GameControl::kSkipTimerName), k.timer);
        EXPECT_EQ(w.labelText("LevelCount"), "Level " + std::to_string(k.level));
        const Vec3 p = w.player().transform().position();
        const int i = k.line - 1;
        EXPECT_NEAR(p.x, static_cast<float>(i % 6) - 2.5f, 1e-4f);
        EXPECT_NEAR(p.z, 4.0f - static_cast<float>(i / 6), 1e-4f);
    }
}

TEST(GoldControl, SoundOffIsSavedAndTheNextStartShowsTheLock) {
    WorldRig w(AtLevel(3));
    EXPECT_FALSE(w.world().findAny("SoundBtn")->shown());
    ASSERT_TRUE(w.tap("SettingBtn"));
    ASSERT_TRUE(w.world().findAny("SoundBtn")->shown());
    const int clicks = w.audio().count("button");
    ASSERT_TRUE(w.tap("SoundBtn"));
    EXPECT_EQ(w.audio().count("button"), clicks + 1);  // the click, then silence
    EXPECT_EQ(SoundManager::volume, 0.0f);
    EXPECT_TRUE(w.world().findAny("SoundLockObj")->shown());
    // The fallback is the opposite of the expected value, so a setting that was never saved fails
    // here instead of passing by chance. The haptic check below does the same.
    EXPECT_EQ(w.store().getFloat("volume", 1.0f), 0.0f);

    ASSERT_TRUE(w.tap("ShakeBtn"));
    EXPECT_EQ(MyData::CanHaptic, 0);
    EXPECT_EQ(w.store().getInt(GameControl::kHapticKey, 1), 0);

    // Starts again on the same store, so the locks and the volume checked next can only come from
    // what was saved.
    w.reopen();
    w.frames(1);
    EXPECT_TRUE(w.world().findAny("SoundLockObj")->shown());
    EXPECT_TRUE(w.world().findAny("ShakeLockObj")->shown());
    EXPECT_EQ(SoundManager::volume, 0.0f);
    ASSERT_TRUE(w.tap("SettingBtn"));
    ASSERT_TRUE(w.tap("SoundBtn"));
    EXPECT_EQ(SoundManager::volume, 1.0f);
    EXPECT_FALSE(w.world().findAny("SoundLockObj")->shown());
}

TEST(GoldControl, TheSettingsButtonOpensAndClosesTheSwitchesAndTheRankButtonOnlyClicks) {
    WorldRig w(AtLevel(3));
    struct Step {
        const char* tap;
        bool switchesAfter;
    };
    // Opened, closed, opened again: each tap clicks once.
    for (const Step& step : {Step{"SettingBtn", true}, Step{"SettingBtn", false},
                             Step{"SettingBtn", true}, Step{"RankBtn", true}}) {
        SCOPED_TRACE(step.tap);
        // The count runs on over the whole rig, so it is read again before each tap.
        const int clicks = w.audio().count("button");
        ASSERT_TRUE(w.tap(step.tap));
        EXPECT_EQ(w.audio().count("button"), clicks + 1);
        EXPECT_EQ(w.named("ShakeBtn")->shown(), step.switchesAfter);
        EXPECT_EQ(w.named("SoundBtn")->shown(), step.switchesAfter);
    }
    // The rank button came last with the switches open: it clicked, left them as they were and
    // opened no page.
    EXPECT_TRUE(w.device().openedUrls().empty());
}

TEST(GoldControl, EitherButtonOfTheRatePromptClosesItAndOpensThePassPanel) {
    struct Case {
        const char* tap;
        bool opensStore;
    };
    for (const Case& k : {Case{"RateBtn", true}, Case{"CloseRateBtn", false}}) {
        SCOPED_TRACE(k.tap);
        WorldRig w(AtLevel(3));
        // The controller never shows the prompt; the scene would.
        w.named("RateUI")->show();
        const int clicks = w.audio().count("button");
        ASSERT_TRUE(w.tap(k.tap));
        EXPECT_FALSE(w.named("RateUI")->shown());
        EXPECT_EQ(w.audio().count("button"), clicks + 1);
        const auto& opened = w.device().openedUrls();
        EXPECT_EQ(opened.size(), k.opensStore ? 1u : 0u);
        // A failed EXPECT does not stop the test, so the list is checked again before its last
        // entry is read.
        if (k.opensStore && !opened.empty()) {
            EXPECT_EQ(opened.back(), ConstData::storeURL);
        }
        // The pass panel follows both ways of closing the prompt. The roll is not scripted here,
        // so the expected gold is worked out from the reward the controller drew.
        ASSERT_TRUE(w.runUntil([&] { return w.named("PassLevelUI")->shown(); }, 60));
        EXPECT_EQ(w.labelText("RewardGold"),
                  std::to_string(w.control().CurrentReward * MyData::GoldMultiple));
    }
}

TEST(GoldControl, ShareHandsTheTextAndTheStoreLinkOverAndSaysItWasCopied) {
    // Declared before the rig, which is handed a pointer to it, so it is destroyed after the rig.
    RecordingShare share;
    WorldRig::Options o = AtLevel(3);
    o.kits.share = &share;
    WorldRig w(o);
    GameControl& c = w.control();
    // Asked for directly, because after a real pass either the rate or the share button may be the
    // one that shows.
    c.ShowHomeUIShareBtn();
    w.frames(1);
    ASSERT_TRUE(w.tap("HomeUIShareBtn"));
    EXPECT_EQ(share.calls, 1);
    EXPECT_EQ(share.text, "Can you flip the box in the hole?");
    EXPECT_EQ(share.link, ConstData::storeURL);
    EXPECT_FALSE(ConstData::storeURL.empty());
    EXPECT_TRUE(w.named("ShareTipsUI")->shown());
    EXPECT_FALSE(w.world().findAny("HomeUIShareBtn")->shown());
    // The notice goes away by itself, within 1.6 seconds and without a tap.
    w.seconds(1.6);
    EXPECT_FALSE(w.named("ShareTipsUI")->shown());
}

TEST(GoldControl, WhereNothingCanBeSharedNoNoticeShows) {
    // No share sheet is set in the options this time, so the tap shares nothing and must not claim
    // that something was copied.
    WorldRig w(AtLevel(3));
    w.control().ShowHomeUIShareBtn();
    w.frames(1);
    ASSERT_TRUE(w.tap("HomeUIShareBtn"));
    EXPECT_FALSE(w.named("ShareTipsUI")->shown());
}

TEST(GoldControl, TheMainSceneGoldButtonOpensTheGoldScene) {
    WorldRig::Options o;
    o.scene = buildMainScene;
    // The scenes must be registered before the main one is built, so that the button can load the
    // gold scene by its name.
    o.beforeScene = [](WorldRig& h) { registerScenes(h.world()); };
    WorldRig h(o);
    h.frames(2);
    SoundManager* sound = SoundManager::instance;
    GameObject* button = h.world().find("GoldModeBtn");
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(h.tapButton(*button));
    h.frames(2);
    EXPECT_EQ(h.world().sceneName(), kGoldSceneName);
    ASSERT_NE(GameControl::instance, nullptr);
    // The main controller must clear its static pointer as its scene goes, while the sound manager
    // is the same object as before the load.
    EXPECT_EQ(Game::instance, nullptr);
    EXPECT_EQ(SoundManager::instance, sound);  // kept across the load
    GameObject* caption = h.world().findAny("LevelCount");
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->getComponent<Text>()->text, "Level 1");
}

TEST(GoldPieces, ACollectedCoinPaysOneCoinsWorthAndGoesAfterItsSound) {
    WorldRig w(AtLevel(3));
    GameObject* piece = w.world().find("GoldPiece0");
    ASSERT_NE(piece, nullptr);
    auto* coin = piece->getComponent<BornGoldMove>();
    ASSERT_NE(coin, nullptr);
    // Called directly, with no touch involved. The store holds no gold, so the count starts at 0
    // and one call must leave exactly GoldMultiple.
    coin->DestroyObj();
    EXPECT_EQ(MyData::GoldCount, MyData::GoldMultiple);
    EXPECT_EQ(w.labelText("GoldCount"), std::to_string(MyData::GoldMultiple));
    EXPECT_FALSE(w.store().hasKey(GameControl::kGoldKey));  // not saved by the piece
    // The piece outlives the call until its sound has played, which is why coin can still be read
    // here; the extra tenth of a second lets the removal happen.
    w.seconds(coin->GoldSound->length() + 0.1);
    EXPECT_EQ(w.world().find("GoldPiece0"), nullptr);
}
