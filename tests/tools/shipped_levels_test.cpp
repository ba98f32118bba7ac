// The level texts the game ships: all of them checked and solvable, the ramp in order.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "tools/check.h"
#include "tools/level_text.h"
#include "tools/solver.h"

namespace tb::levels {
namespace {

// Runs the two level texts under content/Resources through detectFormat and checkLevels, then
// tests the report. The root folder comes from TIPBOX_SOURCE_DIR in the environment if it is set,
// otherwise from the path compiled in. Files are read as binary, so the readers get the line ends
// as stored. A file that does not open fails the test and comes back as empty text; the function
// returns a value, so it cannot use ASSERT.
std::string shipped(const std::string& name) {
    const char* root = std::getenv("TIPBOX_SOURCE_DIR");
    const std::string path =
        std::string(root != nullptr ? root : TIPBOX_TOOLS_REPO_DIR) + "/content/Resources/" + name;
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in) << "cannot open " << path;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(ShippedLevels, MainLevelTextPassesItsCheck) {
    const std::string text = shipped("LevelData.txt");
    ASSERT_EQ(detectFormat(text), LevelFormat::LevelText);
    const CheckReport r = checkLevels(text, LevelFormat::LevelText);
    EXPECT_TRUE(r.ok()) << describe(r);
    EXPECT_GE(r.levels.size(), 200u);
    // The check for 200 levels lets the test run on after a failure, so this one guards the two
    // lookups below.
    ASSERT_GE(r.levels.size(), 2u);
    EXPECT_EQ(r.levels[0].analysis.solution.moves.find_first_not_of('R'), std::string::npos);
    EXPECT_EQ(r.levels[1].analysis.solution.moves, "RRDD");
    for (const LevelCheck& level : r.levels) {
        if (level.number % 6 == 0) {
            EXPECT_LE(level.analysis.solution.length, kSpecialLevelMaxMoves)
                << "level " << level.number;
        }
    }
}

TEST(ShippedLevels, MainLevelsRiseInDifficultyAfterTheTutorial) {
    const CheckReport r = checkLevels(shipped("LevelData.txt"), LevelFormat::LevelText);
    int last = -1;
    int lastNumber = 0;
    for (const LevelCheck& level : r.levels) {
        // Skipped levels leave last alone, so level 13 is measured against level 11. Equal
        // difficulty is allowed.
        if (level.number <= 10 || level.number % 6 == 0) continue;  // placed by hand, special
        EXPECT_LE(last, level.analysis.difficulty)
            << "level " << level.number << " is easier than level " << lastNumber;
        last = level.analysis.difficulty;
        lastNumber = level.number;
    }
}

TEST(ShippedLevels, TileListPassesItsCheck) {
    const std::string text = shipped("TileLevels.txt");
    ASSERT_FALSE(text.empty());
    EXPECT_NE(text.back(), '\n');
    ASSERT_EQ(detectFormat(text), LevelFormat::TileList);
    const CheckReport r = checkLevels(text, LevelFormat::TileList);
    EXPECT_TRUE(r.ok()) << describe(r);
    EXPECT_GE(r.levels.size(), 60u);
}

}  // namespace
}  // namespace tb::levels
