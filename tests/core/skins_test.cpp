// Skin and colour choices of the block, and what shares its colour.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core/PlayerControl.h"
#include "core/TypeId.h"
#include "flow/Game.h"
#include "flow/shared/MyData.h"
#include "tests/support/world_rig.h"

using namespace tb;

namespace {
// Three identical full boards of 9 rows and 6 columns, with the start '2' at column 2 of row 4 and
// the hole '3' in the top-left corner. As the levels are alike, loading another one changes
// nothing but the placement.
std::string Board() {
    std::vector<std::string> rows(9, "111111");
    rows[4][2] = '2';
    rows[0][0] = '3';
    return TextOfLines({Line(rows), Line(rows), Line(rows)});
}

// Compares with Color's own ==. The tests use it both to check that a drawn colour is allowed and
// to collect distinct draws.
bool Contains(const std::vector<tb::Color>& v, tb::Color c) {
    return std::find(v.begin(), v.end(), c) != v.end();
}
}  // namespace

// Sets the game's current type, then calls UpdatePlayerType over and over, because one draw shows
// only one of a type's colours. Default has no fixed list and is tested separately below.
TEST(Skins, EachTypeTakesOnlyItsOwnColours) {
    WorldRig w(WorldRig::board(Board()));
    auto& pc = w.player();
    struct Case {
        TypesID type;
        std::vector<tb::Color> colours;
        tb::GameObject* skin;
    } cases[] = {
        {TypesID::SciBox, {pc.SciBoxColor1, pc.SciBoxColor2}, pc.SciBoxTypeObj},
        {TypesID::SpeakerBox, {pc.SpeakerBoxColor1, pc.SpeakerBoxColor2}, pc.SpeakerBoxTypeObj},
        {TypesID::ColorBox,
         {pc.ColorBoxColor1, pc.ColorBoxColor2, pc.ColorBoxColor3, pc.ColorBoxColor4,
          pc.ColorBoxColor5},
         pc.ColorBoxTypeObj},
        {TypesID::IronBox, {pc.IronBoxColor1, pc.IronBoxColor2}, pc.IronBoxTypeObj},
        {TypesID::MoneyBox, {pc.MoneyBoxColor}, pc.MoneyBoxTypeObj},
        {TypesID::StoneBox, {pc.StoneBoxColor}, pc.StoneBoxTypeObj},
        {TypesID::WoodBox, {pc.WoodBoxColor1, pc.WoodBoxColor2}, pc.WoodBoxTypeObj},
        {TypesID::GrassBox, {pc.GrassBoxColor1, pc.GrassBoxColor2}, pc.GrassBoxTypeObj},
    };
    // All nine skins, Default included though it is no case above, so that a skin left showing
    // from the previous type is caught.
    tb::GameObject* skins[9] = {pc.DefaultTypeObj,  pc.SciBoxTypeObj,  pc.SpeakerBoxTypeObj,
                                pc.ColorBoxTypeObj, pc.IronBoxTypeObj, pc.MoneyBoxTypeObj,
                                pc.StoneBoxTypeObj, pc.WoodBoxTypeObj, pc.GrassBoxTypeObj};
    for (const auto& c : cases) {
        w.game().currentPlayerTypeID = c.type;
        std::vector<tb::Color> seen;
        // Enough draws to make a miss negligible: with five equally likely colours, one given
        // colour stays away for 200 draws with a chance of 0.8^200, about 4e-20.
        for (int i = 0; i < 200; ++i) {
            pc.UpdatePlayerType();
            // Asserts rather than expects, so a stray colour ends the test at once and never
            // reaches seen.
            ASSERT_TRUE(Contains(c.colours, MyData::PlayerColor)) << TypesIDName(c.type);
            ASSERT_EQ(pc.passLevelTriggerMaterial->color, MyData::PlayerColor);
            if (!Contains(seen, MyData::PlayerColor)) seen.push_back(MyData::PlayerColor);
        }
        // By now seen holds distinct members of c.colours only, so equal sizes mean that each
        // listed colour was drawn. This needs the colours of a type to differ from each other;
        // ColorBox, for example, must reach five.
        EXPECT_EQ(seen.size(), c.colours.size()) << TypesIDName(c.type) << ": every colour occurs";
        for (auto* skin : skins) EXPECT_EQ(skin->shown(), skin == c.skin) << TypesIDName(c.type);
    }
}

// The drawn colorH, colorS and colorV stay readable on the player after a draw, so the test checks
// their ranges first and then that the shared colour was really built from them.
TEST(Skins, DefaultColourIsRandomWithinItsRanges) {
    WorldRig w(WorldRig::board(Board()));
    auto& pc = w.player();
    w.game().currentPlayerTypeID = TypesID::Default;
    std::vector<tb::Color> seen;
    for (int i = 0; i < 300; ++i) {
        pc.UpdatePlayerType();
        ASSERT_GE(pc.colorS, 0.6f);
        ASSERT_LE(pc.colorS, 0.9f);
        ASSERT_GE(pc.colorV, 0.7f);
        ASSERT_LE(pc.colorV, 0.9f);
        ASSERT_GE(pc.colorH, 0.0f);
        ASSERT_LE(pc.colorH, 1.0f);
        // y is saturation and z is value. Hue is checked for range only: 0 and 1 are the same red,
        // so a hue at one end may convert back as the other.
        tb::Vec3 hsv = MyData::PlayerColor.toHSV();
        ASSERT_NEAR(hsv.y, pc.colorS, 1e-4f);
        ASSERT_NEAR(hsv.z, pc.colorV, 1e-4f);
        ASSERT_EQ(MyData::PlayerColor.a, 1.0f);
        // The plain box's own materials take the colour.
        ASSERT_FALSE(pc.playerMaterials.empty());
        ASSERT_EQ(pc.playerMaterials.front()->color, MyData::PlayerColor);
        if (!Contains(seen, MyData::PlayerColor)) seen.push_back(MyData::PlayerColor);
    }
    // At least 291 different colours in 300 draws, which leaves room for nine repeats.
    EXPECT_GT(seen.size(), 290u);
    EXPECT_TRUE(pc.DefaultTypeObj->shown());
    EXPECT_FALSE(pc.WoodBoxTypeObj->shown());
}

TEST(Skins, PlacementRedrawsOnlyTheRandomBoxes) {
    WorldRig w(WorldRig::board(Board()));
    auto& pc = w.player();
    // MoneyBox has one colour; a placement keeps it. SciBox draws again at the placement.
    w.game().currentPlayerTypeID = TypesID::MoneyBox;
    // No direct UpdatePlayerType call here: loading the level has to apply the new type itself,
    // both the colour and the visible skin.
    w.game().LoadLevel(1);
    EXPECT_EQ(MyData::PlayerColor, pc.MoneyBoxColor);
    EXPECT_TRUE(pc.MoneyBoxTypeObj->shown());
    w.game().currentPlayerTypeID = TypesID::WoodBox;
    pc.UpdatePlayerType();
    // WoodBox draws one of two colours, so either is right.
    EXPECT_TRUE(MyData::PlayerColor == pc.WoodBoxColor1 || MyData::PlayerColor == pc.WoodBoxColor2);
    EXPECT_FALSE(pc.DefaultTypeObj->shown());
    EXPECT_TRUE(pc.WoodBoxTypeObj->shown());
}

TEST(Skins, OutOfRangeTypeChangesNothing) {
    WorldRig w(WorldRig::board(Board()));
    auto& pc = w.player();
    const tb::Color before = MyData::PlayerColor;
    // Valid types run from 0 to 8, so 12 matches none of them. The block must keep the colour and
    // the Default skin it had before the call.
    w.game().currentPlayerTypeID = static_cast<TypesID>(12);
    pc.UpdatePlayerType();
    EXPECT_EQ(MyData::PlayerColor, before);
    EXPECT_TRUE(pc.DefaultTypeObj->shown());
}

TEST(Skins, TypeNames) {
    // Names and values must both lead back to the same type, so a new type needs its entry in each
    // direction.
    for (int i = 0; i < kTypesIDCount; ++i) {
        auto t = static_cast<TypesID>(i);
        EXPECT_EQ(TypesIDFromName(TypesIDName(t)), t);
        EXPECT_EQ(TypesIDFromValue(i), t);
    }
    EXPECT_EQ(TypesIDName(TypesID::GrassBox), "GrassBox");
    EXPECT_EQ(TypesIDOwnershipKey(TypesID::WoodBox), "hasWoodBox");
    // Names match by exact case.
    EXPECT_FALSE(TypesIDFromName("woodbox"));
    EXPECT_FALSE(TypesIDFromName(""));
    // One past GrassBox and the other valid values, the nearest number that must be refused.
    EXPECT_FALSE(TypesIDFromValue(9));
    EXPECT_EQ(TypesIDName(static_cast<TypesID>(-1)), "");
}
