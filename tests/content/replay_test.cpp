// Every shipped level is won by the solver's answer, swiped into the real game one move at a
// time: the lattice model and the block's ray tests must agree on every board.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "content/MainScene.h"
#include "core/PlayerControl.h"
#include "flow/Game.h"
#include "flow/shared/MyData.h"
#include "tests/support/paths.h"
#include "tests/support/world_rig.h"
#include "tools/level_text.h"
#include "tools/solver.h"

using namespace tb;

namespace {

std::string readShipped(const std::string& name) {
    std::ifstream in(testpaths::sourceDir() + "/content/Resources/" + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The main scene in a headless world, with swipes fed as soon as the block takes input.
struct Player {
    std::unique_ptr<WorldRig> hw;
    Game* game = nullptr;
    PlayerControl* pc = nullptr;
    int passes = 0;

    Player() {
        WorldRig::Options o;
        o.scene = buildMainScene;
        o.sceneName = kMainSceneName;
        hw = std::make_unique<WorldRig>(std::move(o));
        hw->frames(1);
        game = Game::instance;
        pc = game ? game->playerControl : nullptr;
        if (!pc) return;
        pc->PassLevelEvent.add([this] { ++passes; });
        // The next move goes in once the roll is over (the pass after the last one keeps
        // swipes shut, so input being open is no test here).
        hw->setSwipeReady([this] { return !pc->isTurning; });
    }

    // Loads level n (as every way into a level does), plays the moves, and reports whether
    // exactly one pass followed within the pass's 2.3 s.
    ::testing::AssertionResult wins(int n, const std::string& moves) {
        game->UIShowLevelCount = n;
        game->LoadLevel(n);
        hw->frames(1);
        const int before = passes;
        if (!hw->swipe(moves))
            return ::testing::AssertionFailure() << "a move was not taken in " << moves;
        hw->seconds(2.6);
        if (passes != before + 1)
            return ::testing::AssertionFailure() << (passes - before) << " passes after " << moves;
        return ::testing::AssertionSuccess();
    }
};

}  // namespace

TEST(ShippedLevels, EveryMainLevelIsWonByTheSolversAnswer) {
    const std::string text = readShipped("LevelData.txt");
    std::vector<levels::BoardResult> boards =
        levels::readLevels(text, levels::LevelFormat::LevelText);
    ASSERT_GE(boards.size(), 200u);
    Player p;
    ASSERT_NE(p.pc, nullptr);
    for (std::size_t i = 0; i < boards.size(); ++i) {
        const int n = static_cast<int>(i) + 1;
        ASSERT_TRUE(boards[i]) << "level " << n << ": " << boards[i].error;
        const std::string moves = levels::solve(*boards[i].board).moves;
        ASSERT_FALSE(moves.empty()) << "level " << n;
        if (n == 1) {
            EXPECT_EQ(moves.find_first_not_of('R'), std::string::npos) << moves;
        }
        if (n == 2) {
            EXPECT_EQ(moves, "RRDD");
        }
        EXPECT_TRUE(p.wins(n, moves)) << "level " << n;
    }
}

TEST(ShippedLevels, EveryTileListLevelIsWonByTheSolversAnswer) {
    // The gold mode's boards, turned into level lines (the same tiles, start and hole) and
    // played by the same block: line k of the tile list is level k.
    const std::string text = readShipped("TileLevels.txt");
    std::vector<levels::BoardResult> boards =
        levels::readLevels(text, levels::LevelFormat::TileList);
    ASSERT_GE(boards.size(), 60u);
    Player p;
    ASSERT_NE(p.pc, nullptr);
    p.game->Levels.clear();
    for (const auto& b : boards) {
        ASSERT_TRUE(b) << b.error;
        p.game->Levels.push_back(levels::writeLevelLine(*b.board));
    }
    p.game->maxLevelCount = static_cast<int>(p.game->Levels.size());
    p.game->isNewLevelConfig = true;  // keep this list instead of re-reading the level text
    for (std::size_t i = 0; i < boards.size(); ++i) {
        const int n = static_cast<int>(i) + 1;
        EXPECT_TRUE(p.wins(n, levels::solve(*boards[i].board).moves)) << "tile level " << n;
    }
}
