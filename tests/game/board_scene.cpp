// The stand-alone board scene of the puzzle tests.
#include "tests/game/board_scene.h"

#include "core/CubeSet.h"
#include "core/GroundPosSetting.h"
#include "core/PassLevelTrigger.h"
#include "core/PlayerControl.h"
#include "flow/Game.h"
#include "flow/shared/ConstData.h"
#include "flow/shared/GameData.h"
#include "flow/shared/MyData.h"
#include "platform/gestures.h"
#include "platform/graphics.h"
#include "platform/physics.h"
#include "presentation/SoundManager.h"

using namespace tb;

namespace tbtest {

// Joins every character of every row with commas, so {"01", "23"} becomes "0,1,2,3". Row breaks
// leave no trace, and each tile's code has to be a single character.
std::string Line(const std::vector<std::string>& rows) {
    std::string out;
    for (const auto& row : rows)
        for (char c : row) {
            if (!out.empty()) out += ',';
            out += c;
        }
    return out;
}

std::string TextOf(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines) out += l + "\n";
    return out;
}

// Columns 0 to 5 map to x from -2.5 to 2.5, and rows 0 to 8 to z from 4 down to -4, which centres
// the board on the origin. Row numbers grow towards negative z, so tile 0 lies at (-2.5, 0, 4) and
// tile 53 at (2.5, 0, -4).
Vec3 TileCentre(int column, int row) {
    return {column - 2.5f, 0.0f, 4.0f - row};
}

namespace {
std::shared_ptr<Mesh> SharedMesh() {
    static auto mesh = std::make_shared<Mesh>();
    return mesh;
}

GameObject& MeshObject(World& world, const std::string& name, GameObject* parent) {
    auto& o = world.createObject(name, parent);
    // The mesh is one object shared by all scenes, but each object gets a material of its own, so
    // a change to one material doesn't show on the others.
    o.addComponent<MeshRenderer>(SharedMesh(), std::make_shared<Material>());
    return o;
}

GameObject& Plain(World& world, const std::string& name, GameObject* parent = nullptr) {
    return world.createObject(name, parent);
}

Button* MakeButton(World& world, const std::string& name, GameObject* parent) {
    auto& o = world.createObject(name, parent);
    o.addComponent<RectTransform>();
    o.addComponent<Image>();
    return &o.addComponent<Button>();
}

Text* MakeText(World& world, const std::string& name, GameObject* parent) {
    auto& o = world.createObject(name, parent);
    o.addComponent<RectTransform>();
    return &o.addComponent<Text>();
}
}  // namespace

// The returned scene holds plain pointers to objects that belong to the world, so it is usable
// only as long as that world lives.
BoardScene BuildBoardScene(World& world, std::optional<std::string> levelText) {
    // These four keep state outside the world. They are reset before anything is built so that one
    // test's progress or settings don't reach the next.
    MyData::Reset();
    GameData::Reset();
    ConstData::Reset();
    SoundManager::Reset();

    BoardScene s;
    s.clip = std::make_shared<AudioClip>();
    s.clip->samples.assign(4410, 0);  // 0.1 s

    world.beginBuild();

    auto& soundObj = Plain(world, "SoundManager");
    s.sound = &soundObj.addComponent<SoundManager>();
    s.sound->btnSound = s.clip;

    // Board, tiles, framing lines.
    s.board = &Plain(world, "Board");
    s.framing = &s.board->addComponent<GroundPosSetting>();
    auto& groundRoot = Plain(world, "GroundRoot", s.board);
    auto tex = std::make_shared<Texture>("tile", 2, 2);
    auto passTex = std::make_shared<Texture>("pass", 2, 2);
    for (int i = 0; i < 54; ++i) {
        // Tiles are numbered along the rows: tile 25 is column 1, row 4, centred at (-1.5, 0, 0).
        // The push order into s.tiles must follow this numbering, because the lambdas below,
        // ShowOnly and Game's Grounds all depend on it.
        int column = i % 6, row = i / 6;
        auto& t = MeshObject(world, "Ground" + std::to_string(i), &groundRoot);
        t.setLayer(layers::Ground);
        t.transform().setLocalPosition(TileCentre(column, row));
        t.addComponent<BoxCollider>(Vec3{}, Vec3{1, 1, 1}, false);
        auto& cube = t.addComponent<CubeSet>();
        cube.DefaultTex = tex;
        cube.passlevelTex = passTex;
        s.tiles.push_back(&cube);
    }
    auto row = [&](int r) {
        std::vector<GameObject*> v;
        for (int c = 0; c < 6; ++c) v.push_back(&s.tiles[r * 6 + c]->gameObject());
        return v;
    };
    auto column = [&](int c) {
        std::vector<GameObject*> v;
        for (int r = 0; r < 9; ++r) v.push_back(&s.tiles[r * 6 + c]->gameObject());
        return v;
    };
    auto& f = *s.framing;
    // The groups count inwards from each edge. Of the nine rows, the middle one (row 4) is in
    // neither the top nor the down group, while the six columns are split evenly between left and
    // right.
    f.TopLines1 = row(0), f.TopLines2 = row(1), f.TopLines3 = row(2), f.TopLines4 = row(3);
    f.DownLines1 = row(8), f.DownLines2 = row(7), f.DownLines3 = row(6), f.DownLines4 = row(5);
    f.LeftLines1 = column(0), f.LeftLines2 = column(1), f.LeftLines3 = column(2);
    f.RightLines1 = column(5), f.RightLines2 = column(4), f.RightLines3 = column(3);

    // Hole marker: visible mesh, the "PassLevel" trigger, and a ground slab deep below.
    s.hole = &MeshObject(world, "PassLevelTriggerObj", s.board);
    auto& holeMarker = s.hole->addComponent<PassLevelTrigger>();
    auto& passLevel = Plain(world, "PassLevel", s.hole);
    passLevel.addComponent<BoxCollider>(Vec3{}, Vec3{0.6f, 1, 0.6f}, true);
    auto& slab = Plain(world, "HoleGround", s.hole);
    slab.setLayer(layers::Ground);
    // The slab is centred two units below the marker and is on the same layer as the tiles.
    slab.addComponent<BoxCollider>(Vec3{0, -2, 0}, Vec3{1, 1, 1}, false);

    // Surroundings.
    auto& out = Plain(world, "OutGroundRoot");
    s.outGroundRoot = &out.transform();
    std::vector<GameObject*> outGrounds;
    for (int i = 0; i < 3; ++i)
        outGrounds.push_back(&Plain(world, "OutGround" + std::to_string(i), &out));

    // The block.
    auto& block = Plain(world, "Player", s.board);
    block.setLayer(layers::Player);
    // The collider is a little longer than two tiles along y and narrower than one tile across.
    // Its long axis is y when unrotated, which is why PlaceBlock turns it by 90 degrees for the
    // lying states.
    block.addComponent<BoxCollider>(Vec3{}, Vec3{0.8f, 2.2f, 0.8f}, true);
    block.addComponent<Trail>();
    auto& pc = block.addComponent<PlayerControl>();
    s.player = &pc;
    GameObject* skins[9];
    const char* names[9] = {"Default",  "SciBox",   "SpeakerBox", "ColorBox", "IronBox",
                            "MoneyBox", "StoneBox", "WoodBox",    "GrassBox"};
    for (int i = 0; i < 9; ++i)
        skins[i] = &MeshObject(world, std::string(names[i]) + "Skin", &block);
    // The indices here follow the order of the names array; reordering one without the other would
    // attach a skin to the wrong field.
    pc.DefaultTypeObj = skins[0], pc.SciBoxTypeObj = skins[1], pc.SpeakerBoxTypeObj = skins[2];
    pc.ColorBoxTypeObj = skins[3], pc.IronBoxTypeObj = skins[4], pc.MoneyBoxTypeObj = skins[5];
    pc.StoneBoxTypeObj = skins[6], pc.WoodBoxTypeObj = skins[7], pc.GrassBoxTypeObj = skins[8];
    // Distinct skin colours, so each choice can be told apart.
    Color* colours[17] = {&pc.SciBoxColor1,     &pc.SciBoxColor2,   &pc.SpeakerBoxColor1,
                          &pc.SpeakerBoxColor2, &pc.ColorBoxColor1, &pc.ColorBoxColor2,
                          &pc.ColorBoxColor3,   &pc.ColorBoxColor4, &pc.ColorBoxColor5,
                          &pc.IronBoxColor1,    &pc.IronBoxColor2,  &pc.MoneyBoxColor,
                          &pc.StoneBoxColor,    &pc.WoodBoxColor1,  &pc.WoodBoxColor2,
                          &pc.GrassBoxColor1,   &pc.GrassBoxColor2};
    // Red climbs from 0.05 to 0.85 while blue falls from 1.0 to 0.2, so no two of the seventeen
    // colours are equal.
    for (int i = 0; i < 17; ++i) *colours[i] = Color((i + 1) / 20.0f, 0.5f, 1.0f - i / 20.0f, 1);
    pc.OutGroundRoot = s.outGroundRoot;
    pc.passLevelTrigger = &holeMarker;
    pc.jumpSound = pc.launchSound = pc.dieSound = pc.moveSound = pc.warnSound = s.clip;

    // HUD.
    auto& canvas = Plain(world, "Canvas");
    canvas.addComponent<Canvas>();
    auto& hud = Plain(world, "HUD", &canvas);
    s.levelCount = MakeText(world, "LevelCount", &hud);
    auto& starRoot = Plain(world, "StarRoot", &hud);
    s.starCount = MakeText(world, "StarCount", &starRoot);
    s.timeCount = MakeText(world, "TimeCountText", &hud);
    s.tipsUI = &Plain(world, "TipsUI", &hud);
    s.leftRightTips = &Plain(world, "LeftRightTips", s.tipsUI);
    s.upDownTips = &Plain(world, "UpDownTips", s.tipsUI);
    s.normalRoot = &Plain(world, "NormalLevelRootObj", &hud);
    s.specialRoot = &Plain(world, "SpecialLevelRootObj", &hud);
    for (int i = 0; i < 5; ++i) {
        auto& img = Plain(world, "Progress" + std::to_string(i), s.normalRoot);
        s.progressImages.push_back(&img.addComponent<Image>());
    }
    s.shakeBtn = MakeButton(world, "ShakeBtn", &hud);
    s.soundBtn = MakeButton(world, "SoundBtn", &hud);
    s.shakeLock = &Plain(world, "ShakeLockObj", &s.shakeBtn->gameObject());
    s.soundLock = &Plain(world, "SoundLockObj", &s.soundBtn->gameObject());
    s.skinBtn = MakeButton(world, "SkinBtn", &hud);
    s.iqBtn = MakeButton(world, "IQBtn", &hud);

    // The controller, with the background music on its own object.
    auto& gameObj = Plain(world, "Game");
    s.music = &gameObj.addComponent<AudioSource>();
    s.music->clip = s.clip;
    s.music->loop = true;
    auto& g = gameObj.addComponent<Game>();
    s.game = &g;
    // Given text replaces the level file: the path is cleared and the text set in its place. An
    // empty string still counts as given; without a value, Game keeps its own defaults for both.
    if (levelText) {
        g.LocalLevelDataPath.clear();
        g.LocalLevelDataText = *levelText;
    }
    // The controller and the block refer to each other, so both links have to be set.
    g.playerControl = &pc;
    pc.game = &g;
    g.passLevelTriggerObj = &s.hole->transform();
    g.GroundRoot = &groundRoot.transform();
    g.Grounds = s.tiles;
    g.OutGrounds = outGrounds;
    g.BlackScreen = &Plain(world, "BlackScreen", &hud);
    g.LevelCount = s.levelCount;
    g.StarCount = s.starCount;
    g.TipsUI = s.tipsUI;
    g.LeftRightTips = s.leftRightTips;
    g.UpDownTips = s.upDownTips;
    g.NormalLevelRootObj = s.normalRoot;
    g.SpecialLevelRootObj = s.specialRoot;
    g.ProgressImages = s.progressImages;
    g.ChallengeObjInNormalLevel = &Plain(world, "ChallengeObjInNormalLevel", s.normalRoot);
    g.RewardObjInNormalLevel = &Plain(world, "RewardObjInNormalLevel", s.normalRoot);
    g.ChallengeObjInSpecialLevel = &Plain(world, "ChallengeObjInSpecialLevel", s.specialRoot);
    g.RewardObjInSepecialLevel = &Plain(world, "RewardObjInSepecialLevel", s.specialRoot);
    g.ChallengeLevelTimeObj = &Plain(world, "ChallengeLevelTimeObj", s.specialRoot);
    g.TimeCountText = s.timeCount;
    g.ShakeBtn = s.shakeBtn;
    g.SoundBtn = s.soundBtn;
    g.ShakeLockObj = s.shakeLock;
    g.SoundLockObj = s.soundLock;
    g.SkinBtn = s.skinBtn;
    g.SkinTipsUI = &Plain(world, "SkinTipsUI", &hud);
    g.IQBtn = s.iqBtn;
    g.IQTipsUI = &Plain(world, "IQTipsUI", &hud);
    g.StarsRoot = &Plain(world, "StarsRoot", s.board).transform();
    g.ButtonClip = s.clip;

    // All references are wired by now; the first frame, which loads a level, is run by the caller
    // after the build has ended.
    world.endBuild();
    return s;
}

// Sets the pose and the state directly, without playing a move, and the two must agree. Any state
// other than the two lying ones is placed upright over the given cell.
void PlaceBlock(BoardScene& scene, int state, int column, int row) {
    auto& pc = *scene.player;
    Vec3 centre = TileCentre(column, row) + Vec3(0, 1.5f, 0);
    Quat rotation = Quat::identity();
    if (state == static_cast<int>(PlayerControl::PlayerState::LieLeftRight)) {
        // Lying left-right, the block covers the given column and the next: column 1, row 4 puts
        // the centre at (-1, 1, 0), between tiles 25 and 26. The column should therefore be at
        // most 4.
        centre = TileCentre(column, row) + Vec3(0.5f, 1.0f, 0);
        rotation = Quat::angleAxis(90, {0, 0, 1});
    } else if (state == static_cast<int>(PlayerControl::PlayerState::LieUpDown)) {
        // Lying up-down, it covers the given row and the next one, which is at lower z, hence the
        // minus. Column 1, row 4 spans tiles 25 and 31, so the row should be at most 7.
        centre = TileCentre(column, row) + Vec3(0, 1.0f, -0.5f);
        rotation = Quat::angleAxis(90, {1, 0, 0});
    }
    pc.transform().setRotation(rotation);
    pc.transform().setPosition(centre);
    pc.currentPlayState = static_cast<PlayerControl::PlayerState>(state);
}

// Cells are (column, row) pairs and must lie on the board, since the index is not checked: (6, 0)
// would show tile 6, the first of row 1. Hiding everything first makes the result independent of
// what was shown before; a repeated cell does no harm.
void ShowOnly(BoardScene& scene, const std::vector<std::pair<int, int>>& cells) {
    for (auto* t : scene.tiles) t->gameObject().hide();
    for (auto [c, r] : cells) scene.tiles[r * 6 + c]->gameObject().show();
}

BoardWorld::BoardWorld(const std::string& levelText, Store* store, std::uint64_t seed)
    : store_(store ? store : &ownStore_) {
    Services services;
    // A store passed in is not owned here and must outlive this object. Passing the same one to
    // two worlds in turn lets the second start from what the first saved.
    services.store = store_;
    services.haptics = &haptics_;
    world_ = std::make_unique<World>(services, seed);
    scene_ = BuildBoardScene(*world_, levelText);
    Frames(1);  // the start: the first level load
}

BoardWorld::~BoardWorld() {
    // The world goes first, while the store and haptics it was given pointers to are still alive,
    // whatever order the members are declared in.
    world_.reset();
}

void BoardWorld::Frames(int n) {
    for (int i = 0; i < n; ++i) world_->frame(kFrame);
}

void BoardWorld::Seconds(double s) {
    // Adding 0.5 rounds to the nearest frame, so a quotient of 29.9999 from floating-point
    // division gives 30 frames rather than 29.
    Frames(static_cast<int>(s / kFrame + 0.5));
}

void BoardWorld::Swipe(char direction) {
    // An unknown letter stays Other and is still sent, which lets a test feed the game a swipe
    // without a direction.
    SwipeDirection d = SwipeDirection::Other;
    switch (direction) {
        case 'R':
            d = SwipeDirection::Right;
            break;
        case 'L':
            d = SwipeDirection::Left;
            break;
        case 'U':
            d = SwipeDirection::Up;
            break;
        case 'D':
            d = SwipeDirection::Down;
            break;
        default:
            break;
    }
    world_->input().swipe(d);
    // Runs frames until the swipe has been taken from the input, but at most five, so one that is
    // never taken can't hang the test. The move it starts may still be under way on return.
    for (int i = 0; i < 5 && !world_->input().empty(); ++i) Frames(1);
}

void BoardWorld::Move(char direction, int limit) {
    Swipe(direction);
    // Waits only for the turn itself, not for a fall or level load that follows. If the swipe
    // started no turn this returns at once, and after limit frames it returns even if the block is
    // still turning.
    for (int i = 0; i < limit && scene_.player->isTurning; ++i) Frames(1);
}

}  // namespace tbtest
