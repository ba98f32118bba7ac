// Level loading: the scripted first levels, the level text on the board, the HUD and framing.
#include <gtest/gtest.h>

#include <set>

#include "core/CubeSet.h"
#include "core/GroundPosSetting.h"
#include "core/PlayerControl.h"
#include "flow/Game.h"
#include "flow/shared/GameData.h"
#include "flow/shared/MyData.h"
#include "tests/support/world_rig.h"

using namespace tb;
using State = PlayerControl::PlayerState;
using tb::Vec3;

namespace {
// Level 1: start (0, 4), hole (3, 4), ground all around so other moves would be legal.
std::string Level1() {
    // The first right swipe lays the block on columns 1 and 2 of row 4, the second stands it on
    // column 3, the hole. The open ground matters to the test: a refused swipe is then refused by
    // the script and not for lack of a tile.
    std::vector<std::string> rows = {"000000", "000000", "111111", "111111", "211311",
                                     "111111", "111111", "000000", "000000"};
    return Line(rows);
}
// Level 2: start (0, 1); right, right stands at (3, 1); down, down stands on the hole (3, 4).
std::string Level2() {
    // The first down swipe lays the block on rows 2 and 3 of column 3, so the four swipes end
    // upright on row 4.
    std::vector<std::string> rows = {"111111", "211111", "111111", "111111", "111311",
                                     "111111", "111111", "111111", "000000"};
    return Line(rows);
}
// The default start, index 26, is row 4, column 2 (4 * 6 + 2), which leaves room to roll in each
// direction. The hole is written last, so with equal indices it would replace the start.
std::string FullLine(int startIndex = 26, int holeIndex = 0) {
    std::vector<std::string> codes(54, "1");
    codes[startIndex] = "2";
    codes[holeIndex] = "3";
    std::string out;
    for (auto& c : codes) out += (out.empty() ? "" : ",") + c;
    return out;
}
std::string Lines(int n) {
    return TextOfLines(std::vector<std::string>(n, FullLine()));
}

}  // namespace

TEST(ScriptedLevels, LevelOneTakesRightSwipesOnly) {
    WorldRig w(WorldRig::board(TextOfLines({Level1(), Level2(), FullLine()})));
    auto& pc = w.player();
    ASSERT_EQ(w.game().UIShowLevelCount, 1);
    int passes = 0;
    pc.PassLevelEvent.add([&] { ++passes; });
    const Vec3 start = pc.transform().position();
    // A refused swipe must leave no trace: the block has not moved after 30 frames, no turn is
    // pending, and the stored step count checked below is still 0.
    for (char d : {'L', 'U', 'D'}) {
        w.move(d);
        w.frames(30);
        EXPECT_EQ(pc.transform().position(), start) << d;
        EXPECT_FALSE(pc.isTurning) << d;
    }
    EXPECT_EQ(w.store().getInt("task2CompleteStepCount", 0), 0);
    EXPECT_TRUE(w.named("TipsUI")->shown());
    w.move('R');
    w.move('R');
    // The pass is reported some time after the last roll, so frames have to run before the count
    // is read. Exactly one is expected: a pass reported twice would fail here too.
    w.seconds(3);
    EXPECT_EQ(passes, 1);
    EXPECT_FALSE(w.named("TipsUI")->shown());  // the tip goes with the pass
}

// level2Step names the swipe that is wanted next: 1 and 2 want right, 3 and 4 want down, and 5
// means the script is done. Only a swipe that is taken moves it on.
TEST(ScriptedLevels, LevelTwoAdmitsExactlyRightRightDownDown) {
    WorldRig w(WorldRig::board(TextOfLines({Level1(), Level2(), FullLine()}), 2));
    auto& pc = w.player();
    int passes = 0;
    pc.PassLevelEvent.add([&] { ++passes; });
    const Vec3 start = pc.transform().position();

    w.move('D');  // wrong first swipe: ignored, the script does not advance
    w.move('L');
    w.move('U');
    EXPECT_EQ(pc.transform().position(), start);
    EXPECT_EQ(pc.level2Step, 1);

    // The two swipes are queued back to back, so the second meets a block that is still rolling.
    // Had it been kept for later, the step would be 3 and the block would stand; instead the step
    // is 2 and the block lies.
    w.queueSwipe('R');
    w.queueSwipe('R');  // during the roll: not taken, not counted
    for (int i = 0; i < 30; ++i) w.frames(1);
    EXPECT_EQ(pc.level2Step, 2);
    EXPECT_EQ(pc.currentPlayState, State::LieLeftRight);
    w.move('D');  // step 2 wants right
    EXPECT_EQ(pc.currentPlayState, State::LieLeftRight);
    w.move('R');
    EXPECT_EQ(pc.currentPlayState, State::Stand);
    // The tip follows the step: with both right swipes done the script wants down, so the up-down
    // tip has replaced the left-right one.
    EXPECT_TRUE(w.named("UpDownTips")->shown());
    EXPECT_FALSE(w.named("LeftRightTips")->shown());
    w.move('R');  // step 3 wants down
    EXPECT_EQ(pc.level2Step, 3);
    w.move('D');
    w.move('D');
    EXPECT_EQ(pc.level2Step, 5);
    w.seconds(3);
    EXPECT_EQ(passes, 1);
    // Four is the number of rolls made. The refused swipes and the one dropped during a roll are
    // not in it.
    EXPECT_EQ(w.store().getInt("task2CompleteStepCount", 0), 4);
}

TEST(ScriptedLevels, AfterTheScriptLevelTwoTakesNoSwipe) {
    WorldRig w(WorldRig::board(TextOfLines({Level1(), Level2(), FullLine()}), 2));
    auto& pc = w.player();
    // Setting the step by hand reaches the end of the script while the block is still on its
    // start. Right and down would both land on ground from there, so it is the step that refuses
    // them.
    pc.level2Step = 5;
    const Vec3 start = pc.transform().position();
    for (char d : {'R', 'D', 'L', 'U'}) w.move(d);
    EXPECT_EQ(pc.transform().position(), start);
}

TEST(LevelLoad, LevelCountFromTheText) {
    std::string three = Lines(3);
    WorldRig a(WorldRig::board(three));
    EXPECT_EQ(a.game().maxLevelCount, 3);
    // Without its feed the third line becomes the uncounted last part, so one missing character
    // costs a whole level.
    WorldRig b(WorldRig::board(three.substr(0, three.size() - 1)));  // no final line feed
    EXPECT_EQ(b.game().maxLevelCount, 2);
}

TEST(LevelLoad, CrLfLinesStillPlaceTheLastCode) {
    // The last tile is the start; every line ends in a carriage return.
    std::string line = FullLine(53, 0) + "\r";
    WorldRig w(WorldRig::board(line + "\n" + line + "\n", 2));
    auto& pc = w.player();
    // The list keeps the code as it was split, carriage return included. The code is cleaned only
    // when it is applied to the tile, so code that compares GroundIDs directly must expect the raw
    // text.
    EXPECT_EQ(w.game().GroundIDs.back(), "2\r");
    const Vec3 tile = w.tiles()[53]->transform().position();
    EXPECT_EQ(pc.transform().position(), tile + Vec3(0, 1.5f, 0));
}

TEST(LevelLoad, UnknownAndSpacedCodesKeepTheTileAsItWas) {
    std::vector<std::string> codes(54, "1");
    codes[26] = "2";
    codes[0] = "3";
    // The leading space is forgiven only in the last code of a line. At index 5 the code is
    // compared as exact text and matches nothing.
    codes[5] = " 1";  // not a known code: keeps its state
    codes[6] = "7";
    codes[7] = "";
    std::string shown;
    for (auto& c : codes) shown += (shown.empty() ? "" : ",") + c;
    std::vector<std::string> hidden(54, "0");
    hidden[26] = "2";
    hidden[0] = "3";
    std::string allHidden;
    for (auto& c : hidden) allHidden += (allHidden.empty() ? "" : ",") + c;

    // Level 1 hides these tiles first, so their state before the second load is known. Tile 8,
    // with a plain 1, shows that the second load did reach the board.
    WorldRig w(WorldRig::board(TextOfLines({allHidden, shown})));
    auto& tiles = w.tiles();
    EXPECT_FALSE(tiles[5]->gameObject().shown());
    w.game().LoadLevel(2);
    EXPECT_FALSE(tiles[5]->gameObject().shown());
    EXPECT_FALSE(tiles[6]->gameObject().shown());
    EXPECT_FALSE(tiles[7]->gameObject().shown());
    EXPECT_TRUE(tiles[8]->gameObject().shown());
    // And the other way round: a shown tile stays shown.
    w.game().LoadLevel(1);
    // Hidden tiles staying hidden could also mean that unknown codes hide. Showing tile 5 by hand
    // before the load rules that out.
    tiles[5]->gameObject().show();
    w.game().LoadLevel(2);
    EXPECT_TRUE(tiles[5]->gameObject().shown());
}

TEST(LevelLoad, ShortAndLongLinesLeaveTheRestAlone) {
    // Line 2 has only 10 codes, line 3 has 60: neither may reach past the tiles.
    std::string shortLine = "0,0,0,0,0,0,0,0,0,0";
    std::string longLine = FullLine();
    for (int i = 0; i < 6; ++i) longLine += ",0";
    WorldRig w(WorldRig::board(TextOfLines({FullLine(), shortLine, longLine})));
    auto& tiles = w.tiles();
    w.game().LoadLevel(2);
    for (int i = 0; i < 10; ++i) EXPECT_FALSE(tiles[i]->gameObject().shown()) << i;
    for (int i = 10; i < 54; ++i) {
        if (i != 26) {
            EXPECT_TRUE(tiles[i]->gameObject().shown()) << i;
        }
    }
    w.game().LoadLevel(3);
    // The six extra codes stay in the list, so GroundIDs can be longer than the board. A loop over
    // it needs the tile count as its bound as well.
    EXPECT_EQ(w.game().GroundIDs.size(), 60u);
    EXPECT_TRUE(tiles[10]->gameObject().shown());
}

TEST(LevelLoad, BeyondTheLastLevelDrawsALineButShowsTheLevelAsked) {
    WorldRig w(WorldRig::board(Lines(20), 25));
    EXPECT_EQ(w.labelText("LevelCount"), "Level 25");
    std::set<int> lines;
    for (int i = 0; i < 200; ++i) {
        w.game().LoadLevel(25);
        // CurrentloadLevelCount is the line that was drawn, here 10 to 19 of 20, while the label
        // keeps the level that was asked for. The two agree only when the level has a line of its
        // own.
        lines.insert(w.game().CurrentloadLevelCount);
    }
    EXPECT_GE(*lines.begin(), 10);
    EXPECT_LE(*lines.rbegin(), 19);
    EXPECT_GT(lines.size(), 5u);  // each load draws again
    EXPECT_EQ(w.labelText("LevelCount"), "Level 25");
}

TEST(LevelLoad, ShortTextBeyondTheLastLevelStaysInRange) {
    // Five levels: there is no line 10 to 4; any level is drawn and nothing reads past the list.
    WorldRig w(WorldRig::board(Lines(5), 12));
    for (int i = 0; i < 50; ++i) {
        w.game().LoadLevel(12);
        EXPECT_GE(w.game().CurrentloadLevelCount, 1);
        EXPECT_LE(w.game().CurrentloadLevelCount, 5);
    }
    EXPECT_TRUE(w.game().isSpecialLevel);  // 12 is special whatever line was drawn
}

TEST(LevelLoad, NoLevelsAtAllIsNoCrash) {
    // An empty text has a single part and so no level. The load then has no line to read, yet it
    // must still set the label.
    WorldRig w(WorldRig::board(""));
    EXPECT_EQ(w.game().maxLevelCount, 0);
    w.game().LoadLevel(1);
    EXPECT_EQ(w.labelText("LevelCount"), "Level 1");
}

TEST(LevelLoad, SixLevelCycleAndProgressImages) {
    WorldRig w(WorldRig::board(Lines(210), 3));
    // A level divisible by six is special; otherwise the remainder is the number of yellow images:
    // 201 = 33 * 6 + 3 gives three, and 204 = 34 * 6 is special. A yellow of -1 marks the special
    // levels, whose images are not checked.
    struct Case {
        int level;
        bool special;
        int yellow;
    } cases[] = {{6, true, -1}, {7, false, 1}, {201, false, 3}, {204, true, -1}, {5, false, 5}};
    for (const auto& c : cases) {
        w.game().LoadLevel(c.level);
        EXPECT_EQ(w.game().isSpecialLevel, c.special) << c.level;
        EXPECT_EQ(w.named("NormalLevelRootObj")->shown(), !c.special) << c.level;
        EXPECT_EQ(w.named("SpecialLevelRootObj")->shown(), c.special) << c.level;
        if (c.yellow < 0) continue;
        for (int k = 0; k < 6; ++k) {
            tb::GameObject* slot = w.named("Progress" + std::to_string(k + 1));
            ASSERT_NE(slot, nullptr) << k;
            EXPECT_EQ(slot->getComponent<tb::Image>()->color,
                      k < c.yellow ? tb::Color::yellow() : tb::Color::white())
                << c.level << " image " << k;
        }
    }
}

TEST(LevelLoad, ChallengeClockIsArmedAtEveryLoad) {
    // A stored 0 in specialLevelIsReward selects the challenge instead of the reward. Level 3 is
    // not special itself, yet the load sets the limit to 20 and shows the challenge objects.
    WorldRig w(
        WorldRig::board(Lines(3), 3, [](tb::Store& s) { s.setInt("specialLevelIsReward", 0); }));
    EXPECT_EQ(w.game().timeLimit, 20);
    EXPECT_EQ(w.labelText("TimeCountText"), "20");
    EXPECT_TRUE(w.named("ChallengeLevelTimeObj")->shown());
    EXPECT_TRUE(w.named("ChallengeObjInNormalLevel")->shown());
    EXPECT_FALSE(w.named("RewardObjInNormalLevel")->shown());
}

TEST(LevelLoad, ChallengeClockStartsWithTheFirstMoveOnly) {
    WorldRig w(
        WorldRig::board(Lines(6), 6, [](tb::Store& s) { s.setInt("specialLevelIsReward", 0); }));
    w.seconds(2);
    EXPECT_EQ(w.game().timeLimit, 20);
    w.move('R');
    // The second move finds the clock already running and must not start another: two clocks would
    // take two seconds off the limit in each second.
    w.move('R');
    // The clock runs on the controller, not on the block that started it.
    EXPECT_EQ(w.game().runningSequenceCount("StartTimeCounter"), 1);
    EXPECT_EQ(w.player().runningSequenceCount("StartTimeCounter"), 0);
    // One is taken off per second, so 20 comes down to 17. The time spent in the two moves has to
    // stay below one more tick for this exact value.
    w.seconds(3);
    EXPECT_EQ(w.game().timeLimit, 17);
    EXPECT_EQ(w.labelText("TimeCountText"), "17");
    // So the controller can stop it by its name.
    w.game().stopSequence("StartTimeCounter");
    w.seconds(2);
    EXPECT_EQ(w.game().timeLimit, 17);
}

TEST(LevelLoad, RecordingBuildShowsABareBoard) {
    WorldRig w(WorldRig::board(Lines(3)));
    GameData::isRecordPackage = true;
    w.game().LoadLevel(1);
    // The recording build grants both values in memory only. The store must not get the keys, or
    // they would outlast the recording.
    EXPECT_EQ(w.game().hasSkin, 1);
    EXPECT_EQ(w.game().hasIQ, 1);
    EXPECT_FALSE(w.store().hasKey("hasSkin"));
    EXPECT_FALSE(w.store().hasKey("hasIQ"));
    EXPECT_FALSE(w.named("ShakeBtn")->shown());
    EXPECT_FALSE(w.named("LevelCount")->shown());
    EXPECT_FALSE(w.named("StarCountRoot")->shown());
    EXPECT_FALSE(w.named("NormalLevelRootObj")->shown());
}

TEST(LevelLoad, AFallingBlockIsPlacedAfreshByALoad) {
    // A load while the block falls must not let the old fall carry on into the new board.
    WorldRig w(WorldRig::board(Lines(3), 3));
    auto& pc = w.player();
    const Vec3 start = pc.transform().position();
    // From tile 26 a right roll lays the block on tiles 27 and 28. With both hidden it has no
    // support and falls.
    w.tiles()[27]->gameObject().hide();
    w.tiles()[28]->gameObject().hide();
    w.queueSwipe('R');
    w.frames(20);
    ASSERT_TRUE(pc.isPlayerDie);
    w.game().LoadLevel(3);
    // The position is read twice: soon after the load, and again after three seconds, so that a
    // leftover step of the fall has time to show itself. The move at the end proves that input
    // works again.
    w.frames(10);
    EXPECT_EQ(pc.transform().position(), start);  // not dragged on down by the old fall
    w.seconds(3);
    EXPECT_EQ(pc.transform().position(), start);
    EXPECT_FALSE(pc.isTurning);
    w.move('U');
    EXPECT_EQ(pc.currentPlayState, State::LieUpDown);
}

TEST(Framing, EmptyEdgeLinesShiftTheBoard) {
    auto grid = [](std::vector<std::string> rows) {
        // '1' shown, everything else hidden; start and hole are put on shown cells.
        bool start = false, hole = false;
        for (auto& r : rows)
            for (auto& c : r) {
                // Cells are visited row by row, so the first shown one becomes the start and the
                // second the hole. The tile lookup further down relies on this order: the first
                // shown tile is the one under the block.
                if (c == '1' && !start) {
                    c = '2', start = true;
                } else if (c == '1' && !hole) {
                    c = '3', hole = true;
                }
            }
        return Line(rows);
    };
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        // Each empty line at an edge shifts the board by 0.5, and opposite edges work against each
        // other: two empty rows on top and one at the bottom give 1 - 0.5 = 0.5. Empty rows count
        // up to four and empty columns up to three per side, so five empty columns on the right
        // still give 1.5. Empty lines behind a used edge line do not count.
        float x, z;
    } cases[] = {
        {"top two and bottom one empty",
         {"000000", "000000", "111111", "111111", "111111", "111111", "111111", "111111", "000000"},
         0,
         0.5f},
        {"middle row only",
         {"000000", "000000", "000000", "000000", "111111", "000000", "000000", "000000", "000000"},
         0,
         0},
        {"top row used, the next three empty",
         {"111111", "000000", "000000", "000000", "111111", "111111", "111111", "111111", "111111"},
         0,
         0},
        {"left column only",
         {"100000", "100000", "100000", "100000", "100000", "100000", "100000", "100000", "100000"},
         1.5f,
         0},
        {"right column only",
         {"000001", "000001", "000001", "000001", "000001", "000001", "000001", "000001", "000001"},
         -1.5f,
         0},
        {"middle two columns",
         {"001100", "001100", "001100", "001100", "001100", "001100", "001100", "001100", "001100"},
         0,
         0},
        {"left three columns",
         {"111000", "111000", "111000", "111000", "111000", "111000", "111000", "111000", "111000"},
         1.5f,
         0},
        // Top rows 0..3 empty (+2, at most four lines), bottom row used; right three empty.
        {"bottom-left corner",
         {"000000", "000000", "000000", "000000", "000000", "000000", "110000", "110000", "110000"},
         1.5f,
         2.0f},
    };
    for (const auto& c : cases) {
        WorldRig w(WorldRig::board(TextOfLines({grid(c.rows)})));
        const Vec3 p = w.board().transform().localPosition();
        EXPECT_FLOAT_EQ(p.x, c.x) << c.name;
        EXPECT_FLOAT_EQ(p.z, c.z) << c.name;
        EXPECT_FLOAT_EQ(w.framing().offsetX, c.x) << c.name;
        EXPECT_FLOAT_EQ(w.framing().offsetZ, c.z) << c.name;
        // The block and the hole move with the board: the block still stands on its tile.
        const Vec3 startTile = [&] {
            for (auto* t : w.tiles())
                if (t->gameObject().shown()) return t->transform().position();
            return Vec3{};
        }();
        EXPECT_EQ(w.player().transform().position(), startTile + Vec3(0, 1.5f, 0)) << c.name;
    }
}

TEST(Framing, ShiftIsRecomputedFromTheOriginAtEveryShow) {
    std::vector<std::string> bottom = {"000000", "000000", "000000", "000000", "000000",
                                       "000000", "000000", "000000", "211113"};
    WorldRig w(WorldRig::board(TextOfLines({Line(bottom), Line(bottom)})));
    // Eight rows are empty on top, but four count, which gives 2. Adding the shift to the present
    // position would give 4 after the second load, so the same value twice shows that it starts
    // from the origin.
    EXPECT_FLOAT_EQ(w.board().transform().localPosition().z, 2.0f);
    w.game().LoadLevel(2);
    EXPECT_FLOAT_EQ(w.board().transform().localPosition().z, 2.0f);
    // A line set with no tiles counts as having nothing shown.
    EXPECT_FALSE(GroundPosSetting::linesHasObjShow({}));
}
