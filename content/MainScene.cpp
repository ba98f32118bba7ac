// The main scene in code: what a scene file would hold, with every reference wired by hand.
#include "content/MainScene.h"
#include "presentation/Accessibility.h"

#include <cmath>
#include <string>
#include <vector>

#include "content/AdsBinding.h"
#include "content/BoardParts.h"
#include "content/GoldScene.h"
#include "content/HudView.h"
#include "content/KeptObjects.h"
#include "content/MainSceneParts.h"
#include "content/ProceduralArt.h"
#include "content/ProceduralAudio.h"
#include "content/SceneHelpers.h"
#include "core/CubeSet.h"
#include "core/GroundPosSetting.h"
#include "core/PassLevelTrigger.h"
#include "core/PlayerControl.h"
#include "core/Star.h"
#include "flow/Game.h"
#include "platform/audio.h"
#include "platform/graphics.h"
#include "platform/physics.h"
#include "platform/scene.h"
#include "services/MyAds.h"
#include "tools/board.h"

using namespace tb;
using namespace tb::content;

namespace {

using levels::kColumns;
using levels::kRows;
constexpr int kTiles = levels::kCells;

struct Board {
    GameObject* object = nullptr;
    GameObject* groundRoot = nullptr;
    std::vector<CubeSet*> tiles;
};

Board buildBoard(World& world) {
    const Art& a = art();
    Board b;
    b.object = &world.createObject("Board");
    auto& framing = b.object->addComponent<GroundPosSetting>();
    b.groundRoot = &world.createObject("GroundRoot", b.object);

    // One material for all; each tile takes its own copy when it is created.
    const auto& tileTexture = access::highContrast(world) ? a.tileHighContrast : a.tile;
    auto tileMaterial = makeMaterial("tile", Color::white(), tileTexture);
    for (int i = 0; i < kTiles; ++i) {
        std::string name = "Ground_" + std::string(i < 10 ? "0" : "") + std::to_string(i);
        auto& tile = world.createObject(name, b.groundRoot);
        tile.setLayer(layers::Ground);
        tile.transform().setLocalPosition(tileCentre(i));
        tile.addComponent<MeshRenderer>(a.tileCube, tileMaterial);
        tile.addComponent<BoxCollider>(Vec3{}, Vec3{1, 1, 1}, false);
        auto& cube = tile.addComponent<CubeSet>();
        cube.DefaultTex = tileTexture;
        cube.passlevelTex = a.pass;
        b.tiles.push_back(&cube);
    }

    auto row = [&](int r) {
        std::vector<GameObject*> line;
        for (int c = 0; c < kColumns; ++c) line.push_back(&b.tiles[r * kColumns + c]->gameObject());
        return line;
    };
    auto column = [&](int c) {
        std::vector<GameObject*> line;
        for (int r = 0; r < kRows; ++r) line.push_back(&b.tiles[r * kColumns + c]->gameObject());
        return line;
    };
    framing.TopLines1 = row(0), framing.TopLines2 = row(1);
    framing.TopLines3 = row(2), framing.TopLines4 = row(3);
    framing.DownLines1 = row(8), framing.DownLines2 = row(7);
    framing.DownLines3 = row(6), framing.DownLines4 = row(5);
    framing.LeftLines1 = column(0), framing.LeftLines2 = column(1), framing.LeftLines3 = column(2);
    framing.RightLines1 = column(5), framing.RightLines2 = column(4);
    framing.RightLines3 = column(3);
    return b;
}

}  // namespace

// The board's pieces that the gold scene shares (content/BoardParts.h).
namespace tb::content {

Vec3 tileCentre(int cell) {
    const int column = levels::columnOf(cell), row = levels::rowOf(cell);
    return {static_cast<float>(column) - 2.5f, 0.0f, 4.0f - static_cast<float>(row)};
}

// The hole marker: a plate tinted with the block's colour, the "PassLevel" volume the block
// recognises, and a ground slab deep enough that only a standing block's reach finds it.
PassLevelTrigger& buildHoleMarker(World& world, GameObject& board) {
    const Art& a = art();
    auto& marker = world.createObject("PassLevelTriggerObj", &board);
    marker.addComponent<MeshRenderer>(a.holePlate, makeMaterial("hole", Color::white(), a.hole));
    auto& trigger = marker.addComponent<PassLevelTrigger>();

    // Not on "Ground": the block's two-cell tests must not take the volume for a tile.
    auto& passLevel = world.createObject("PassLevel", &marker);
    passLevel.addComponent<BoxCollider>(Vec3{}, Vec3{0.6f, 1.0f, 0.6f}, true);

    auto& slab = world.createObject("HoleGround", &marker);
    slab.setLayer(layers::Ground);
    slab.addComponent<BoxCollider>(Vec3{0, -2.5f, 0}, Vec3{1, 2, 1}, false);  // top at -1.5

    marker.transform().setLocalPosition(tileCentre(kTiles - 1));
    marker.hide();  // each level load moves it onto the hole and shows it
    return trigger;
}

void setSkinColours(PlayerControl& pc) {
    pc.SciBoxColor1 = Color(0.2f, 0.85f, 1.0f), pc.SciBoxColor2 = Color(0.6f, 0.4f, 1.0f);
    pc.SpeakerBoxColor1 = Color(1.0f, 0.4f, 0.3f), pc.SpeakerBoxColor2 = Color(0.6f, 0.95f, 0.3f);
    pc.ColorBoxColor1 = Color(0.95f, 0.25f, 0.3f), pc.ColorBoxColor2 = Color(1.0f, 0.6f, 0.15f);
    pc.ColorBoxColor3 = Color(1.0f, 0.9f, 0.2f), pc.ColorBoxColor4 = Color(0.3f, 0.8f, 0.35f);
    pc.ColorBoxColor5 = Color(0.3f, 0.5f, 1.0f);
    pc.IronBoxColor1 = Color(0.55f, 0.65f, 0.8f), pc.IronBoxColor2 = Color(0.75f, 0.76f, 0.8f);
    pc.MoneyBoxColor = Color(0.35f, 0.8f, 0.4f);
    pc.StoneBoxColor = Color(0.6f, 0.6f, 0.63f);
    pc.WoodBoxColor1 = Color(0.8f, 0.55f, 0.3f), pc.WoodBoxColor2 = Color(0.65f, 0.42f, 0.22f);
    pc.GrassBoxColor1 = Color(0.4f, 0.8f, 0.3f), pc.GrassBoxColor2 = Color(0.55f, 0.9f, 0.4f);
}

PlayerControl& buildBlock(World& world, GameObject& board, PassLevelTrigger& hole,
                          Transform& outGroundRoot) {
    const Art& a = art();
    const Sounds& s = sounds();
    auto& block = world.createObject("Player", &board);
    block.setLayer(layers::Player);
    block.transform().setLocalPosition(tileCentre(0) + Vec3(0, 1.5f, 0));
    // The block's volume reaches 0.1 into the tiles under it and not into its neighbours, in
    // every pose: the first box along its length for standing, the other two across it for
    // lying along x or z (each exactly as long as the block, so it only touches the cells
    // beyond its ends). Contacts are per object, so the three count as one.
    block.addComponent<BoxCollider>(Vec3{}, Vec3{0.8f, 2.2f, 0.8f}, true);
    block.addComponent<BoxCollider>(Vec3{}, Vec3{1.2f, 2.0f, 0.8f}, true);
    block.addComponent<BoxCollider>(Vec3{}, Vec3{0.8f, 2.0f, 1.2f}, true);
    auto& trail = block.addComponent<Trail>();
    trail.time = 0.6f;
    trail.startWidth = 0.7f;
    trail.color = Color(1, 1, 1, 0.8f);
    auto& pc = block.addComponent<PlayerControl>();

    // The skins in box-type order; each has its own material, so colouring the plain box by
    // code leaves the others as they are drawn.
    GameObject** skins[9] = {&pc.DefaultTypeObj,  &pc.SciBoxTypeObj,  &pc.SpeakerBoxTypeObj,
                             &pc.ColorBoxTypeObj, &pc.IronBoxTypeObj, &pc.MoneyBoxTypeObj,
                             &pc.StoneBoxTypeObj, &pc.WoodBoxTypeObj, &pc.GrassBoxTypeObj};
    const char* names[9] = {"DefaultTypeObj",  "SciBoxTypeObj",  "SpeakerBoxTypeObj",
                            "ColorBoxTypeObj", "IronBoxTypeObj", "MoneyBoxTypeObj",
                            "StoneBoxTypeObj", "WoodBoxTypeObj", "GrassBoxTypeObj"};
    for (int i = 0; i < 9; ++i) {
        auto& skin = world.createObject(names[i], &block);
        skin.addComponent<MeshRenderer>(
            a.block, makeMaterial(names[i], Color::white(), a.skins[static_cast<std::size_t>(i)]));
        skin.setShown(i == 0);
        *skins[i] = &skin;
    }
    setSkinColours(pc);
    pc.OutGroundRoot = &outGroundRoot;
    pc.passLevelTrigger = &hole;
    pc.holeOutlinedTexture = art().holeOutlined;
    pc.alwaysOutlineHole = access::highContrast(world);
    pc.jumpSound = s.jump;
    pc.launchSound = s.launch;
    pc.dieSound = s.die;
    pc.moveSound = s.move;
    pc.warnSound = s.warn;
    return pc;
}

}  // namespace tb::content

namespace {

Template starTemplate(LevelController& controller) {
    const Art& a = art();
    auto material = makeMaterial("star", Color(1, 0.85f, 0.2f), a.starTexture);
    material->emission = Color(0.25f, 0.2f, 0.0f, 1);
    auto clip = sounds().star;
    Template t;
    t.name = "Star";
    t.build = [material, clip, mesh = a.star,
               game = Ref<LevelController>(controller)](GameObject& root) {
        root.addComponent<MeshRenderer>(mesh, material);
        // A trigger on the default layer: seen by the block's volume, never by ground rays.
        root.addComponent<BoxCollider>(Vec3{}, Vec3{0.5f, 0.5f, 0.5f}, true);
        auto& star = root.addComponent<Star>();
        star.touchStarClip = clip;
        star.game = game;
        root.addComponent<Spin>();
    };
    return t;
}

}  // namespace

namespace tb::content {

void buildCameraAndLight(World& world) {
    // From below the board's bottom edge, looking up the board and down at 60 degrees: the
    // 6 x 9 board fills the middle of a portrait screen, leaving room for the HUD.
    auto& camera = world.createObject("Main Camera");
    auto& cam = camera.addComponent<Camera>();
    cam.fieldOfView = 40.0f;
    cam.nearClip = 0.5f;
    cam.farClip = 120.0f;
    const float pitch = 60.0f, distance = 24.0f;
    const Vec3 target{0, 0, -0.5f};
    const Vec3 forward{0, -std::sin(pitch * kDegToRad), std::cos(pitch * kDegToRad)};
    camera.transform().setPosition(target - forward * distance);
    camera.transform().setRotation(Quat::euler(pitch, 0.0f, 0.0f));

    auto& light = world.createObject("Directional Light");
    auto& l = light.addComponent<Light>();
    l.intensity = 0.85f;
    light.transform().setRotation(Quat::euler(50.0f, 30.0f, 0.0f));
}

}  // namespace tb::content

void buildMainScene(World& world) {
    const KeptObjects kept = ensureKeptObjects(world);

    world.beginBuild();
    buildCameraAndLight(world);

    Board board = buildBoard(world);
    PassLevelTrigger& hole = buildHoleMarker(world, *board.object);
    auto& starsRoot = world.createObject("StarsRoot", board.object);

    auto& outGroundRoot = world.createObject("OutGroundRoot");
    std::vector<GameObject*> outGrounds = buildSurroundings(world, outGroundRoot);

    PlayerControl& pc = buildBlock(world, *board.object, hole, outGroundRoot.transform());

    // The controller; the background music is the audio source on its own object.
    const Sounds& s = sounds();
    auto& gameObject = world.createObject("Game");
    auto& music = gameObject.addComponent<AudioSource>();
    music.clip = s.bgm;
    music.loop = true;
    auto& game = gameObject.addComponent<Game>();
    // Fresh remote settings tell this controller where the level texts are.
    if (auto* ads = kept.adsManager->getComponent<MyAds>()) ads->levelSources = Ref<Game>(game);
    gameObject.addComponent<RewardReceiverBinding>().receiver = [&game] {
        game.OnSuccessRewarded();
    };
    pc.game = &game;  // the block's controller
    game.playerControl = &pc;
    game.passLevelTriggerObj = &hole.transform();
    game.GroundRoot = &board.groundRoot->transform();
    game.Grounds = board.tiles;
    game.OutGrounds = outGrounds;
    game.StarsRoot = &starsRoot.transform();
    game.StarObjInLevel = starTemplate(game);
    game.ButtonClip = s.button;
    game.GoldOutClip = s.goldOut;
    game.GoldInClip = s.goldIn;
    game.BombClip = s.bomb;
    game.WinClip = s.win;
    game.GetStarClip = s.getStar;

    HudView& hud = buildHud(world, game);
    buildLanguages(world, game);
    addGoldModeButton(world, hud.gameObject());
    world.endBuild();
}

void registerScenes(World& world) {
    world.registerScene(kMainSceneName, buildMainScene);
    world.registerScene(kGoldSceneName, buildGoldScene);
}
