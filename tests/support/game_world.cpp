// The real main scene in a headless world, with a level file of the test's own.
#include "tests/support/game_world.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "content/MainScene.h"
#include "core/CubeSet.h"
#include "core/GroundPosSetting.h"
#include "core/PlayerControl.h"
#include "flow/Game.h"
#include "kits/sqlite_store.h"
#include "platform/gestures.h"

using namespace tb;

namespace tbtest {

// Rows are joined with no mark between them: "01" and "10" give "0,1,1,0". The reader has to know
// the row width, and nine rows of six make 54 codes.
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

// Tiles are one unit apart and centred on the origin: columns 0 to 5 run from x -2.5 to 2.5, rows
// 0 to 8 from z 4 to -4. Cell (0, 0) is (-2.5, 0, 4), and a higher row means a smaller z.
Vec3 TileCentre(int column, int row) {
    return {static_cast<float>(column) - 2.5f, 0.0f, 4.0f - static_cast<float>(row)};
}

namespace {
GameWorld::Options WithText(std::string text, int level, std::function<void(Store&)> store) {
    GameWorld::Options o;
    o.levelText = std::move(text);
    o.level = level;
    o.store = std::move(store);
    return o;
}
}  // namespace

GameWorld::GameWorld(std::string levelText, int level, std::function<void(Store&)> store)
    : GameWorld(WithText(std::move(levelText), level, std::move(store))) {}

GameWorld::GameWorld(Options options) {
    HeadlessWorld::Options o;
    o.scene = buildMainScene;
    o.sceneName = kMainSceneName;
    o.seed = options.seed;
    o.kits = options.kits;
    if (options.levelText) {
        // The app's data folder with only the level file: the game reads it as it reads the
        // shipped one.
        dataDir_ = std::make_unique<TempDir>("tipbox-levels");
        std::filesystem::create_directories(dataDir_->path() + "/Resources");
        // The stream is a temporary, closed at the end of this statement, so the text is on disk
        // before the world is built. Binary mode keeps the line feeds as given.
        std::ofstream(dataDir_->file("Resources/LevelData.txt"), std::ios::binary)
            << *options.levelText;
        o.dataFolder = dataDir_->path();
    }
    // The caller's store function runs after the level is written and can overwrite it. There is
    // no run-once guard, so both are applied each time the hook runs.
    o.beforeScene = [level = options.level, seedStore = options.store](HeadlessWorld& h) {
        if (level != 0) h.store().setInt("UIShowLevelCount", level);
        if (seedStore) seedStore(h.store());
    };
    headless_ = std::make_unique<HeadlessWorld>(std::move(o));
    GameObject* controller = world().findAny("Game");
    game_ = controller ? controller->getComponent<Game>() : nullptr;
    player_ = game_ ? game_->playerControl : nullptr;
    // game() and player() hand out references from these pointers, so a scene lacking either part
    // stops here instead of at a later null dereference.
    if (!game_ || !player_) throw std::runtime_error("the main scene has no Game or block");
    Frames(1);  // the start: the first level load
}

GameWorld::~GameWorld() {
    // The explicit resets fix the order, whatever the order of the members.
    headless_.reset();  // the world before the level folder it reads
    dataDir_.reset();
}

Store& GameWorld::store() {
    return headless_->store();
}

const std::vector<CubeSet*>& GameWorld::tiles() const {
    return game_->Grounds;
}

CubeSet& GameWorld::tile(int column, int row) const {
    // Tiles are stored row by row, six to a row: column 2, row 1 is index 8. at() throws past the
    // end of the list, but column 6 would quietly give the first tile of the next row, so keep
    // columns within 0 to 5.
    return *game_->Grounds.at(static_cast<std::size_t>(row * 6 + column));
}

GameObject& GameWorld::board() const {
    return *game_->GroundRoot->gameObject().parent();
}

GameObject& GameWorld::hole() const {
    return game_->passLevelTriggerObj->gameObject();
}

GroundPosSetting& GameWorld::framing() const {
    return *board().getComponent<GroundPosSetting>();
}

std::string GameWorld::LabelText(const std::string& name) {
    tb::GameObject* o = Named(name);
    tb::Text* text = o ? o->getComponent<tb::Text>() : nullptr;
    return text ? text->text : std::string();
}

tb::Button& GameWorld::ButtonNamed(const std::string& name) {
    tb::GameObject* o = Named(name);
    tb::Button* button = o ? o->getComponent<tb::Button>() : nullptr;
    if (!button) throw std::runtime_error("no button named " + name);
    return *button;
}

void GameWorld::Frames(int n) {
    headless_->stepFrames(n);
}

void GameWorld::Seconds(double s) {
    // Adding 0.5 rounds to the nearest frame: 0.5 s gives 30.5, cut to 30. Without it, a quotient
    // just under a whole number would lose a frame.
    Frames(static_cast<int>(s / kFrame + 0.5));
}

void GameWorld::Swipe(char direction) {
    auto d = swipeFromLetter(direction);
    // An unknown letter is still queued, as SwipeDirection::Other, so a test can send a swipe with
    // no usable direction.
    world().input().swipe(d ? *d : SwipeDirection::Other);
    for (int i = 0; i < 5 && !world().input().empty(); ++i) Frames(1);
}

void GameWorld::Move(char direction, int limit) {
    Swipe(direction);
    // A swipe that starts no turn ends the wait at once. Reaching the limit is not reported, so a
    // caller that cares must check isTurning.
    for (int i = 0; i < limit && player_->isTurning; ++i) Frames(1);
}

// Sets the pose and the state directly, with no roll played. The two must agree, and a state other
// than the two lying ones gets the upright pose.
void PlaceBlock(GameWorld& w, int state, int column, int row) {
    auto& pc = w.player();
    // In the board's space, so a framing shift moves the block with the tiles.
    Vec3 centre = TileCentre(column, row) + Vec3(0, 1.5f, 0);
    Quat rotation = Quat::identity();
    if (state == static_cast<int>(PlayerControl::PlayerState::LieLeftRight)) {
        // Lying lowers the centre from 1.5 to 1.0 and moves it half a cell towards the second
        // tile. From column 2, row 4, at (-0.5, 0, 0), it becomes (0, 1, 0), midway between
        // columns 2 and 3.
        centre = TileCentre(column, row) + Vec3(0.5f, 1.0f, 0);
        rotation = Quat::angleAxis(90, {0, 0, 1});
    } else if (state == static_cast<int>(PlayerControl::PlayerState::LieUpDown)) {
        // Rows grow towards negative z, so -0.5 leans the block over row + 1.
        centre = TileCentre(column, row) + Vec3(0, 1.0f, -0.5f);
        rotation = Quat::angleAxis(90, {1, 0, 0});
    }
    pc.transform().setRotation(rotation);
    pc.transform().setLocalPosition(centre);
    pc.currentPlayState = static_cast<PlayerControl::PlayerState>(state);
}

void ShowOnly(GameWorld& w, const std::vector<std::pair<int, int>>& cells) {
    // Everything is hidden first, so tiles left shown by an earlier call don't linger. Listing a
    // cell twice does no harm.
    for (auto* t : w.tiles()) t->gameObject().hide();
    for (auto [c, r] : cells) w.tile(c, r).gameObject().show();
}

}  // namespace tbtest
