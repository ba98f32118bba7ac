// The main scene's set-up in a headless world: the tile lattice and framing lines, the block's
// volume, the hole's deep slab, the camera's view of the board, the HUD wiring, and reloads.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "content/GoldScene.h"
#include "content/MainScene.h"
#include "content/panels/HomePanel.h"
#include "core/CubeSet.h"
#include "core/GroundPosSetting.h"
#include "core/PlayerControl.h"
#include "flow/Game.h"
#include "flow/shared/MyData.h"
#include "platform/graphics.h"
#include "platform/physics.h"
#include "platform/ui.h"
#include "presentation/SoundManager.h"
#include "tests/support/world_rig.h"

using namespace tb;

namespace {

// With nothing put in the store beforehand, this world always opens on level 1, which the tests
// below rely on for the board, the label and the progress marks.
std::unique_ptr<WorldRig> mainWorld() {
    WorldRig::Options o;
    o.scene = buildMainScene;
    o.sceneName = kMainSceneName;
    auto hw = std::make_unique<WorldRig>(std::move(o));
    hw->frames(1);  // the first level load
    return hw;
}

// Each test gets a world of its own. game_ and pc_ are plain pointers into the scene that hw_
// owns, so a test that loads the scene again has to fetch both anew.
class MainSceneTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The rig comes first: Game::instance is this world's controller only once the scene has
        // been built.
        hw_ = mainWorld();
        game_ = Game::instance;
        ASSERT_NE(game_, nullptr);
        pc_ = game_->playerControl;
        ASSERT_NE(pc_, nullptr);
    }

    World& world() { return hw_->world(); }

    std::unique_ptr<WorldRig> hw_;
    Game* game_ = nullptr;
    PlayerControl* pc_ = nullptr;
};

// Goes down the whole tree, because showing a parent does not switch on a child that was hidden by
// itself.
void showEverything(GameObject& o) {
    o.show();
    for (GameObject* c : o.children()) showEverything(*c);
}

// Materials take their textures as they are, so those are painted at once; the pictures of
// the UI may wait until the walk first meets them, and every one it meets has its pixels.
void expectTexturesReadyWhenDrawn(World& world) {
    // Four bytes for each pixel: a 2 by 2 texture needs 16. An empty texture would satisfy the
    // size comparison with 0 == 0, which is why the width is checked as well.
    auto ready = [](const Texture& t) {
        return t.painted() && t.pixels.size() == static_cast<std::size_t>(t.width) * t.height * 4 &&
               t.width > 0;
    };
    int materials = 0;
    for (GameObject* root : world.roots())
        for (MeshRenderer* mr : root->getComponentsInChildren<MeshRenderer>(true))
            for (const auto& m : mr->materials)
                if (m && m->mainTexture) {
                    ++materials;
                    EXPECT_TRUE(ready(*m->mainTexture)) << m->mainTexture->name;
                }
    // Without this count a scene with no textured material would pass with nothing checked.
    EXPECT_GT(materials, 0);
    // Every panel open at once, then one walk, as a frame's drawing makes.
    for (GameObject* root : world.roots()) showEverything(*root);
    int pictures = 0;
    // The pixels are checked inside the callback, at the moment the walk hands over the element,
    // since a picture may be painted only then.
    ui::walk(world, [&](const ui::Element& e) {
        for (Image* img : e.object->getComponents<Image>())
            if (img->texture) {
                ++pictures;
                EXPECT_TRUE(ready(*img->texture)) << e.object->name();
            }
    });
    // The same guard as for the materials, with a floor high enough to fail if the panels were not
    // really opened.
    EXPECT_GT(pictures, 20);
}

// A root that is already marked as destroyed may still be in the list, so it is left out of the
// count; otherwise a duplicate that removed itself during a reload would look like a second copy.
int countRoots(World& world, const std::string& name) {
    int n = 0;
    for (GameObject* r : world.roots()) n += r->name() == name && !r->isDestroyed() ? 1 : 0;
    return n;
}

}  // namespace

TEST_F(MainSceneTest, TilesLieOnTheLatticeAndFormTheFramingLines) {
    ASSERT_EQ(game_->Grounds.size(), 54u);
    ASSERT_NE(game_->GroundRoot, nullptr);
    GameObject* board = game_->GroundRoot->gameObject().parent();
    ASSERT_NE(board, nullptr);
    auto* framing = board->getComponent<GroundPosSetting>();
    ASSERT_NE(framing, nullptr);

    // Collects the addresses, so that a tile entered twice in Grounds shows as a set smaller than
    // 54.
    std::set<CubeSet*> distinct;
    for (int i = 0; i < 54; ++i) {
        CubeSet* tile = game_->Grounds[i];
        ASSERT_NE(tile, nullptr) << i;
        distinct.insert(tile);
        GameObject& o = tile->gameObject();
        EXPECT_EQ(o.parent(), &game_->GroundRoot->gameObject()) << i;
        EXPECT_EQ(o.layer(), Physics::nameToLayer("Ground")) << i;
        // Six tiles to a row, counted from the left, with row 0 at the far side (+z). Index 0 lies
        // at (-2.5, 0, 4) and index 53, column 5 of row 8, at (2.5, 0, -4). The row must come from
        // the integer division before the cast, or the tiles of one row would drift along z.
        const Vec3 expected{static_cast<float>(i % 6) - 2.5f, 0.0f,
                            4.0f - static_cast<float>(i / 6)};
        EXPECT_EQ(o.transform().localPosition(), expected) << i;
        auto* box = o.getComponent<BoxCollider>();
        ASSERT_NE(box, nullptr) << i;
        // The tiles are solid and the block's volume is the trigger, so contact between them is
        // reported without pushing the block away.
        EXPECT_FALSE(box->isTrigger);
        EXPECT_EQ(box->size, Vec3(1, 1, 1));
        EXPECT_EQ(box->center, Vec3(0, 0, 0));
        EXPECT_TRUE(tile->DefaultTex && tile->passlevelTex &&
                    tile->DefaultTex != tile->passlevelTex);
        EXPECT_NE(tile->myMaterial, nullptr) << "each tile colours its own material";
    }
    EXPECT_EQ(distinct.size(), 54u);
    EXPECT_NE(game_->Grounds[0]->myMaterial, game_->Grounds[1]->myMaterial);

    // Rows are listed left to right and columns, below, from the far side to the near one. The
    // order matters, as the vectors are compared element by element.
    auto row = [&](int r) {
        std::vector<GameObject*> v;
        for (int c = 0; c < 6; ++c) v.push_back(&game_->Grounds[r * 6 + c]->gameObject());
        return v;
    };
    auto column = [&](int c) {
        std::vector<GameObject*> v;
        for (int r = 0; r < 9; ++r) v.push_back(&game_->Grounds[r * 6 + c]->gameObject());
        return v;
    };
    // In each group the number counts inwards from the board's edge. The four top and four bottom
    // lines leave out the middle row 4, while the three left and three right lines cover all six
    // columns between them.
    const struct {
        const char* name;
        const std::vector<GameObject*>* line;
        std::vector<GameObject*> expected;
    } lines[] = {
        {"TopLines1", &framing->TopLines1, row(0)},
        {"TopLines2", &framing->TopLines2, row(1)},
        {"TopLines3", &framing->TopLines3, row(2)},
        {"TopLines4", &framing->TopLines4, row(3)},
        {"DownLines1", &framing->DownLines1, row(8)},
        {"DownLines2", &framing->DownLines2, row(7)},
        {"DownLines3", &framing->DownLines3, row(6)},
        {"DownLines4", &framing->DownLines4, row(5)},
        {"LeftLines1", &framing->LeftLines1, column(0)},
        {"LeftLines2", &framing->LeftLines2, column(1)},
        {"LeftLines3", &framing->LeftLines3, column(2)},
        {"RightLines1", &framing->RightLines1, column(5)},
        {"RightLines2", &framing->RightLines2, column(4)},
        {"RightLines3", &framing->RightLines3, column(3)},
    };
    for (const auto& l : lines) EXPECT_EQ(*l.line, l.expected) << l.name;
}

TEST_F(MainSceneTest, BlockCarriesItsVolumeTrailSkinsAndClips) {
    GameObject& block = pc_->gameObject();
    EXPECT_EQ(block.name(), "Player");
    EXPECT_EQ(block.layer(), Physics::nameToLayer("Player"));
    EXPECT_EQ(block.parent(), game_->GroundRoot->gameObject().parent()) << "moves with the board";
    auto* volume = block.getComponent<BoxCollider>();
    ASSERT_NE(volume, nullptr);
    EXPECT_TRUE(volume->isTrigger);
    // Narrower than a cell by 0.1 on each side, which keeps it off the neighbouring tiles, and
    // longer than the two-cell block by 0.1 at each end. Centred on a standing block 1.5 above the
    // tile centres, it reaches down to 0.4, just into a tile whose top is at 0.5.
    EXPECT_EQ(volume->size, Vec3(0.8f, 2.2f, 0.8f));
    EXPECT_NE(pc_->trailRenderer, nullptr);

    GameObject* skins[9] = {pc_->DefaultTypeObj,  pc_->SciBoxTypeObj,  pc_->SpeakerBoxTypeObj,
                            pc_->ColorBoxTypeObj, pc_->IronBoxTypeObj, pc_->MoneyBoxTypeObj,
                            pc_->StoneBoxTypeObj, pc_->WoodBoxTypeObj, pc_->GrassBoxTypeObj};
    // One shown skin in total, together with the default one being shown, means that the other
    // eight are hidden.
    int shown = 0;
    std::set<const Material*> materials;
    for (GameObject* skin : skins) {
        ASSERT_NE(skin, nullptr);
        EXPECT_EQ(skin->parent(), &block);
        shown += skin->shown() ? 1 : 0;
        auto* renderer = skin->getComponent<MeshRenderer>();
        ASSERT_NE(renderer, nullptr);
        // A set of addresses: two skins sharing one material would leave fewer than nine entries.
        materials.insert(&renderer->material());
    }
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(pc_->DefaultTypeObj->shown()) << "a fresh player wears the default box";
    EXPECT_EQ(materials.size(), 9u) << "colouring the plain box must leave the others alone";

    // The clip names the trace reports.
    ASSERT_TRUE(pc_->moveSound && pc_->warnSound && pc_->jumpSound && pc_->launchSound &&
                pc_->dieSound);
    EXPECT_EQ(pc_->moveSound->name, "move");
    EXPECT_EQ(pc_->warnSound->name, "warn");
    EXPECT_EQ(pc_->jumpSound->name, "jump");
    EXPECT_EQ(pc_->launchSound->name, "launch");
    EXPECT_EQ(pc_->dieSound->name, "die");
    ASSERT_NE(game_->BGAudioSource, nullptr);
    EXPECT_TRUE(game_->BGAudioSource->loop);
    EXPECT_EQ(game_->BGAudioSource->clip->name, "bgm");
    EXPECT_GT(game_->BGAudioSource->clip->length(), 1.0f);

    // Surroundings: several sets, one shown per level, shifted through the block's root.
    ASSERT_GE(game_->OutGrounds.size(), 3u);
    int outShown = 0;
    for (GameObject* set : game_->OutGrounds) {
        ASSERT_NE(set, nullptr);
        // The sets must hang under the very transform the block holds, since moving that root is
        // how they are shifted.
        EXPECT_EQ(&set->parent()->transform(), pc_->OutGroundRoot);
        outShown += set->shown() ? 1 : 0;
    }
    EXPECT_EQ(outShown, 1);
}

// The block is placed by hand, not swiped, so this checks the volumes and the physics contacts
// alone, without the move code.
TEST_F(MainSceneTest, BlockVolumeTouchesTheTilesBelowAndNotTheirNeighbours) {
    // Level 1's rows 3 to 5 are full, so every neighbour of these cells holds a tile.
    struct Pose {
        // The cells are indices into Grounds: 25 and 26 are neighbours in one row, along x, while
        // 19 and 25 differ by six and so are neighbours in one column, along z.
        const char* name;
        std::vector<int> cells;  // tile indices under the block
        Vec3 euler;
        float height;  // of the centre above the tile centres
    };
    // The heights add half a tile, 0.5, to half the block's extent upwards: 0.5 + 1 = 1.5 when it
    // stands and 0.5 + 0.5 = 1 when it lies.
    const Pose poses[] = {
        {"standing", {24}, {0, 0, 0}, 1.5f},
        {"lying along x", {25, 26}, {0, 0, 90}, 1.0f},
        {"lying along z", {19, 25}, {90, 0, 0}, 1.0f},
    };
    for (const Pose& pose : poses) {
        SCOPED_TRACE(pose.name);
        // The centre is the mean of the tiles' world positions, so the pose stays right even if
        // the board has been shifted. For cells 25 and 26, with lattice x of -1.5 and -0.5, it
        // lies at x = -1, over the seam between them.
        Vec3 centre{};
        for (int i : pose.cells) centre += game_->Grounds[i]->transform().position();
        centre = centre / static_cast<float>(pose.cells.size()) + Vec3(0, pose.height, 0);
        pc_->transform().setPosition(centre);
        pc_->transform().setRotation(Quat::euler(pose.euler));
        hw_->frames(3);  // physics steps have updated the contacts

        // Contacts are gathered over every box on the block, because the first one alone is not
        // enough: lying with its centre at 1, its half width of 0.4 ends at 0.6, above the tile
        // tops at 0.5. The set counts a tile touched by two boxes once, and contacts without a
        // CubeSet are skipped.
        std::set<CubeSet*> touched;
        for (BoxCollider* volume : pc_->gameObject().getComponents<BoxCollider>())
            for (GameObject* o : world().physics().contactsOf(*volume))
                if (auto* tile = o->getComponent<CubeSet>()) touched.insert(tile);
        std::set<CubeSet*> expected;
        for (int i : pose.cells) expected.insert(game_->Grounds[i]);
        // Equality works both ways: a missing support and a touched neighbour each fail the pose.
        EXPECT_EQ(touched, expected);
    }
}

TEST_F(MainSceneTest, HoleSlabIsFoundByAStandingBlocksReachOnly) {
    ASSERT_NE(game_->passLevelTriggerObj, nullptr);
    GameObject& marker = game_->passLevelTriggerObj->gameObject();
    EXPECT_TRUE(marker.shown()) << "the load puts the marker on the hole";
    EXPECT_EQ(marker.parent(), game_->GroundRoot->gameObject().parent());

    // This trigger is kept off the Ground layer so that the downward rays for ground pass through
    // it; on that layer it would count as support over the hole.
    GameObject* passLevel = marker.findChild("PassLevel");
    ASSERT_NE(passLevel, nullptr);
    auto* trigger = passLevel->getComponent<BoxCollider>();
    ASSERT_NE(trigger, nullptr);
    EXPECT_TRUE(trigger->isTrigger);
    EXPECT_EQ(trigger->size, Vec3(0.6f, 1.0f, 0.6f));
    EXPECT_NE(passLevel->layer(), Physics::nameToLayer("Ground"));

    const Vec3 hole = marker.transform().position();
    const std::uint32_t ground = Physics::layerMask({"Ground"});
    auto& physics = world().physics();
    // Straight down from a standing block's centre over the hole.
    auto deep = physics.raycast(hole + Vec3(0, 1.5f, 0), Vec3::down(), 4.0f, ground);
    ASSERT_TRUE(deep.has_value());
    EXPECT_FLOAT_EQ(deep->point.y, -1.5f) << "the slab's top";
    EXPECT_EQ(deep->object->parent(), &marker);
    EXPECT_FALSE(physics.raycast(hole + Vec3(0, 1.5f, 0), Vec3::down(), 2.0f, ground))
        << "the two-cell tests must see the hole as empty";
    EXPECT_FALSE(physics.raycast(hole + Vec3(0, 1.0f, 0), Vec3::down(), 2.0f, ground))
        << "a lying block over the hole has no support";
}

namespace {

// Where the scene's camera puts a world point on a portrait screen: clip-space x, y over w.
struct ScreenPoint {
    // Dividing by w puts the visible picture between -1 and 1 on both axes.
    Vec2 ndc;
    // Stays 0 when the scene has no camera, so that the check for w above 0 fails instead of
    // passing on made-up coordinates.
    float w = 0;
};

ScreenPoint project(World& world, Vec3 p) {
    GameObject* cameraObject = world.findAny("Main Camera");
    auto* camera = cameraObject ? cameraObject->getComponent<Camera>() : nullptr;
    if (!camera) return {};
    // The view is applied first and the projection second, hence the order of the product. The
    // aspect is width over height, below 1 on a portrait screen.
    const Mat4 m =
        camera->projection(Canvas::kReferenceWidth / Canvas::kReferenceHeight) * camera->view();
    // The point counts as having a fourth coordinate of 1, so the last column is added as it is.
    // Row 2, the depth, is not needed for a place on the screen.
    float x = m.at(0, 0) * p.x + m.at(0, 1) * p.y + m.at(0, 2) * p.z + m.at(0, 3);
    float y = m.at(1, 0) * p.x + m.at(1, 1) * p.y + m.at(1, 2) * p.z + m.at(1, 3);
    float w = m.at(3, 0) * p.x + m.at(3, 1) * p.y + m.at(3, 2) * p.z + m.at(3, 3);
    return {{x / w, y / w}, w};
}

}  // namespace

// The board is 6 cells wide and 9 deep around the origin, which gives the edges at 3 and 4.5.
// Height 0.5 is the top of a tile and 2.5 the top of a two-cell block standing on it.
TEST_F(MainSceneTest, CameraFramesTheBoardOnAPortraitScreen) {
    ASSERT_NE(world().findAny("Main Camera"), nullptr);
    // The board's top corners, and a standing block's top on them.
    for (float x : {-3.0f, 3.0f})
        for (float z : {-4.5f, 4.5f})
            for (float y : {0.5f, 2.5f}) {
                ScreenPoint s = project(world(), {x, y, z});
                // Must hold for the next two checks to mean anything: a point behind the camera
                // has a negative w, and the division would mirror it back into the picture.
                EXPECT_GT(s.w, 0) << "in front of the camera";
                // A limit of 0.9 keeps 5% of the screen's width free at either side; 0.75 keeps
                // 12.5% of its height free at the top and at the bottom.
                EXPECT_LT(std::fabs(s.ndc.x), 0.9f) << x << "," << y << "," << z;
                EXPECT_LT(std::fabs(s.ndc.y), 0.75f)
                    << x << "," << y << "," << z << ": room for the HUD";
            }
    EXPECT_GT(project(world(), {0, 0.5f, 4.5f}).ndc.y, project(world(), {0, 0.5f, -4.5f}).ndc.y)
        << "+z is up the screen";
}

// A right swipe moves the block to the right on the screen.
TEST_F(MainSceneTest, CameraShowsPlusXToTheRight) {
    // The framing test compares absolute values of points that lie symmetrically, so a picture
    // mirrored left to right would pass it; this comparison would not.
    EXPECT_GT(project(world(), {3, 0.5f, 0}).ndc.x, project(world(), {-3, 0.5f, 0}).ndc.x);
}

TEST_F(MainSceneTest, HudIsWiredForTheLevelLoad) {
    // The HUD's own objects, under its component's object by their names.
    GameObject* hud = world().findAny("HUD");
    ASSERT_NE(hud, nullptr);
    // Objects are found by exact name and only below the HUD, so renaming one in the scene, or
    // moving it out of that tree, has to be matched here.
    for (const char* name : {"LevelCount",
                             "StarCount",
                             "StarIcon",
                             "TipsUI",
                             "LeftRightTips",
                             "UpDownTips",
                             "NormalLevelRootObj",
                             "SpecialLevelRootObj",
                             "ChallengeObjInNormalLevel",
                             "RewardObjInNormalLevel",
                             "ChallengeObjInSpecialLevel",
                             "RewardObjInSepecialLevel",
                             "ChallengeLevelTimeObj",
                             "TimeCountText",
                             "SkinBtn",
                             "SkinTipsUI",
                             "IQBtn",
                             "IQTipsUI",
                             "ShakeBtn",
                             "SoundBtn",
                             "ShakeLockObj",
                             "SoundLockObj",
                             "maxLevelText"})
        EXPECT_NE(hud->findInTree(name), nullptr) << name;
    GameObject* cover = world().findAny("BlackScreen");
    ASSERT_NE(cover, nullptr);
    // Held as untyped pointers so that members of different types fit one table; only their being
    // set is checked.
    const std::pair<const char*, const void*> fields[] = {
        {"BGAudioSource", game_->BGAudioSource},
        {"ButtonClip", game_->ButtonClip.get()},
        {"StarsRoot", game_->StarsRoot},
        {"passLevelTriggerObj", game_->passLevelTriggerObj},
    };
    for (const auto& [name, field] : fields) EXPECT_NE(field, nullptr) << name;
    // The home buttons and the switches are the HUD's home panel's, which the game drives.
    auto* homePanel = world().findAny("HUD")->getComponent<tb::content::HomePanelView>();
    ASSERT_NE(homePanel, nullptr);
    // Compares identity, not just presence: the game must drive the component on this HUD and not
    // another panel. The cast gives both sides the same pointer type.
    EXPECT_EQ(&game_->home.panel(), static_cast<HomePanel*>(homePanel));
    for (const char* name : {"HomeUIRateBtn", "HomeUIShareBtn", "HomeUISkipBtn"})
        EXPECT_NE(world().findAny(name), nullptr) << name;
    EXPECT_TRUE(static_cast<bool>(game_->StarObjInLevel)) << "the star template";
    ASSERT_NE(SoundManager::instance, nullptr);
    EXPECT_NE(SoundManager::instance->btnSound, nullptr);

    EXPECT_EQ(hud->findInTree("LevelCount")->getComponent<Text>()->text, "Level 1");
    // The slots are named from 1 while k runs from 0. On level 1 only Progress1 is yellow, and the
    // other five are white.
    for (int k = 0; k < 6; ++k) {
        GameObject* slot = hud->findInTree("Progress" + std::to_string(k + 1));
        ASSERT_NE(slot, nullptr) << k;
        EXPECT_EQ(slot->getComponent<Image>()->color, k == 0 ? Color::yellow() : Color::white())
            << k;
    }

    // Every button lies on the canvas, and the shown ones take a tap at their centre.
    for (Button* b : world().findAny("Canvas")->getComponentsInChildren<Button>(true)) {
        auto* rect = b->gameObject().getComponent<RectTransform>();
        ASSERT_NE(rect, nullptr) << b->gameObject().name();
        // Both edges are checked on each axis, against the canvas's reference size, so a button
        // hanging half over the border fails too.
        Rect r = rect->screenRect();
        EXPECT_GE(r.x, 0) << b->gameObject().name();
        EXPECT_GE(r.y, 0) << b->gameObject().name();
        EXPECT_LE(r.x + r.width, Canvas::kReferenceWidth) << b->gameObject().name();
        EXPECT_LE(r.y + r.height, Canvas::kReferenceHeight) << b->gameObject().name();
    }
    // The hit test goes through the whole UI, so anything that catches the tap above the switch
    // makes it fail. The black cover is still shown at this point, which means that it has to let
    // taps through.
    for (const char* name : {"ShakeBtn", "SoundBtn"}) {
        Button* b = hud->findInTree(name)->getComponent<Button>();
        Vec2 centre = b->gameObject().getComponent<RectTransform>()->screenRect().center();
        EXPECT_EQ(ui::hitTest(world(), centre).button, b) << b->gameObject().name();
    }

    // The load covers the board with black, which clears again by itself.
    EXPECT_TRUE(cover->shown());
    hw_->seconds(1.0);
    EXPECT_FALSE(cover->shown());
}

TEST_F(MainSceneTest, LoadingTheSceneAgainKeepsOneSoundPlayerAndAdManager) {
    SoundManager* player = SoundManager::instance;
    ASSERT_NE(player, nullptr);
    // A fresh launch has 1 here, so 0 is a value that a reset would visibly change.
    MyData::CanHaptic = 0;  // run state that a reload must not reset
    // From here on game_ and pc_ belong to the scene that was replaced; the checks below go
    // through the static instances and fresh lookups instead.
    ASSERT_TRUE(world().loadScene(kMainSceneName));
    hw_->frames(1);
    EXPECT_EQ(countRoots(world(), "SoundManager"), 1);
    EXPECT_EQ(countRoots(world(), "AdsManager"), 1);
    EXPECT_EQ(countRoots(world(), "Game"), 1);
    // A count of one is not enough, since a new player could have taken the old one's place: the
    // same object has to live through the reload.
    EXPECT_EQ(SoundManager::instance, player);
    EXPECT_EQ(MyData::CanHaptic, 0);
    // The new controller (its address may well be the old one's).
    GameObject* gameRoot = world().findAny("Game");
    ASSERT_NE(gameRoot, nullptr);
    EXPECT_EQ(Game::instance, gameRoot->getComponent<Game>());
    EXPECT_EQ(world().findAny("LevelCount")->getComponent<Text>()->text, "Level 1");
    // The new controller must be tied to the new block, not to the one that went away with the old
    // scene.
    EXPECT_EQ(Game::instance->playerControl, PlayerControl::instance);
}

// The values are static, so they outlast a world unless they are put back. The inner block ends
// the first world before the second is built, as two app launches would follow each other.
TEST(MainSceneWorlds, EachWorldStartsLikeAFreshLaunch) {
    {
        auto first = mainWorld();
        // Run state of the first world that a fresh store does not hold.
        SoundManager::volume = 0.0f;
        MyData::CanHaptic = 0;
        MyData::PlayerColor = Color(1, 0, 1, 1);
    }
    auto second = mainWorld();
    EXPECT_FLOAT_EQ(SoundManager::volume, 1.0f);
    EXPECT_EQ(MyData::CanHaptic, 1);
    ASSERT_NE(Game::instance, nullptr);
    // The static instance must belong to the second world and not still point into the one that
    // has ended.
    EXPECT_EQ(&Game::instance->world(), &second->world());
}

TEST(SceneArt, TexturesAreReadyWhenDrawnInTheMainAndGoldScenes) {
    // Each turn of the loop has its own rig, which is gone before the next scene is built, so
    // textures painted for one scene's objects are not what the other is judged by.
    for (auto [name, build] :
         {std::pair{kMainSceneName, &buildMainScene}, std::pair{kGoldSceneName, &buildGoldScene}}) {
        SCOPED_TRACE(name);
        WorldRig::Options o;
        o.scene = build;
        o.sceneName = name;
        WorldRig hw(std::move(o));
        hw.frames(1);
        expectTexturesReadyWhenDrawn(hw.world());
    }
}
