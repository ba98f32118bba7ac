// The gold scene in code: the tile-list board under its builder, the same block and hole as
// the main scene, the camera on the carrier the builder moves, the gold controller, its HUD
// and panels, the coin pieces and the surroundings.
#include "content/GoldScene.h"
#include "presentation/Accessibility.h"

#include <string>
#include <vector>

#include "content/AdsBinding.h"
#include "content/BoardParts.h"
#include "content/KeptObjects.h"
#include "content/MainSceneParts.h"
#include "content/ProceduralArt.h"
#include "content/ProceduralAudio.h"
#include "content/SceneHelpers.h"
#include "content/panels/gold/GoldHud.h"
#include "content/panels/gold/GoldPassPanel.h"
#include "content/panels/gold/GoldRatePanel.h"
#include "content/panels/gold/GoldUi.h"
#include "core/CubeSet.h"
#include "core/PassLevelTrigger.h"
#include "core/PlayerControl.h"
#include "goldflow/GameControl.h"
#include "goldflow/SetLevels.h"
#include "platform/files.h"
#include "platform/graphics.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/scene.h"
#include "presentation/LoadExamples.h"
#include "tools/board.h"

using namespace tb;
using namespace tb::content;

namespace {

constexpr int kTiles = levels::kCells;
constexpr const char* kLevelsPath = "Resources/TileLevels.txt";

// The builder with the 54 tiles as its only children, in row order from the top left.
SetLevels& buildTiles(World& world, const std::string& levelsText) {
    const Art& a = art();
    auto& root = world.createObject("SetLevels");
    const auto& tileTexture = access::highContrast(world) ? a.tileHighContrast : a.tile;
    auto tileMaterial = makeMaterial("gold_tile", Color::white(), tileTexture);
    for (int n = 1; n <= kTiles; ++n) {
        auto& tile = world.createObject("Ground", &root);
        tile.setLayer(layers::Ground);
        tile.transform().setLocalPosition(tileCentre(n - 1));
        tile.addComponent<MeshRenderer>(a.tileCube, tileMaterial);
        tile.addComponent<BoxCollider>(Vec3{}, Vec3{1, 1, 1}, false);
        auto& cube = tile.addComponent<CubeSet>();
        cube.DefaultTex = tileTexture;
        cube.passlevelTex = a.pass;
    }
    auto& builder = root.addComponent<SetLevels>();
    builder.LevelsText = levelsText;
    return builder;
}

// Coins lying about the board's corners: they drift off when the scene shows them, and one
// collected pays a coin's worth.
void buildCoinPieces(World& world, GameObject& parent) {
    const gold::GoldArt& g = gold::goldArt();
    auto material = makeMaterial("gold_piece", Color(1.0f, 0.82f, 0.25f), g.coin);
    material->emission = Color(0.25f, 0.18f, 0.0f, 1);
    const Vec3 spots[] = {
        {-3.9f, 0.4f, 6.6f}, {4.0f, 0.4f, 6.0f}, {-4.4f, 0.4f, 0.5f}, {4.5f, 0.4f, -1.5f}};
    int i = 0;
    for (Vec3 p : spots) {
        auto& coin = world.createObject("GoldPiece" + std::to_string(i++), &parent);
        coin.transform().setLocalPosition(p);
        auto& spin = coin.addComponent<Spin>();
        spin.degreesPerSecond = 90.0f;
        spin.restsWithReducedMotion = true;
        coin.addComponent<MoveGold>();
        coin.addComponent<BornGoldMove>().GoldSound = sounds().goldIn;
        // On its edge, turning about the up axis.
        coin.addComponent<MeshRenderer>(g.coinMesh, material);
    }
}

}  // namespace

void buildGoldScene(World& world) {
    ensureKeptObjects(world);

    std::string levelsText;
    if (auto text = world.files().readText(world.files().dataFolder() + "/" + kLevelsPath))
        levelsText = *text;
    else
        world.log().warn("GoldScene: no tile-list levels at " + std::string(kLevelsPath));

    world.beginBuild();
    // The builder moves the carrier; the camera keeps the main scene's view below it.
    buildCameraAndLight(world);
    auto& carrier = world.createObject("MainCamera");
    if (GameObject* camera = world.findAny("Main Camera")) camera->setParent(&carrier, true);

    SetLevels& builder = buildTiles(world, levelsText);
    auto& board = world.createObject("Board");
    PassLevelTrigger& hole = buildHoleMarker(world, board);
    auto& wallRoot = world.createObject("WallRoot");

    auto& outGroundRoot = world.createObject("OutGroundRoot");
    std::vector<GameObject*> outGrounds = buildSurroundings(world, outGroundRoot);
    buildCoinPieces(world, outGroundRoot);

    PlayerControl& pc = buildBlock(world, board, hole, outGroundRoot.transform());

    builder.PassLevelTrigger = &hole.gameObject();
    builder.WallRoot = &wallRoot.transform();
    builder.Player = &pc.gameObject();
    builder.MainCamera = &carrier.transform();

    const Sounds& s = sounds();
    auto& controlObject = world.createObject("GameControl");
    auto& scenes = controlObject.addComponent<LoadExamples>();
    auto& control = controlObject.addComponent<GameControl>();
    // The ad manager's earned rewards reach the controller (a skip is its one placement).
    controlObject.addComponent<RewardReceiverBinding>().receiver = [&control] {
        control.OnSuccessRewarded();
    };
    pc.game = &control;
    control.playerControl = &pc;
    control.setLevels = &builder;
    control.OutGrounds = outGrounds;
    control.ButtonClip = s.button;
    control.GoldOutClip = s.goldOut;
    control.GoldInClip = s.goldIn;
    control.BombClip = s.bomb;
    control.WinClip = s.win;

    // After each build: the block is put back in its resting pose and colour on its new start
    // tile, and every tile loses the colour and turn the last pass gave it.
    control.ResetColorEvent.add([&pc, &builder] {
        pc.SettingPlayerPosAndState(pc.transform().position());
        for (std::size_t i = 1; i < builder.Grounds.size(); ++i) {
            Transform* tile = builder.Grounds[i];
            tile->setLocalRotation(Quat::identity());
            if (auto* cube = tile->gameObject().getComponent<CubeSet>()) cube->ResetColor();
        }
    });

    auto& canvas = world.createObject("Canvas");
    canvas.addComponent<Canvas>();
    auto& hud = gold::GoldHudView::build(world, canvas, control, scenes);
    control.AttachHud(hud);
    control.AttachPassPanel(gold::GoldPassPanelView::build(world, canvas, hud.goldIcon()));
    control.AttachRatePanel(gold::GoldRatePanelView::build(world, canvas));
    gold::buildGoldBlackScreen(world, canvas, hud);
    world.endBuild();
}

void addGoldModeButton(World& world, GameObject& hud) {
    gold::buildGoldModeButton(world, hud);
}
