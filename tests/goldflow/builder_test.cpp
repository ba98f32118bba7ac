// The tile-list builder on the real gold scene: which tiles a line hides, where the block and
// the hole go, how far the camera shifts, and what a bad line or text becomes.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "core/PlayerControl.h"
#include "flow/shared/MyData.h"
#include "goldflow/SetLevels.h"
#include "tests/support/world_rig.h"

using namespace tb;

namespace {

// Tiles are numbered from 1, row by row, so the number less one splits into a column (mod 6) and a
// row (div 6). Tile 8 gives 7: column 1, row 1, centre (-1.5, 0, 3). Tile 40 gives 39: column 3,
// row 6, centre (0.5, 0, -2).
Vec3 TileCentre(int n) {
    const int i = n - 1;
    return {static_cast<float>(i % 6) - 2.5f, 0.0f, 4.0f - static_cast<float>(i / 6)};
}

std::string Join(const std::vector<int>& numbers) {
    std::string out;
    for (int n : numbers) out += (out.empty() ? "" : ",") + std::to_string(n);
    return out;
}

// Both ends are included, and the step must be positive for the loop to reach its end. A step of 6
// walks down a column: Range(1, 49, 6) is 1, 7, 13 and so on to 49, the nine tiles of column 1.
std::vector<int> Range(int from, int to, int step = 1) {
    std::vector<int> out;
    for (int n = from; n <= to; n += step) out.push_back(n);
    return out;
}

// A line: start, the taken-away tiles, hole.
std::string LineOf(int start, std::vector<int> taken, int hole) {
    // The list came by value, so the caller's own list stays as it was.
    taken.insert(taken.begin(), start);
    taken.push_back(hole);
    return Join(taken);
}

// Swaps the rig's levels for this one line and builds it directly, without loading the scene
// again, so a second call has to clear up after the first. The line goes in as entry 1 because
// entry 0 is not a level, and the static CurrentLevelCount must be set before SettingLevels picks
// its line.
void Build(WorldRig& w, const std::string& line) {
    SetLevels& b = w.builder();
    b.Levels = {"", line};
    MyData::CurrentLevelCount = 1;
    b.SettingLevels();
}

std::set<int> HiddenTiles(WorldRig& w) {
    std::set<int> hidden;
    SetLevels& b = w.builder();
    // Entry 0 is the builder's own transform, not a tile, so counting from 1 makes the index the
    // tile number.
    for (std::size_t n = 1; n < b.Grounds.size(); ++n)
        if (!b.Grounds[n]->gameObject().shown()) hidden.insert(static_cast<int>(n));
    return hidden;
}

void ExpectNear(Vec3 a, Vec3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

}  // namespace

TEST(TileBuilder, TheSceneNamesItsTilesInRowOrderFromTheTopLeft) {
    WorldRig w(WorldRig::goldScene());
    SetLevels& b = w.builder();
    ASSERT_EQ(b.Grounds.size(), 55u);
    EXPECT_EQ(b.Grounds[0], &b.transform());
    for (int n = 1; n <= 54; ++n) {
        EXPECT_EQ(b.Grounds[static_cast<std::size_t>(n)]->gameObject().name(), std::to_string(n));
        ExpectNear(b.Grounds[static_cast<std::size_t>(n)]->position(), TileCentre(n));
    }
    // 101 lines in the shipped text: line 0 and levels 1..100.
    EXPECT_EQ(MyData::AllLevelsCount, 100);
}

TEST(TileBuilder, ALineHidesItsTilesAndPlacesTheBlockAndTheHole) {
    WorldRig w(WorldRig::goldScene());
    Build(w, "8,15,16,40");
    // The first number, 8, is only the start and its tile stays; the last, 40, is the hole, and
    // its tile is hidden like those between.
    EXPECT_EQ(HiddenTiles(w), (std::set<int>{15, 16, 40}));
    PlayerControl& pc = w.player();
    ExpectNear(pc.transform().position(), TileCentre(8) + Vec3(0, 1.5f, 0));
    EXPECT_EQ(pc.currentPlayState, PlayerControl::PlayerState::Stand);
    ExpectNear(pc.transform().eulerAngles(), Vec3(0, 0, 0));
    GameObject* hole = w.builder().PassLevelTrigger;
    ASSERT_NE(hole, nullptr);
    EXPECT_TRUE(hole->shown());
    ExpectNear(hole->transform().position(), TileCentre(40));
    ExpectNear(w.builder().MainCamera->position(), Vec3(0, 0, 0));
    EXPECT_FALSE(MyData::isMovingUp);
}

// Each wholly taken row or column, counted inward from an edge up to the first that still has a
// tile, moves the camera half a unit toward the opposite edge. Two left columns give x = +1, three
// top rows give z = -1.5, and equal counts on opposite edges cancel. The hole does not count as
// taken, so a row that holds it is not empty.
TEST(TileBuilder, EmptyOuterRowsAndColumnsShiftTheCamera) {
    struct Case {
        const char* what;
        std::string line;
        float x, z;
    };
    std::vector<int> rows1and2 = Range(1, 12);
    std::vector<int> row1ButHole{1, 2, 4, 5, 6};
    std::vector<int> columns1and6 = Range(1, 49, 6);
    for (int n : Range(6, 54, 6)) columns1and6.push_back(n);
    // Row 8 still stands between these two, so only row 9 counts and the shift is 0.5, not 1.
    std::vector<int> rows9and7 = Range(49, 54);
    for (int n : Range(37, 42)) rows9and7.push_back(n);
    std::vector<int> rows1to3 = Range(1, 18);
    std::vector<int> columns1and2 = Range(1, 49, 6);
    for (int n : Range(2, 50, 6)) columns1and2.push_back(n);
    std::vector<int> rows1to3and7to9 = rows1to3;
    for (int n : Range(37, 54)) rows1to3and7to9.push_back(n);
    const Case cases[] = {
        {"nothing taken from the edges", "8,15,16,40", 0, 0},
        {"rows 1 and 2 taken", LineOf(20, rows1and2, 30), 0, -1.0f},
        {"row 1 holds only the hole", LineOf(20, row1ButHole, 3), 0, 0},
        {"columns 1 and 6 cancel", LineOf(21, columns1and6, 29), 0, 0},
        {"rows 9 and 7 but not 8", LineOf(20, rows9and7, 30), 0, 0.5f},
        {"rows 1 to 3", LineOf(20, rows1to3, 30), 0, -1.5f},
        {"columns 1 and 2", LineOf(22, columns1and2, 30), 1.0f, 0},
        {"top and bottom three rows cancel", LineOf(20, rows1to3and7to9, 30), 0, 0},
    };
    // One rig serves all cases, so a shift left over from the case before would show: after rows 1
    // and 2 the camera must come back from -1 to 0.
    WorldRig w(WorldRig::goldScene());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Build(w, c.line);
        EXPECT_FLOAT_EQ(w.builder().CameraPosXOffset, c.x);
        EXPECT_FLOAT_EQ(w.builder().CameraPosZOffset, c.z);
        ExpectNear(w.builder().MainCamera->position(), Vec3(c.x, 0, c.z));
    }
}

TEST(TileBuilder, IsSubsetLeavesOutTheStartAndTheHole) {
    EXPECT_TRUE(SetLevels::isSubset({8, 15, 16, 40}, {}));
    EXPECT_TRUE(SetLevels::isSubset({8, 15, 16, 40}, {16, 15}));
    EXPECT_FALSE(SetLevels::isSubset({8, 15, 16, 40}, {8}));   // the start
    EXPECT_FALSE(SetLevels::isSubset({8, 15, 16, 40}, {40}));  // the hole
    EXPECT_FALSE(SetLevels::isSubset({8, 40}, {8, 40}));
}

TEST(TileBuilder, ANewBuildRestoresTheTilesAndRemovesTheWalls) {
    WorldRig w(WorldRig::goldScene());
    Build(w, LineOf(20, Range(1, 12), 30));
    // Walls as a level might have put them: one with a part under it, one hidden.
    Transform* root = w.builder().WallRoot;
    ASSERT_NE(root, nullptr);
    auto& wall = w.world().createObject("Wall", &root->gameObject());
    w.world().createObject("WallTop", &wall);
    w.world().createObject("HiddenWall", &root->gameObject()).hide();
    Build(w, "8,15,16,40");
    w.frames(1);
    EXPECT_EQ(HiddenTiles(w), (std::set<int>{15, 16, 40}));
    EXPECT_EQ(w.builder().NewWalls.size(), 2u);  // the shown ones, at every depth
    ASSERT_EQ(root->gameObject().children().size(), 1u);
    EXPECT_EQ(root->gameObject().children()[0]->name(), "HiddenWall");
}

TEST(TileBuilder, BadEntriesAreLeftOutAndALineWithoutTilesFallsBackToTheFirstLevel) {
    WorldRig w(WorldRig::goldScene());
    // White space and a carriage return are read; a word and a number off the board are not.
    Build(w, " 8 ,x,15, 99,40\r");
    // With x and 99 dropped the line reads 8, 15, 40, so the start and the hole still come from
    // its two ends.
    EXPECT_EQ(HiddenTiles(w), (std::set<int>{15, 40}));
    ExpectNear(w.player().transform().position(), TileCentre(8) + Vec3(0, 1.5f, 0));

    SetLevels& b = w.builder();
    // Entry 2 is empty, entry 3 holds no number, and 7 and -1 lie outside the list. Each must
    // build entry 1 instead, with the block on tile 25.
    b.Levels = {"", "25,19,28", "", "oops"};
    for (int k : {2, 3, 7, -1}) {
        SCOPED_TRACE(k);
        MyData::CurrentLevelCount = k;
        b.SettingLevels();
        EXPECT_EQ(HiddenTiles(w), (std::set<int>{19, 28}));
        ExpectNear(w.player().transform().position(), TileCentre(25) + Vec3(0, 1.5f, 0));
    }
}

TEST(TileBuilder, ALineFeedAfterTheLastLevelMakesNoLevel) {
    WorldRig::Options o = WorldRig::goldScene();
    o.tileList = "25,28\n25,28\n14,35\n\n";
    WorldRig w(o);
    EXPECT_EQ(w.builder().Levels.size(), 3u);
    EXPECT_EQ(MyData::AllLevelsCount, 2);
}

TEST(TileBuilder, AnEmptyLevelTextGivesAWholeBoardAndNoCrash) {
    WorldRig::Options o = WorldRig::goldScene();
    o.tileList = "";
    WorldRig w(o);
    w.frames(30);
    EXPECT_EQ(MyData::AllLevelsCount, 0);
    EXPECT_TRUE(HiddenTiles(w).empty());
    EXPECT_TRUE(w.swipe("R"));  // the block still takes moves
}
