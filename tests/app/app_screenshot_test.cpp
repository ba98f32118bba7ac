// The tipbox binary rendering a level offscreen: its screenshot checked where the main
// scene's camera puts the tiles, the block, the hole and the HUD (worked out in-process).
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <SDL.h>
#include <stb_image.h>

#include <fcntl.h>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "content/MainScene.h"
#include "core/CubeSet.h"
#include "core/PlayerControl.h"
#include "flow/Game.h"
#include "flow/shared/MyData.h"
#include "kits/sqlite_store.h"
#include "platform/graphics.h"
#include "platform/ui.h"
#include "tests/support/offscreen_shot.h"
#include "tests/support/paths.h"
#include "tests/support/run_tipbox.h"
#include "tests/support/temp_dir.h"
#include "tests/support/world_rig.h"
#include "tools/level_text.h"
#include "tools/solver.h"

namespace tb {
namespace {

constexpr int kW = 540, kH = 960;

std::string binaryPath() {
    return tipboxPath();
}

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs the binary without a shell, offscreen and on the dummy sound driver.
TipboxRun runOffscreen(const TempDir& dir, const std::vector<std::string>& args) {
    return tb::runTipbox(dir, args,
                         {{"SDL_VIDEODRIVER", "offscreen"}, {"SDL_AUDIODRIVER", "dummy"}});
}

using shots::glContextPossible;
using shots::Png;

std::string str(Color c) {
    return "(" + std::to_string(static_cast<int>(c.r * 255)) + ", " +
           std::to_string(static_cast<int>(c.g * 255)) + ", " +
           std::to_string(static_cast<int>(c.b * 255)) + ")";
}
float luma(Color c) {
    return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
}
bool light(Color c) {
    Vec3 hsv = c.toHSV();
    return hsv.z > 0.8f && hsv.y < 0.15f;
}
float hueDistance(float a, float b) {
    float d = std::fabs(a - b);
    return std::min(d, 1.0f - d);
}
// The same hue and clearly coloured: lighting changes brightness, not the family.
bool sameFamily(Color got, Color want) {
    Vec3 g = got.toHSV(), w = want.toHSV();
    return g.y > 0.25f && hueDistance(g.x, w.x) < 0.06f;
}

// The average of a texture's pixels times a colour: what a flat-lit face of it looks like.
Color faceColor(const Material& m) {
    Color c = m.color;
    if (m.mainTexture && !m.mainTexture->pixels.empty()) {
        const auto& p = m.mainTexture->pixels;
        double s[3] = {0, 0, 0};
        for (std::size_t i = 0; i + 3 < p.size(); i += 4)
            for (int k = 0; k < 3; ++k) s[k] += p[i + k];
        double n = static_cast<double>(p.size() / 4) * 255.0;
        c.r *= static_cast<float>(s[0] / n), c.g *= static_cast<float>(s[1] / n),
            c.b *= static_cast<float>(s[2] / n);
    }
    return c;
}

// The main scene in-process at a level, as the binary builds it.
std::unique_ptr<WorldRig> atLevel(int level) {
    WorldRig::Options o;
    o.scene = buildMainScene;
    o.sceneName = kMainSceneName;
    o.beforeScene = [level](WorldRig& hw) { hw.store().setInt("UIShowLevelCount", level); };
    auto hw = std::make_unique<WorldRig>(std::move(o));
    hw->frames(1);
    return hw;
}

struct Pixel {
    int x, y;
};

// Where the scene's camera puts a world point in a 540 x 960 picture.
Pixel project(World& world, Vec3 p) {
    GameObject* camObj = world.find("Main Camera");
    Camera* cam = camObj ? camObj->getComponent<Camera>() : nullptr;
    if (!cam) return {-1, -1};
    Mat4 m = cam->projection(1080.0f / 1920.0f) * cam->view();
    float v[4] = {p.x, p.y, p.z, 1}, c[4];
    for (int r = 0; r < 4; ++r) {
        c[r] = 0;
        for (int k = 0; k < 4; ++k) c[r] += m.at(r, k) * v[k];
    }
    if (c[3] <= 0) return {-1, -1};
    return {static_cast<int>((c[0] / c[3] * 0.5f + 0.5f) * kW),
            static_cast<int>((1.0f - (c[1] / c[3] * 0.5f + 0.5f)) * kH)};
}

// The picture rectangle the block's 1 x 2 x 1 box covers (tiles behind it are hidden).
struct Box {
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
    bool contains(Pixel p) const { return p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1; }
};
Box blockOnScreen(World& world, const PlayerControl& pc) {
    Box b;
    const Mat4 m = pc.transform().localToWorld();
    for (int i = 0; i < 8; ++i) {
        Vec3 corner{i & 1 ? 0.5f : -0.5f, i & 2 ? 1.0f : -1.0f, i & 4 ? 0.5f : -0.5f};
        Pixel p = project(world, m.transformPoint(corner));
        b.x0 = std::min(b.x0, p.x), b.y0 = std::min(b.y0, p.y);
        b.x1 = std::max(b.x1, p.x), b.y1 = std::max(b.y1, p.y);
    }
    return b;
}

// Plays moves as the binary feeds them: after the first frame, one at a time, while the block
// rests and the game takes touches; then runs on to `frames`.
void playTo(WorldRig& hw, const std::vector<SwipeDirection>& moves, std::uint64_t frames) {
    World& world = hw.world();
    std::size_t next = 0;
    while (world.frameCount() < frames) {
        PlayerControl* pc = Game::instance ? Game::instance->playerControl : nullptr;
        if (next < moves.size() && world.frameCount() > 0 && world.input().empty() &&
            !world.gestures().hasGesture() && pc && !pc->isTurning && MyData::CanTouch)
            world.input().swipe(moves[next++]);
        hw.frames(1);
    }
}

// Near the far top edge of a block standing on the tile at `tileTop`, when from this camera
// that lies above the board's far edge, where only sky is behind it; else nothing (a check
// there for the block, or for its absence, would mean nothing).
std::optional<Pixel> topOfStandingBlock(World& world, const Game& game, Vec3 tileTop) {
    Pixel top = project(world, tileTop + Vec3{0, 1.9f, 0.4f});
    float farZ = -1e9f;
    for (CubeSet* t : game.Grounds)
        if (t && t->gameObject().shownInTree()) farZ = std::max(farZ, t->transform().position().z);
    Pixel farEdge = project(world, Vec3{tileTop.x, 0.5f, farZ + 0.5f});
    if (top.y >= farEdge.y - 3) return std::nullopt;
    return top;
}

class AppScreenshotTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(access(binaryPath().c_str(), X_OK), 0) << binaryPath() << " is not built";
        if (!glContextPossible()) GTEST_SKIP() << "no GL context can be made here";
    }
    TempDir dir;
};

TEST_F(AppScreenshotTest, LevelOneShowsTilesBlockHoleAndHud) {
    const std::string png = dir.file("level1.png");
    TipboxRun run = runOffscreen(dir, {"--data-dir", dir.file("data"), "--level", "1", "--frames",
                                       "30", "--screenshot", png});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    Png shot;
    ASSERT_TRUE(shot.load(png)) << run.err;
    ASSERT_EQ(shot.width, kW);
    ASSERT_EQ(shot.height, kH);

    auto hw = atLevel(1);
    World& world = hw->world();
    Game* game = Game::instance;
    ASSERT_NE(game, nullptr);
    PlayerControl* pc = game->playerControl;
    ASSERT_NE(pc, nullptr);
    Vec3 block = pc->transform().position();
    Vec3 hole = game->passLevelTriggerObj->position();
    Box covered = blockOnScreen(world, *pc);

    // Every shown tile's top centre, where neither the block nor the hole is, is light.
    int tiles = 0, lightTiles = 0;
    for (CubeSet* tile : game->Grounds) {
        if (!tile || !tile->gameObject().shownInTree()) continue;
        Vec3 p = tile->transform().position() + Vec3{0, 0.5f, 0};
        if (std::fabs(p.x - hole.x) < 0.6f && std::fabs(p.z - hole.z) < 0.6f) continue;
        Pixel px = project(world, p);
        ASSERT_TRUE(shot.inside(px.x, px.y)) << "tile off screen";
        if (covered.contains(px)) continue;
        ++tiles;
        bool ok = light(shot.at(px.x, px.y));
        lightTiles += ok;
        EXPECT_TRUE(ok) << "tile at (" << p.x << ", " << p.z << ") " << str(shot.at(px.x, px.y));
    }
    EXPECT_GE(tiles, 10);

    // The block, in its skin's colour family.
    auto* skin = pc->gameObject().getComponentInChildren<MeshRenderer>();
    ASSERT_NE(skin, nullptr);
    Color want = faceColor(skin->material());
    Pixel bp = project(world, block);
    Color got = shot.at(bp.x, bp.y);
    EXPECT_TRUE(sameFamily(got, want)) << "block " << str(got) << " skin " << str(want);
    auto top = topOfStandingBlock(world, *game, block - Vec3{0, 1.0f, 0});
    ASSERT_TRUE(top) << "level 1's block rises above the board's far edge";
    EXPECT_TRUE(sameFamily(shot.at(top->x, top->y), want))
        << "block top over the sky " << str(shot.at(top->x, top->y));

    // The hole marker's middle is dark.
    Pixel hp = project(world, hole + Vec3{0, 0.5f, 0});
    EXPECT_LT(luma(shot.at(hp.x, hp.y)), 0.25f) << "hole " << str(shot.at(hp.x, hp.y));

    // The HUD's level text: its string, and its ink inside its rectangle.
    GameObject* label = world.find("LevelCount");
    ASSERT_NE(label, nullptr);
    auto* text = label->getComponent<Text>();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text, "Level 1");
    Rect r = label->getComponent<RectTransform>()->screenRect();
    int ink = 0;
    for (int y = static_cast<int>(kH - (r.y + r.height) * 0.5f); y < kH - r.y * 0.5f; ++y)
        for (int x = static_cast<int>(r.x * 0.5f); x < (r.x + r.width) * 0.5f; ++x)
            if (shot.inside(x, y)) {
                Color c = shot.at(x, y);
                ink += std::fabs(c.r - text->color.r) + std::fabs(c.g - text->color.g) +
                           std::fabs(c.b - text->color.b) <
                       0.15f;
            }
    EXPECT_GT(ink, 400) << "pixels in the level text's ink";
}

// A shipped level's optimal moves, from the solver.
std::string solution(int level) {
    std::string text = slurp(testpaths::sourceDir() + "/content/Resources/LevelData.txt");
    auto lines = levels::levelTextLines(text);
    if (level < 1 || static_cast<std::size_t>(level) > lines.size()) return {};
    levels::BoardResult board = levels::readLevelLine(lines[level - 1]);
    return board ? levels::solve(*board.board).moves : std::string();
}

struct PassCase {
    int level;
    bool keys;  // as arrow-key presses through the keyboard path, else as swipes
};

// Solving a level in the window: the block has launched and every tile wears the pass
// texture. Levels 1 to 3 by keyboard, level 1 by swipes too.
class AppPassTest : public AppScreenshotTest, public ::testing::WithParamInterface<PassCase> {};

TEST_P(AppPassTest, SolvingTheLevelShowsThePass) {
    const PassCase& c = GetParam();
    std::string moves = solution(c.level);
    ASSERT_FALSE(moves.empty()) << "no solution for level " << c.level;
    // Time for every roll and the launch that follows the last.
    const int frames = 24 * static_cast<int>(moves.size()) + 130;
    const std::string png = dir.file("pass.png");
    std::vector<std::string> args{"--data-dir",   dir.file("data"),
                                  "--level",      std::to_string(c.level),
                                  "--moves",      moves,
                                  "--frames",     std::to_string(frames),
                                  "--screenshot", png};
    if (c.keys) args.push_back("--keys");
    TipboxRun run = runOffscreen(dir, args);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    Png shot;
    ASSERT_TRUE(shot.load(png)) << run.err;

    // Where the block's top stands once it is on the hole, on the board as the level starts
    // (the pass moves tiles about).
    std::optional<Pixel> top;
    {
        auto start = atLevel(c.level);
        Vec3 hole = Game::instance->passLevelTriggerObj->position();
        top = topOfStandingBlock(start->world(), *Game::instance, {hole.x, 0.5f, hole.z});
    }
    auto hw = atLevel(c.level);
    std::vector<SwipeDirection> swipes;
    for (char m : moves)
        swipes.push_back(m == 'R'   ? SwipeDirection::Right
                         : m == 'L' ? SwipeDirection::Left
                         : m == 'U' ? SwipeDirection::Up
                                    : SwipeDirection::Down);
    playTo(*hw, swipes, static_cast<std::uint64_t>(frames));
    World& world = hw->world();
    Game* game = Game::instance;
    PlayerControl* pc = game->playerControl;
    Vec3 hole = game->passLevelTriggerObj->position();
    ASSERT_GT(pc->transform().position().y, 4.0f) << "in-process the block has gone up";

    auto* skin = pc->gameObject().getComponentInChildren<MeshRenderer>(true);
    ASSERT_NE(skin, nullptr);
    Color blockColor = faceColor(skin->material());
    // Where the top of the block stood on the hole, the sky shows now (level 1's hole lies
    // where that is seen against the sky; other levels' may not).
    if (c.level == 1) {
        ASSERT_TRUE(top);
    }
    if (top) {
        ASSERT_TRUE(shot.inside(top->x, top->y));
        EXPECT_FALSE(sameFamily(shot.at(top->x, top->y), blockColor))
            << "where the block's top was " << str(shot.at(top->x, top->y));
    }

    int tiles = 0;
    for (CubeSet* tile : game->Grounds) {
        if (!tile || !tile->gameObject().shownInTree()) continue;
        Vec3 p = tile->transform().position() + Vec3{0, 0.5f, 0};
        if (std::fabs(p.x - hole.x) < 0.6f && std::fabs(p.z - hole.z) < 0.6f) continue;
        ASSERT_TRUE(tile->hasPassLevel) << "in-process every tile has flipped";
        ++tiles;
        Pixel px = project(world, p);
        ASSERT_TRUE(shot.inside(px.x, px.y));
        Color got = shot.at(px.x, px.y);
        Color want = faceColor(*tile->myMaterial);
        EXPECT_TRUE(!light(got) && sameFamily(got, want))
            << "tile at (" << p.x << ", " << p.z << ") " << str(got) << " pass " << str(want);
    }
    EXPECT_GE(tiles, 5);
}

INSTANTIATE_TEST_SUITE_P(Levels, AppPassTest,
                         ::testing::Values(PassCase{1, false}, PassCase{1, true}, PassCase{2, true},
                                           PassCase{3, true}),
                         [](const auto& info) {
                             return "Level" + std::to_string(info.param.level) +
                                    (info.param.keys ? "ArrowKeys" : "Swipes");
                         });

TEST_F(AppScreenshotTest, WithoutADisplayTheGameSaysWhatItNeeds) {
    // No SDL_VIDEODRIVER choice and no display: SDL would fall back to offscreen by itself.
    pid_t pid = fork();
    if (pid == 0) {
        unsetenv("SDL_VIDEODRIVER");
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        setenv("XDG_RUNTIME_DIR", dir.path().c_str(), 1);
        int err = open(dir.file("nodisplay.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int out = open("/dev/null", O_WRONLY);
        dup2(out, 1);
        dup2(err, 2);
        std::string data = dir.file("data");
        execl(binaryPath().c_str(), binaryPath().c_str(), "--data-dir", data.c_str(), "--frames",
              "5", static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
    const std::string err = slurp(dir.file("nodisplay.txt"));
    const std::size_t at = err.find("SDL_VIDEODRIVER=offscreen");
    EXPECT_NE(at, std::string::npos) << err;
    EXPECT_EQ(err.find("SDL_VIDEODRIVER=offscreen", at + 1), std::string::npos)
        << "said once, not twice:\n"
        << err;
}

}  // namespace
}  // namespace tb
