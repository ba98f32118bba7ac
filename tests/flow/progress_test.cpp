// Progress read at the first start and from a stored game, and the toggles across restarts.
#include <gtest/gtest.h>

#include <memory>

#include "core/PlayerControl.h"
#include "flow/Game.h"
#include "flow/shared/MyData.h"
#include "platform/audio.h"
#include "presentation/SoundManager.h"
#include "tests/support/world_rig.h"

using namespace tb;

namespace {
// Lays out nine rows of six characters, changes two cells and repeats that one grid for each
// level, so the level a test starts on makes no difference to the board. The default of 12 leaves
// room for a start on level 9.
std::string Board(int levels = 12) {
    std::vector<std::string> rows(9, "111111");
    rows[4][2] = '2';
    rows[0][0] = '3';
    return TextOfLines(std::vector<std::string>(levels, Line(rows)));
}
}  // namespace

// No start level and no store function are passed to the rig, so the values checked here are the
// ones the game falls back to when a key has never been written.
TEST(Progress, FirstStartWithAnEmptyStore) {
    WorldRig w(WorldRig::board(Board()));
    auto& g = w.game();
    EXPECT_EQ(g.UIShowLevelCount, 1);
    EXPECT_EQ(g.starCount, 0);
    EXPECT_EQ(g.IQCount, 10);
    EXPECT_EQ(g.canHaptic, 1);
    EXPECT_EQ(g.specialLevelIsReward, 1);
    EXPECT_EQ(g.hasSkin, 0);
    EXPECT_EQ(g.hasIQ, 0);
    EXPECT_EQ(g.playTimes, 0);
    EXPECT_EQ(g.hasClickRate, 0);
    EXPECT_EQ(g.currentPlayerTypeID, TypesID::Default);
    EXPECT_EQ(g.hasDefault, 1);
    int owned[] = {g.hasSciBox,   g.hasSpeakerBox, g.hasColorBox, g.hasIronBox,
                   g.hasMoneyBox, g.hasStoneBox,   g.hasWoodBox,  g.hasGrassBox};
    for (int v : owned) EXPECT_EQ(v, 0);
    EXPECT_FLOAT_EQ(SoundManager::volume, 1.0f);
    ASSERT_NE(g.BGAudioSource, nullptr);
    // The music runs at half the level of the effects: 1.0 in SoundManager gives 0.5 here, and a
    // stored 0 silences both.
    EXPECT_FLOAT_EQ(g.BGAudioSource->volume, 0.5f);
    EXPECT_EQ(g.BGAudioSource, g.gameObject().getComponent<tb::AudioSource>())
        << "the music is the audio source on the controller's own object";
    EXPECT_FALSE(w.named("ShakeLockObj")->shown());
    EXPECT_FALSE(w.named("SoundLockObj")->shown());
    EXPECT_FALSE(w.named("SkinBtn")->shown());
    EXPECT_FALSE(w.named("IQBtn")->shown());
    EXPECT_FALSE(w.named("SkinTipsUI")->shown());
    EXPECT_EQ(w.labelText("LevelCount"), "Level 1");
    EXPECT_EQ(w.labelText("StarCount"), "0");
    // CanTouch and the two instance pointers are static, so they outlive a world and could carry
    // over from an earlier test in the same process. The pointers must name this rig's own
    // objects.
    EXPECT_TRUE(MyData::CanTouch);
    EXPECT_EQ(Game::instance, &g);
    EXPECT_EQ(PlayerControl::instance, &w.player());
}

TEST(Progress, StoredGameIsReadBack) {
    // The 9 is the start level, and the function fills the store before the game reads it. Each
    // value differs from its first-start default, so a key that is not read back fails its check.
    WorldRig w(WorldRig::board(Board(), 9, [](tb::Store& store) {
        store.setInt("starCount", 123);
        store.setInt("IQCount", 57);
        store.setInt("canHaptic", 0);
        store.setFloat("volume", 0.0f);
        store.setInt("specialLevelIsReward", 0);
        // The two features are seeded in different states: 1 shows the button with its tip, 2 the
        // button alone.
        store.setInt("hasSkin", 1);
        store.setInt("hasIQ", 2);
        store.setInt("playTimes", 40);
        store.setInt("hasClickRate", 1);
        store.setString("currentPlayerTypeID", "WoodBox");
        store.setInt("hasWoodBox", 1);
        store.setInt("hasSciBox", 1);
    }));
    auto& g = w.game();
    EXPECT_EQ(g.UIShowLevelCount, 9);
    EXPECT_EQ(g.starCount, 123);
    EXPECT_EQ(g.IQCount, 57);
    EXPECT_EQ(g.canHaptic, 0);
    EXPECT_EQ(g.specialLevelIsReward, 0);
    EXPECT_EQ(g.playTimes, 40);
    EXPECT_EQ(g.hasClickRate, 1);
    EXPECT_EQ(g.currentPlayerTypeID, TypesID::WoodBox);
    EXPECT_EQ(g.hasWoodBox, 1);
    EXPECT_EQ(g.hasSciBox, 1);
    // This key was not seeded, so owning two other boxes must not mark it as owned.
    EXPECT_EQ(g.hasGrassBox, 0);
    EXPECT_FLOAT_EQ(SoundManager::volume, 0.0f);
    EXPECT_FLOAT_EQ(w.game().BGAudioSource->volume, 0.0f);
    // Each lock shows when its setting is off, here canHaptic 0 and volume 0.
    EXPECT_TRUE(w.named("ShakeLockObj")->shown());
    EXPECT_TRUE(w.named("SoundLockObj")->shown());
    EXPECT_EQ(w.labelText("LevelCount"), "Level 9");
    EXPECT_EQ(w.labelText("StarCount"), "123");
    // Skin tip waiting for its button: swipes blocked. IQ introduced: button, no tip.
    EXPECT_TRUE(w.named("SkinBtn")->shown());
    EXPECT_TRUE(w.named("SkinTipsUI")->shown());
    EXPECT_FALSE(MyData::CanTouch);
    EXPECT_TRUE(w.named("IQBtn")->shown());
    EXPECT_FALSE(w.named("IQTipsUI")->shown());
    EXPECT_TRUE(w.player().WoodBoxTypeObj->shown());
}

TEST(Progress, UnknownBoxNameAndDamagedValuesFallBackSafely) {
    // A level of -4 starts the game on level 1, a volume of 7.0 ends at 1.0, and a name that
    // matches no box gives the Default type.
    WorldRig w(WorldRig::board(Board(), -4, [](tb::Store& store) {
        store.setString("currentPlayerTypeID", "GoldBox");
        store.setFloat("volume", 7.0f);
    }));
    EXPECT_EQ(w.game().currentPlayerTypeID, TypesID::Default);
    EXPECT_EQ(w.game().UIShowLevelCount, 1);
    EXPECT_FLOAT_EQ(SoundManager::volume, 1.0f);
}

TEST(Progress, SoundOffSilencesOneShotsAtOnce) {
    WorldRig w(WorldRig::board(Board()));
    // Counts the one-shot sounds still alive, each a "2DSound" child of the root object
    // "SoundManager". Without such a root the count is 0.
    auto count2D = [&] {
        int n = 0;
        for (auto* r : w.world().roots())
            if (r->name() == "SoundManager")
                for (auto* c : r->children()) n += c->name() == "2DSound" ? 1 : 0;
        return n;
    };
    w.frames(30);
    w.buttonNamed("SoundBtn").onClick.invoke();  // the click itself still sounds (sound was on)
    EXPECT_EQ(count2D(), 1);
    w.frames(30);
    // The first click's sound must be gone by now, or the zero after the next click would not
    // prove that click silent.
    EXPECT_EQ(count2D(), 0);
    w.buttonNamed("SoundBtn").onClick.invoke();  // back on; with sound off this click is silent
    EXPECT_EQ(count2D(), 0);
    EXPECT_FLOAT_EQ(SoundManager::volume, 1.0f);
    // A click on another button leaves one new sound, which shows that effects really play again
    // and not just that the volume value is back.
    w.buttonNamed("ShakeBtn").onClick.invoke();
    EXPECT_EQ(count2D(), 1);
}
