// The shipping check: each rule it enforces catches the fault it is there for.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/tools/board_pictures.h"
#include "tools/check.h"
#include "tools/generator.h"

namespace tb::levels {
namespace {

using testing::picture;

// Writes lists of boards as text, in the level text or the tile list format, spoils one board or
// one line, and expects checkLevels to name that fault. Each CheckRules test starts from its own
// copy of the tutorial levels, which pass, so a reported problem comes from what the test changed.
// checkMain writes the list as it stands at the call, so the change has to come first. Messages
// are matched by a part of their text and count levels from 1, so levels[3] is level 4.
bool hasProblem(const CheckReport& r, const std::string& text) {
    for (const std::string& p : r.problems)
        if (p.find(text) != std::string::npos) return true;
    return false;
}

std::string problems(const CheckReport& r) {
    std::string out;
    for (const std::string& p : r.problems) out += p + "\n";
    return out;
}

// A board that needs more moves than a special level allows.
Board longBoard() {
    // The first long board of the pool will do. ADD_FAILURE marks the test as failed without
    // leaving the function, so an empty board is returned to finish the call.
    for (const GeneratedLevel& g : generatePool(3, 40))
        if (g.analysis.solution.length > kSpecialLevelMaxMoves) return g.board;
    ADD_FAILURE() << "the pool has no long board";
    return {};
}

class CheckRules : public ::testing::Test {
  protected:
    std::vector<Board> levels = tutorialLevels();

    CheckReport checkMain() { return checkLevels(writeLevelText(levels), LevelFormat::LevelText); }
};

TEST_F(CheckRules, TheTutorialPasses) {
    const CheckReport main = checkMain();
    EXPECT_TRUE(main.ok()) << problems(main);
    ASSERT_EQ(main.levels.size(), 10u);
    EXPECT_EQ(main.levels[1].analysis.solution.moves, "RRDD");
    const CheckReport tiles = checkLevels(writeTileListText(levels), LevelFormat::TileList);
    EXPECT_TRUE(tiles.ok()) << problems(tiles);
    EXPECT_EQ(tiles.levels.size(), 10u);
}

TEST_F(CheckRules, LevelOneMustBeWonByRightsAlone) {
    levels[0] = picture({"", "", "", "######", "##H##S", "######"});  // won by L L
    EXPECT_TRUE(hasProblem(checkMain(), "level 1: not won by right swipes alone (solution LL)"));
    // Solvable, but not by starting right: the block would come to lie on columns 1 and 2, and
    // column 2 is empty.
    levels[0] = picture({"", "", "", "", "S#.H..", "####..", "####.."});  // right is refused
    EXPECT_FALSE(wonByRightsAlone(levels[0]));
    EXPECT_TRUE(hasProblem(checkMain(), "level 1: not won by right swipes alone"));
}

TEST_F(CheckRules, LevelTwoMustBeWonByTheScript) {
    levels[1] = picture({"", "", ".S....", ".#....", ".#....", ".###H."});  // D D R R
    EXPECT_TRUE(hasProblem(checkMain(), "level 2: not won by exactly RRDD (solution DDRR)"));
    // A second way round is no harm while the solver's answer is the script.
    levels[1] = picture({"", "", ".S###.", ".#..#.", ".#..#.", ".###H."});
    const CheckReport r = checkMain();
    EXPECT_TRUE(r.ok()) << problems(r);
    EXPECT_EQ(r.levels[1].analysis.optimalPaths, 2);
}

TEST_F(CheckRules, SpecialLevelsStayShort) {
    levels[5] = longBoard();
    EXPECT_TRUE(hasProblem(checkMain(), "level 6: a special level needs"));
    // The tile list has no special levels.
    EXPECT_TRUE(checkLevels(writeTileListText(levels), LevelFormat::TileList).ok());
}

TEST_F(CheckRules, EveryLevelMustBeSoundSolvableAndNew) {
    levels[3] = picture({"", "", "", "", "S##...", "", "....H."});
    // The line inserted below pushes later levels up by one: the copy at index 4 is reported as
    // level 6, its original at index 2 as level 4, and eleven levels are counted.
    levels[4] = levels[2];
    std::string text = writeLevelText(levels);
    text.replace(text.find('\n') + 1, 0, "junk\n");  // a bad line becomes level 2
    const CheckReport r = checkLevels(text, LevelFormat::LevelText);
    EXPECT_TRUE(hasProblem(r, "level 2: 1 codes, not 54")) << problems(r);
    EXPECT_TRUE(hasProblem(r, "level 5: unsolvable")) << problems(r);
    EXPECT_TRUE(hasProblem(r, "level 6: the same board as level 4")) << problems(r);
    EXPECT_EQ(r.levels.size(), 11u);
}

TEST_F(CheckRules, TextEndingsFollowEachFormat) {
    std::string main = writeLevelText(levels);
    // Level text must end in a line feed, while a tile list must not: there a further line break,
    // even with a carriage return, counts as an empty line.
    main.pop_back();
    EXPECT_TRUE(hasProblem(checkLevels(main, LevelFormat::LevelText), "no line feed"));
    EXPECT_TRUE(hasProblem(checkLevels("", LevelFormat::LevelText), "no levels"));

    const std::string tiles = writeTileListText(levels);
    EXPECT_TRUE(hasProblem(checkLevels(tiles + "\n", LevelFormat::TileList), "empty line"));
    EXPECT_TRUE(hasProblem(checkLevels(tiles + "\r\n", LevelFormat::TileList), "empty line"));
    // Line 0 alone is no level at all.
    EXPECT_TRUE(hasProblem(checkLevels("8,40", LevelFormat::TileList), "no levels"));
    // Line 0 is not played, so it is not checked.
    EXPECT_TRUE(checkLevels("junk" + tiles.substr(tiles.find('\n')), LevelFormat::TileList).ok());
}

TEST_F(CheckRules, TheTableShowsEachLevel) {
    levels[3] = picture({"", "", "", "", "S##...", "", "....H."});
    const std::string table = describe(checkMain());
    // The spaces are part of the match, so changing a column's width breaks this test. An
    // unsolvable level has no figures to show and adds one problem to the total.
    EXPECT_NE(table.find("    2     4      5     9        0     1  RRDD\n"), std::string::npos)
        << table;
    EXPECT_NE(table.find("    4  unsolvable\n"), std::string::npos) << table;
    EXPECT_NE(table.find("10 levels, 1 problems"), std::string::npos) << table;
}

}  // namespace
}  // namespace tb::levels
