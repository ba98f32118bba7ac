// The skin panel on the real scene: locks and the selection mark, choosing a box, the random
// unlock's ten picks, and a stored box worn though it is not owned.
#include <gtest/gtest.h>

#include <string>

#include "flow/shared/MyData.h"
#include "services/Ads.h"
#include "tests/support/world_rig.h"

using tb::StoreSeed;
using tb::WorldRig;

namespace {
// Builds a store with the listed boxes owned and one chosen. The chosen name is stored as given,
// without a check that its key is listed, which lets a test wear a box that is not owned.
StoreSeed Owned(std::initializer_list<const char*> keys, const char* chosen = "Default") {
    StoreSeed s;
    s.ints = {{"hasSkin", 2}};
    for (const char* k : keys) s.ints.push_back({k, 1});
    s.texts = {{"currentPlayerTypeID", chosen}};
    return s;
}

// The skin panel's widgets, found by their names in the scene.
tb::GameObject* BoxButton(WorldRig& w, int i) {
    // The index is the TypesID value, from 0 for the default box to 8 for the GrassBox; 7, for
    // example, looks up BoxBtnWoodBox.
    return w.world().findAny("BoxBtn" + std::string(TypesIDName(static_cast<TypesID>(i))));
}
tb::GameObject* Lock(WorldRig& w, int i) {
    // The lock is searched for under its own button, so that button must exist: the result of
    // BoxButton is used unchecked.
    return BoxButton(w, i)->findChild("Lock" + std::string(TypesIDName(static_cast<TypesID>(i))));
}
// There is a single selection mark, which moves by changing its parent, so the marked button is
// whatever the mark hangs under. Null means it hangs under nothing.
tb::GameObject* MarkedButton(WorldRig& w) {
    tb::Transform* mark = &w.world().findAny("selectObj")->transform();
    return mark->parent() ? &mark->parent()->gameObject() : nullptr;
}
}  // namespace

TEST(SkinPanel, OpensWithLocksOnTheMissingBoxesAndTheMarkOnTheChosenOne) {
    WorldRig w(WorldRig::mainScene(Owned({"hasSciBox", "hasWoodBox"}, "SciBox")));
    Game& g = w.game();
    ASSERT_TRUE(w.tap("SkinBtn"));
    EXPECT_TRUE(w.isShown("SkinUI"));
    EXPECT_FALSE(MyData::CanTouch);
    EXPECT_EQ(w.storedInt("hasSkin"), 2);
    for (int i = 0; i < 9; ++i) {
        // Index 0 is the default box, owned without a key; 1 and 7 are the SciBox and WoodBox of
        // the seed. That leaves 9 - 3 = 6 missing.
        const bool owned = i == 0 || i == 1 || i == 7;
        EXPECT_EQ(Lock(w, i)->shown(), !owned) << i;
        EXPECT_EQ(g.Page1BoxTypes[i]->hasGetType, owned) << i;
    }
    EXPECT_EQ(g.notUnlockTpyeCount, 6);
    EXPECT_EQ(MarkedButton(w), BoxButton(w, 1));
    EXPECT_TRUE(w.isShown("VideoUnlockBtn"));

    ASSERT_TRUE(w.tap("QuitSkinBtn"));
    EXPECT_FALSE(w.isShown("SkinUI"));
    EXPECT_TRUE(MyData::CanTouch);
}

TEST(SkinPanel, OpeningItTwiceCountsTheMissingBoxesOnce) {
    WorldRig w(WorldRig::mainScene(
        Owned({"hasSciBox", "hasSpeakerBox", "hasColorBox", "hasIronBox", "hasMoneyBox"})));
    Game& g = w.game();
    ASSERT_TRUE(w.tap("SkinBtn"));
    ASSERT_TRUE(w.tap("QuitSkinBtn"));
    ASSERT_TRUE(w.tap("SkinBtn"));
    // Five of the eight boxes are owned, so 3 are missing. A count that was not started afresh at
    // each opening would stand at 6 here.
    EXPECT_EQ(g.notUnlockTpyeCount, 3);
}

TEST(SkinPanel, ALockedBoxTakesNoTapNotEvenAClickAndAnOwnedOneIsChosen) {
    WorldRig w(WorldRig::mainScene(Owned({"hasSciBox"})));
    Game& g = w.game();
    ASSERT_TRUE(w.tap("SkinBtn"));
    const int clicks = w.audio().count("button");
    // The tap itself reports success on a locked box, so the refusal shows only in what stays the
    // same: the click count, the chosen box, the stored name and the mark.
    EXPECT_TRUE(w.tap("BoxBtnStoneBox"));
    EXPECT_EQ(w.audio().count("button"), clicks);
    EXPECT_EQ(g.currentPlayerTypeID, TypesID::Default);
    EXPECT_EQ(w.storedText("currentPlayerTypeID"), "Default");
    EXPECT_EQ(MarkedButton(w), BoxButton(w, 0));

    EXPECT_TRUE(w.tap("BoxBtnSciBox"));
    EXPECT_EQ(w.audio().count("button"), clicks + 1);
    EXPECT_EQ(g.currentPlayerTypeID, TypesID::SciBox);
    EXPECT_EQ(w.storedText("currentPlayerTypeID"), "SciBox");
    EXPECT_EQ(MarkedButton(w), BoxButton(w, 1));
    // The block changes its look when the panel closes.
    EXPECT_TRUE(w.player().DefaultTypeObj->shown());
    ASSERT_TRUE(w.tap("QuitSkinBtn"));
    EXPECT_TRUE(w.player().SciBoxTypeObj->shown());
    EXPECT_FALSE(w.player().DefaultTypeObj->shown());
}

TEST(SkinPanel, TheRandomUnlockPicksTenTimesAndTheLastPickWins) {
    WorldRig w(WorldRig::mainScene(Owned({"hasSciBox"})));
    Game& g = w.game();
    ASSERT_TRUE(w.tap("SkinBtn"));
    const int clicks = w.audio().count("button");
    // Hands the game the unlock reward directly, so the picks can be timed without a video.
    w.earnReward(static_cast<int>(AdPlacement::Unlock));
    // One pick every 0.2 s, each on a box still locked, each with a click.
    int picked = -1;
    for (int pick = 0; pick < 10; ++pick) {
        // The first wait is 0.01 s longer, which puts each later check just after its pick instead
        // of on the edge of it. The tenth is checked at 0.21 + 9 x 0.2 = 2.01 s.
        w.seconds(pick == 0 ? 0.21 : 0.2);
        EXPECT_EQ(w.audio().count("button"), clicks + pick + 1) << pick;
        // Reset for each pick, so a mark that sits on none of the nine buttons leaves -1 and fails
        // the check below. Indices 0 and 1 are the owned boxes, hence the lower bound of 2.
        picked = -1;
        for (int i = 0; i < 9; ++i)
            if (MarkedButton(w) == BoxButton(w, i)) picked = i;
        ASSERT_GE(picked, 2) << "pick " << pick << " on an owned box";
    }
    // Two more frames let the sequence finish; the click count then shows that no eleventh pick
    // followed.
    w.frames(2);
    EXPECT_EQ(w.audio().count("button"), clicks + 10);
    // The tenth pick won.
    const TypesID won = static_cast<TypesID>(picked);
    EXPECT_TRUE(g.Page1BoxTypes[picked]->hasGetType);
    EXPECT_FALSE(Lock(w, picked)->shown());
    EXPECT_EQ(w.storedInt(TypesIDOwnershipKey(won)), 1);
    EXPECT_EQ(g.currentPlayerTypeID, won);
    EXPECT_EQ(w.storedText("currentPlayerTypeID"), std::string(TypesIDName(won)));
    // Seven boxes were missing with only the SciBox owned, and the unlock takes one off.
    EXPECT_EQ(g.notUnlockTpyeCount, 6);
    EXPECT_EQ(MarkedButton(w), BoxButton(w, picked));
    // Worn once the panel closes.
    tb::GameObject* skins[9] = {
        w.player().DefaultTypeObj,  w.player().SciBoxTypeObj,  w.player().SpeakerBoxTypeObj,
        w.player().ColorBoxTypeObj, w.player().IronBoxTypeObj, w.player().MoneyBoxTypeObj,
        w.player().StoneBoxTypeObj, w.player().WoodBoxTypeObj, w.player().GrassBoxTypeObj};
    // The array follows the order of TypesID, so the picked index finds the matching skin. While
    // the panel is open the block still wears its old look.
    EXPECT_FALSE(skins[picked]->shown());
    ASSERT_TRUE(w.tap("QuitSkinBtn"));
    EXPECT_TRUE(skins[picked]->shown());
    EXPECT_FALSE(skins[0]->shown());
}

TEST(SkinPanel, TheLastUnlockHidesTheVideoButtonAndTwoRewardsNeverHang) {
    WorldRig w(WorldRig::mainScene(Owned({"hasSciBox", "hasSpeakerBox", "hasColorBox", "hasIronBox",
                                          "hasMoneyBox", "hasStoneBox", "hasWoodBox"})));
    Game& g = w.game();
    ASSERT_TRUE(w.tap("SkinBtn"));
    ASSERT_EQ(g.notUnlockTpyeCount, 1);
    // Two rewards while one box is left: the second unlock finds nothing left to pick and ends.
    w.earnReward(static_cast<int>(AdPlacement::Unlock));
    // Only 0.1 s passes, less than the 0.2 s before the first pick, so the second unlock starts
    // while the first is still running and the last box is still locked.
    w.seconds(0.1);
    w.earnReward(static_cast<int>(AdPlacement::Unlock));
    // Ten picks take 2 s, so both sequences have had time to end. One that kept searching for a
    // locked box would still be counted as running, or would never return.
    w.seconds(2.5);
    EXPECT_EQ(g.runningSequenceCount("RandomGetBox"), 0);
    EXPECT_EQ(w.storedInt("hasGrassBox"), 1);
    EXPECT_EQ(g.notUnlockTpyeCount, 0);
    EXPECT_FALSE(w.isShown("VideoUnlockBtn"));
    EXPECT_EQ(g.currentPlayerTypeID, TypesID::GrassBox);
}

TEST(SkinPanel, VideoNoticesTellWhyNothingHappens) {
    struct Case {
        StoreSeed seed;
        const char* text;
    };
    // With boxes missing, the notice says that no video is ready in this build; with all eight
    // owned, it says there is nothing to unlock.
    const Case cases[] = {
        {Owned({"hasSciBox"}), "Video not ready!"},
        {Owned({"hasSciBox", "hasSpeakerBox", "hasColorBox", "hasIronBox", "hasMoneyBox",
                "hasStoneBox", "hasWoodBox", "hasGrassBox"}),
         "No need unlock!"},
    };
    for (const Case& c : cases) {
        WorldRig w(WorldRig::mainScene(c.seed));
        Game& g = w.game();
        ASSERT_TRUE(w.tap("SkinBtn"));
        // The count is brought up to date when the panel opens, so it is read after the tap on
        // SkinBtn and tells the two cases apart.
        if (g.notUnlockTpyeCount == 0) {
            EXPECT_FALSE(w.isShown("VideoUnlockBtn"));
            g.OnClickVideoUnlockBtn();  // the button is gone; the operation still answers
        } else {
            ASSERT_TRUE(w.tap("VideoUnlockBtn"));
        }
        EXPECT_TRUE(w.isShown("VideoTipsUI")) << c.text;
        EXPECT_EQ(w.shownText("VideoTipsText"), c.text);
        // The notice hides itself after about a second; 1.05 s is just past that.
        w.seconds(1.05);
        EXPECT_FALSE(w.isShown("VideoTipsUI"));
    }
}

TEST(SkinPanel, AStoredWoodBoxNotOwnedIsWornThoughShownLocked) {
    // The stored choice is taken at start without asking for ownership, so the block wears the
    // WoodBox although its key is absent.
    WorldRig w(WorldRig::mainScene(Owned({}, "WoodBox")));
    Game& g = w.game();
    EXPECT_EQ(g.currentPlayerTypeID, TypesID::WoodBox);
    EXPECT_TRUE(w.player().WoodBoxTypeObj->shown());
    ASSERT_TRUE(w.tap("SkinBtn"));
    EXPECT_TRUE(Lock(w, 7)->shown());
    // The panel goes by ownership: box 7 shows its lock and does not get the mark.
    EXPECT_NE(MarkedButton(w), BoxButton(w, 7));
    ASSERT_TRUE(w.tap("QuitSkinBtn"));
    // Closing the panel applies the current choice again, and merely looking at the panel must not
    // have changed it.
    EXPECT_TRUE(w.player().WoodBoxTypeObj->shown());
}
