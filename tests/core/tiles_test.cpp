// Tiles under the block, the flip after a pass, stars and the menu preview box.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/CubeSet.h"
#include "core/PlayerControl.h"
#include "core/Star.h"
#include "core/UIDefaultPlayerColor.h"
#include "flow/Game.h"
#include "flow/shared/MyData.h"
#include "platform/graphics.h"
#include "platform/physics.h"
#include "tests/support/world_rig.h"

using namespace tb;
using tb::Color;

namespace {
// Two rolls to the right end the level: the block stands on column 2, lies on 3 and 4, then stands
// on the hole at 5.
std::string TilesBoard() {
    std::vector<std::string> rows(9, "111111");
    rows[4] = "112113";  // start (2, 4), hole (5, 4)
    return TextOfLines({Line(rows), Line(rows), Line(rows)});
}
// Asks the physics for the block's present contacts instead of reading the tile's state, so a test
// can time the tile's reaction against the real moment of leaving. The player must have a
// BoxCollider, as the pointer is used unchecked.
bool Touching(WorldRig& w, CubeSet& tile) {
    auto* trigger = w.player().gameObject().getComponent<tb::BoxCollider>();
    auto contacts = w.world().physics().contactsOf(*trigger);
    return std::find(contacts.begin(), contacts.end(), &tile.gameObject()) != contacts.end();
}
}  // namespace

TEST(Tiles, TakeTheBlockColourAndFadeBackAfterItLeaves) {
    WorldRig w(WorldRig::board(TilesBoard(), 3));
    // Tiles are stored row by row, six to a row, so row 4 and column 2 give index 26, the start
    // tile.
    CubeSet& a = *w.tiles()[4 * 6 + 2];
    // Contacts are found in physics steps, and a single frame may pass without one.
    w.frames(2);
    ASSERT_TRUE(Touching(w, a));
    EXPECT_EQ(a.myMaterial->color, MyData::PlayerColor);
    EXPECT_EQ(w.tiles()[4 * 6 + 3]->myMaterial->color, Color::white());

    w.queueSwipe('R');
    // Negative means not seen yet. Each time is written once, at the first frame that shows the
    // event, and firstChange is looked for only after the block has left.
    double left = -1, firstChange = -1, white = -1;
    for (int i = 0; i < 90; ++i) {
        w.frames(1);
        const double t = w.world().time();
        if (left < 0 && !Touching(w, a)) left = t;
        if (left >= 0 && firstChange < 0 && a.myMaterial->color != MyData::PlayerColor)
            firstChange = t;
        if (white < 0 && a.myMaterial->color == Color::white()) white = t;
    }
    ASSERT_GE(left, 0);
    // The tile holds the block's colour for 0.2 s after contact ends. It may not change earlier,
    // apart from rounding, but may be noticed up to two frames late because the loop samples once
    // per frame.
    EXPECT_GE(firstChange - left, 0.2 - 1e-6);
    EXPECT_LE(firstChange - left, 0.2 + 2 * WorldRig::kFrame);
    // The 0.2 s hold plus a fade of about 0.5 s.
    EXPECT_NEAR(white - left, 0.7, 2 * WorldRig::kFrame);
}

TEST(Tiles, ABlockBackOnATileKeepsItsColour) {
    // A fade still pending from the block's last visit must not whiten the tile under it.
    WorldRig w(WorldRig::board(TilesBoard(), 3));
    CubeSet& a = *w.tiles()[4 * 6 + 2];
    w.move('R');
    w.move('L');
    // Longer than the 0.7 s from leaving to white, so a fade left over from the first roll would
    // have shown by now.
    w.seconds(1.5);
    ASSERT_TRUE(Touching(w, a));
    EXPECT_EQ(a.myMaterial->color, MyData::PlayerColor);
}

TEST(Tiles, PassFlipsEveryTileUntilTheNextLoad) {
    WorldRig w(WorldRig::board(TilesBoard(), 3));
    auto& tiles = w.tiles();
    const auto before = tiles[0]->transform().localRotation();
    w.move('R');  // lying on (3, 4) and (4, 4)
    w.move('R');  // standing on the hole (5, 4)
    // Outlasts the roughly 2.3 s between landing on the hole and the pass event, with time for the
    // tiles to turn.
    w.seconds(3);
    for (auto* t : tiles) {
        EXPECT_TRUE(t->hasPassLevel);
        EXPECT_EQ(t->myMaterial->color, MyData::PlayerColor);
        EXPECT_EQ(t->myMaterial->mainTexture, t->passlevelTex);
    }
    EXPECT_NEAR(tb::angleBetween(before, tiles[0]->transform().localRotation()), 180.0f, 1e-2f);
    // A flipped tile does not react to the block.
    tiles[5]->onTriggerEnd(w.player().gameObject());
    // An ordinary tile is white 0.7 s after the block leaves, so a fade started by the call above
    // would be visible after this second.
    w.seconds(1);
    EXPECT_EQ(tiles[5]->myMaterial->color, MyData::PlayerColor);
    w.game().LoadLevel(3);
    for (auto* t : tiles) {
        if (!t->gameObject().shown()) continue;  // the hole's tile: reset when next shown
        EXPECT_FALSE(t->hasPassLevel);
        EXPECT_EQ(t->myMaterial->mainTexture, t->DefaultTex);
    }
    // Tile 0 is far from the start, so it must be plain white again; the tile under the block
    // would carry the block's colour instead.
    EXPECT_EQ(tiles[0]->myMaterial->color, Color::white());
}

TEST(Tiles, EditorCodesAndPlayerAbove) {
    WorldRig w(WorldRig::board(TilesBoard(), 3));
    auto& t = *w.tiles()[0];
    // Indexed by editor code: 0 black, 1 white, 2 red, 3 green.
    const Color expected[4] = {Color::black(), Color::white(), Color(1, 0, 0, 1),
                               Color(0, 1, 0, 1)};
    for (int id = 0; id < 4; ++id) {
        t.SetID(id);
        EXPECT_EQ(t.ID, id);
        EXPECT_EQ(t.myMaterial->color, expected[id]);
    }
    t.SetID(9);  // stored, colour unchanged
    EXPECT_EQ(t.ID, 9);
    // Still green, the colour of code 3 from the loop's last pass.
    EXPECT_EQ(t.myMaterial->color, expected[3]);
    EXPECT_TRUE(w.tiles()[4 * 6 + 2]->HasPlayerUp());
    EXPECT_FALSE(w.tiles()[4 * 6 + 4]->HasPlayerUp());
    // Each tile has its own material.
    EXPECT_NE(w.tiles()[1]->myMaterial, t.myMaterial);
}

TEST(Stars, ATouchedStarSoundsRisesAndCountsOnce) {
    WorldRig w(WorldRig::board(TilesBoard(), 3));
    // The scene's own star, placed as a reward level places it: 1 above the tile.
    auto& star = w.world().instantiate(
        w.game().StarObjInLevel, w.tiles()[4 * 6 + 3]->transform().position() + tb::Vec3(0, 1, 0),
        tb::Quat::identity(), &w.game().StarsRoot->gameObject());
    ASSERT_NE(star.getComponent<Star>(), nullptr);
    // Turns false when the star is destroyed, whereas the plain reference would dangle. From here
    // on the star is read through this only.
    const tb::Ref<tb::GameObject> live(star);
    const int stars = w.game().starCount;
    const float y0 = star.transform().position().y;

    // The block goes from standing on column 2 to lying on 3 and 4, which sweeps it into the star
    // above column 3.
    w.queueSwipe('R');
    bool sounded = false;
    double touched = -1, counted = -1;
    float highest = y0;
    // Ends as soon as the star is counted; the limit of 90 frames turns a star that never counts
    // into a failure instead of an endless loop.
    for (int i = 0; i < 90 && counted < 0; ++i) {
        w.frames(1);
        // Once the star is gone this falls back to y0, which leaves highest at the last height
        // seen.
        const float y = live ? live->transform().position().y : y0;
        // The first rise above y0 stands for the moment of touch.
        if (touched < 0 && y > y0) touched = w.world().time();
        if (!sounded && w.audio().count("star") > 0) sounded = true;
        if (w.game().starCount > stars) counted = w.world().time();
        highest = std::max(highest, y);
    }
    ASSERT_GE(counted, 0);
    EXPECT_TRUE(sounded);
    EXPECT_EQ(w.audio().count("star"), 1);
    EXPECT_EQ(w.game().starCount, stars + 1);
    EXPECT_NEAR(counted - touched, 0.5, 3 * WorldRig::kFrame);
    EXPECT_NEAR(highest, y0 + 15, 0.05f);  // the last frame's step may be unseen
    EXPECT_FALSE(live) << "the star is destroyed once counted";
    // Time for a second count to appear, if one were still pending.
    w.seconds(1);
    EXPECT_EQ(w.game().starCount, stars + 1);
}

TEST(PreviewBox, NewColourEveryTwoSecondsWhileShown) {
    tb::World world;
    auto& box = world.createObject("Preview");
    auto& renderer = box.addComponent<tb::MeshRenderer>(std::make_shared<tb::Mesh>(),
                                                        std::make_shared<tb::Material>());
    renderer.materials.front()->color = Color(0.1f, 0.2f, 0.3f, 1);
    auto& preview = box.addComponent<UIDefaultPlayerColor>();
    // Runs whole frames at 60 Hz. Adding 0.5 rounds to the nearest count, so 1.9 s gives 114
    // frames even if the product falls just below it.
    auto step = [&](double s) {
        for (int i = 0; i < static_cast<int>(s * 60 + 0.5); ++i) world.frame(1.0 / 60);
    };
    step(1.9);
    ASSERT_NE(preview.playerMaterial, nullptr);
    EXPECT_EQ(preview.playerMaterial->color, Color(0.1f, 0.2f, 0.3f, 1));
    // 2.1 s in total, just past the first change.
    step(0.2);
    const Color first = preview.playerMaterial->color;
    EXPECT_NE(first, Color(0.1f, 0.2f, 0.3f, 1));
    EXPECT_GE(preview.colorS, 0.6f);
    EXPECT_LE(preview.colorV, 0.9f);
    // 4.1 s in total, past the second change at about 4 s.
    step(2);
    EXPECT_NE(preview.playerMaterial->color, first);
    box.hide();
    EXPECT_FALSE(preview.isShow);
    const Color hidden = preview.playerMaterial->color;
    // Would cover two changes if the timer kept running while hidden.
    step(5);
    EXPECT_EQ(preview.playerMaterial->color, hidden);
    box.show();
    step(1.9);
    EXPECT_EQ(preview.playerMaterial->color, hidden);  // a new 2 s wait
    // 2.1 s after showing again, so the restarted wait has run out.
    step(0.2);
    EXPECT_NE(preview.playerMaterial->color, hidden);
}
