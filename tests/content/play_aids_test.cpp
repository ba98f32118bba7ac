// The play aids on the real main scene: the free hint from any resting pose of the shipped
// levels, its arrow, when it is refused, and its setting; par and best, undo and restart,
// shared levels, the level map and the daily puzzle's card.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <ostream>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "content/SceneHelpers.h"
#include "content/aids/BlockPose.h"
#include "content/aids/DailyCard.h"
#include "content/aids/HintButton.h"
#include "content/aids/LevelMap.h"
#include "content/aids/MoveCounter.h"
#include "content/aids/ShareLevelButton.h"
#include "content/aids/SharedLevel.h"
#include "content/aids/UndoRestart.h"
#include "core/PlayerControl.h"
#include "flow/Game.h"
#include "flow/progress/Progress.h"
#include "flow/shared/MyData.h"
#include "platform/tween.h"
#include "services/Ads.h"
#include "tests/support/world_rig.h"
#include "time/DateTime.h"
#include "time/MyDailyRewards.h"
#include "tools/daily_level.h"
#include "tools/level_code.h"
#include "tools/level_text.h"
#include "tools/solver.h"

using namespace tb;
using tb::content::HintButton;
namespace lv = tb::levels;

namespace {

HintButton& HintOf(WorldRig& w) {
    tb::GameObject* root = w.world().findAny("HintRoot");
    EXPECT_NE(root, nullptr);
    return *root->getComponent<HintButton>();
}

// Every resting pose the block can reach from the start (the pass excluded).
std::vector<lv::BlockState> Reachable(const lv::Board& board) {
    std::vector<lv::BlockState> seen{lv::startState(board)};
    for (std::size_t i = 0; i < seen.size(); ++i)
        for (lv::Move m : lv::kMoves) {
            const lv::Step step = lv::applyMove(board, seen[i], m);
            if (step.outcome != lv::Outcome::Rolled) continue;
            bool known = false;
            for (const auto& s : seen) known = known || s == step.state;
            if (!known) seen.push_back(step.state);
        }
    return seen;
}

int StateCode(lv::Orientation o) {
    using State = PlayerControl::PlayerState;
    return static_cast<int>(o == lv::Orientation::Stand          ? State::Stand
                            : o == lv::Orientation::LieLeftRight ? State::LieLeftRight
                                                                 : State::LieUpDown);
}

WorldRig::Options AtLevel(int level) {
    return WorldRig::board(std::nullopt, level);
}

void Settle(WorldRig& w) {
    w.seconds(1.0);  // the black screen of the load has cleared
}

}  // namespace

// 200 poses drawn from the shipped levels (ordinary ones, past the two scripted first levels):
// the block is put on the pose, the bulb is tapped, and the move shown must shorten the
// solver's distance to the hole by one. The move is then swiped on the real block, which must
// come to rest where the lattice model says.
TEST(Hint, IsOptimalFromRandomReachablePosesOfTheShippedLevels) {
    std::mt19937 rng(2027);
    int checked = 0, swiped = 0;
    for (int round = 0; checked < 200; ++round) {
        WorldRig w(WorldRig::board(std::nullopt));
        HintButton& hint = HintOf(w);
        const int levels = static_cast<int>(w.game().Levels.size());
        ASSERT_GE(levels, 100);
        for (int k = 0; k < 20 && checked < 200; ++k) {
            int level = 3 + static_cast<int>(rng() % static_cast<unsigned>(levels - 2));
            if (level % 6 == 0) ++level;        // the special levels have stars and a clock
            w.game().UIShowLevelCount = level;  // as a pass moves it on
            w.game().LoadLevel(level);
            Settle(w);
            const auto board = tb::content::boardOnScreen(w.game());
            ASSERT_TRUE(board) << "level " << level;
            const std::vector<lv::BlockState> poses = Reachable(*board);
            const lv::BlockState pose = poses[rng() % poses.size()];
            PlaceBlock(w, StateCode(pose.orientation), pose.column, pose.row);
            w.frames(2);

            const auto move = hint.ShowHint();
            ASSERT_TRUE(move) << "level " << level;
            const lv::Solution from = lv::solveFrom(*board, pose);
            const lv::Step step = lv::applyMove(*board, pose, *move);
            if (step.outcome == lv::Outcome::Passed) {
                EXPECT_EQ(from.length, 1) << "level " << level;
            } else {
                const auto seen = tb::content::restingPose(w.player());
                ASSERT_EQ(step.outcome, lv::Outcome::Rolled)
                    << "level " << level << " move " << lv::letterOf(*move) << " pose " << pose.row
                    << "," << pose.column << "/" << int(pose.orientation) << " seen "
                    << (seen ? seen->row : -1) << "," << (seen ? seen->column : -1) << "/"
                    << (seen ? int(seen->orientation) : -1);
                EXPECT_EQ(lv::solveFrom(*board, step.state).length, from.length - 1)
                    << "level " << level << " move " << lv::letterOf(*move);
                EXPECT_TRUE(hint.arrowShown());
                w.move(lv::letterOf(*move));
                w.frames(20);
                const auto now = tb::content::restingPose(w.player());
                ASSERT_TRUE(now) << "level " << level;
                EXPECT_EQ(*now, step.state) << "level " << level;
                ++swiped;
            }
            ++checked;
        }
        ASSERT_LT(round, 20);
    }
    EXPECT_GT(swiped, 150);
}

TEST(Hint, ArrowTakesTheBlocksColourAndGoesWithTheMoveOrAfterThreeSeconds) {
    WorldRig w(AtLevel(3));
    Settle(w);
    HintButton& hint = HintOf(w);
    const auto move = hint.ShowHint();
    ASSERT_TRUE(move);
    tb::GameObject* arrow = w.world().findAny("HintArrow");
    ASSERT_NE(arrow, nullptr);
    EXPECT_TRUE(arrow->shown());
    auto* shaft = arrow->children().front()->getComponent<tb::MeshRenderer>();
    ASSERT_NE(shaft, nullptr);
    EXPECT_FLOAT_EQ(shaft->materials.front()->color.r, MyData::PlayerColor.r);
    EXPECT_FLOAT_EQ(shaft->materials.front()->color.b, MyData::PlayerColor.b);

    w.seconds(2.5);
    EXPECT_TRUE(arrow->shown());
    w.seconds(1.0);  // past 3 s and the fade
    EXPECT_FALSE(arrow->shown());

    ASSERT_TRUE(hint.ShowHint());
    w.move(lv::letterOf(*move));
    w.seconds(0.5);
    EXPECT_FALSE(arrow->shown());
}

// While the block rolls, falls or passes there is no hint; a fall's restart gives one again.
TEST(Hint, NoneWhileAMoveAFallOrAPassIsUnderWay) {
    WorldRig w(AtLevel(3));
    Settle(w);
    HintButton& hint = HintOf(w);
    const auto board = tb::content::boardOnScreen(w.game());
    ASSERT_TRUE(board);
    const std::string way = lv::solve(*board).moves;
    ASSERT_GE(way.size(), 2u);

    w.queueSwipe(way[0]);
    ASSERT_TRUE(w.player().isTurning);
    EXPECT_FALSE(hint.ShowHint());  // mid-roll
    for (int i = 0; i < 200 && tb::content::blockBusy(w.player()); ++i) w.frames(1);
    EXPECT_TRUE(hint.ShowHint());

    // A move off the edge: the block falls.
    std::string fall;
    lv::BlockState at = *tb::content::restingPose(w.player());
    for (lv::Move m : lv::kMoves)
        if (fall.empty() && lv::applyMove(*board, at, m).outcome == lv::Outcome::Fell)
            fall = lv::letterOf(m);
    if (!fall.empty()) {
        w.queueSwipe(fall[0]);
        w.frames(15);  // the roll is over, the drop under way
        EXPECT_TRUE(w.player().isPlayerDie);
        EXPECT_FALSE(hint.ShowHint());
        w.seconds(4);
        EXPECT_FALSE(w.player().isPlayerDie);
        EXPECT_TRUE(hint.ShowHint());  // from the start again
    }

    // The rest of the way, then the pass.
    for (char c : lv::solve(*board).moves) w.move(c), w.frames(15);
    w.frames(10);
    EXPECT_FALSE(hint.ShowHint());
}

// The first two levels take only their tutorial's moves; the hint shows those.
TEST(Hint, FollowsTheTutorialOnTheFirstTwoLevels) {
    for (int level : {1, 2}) {
        WorldRig w(AtLevel(level));
        Settle(w);
        HintButton& hint = HintOf(w);
        std::string played;
        for (int i = 0; i < 4; ++i) {
            const auto move = hint.ShowHint();
            if (!move) break;
            played += lv::letterOf(*move);
            w.move(lv::letterOf(*move));
            w.frames(20);
        }
        EXPECT_EQ(played, level == 1 ? "RR" : "RRDD") << "level " << level;
    }
}

TEST(Hint, TheSettingTakesTheBulbOffAndIsKept) {
    {
        WorldRig w(AtLevel(3));
        Settle(w);
        EXPECT_TRUE(w.world().findAny("HintBulbBtn")->shown());
        HintOf(w).SetOn(false);
        w.frames(2);
        EXPECT_FALSE(w.world().findAny("HintBulbBtn")->shown());
        EXPECT_FALSE(HintOf(w).ShowHint());
        EXPECT_EQ(w.store().getInt(HintButton::kSettingKey, 1), 0);
    }
    WorldRig::Options off = AtLevel(3);
    off.store.fill = [](tb::Store& s) { s.setInt(HintButton::kSettingKey, 0); };
    WorldRig w(off);
    Settle(w);
    EXPECT_FALSE(w.world().findAny("HintBulbBtn")->shown());
}

namespace {

tb::content::MoveCounter& CounterOf(WorldRig& w) {
    tb::GameObject* root = w.world().findAny("MoveCounterRoot");
    EXPECT_NE(root, nullptr);
    return *root->getComponent<tb::content::MoveCounter>();
}

// A move from the start and its way back: two moves that end where they began.
std::string Detour(const lv::Board& board) {
    const lv::BlockState start = lv::startState(board);
    const std::pair<char, char> pairs[] = {{'R', 'L'}, {'L', 'R'}, {'U', 'D'}, {'D', 'U'}};
    for (auto [there, back] : pairs) {
        const lv::Step a = lv::applyMove(board, start, *lv::moveFromLetter(there));
        if (a.outcome != lv::Outcome::Rolled) continue;
        const lv::Step b = lv::applyMove(board, a.state, *lv::moveFromLetter(back));
        if (b.outcome == lv::Outcome::Rolled && b.state == start) return {there, back};
    }
    return {};
}

void Play(WorldRig& w, const std::string& moves) {
    for (char c : moves) {
        w.move(c);
        w.frames(15);
    }
}

}  // namespace

// Level 9 played three ways: with a detour (par missed, the first best), at par (the mark, a new
// best), and with the detour again (the best stays). Refused moves are not counted; a fall's
// restart and every load start the count again.
TEST(ParAndBest, TheCounterTheParLineAndTheStoredBest) {
    WorldRig w(AtLevel(9));
    Settle(w);
    auto& counter = CounterOf(w);
    const auto board = tb::content::boardOnScreen(w.game());
    ASSERT_TRUE(board);
    const lv::Solution best = lv::solve(*board);
    EXPECT_EQ(counter.par(), best.length);
    EXPECT_EQ(counter.moves(), 0);
    EXPECT_EQ(counter.Best(9), 0);
    const std::string detour = Detour(*board);
    ASSERT_EQ(detour.size(), 2u);

    auto passWith = [&](const std::string& moves) {
        w.game().UIShowLevelCount = 9;
        w.game().LoadLevel(9);
        Settle(w);
        EXPECT_EQ(counter.moves(), 0);
        Play(w, moves);
        EXPECT_EQ(counter.moves(), static_cast<int>(moves.size()));
        w.seconds(3.5);  // the pass and its panel
        EXPECT_TRUE(w.world().findAny("PassLevelUI")->shown());
        const auto& r = counter.lastPass();
        EXPECT_TRUE(r.has_value());
        return r.value_or(tb::content::MoveCounter::PassRecord{});
    };

    auto r = passWith(detour + best.moves);
    EXPECT_EQ(r.moves, best.length + 2);
    EXPECT_FALSE(r.parMet);
    EXPECT_TRUE(r.newBest);
    EXPECT_EQ(w.store().getInt(tb::content::MoveCounter::BestKey(9), 0), best.length + 2);
    EXPECT_FALSE(w.world().findAny("ParMetMark")->shown());
    const std::string line = w.world().findAny("ParText")->getComponent<tb::Text>()->text;
    EXPECT_NE(line.find(std::to_string(best.length + 2) + " moves"), std::string::npos) << line;
    EXPECT_NE(line.find("par " + std::to_string(best.length)), std::string::npos) << line;

    r = passWith(best.moves);
    EXPECT_TRUE(r.parMet);
    EXPECT_TRUE(r.newBest);
    EXPECT_EQ(r.best, best.length);
    EXPECT_TRUE(w.world().findAny("ParMetMark")->shown());

    r = passWith(detour + best.moves);
    EXPECT_FALSE(r.newBest);
    EXPECT_EQ(r.best, best.length);
    EXPECT_EQ(counter.Best(9), best.length);
    EXPECT_FALSE(w.world().findAny("ParMetMark")->shown());

    // The HUD's line names the best; a refused move counts nothing; a fall starts afresh.
    w.game().UIShowLevelCount = 9;
    w.game().LoadLevel(9);
    Settle(w);
    const std::string hud = w.world().findAny("MoveCountText")->getComponent<tb::Text>()->text;
    EXPECT_NE(hud.find("Best " + std::to_string(best.length)), std::string::npos) << hud;
    const lv::BlockState start = lv::startState(*board);
    for (lv::Move m : lv::kMoves) {
        const lv::Outcome o = lv::applyMove(*board, start, m).outcome;
        if (o == lv::Outcome::Refused) {
            Play(w, std::string(1, lv::letterOf(m)));
            EXPECT_EQ(counter.moves(), 0) << "a refusal";
        }
    }
    for (lv::Move m : lv::kMoves)
        if (lv::applyMove(*board, start, m).outcome == lv::Outcome::Fell) {
            w.queueSwipe(lv::letterOf(m));
            w.frames(15);
            EXPECT_EQ(counter.moves(), 1);
            w.seconds(4);  // the drop and the restart
            EXPECT_EQ(counter.moves(), 0);
            break;
        }
}

namespace {

tb::content::UndoRestart& AidsOf(WorldRig& w) {
    tb::GameObject* root = w.world().findAny("UndoRestartRoot");
    EXPECT_NE(root, nullptr);
    return *root->getComponent<tb::content::UndoRestart>();
}

// Everything undo must put back.
struct Snapshot {
    tb::Vec3 position, outGround;
    tb::Quat rotation;
    PlayerControl::PlayerState state;
    int steps, moves;
    bool operator==(const Snapshot& o) const {
        const tb::Vec3 g = outGround - o.outGround;
        return position == o.position && std::fabs(g.x) + std::fabs(g.z) < 1e-4f &&
               rotation.x == o.rotation.x && rotation.y == o.rotation.y &&
               rotation.z == o.rotation.z && rotation.w == o.rotation.w && state == o.state &&
               steps == o.steps && moves == o.moves;
    }
};
std::ostream& operator<<(std::ostream& out, const Snapshot& s) {
    return out << "(" << s.position.x << ", " << s.position.y << ", " << s.position.z << ") state "
               << static_cast<int>(s.state) << " steps " << s.steps << " moves " << s.moves;
}

Snapshot Take(WorldRig& w) {
    auto& pc = w.player();
    return {pc.transform().localPosition(),
            pc.OutGroundRoot ? pc.OutGroundRoot->localPosition() : tb::Vec3{},
            pc.transform().localRotation(),
            pc.currentPlayState,
            w.store().getInt("task2CompleteStepCount", 0),
            CounterOf(w).moves()};
}

// The block at rest and the surroundings' drift played out.
void Rest(WorldRig& w) {
    for (int i = 0; i < 200 && tb::content::blockBusy(w.player()); ++i) w.frames(1);
    tb::GameObject& ground = w.player().OutGroundRoot->gameObject();
    for (int i = 0; i < 200 && tb::tween::countOf(ground) > 0; ++i) w.frames(1);
}

}  // namespace

// Level 9's best way with a detour, undone move by move: each undo tips the block back (it is
// under way for some frames) and ends on exactly the rest, the step task's count and the move
// count that were there before that move. Then the way is played again and won.
TEST(UndoAndRestart, UndoPutsBackTheExactRestAndCounters) {
    WorldRig w(AtLevel(9));
    Settle(w);
    auto& aids = AidsOf(w);
    const auto board = tb::content::boardOnScreen(w.game());
    ASSERT_TRUE(board);
    const std::string best = lv::solve(*board).moves;
    const std::string way = Detour(*board) + best.substr(0, best.size() - 1);
    std::vector<Snapshot> before;
    for (char c : way) {
        Rest(w);
        before.push_back(Take(w));
        w.move(c);
        Rest(w);
    }
    EXPECT_EQ(aids.historySize(), way.size());
    while (!before.empty()) {
        ASSERT_TRUE(aids.Undo());
        w.frames(2);
        EXPECT_TRUE(tb::content::blockBusy(w.player()));  // tipping back
        EXPECT_FALSE(aids.Undo());                        // one at a time
        Rest(w);
        EXPECT_EQ(Take(w), before.back());
        before.pop_back();
    }
    EXPECT_FALSE(aids.Undo());  // nothing left to take back
    Play(w, best);
    w.seconds(3.5);
    EXPECT_TRUE(w.world().findAny("PassLevelUI")->shown());
    ASSERT_TRUE(CounterOf(w).lastPass());
    EXPECT_TRUE(CounterOf(w).lastPass()->parMet);
}

// A fall undone while the block drops: back where it stood, no restart comes; left alone, the
// fall restarts the level as ever.
TEST(UndoAndRestart, AfterAFallUndoPutsTheBlockBackInsteadOfTheRestart) {
    WorldRig w(AtLevel(9));
    Settle(w);
    auto& aids = AidsOf(w);
    const auto board = tb::content::boardOnScreen(w.game());
    ASSERT_TRUE(board);
    const std::string best = lv::solve(*board).moves;
    Play(w, best.substr(0, 2));
    const lv::BlockState at = *tb::content::restingPose(w.player());
    char fall = 0;
    for (lv::Move m : lv::kMoves)
        if (!fall && lv::applyMove(*board, at, m).outcome == lv::Outcome::Fell)
            fall = lv::letterOf(m);
    ASSERT_NE(fall, 0);
    int loads = 0;
    tb::Subscription counting = w.game().LevelLoadedEvent.subscribe([&] { ++loads; });

    Rest(w);
    const Snapshot stood = Take(w);
    w.queueSwipe(fall);
    w.frames(30);
    ASSERT_TRUE(w.player().isPlayerDie);
    EXPECT_TRUE(aids.Undo());
    EXPECT_EQ(w.player().transform().localPosition(), stood.position);  // at once
    EXPECT_FALSE(w.player().isPlayerDie);
    w.seconds(3);
    EXPECT_EQ(loads, 0);
    EXPECT_EQ(Take(w), stood);
    Play(w, best.substr(2));  // the rest of the way still wins
    w.seconds(3.5);
    EXPECT_TRUE(w.world().findAny("PassLevelUI")->shown());

    // Untouched, a fall restarts the level on the start.
    w.game().UIShowLevelCount = 9;
    w.game().LoadLevel(9);
    Settle(w);
    loads = 0;
    Play(w, best.substr(0, 2));
    w.queueSwipe(fall);
    w.seconds(3);
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(*tb::content::restingPose(w.player()), lv::startState(*board));
}

// Restart puts the block on the start at once, keeps the moves made counted for the day, and
// starts the attempt's count and history again. Neither undo nor restart during a pass.
TEST(UndoAndRestart, RestartIsAtOnceAndNeitherWorksDuringAPass) {
    WorldRig w(AtLevel(9));
    Settle(w);
    auto& aids = AidsOf(w);
    const auto board = tb::content::boardOnScreen(w.game());
    ASSERT_TRUE(board);
    const std::string best = lv::solve(*board).moves;
    Play(w, best.substr(0, 3));
    const int steps = w.store().getInt("task2CompleteStepCount", 0);
    ASSERT_TRUE(aids.Restart());
    EXPECT_EQ(*tb::content::restingPose(w.player()), lv::startState(*board));
    EXPECT_EQ(CounterOf(w).moves(), 0);
    EXPECT_EQ(aids.historySize(), 0u);
    EXPECT_EQ(w.store().getInt("task2CompleteStepCount", 0), steps);
    EXPECT_EQ(w.game().UIShowLevelCount, 9);

    Play(w, best);
    w.frames(20);  // the pass's jump is under way
    EXPECT_FALSE(aids.Undo());
    EXPECT_FALSE(aids.Restart());
    w.seconds(3.5);
    EXPECT_TRUE(w.world().findAny("PassLevelUI")->shown());
}

// Level 2's tutorial takes its moves in order; an undone move is a step of it back.
TEST(UndoAndRestart, TheTutorialOfLevelTwoGoesOnAfterAnUndo) {
    WorldRig w(AtLevel(2));
    Settle(w);
    auto& aids = AidsOf(w);
    Play(w, "RRD");
    ASSERT_TRUE(aids.Undo());
    Rest(w);
    ASSERT_TRUE(aids.Undo());
    Rest(w);
    EXPECT_EQ(w.player().level2Step, 2);
    Play(w, "RDD");
    w.seconds(3.5);
    EXPECT_TRUE(w.world().findAny("PassLevelUI")->shown());
}

namespace {

tb::content::SharedLevel& SharedOf(WorldRig& w) {
    tb::GameObject* root = w.world().findAny("SharedLevelRoot");
    EXPECT_NE(root, nullptr);
    return *root->getComponent<tb::content::SharedLevel>();
}

lv::Board ShippedBoard(WorldRig& w, int level) {
    return *lv::readLevelLine(w.game().Levels[static_cast<std::size_t>(level - 1)]).board;
}

}  // namespace

// Level 9's code played by a player on level 20: won by its best way with its own panel, no
// progress stored or paid, a fall restarts the shared level, and the way back is to level 20.
TEST(SharedLevels, ACodeIsPlayedOutsideTheProgress) {
    WorldRig w(AtLevel(20));
    Settle(w);
    auto& shared = SharedOf(w);
    const lv::Board board = ShippedBoard(w, 9);
    const std::string code = lv::encodeLevelCode(board);
    const int stars = w.store().getInt("starCount", 0);
    ASSERT_TRUE(shared.PlayCode(code)) << shared.refusal();
    Settle(w);
    EXPECT_EQ(*tb::content::boardOnScreen(w.game()), board);
    EXPECT_EQ(w.labelText("LevelCount"), "Shared");
    EXPECT_EQ(CounterOf(w).par(), lv::solve(board).length);

    // A fall puts the shared level back, not the player's.
    const lv::BlockState start = lv::startState(board);
    for (lv::Move m : lv::kMoves)
        if (lv::applyMove(board, start, m).outcome == lv::Outcome::Fell) {
            w.queueSwipe(lv::letterOf(m));
            w.seconds(3);
            break;
        }
    EXPECT_EQ(*tb::content::boardOnScreen(w.game()), board);

    Play(w, lv::solve(board).moves);
    w.seconds(3.5);
    EXPECT_TRUE(w.world().findAny("SharedLevelUI")->shown());
    EXPECT_FALSE(w.world().findAny("PassLevelUI")->shown());
    EXPECT_EQ(w.game().UIShowLevelCount, 20);
    EXPECT_EQ(w.store().getInt("UIShowLevelCount", 0), 20);
    EXPECT_EQ(w.store().getInt("starCount", 0), stars);
    EXPECT_FALSE(w.store().hasKey(tb::content::MoveCounter::BestKey(9)));
    EXPECT_FALSE(w.store().hasKey(tb::content::MoveCounter::BestKey(20)));

    shared.BackToOwnLevel();
    Settle(w);
    EXPECT_FALSE(shared.playing());
    EXPECT_EQ(*tb::content::boardOnScreen(w.game()), ShippedBoard(w, 20));
    EXPECT_EQ(w.labelText("LevelCount"), "Level 20");
}

// A damaged code and the code of a level no one can win are refused with a notice; the board,
// the stored level and the play stay as they were.
TEST(SharedLevels, ARefusedCodeChangesNothing) {
    WorldRig w(AtLevel(20));
    Settle(w);
    auto& shared = SharedOf(w);
    std::string damaged = lv::encodeLevelCode(ShippedBoard(w, 9));
    damaged[3] = damaged[3] == 'A' ? 'B' : 'A';
    lv::Board stuck;
    stuck.tiles[0] = true;
    stuck.start = 0;
    stuck.hole = lv::kCells - 1;
    const std::vector<std::string> ids = w.game().GroundIDs;
    for (const std::string& code : {damaged, lv::encodeLevelCode(stuck), std::string("HELLO")}) {
        EXPECT_FALSE(shared.PlayCode(code)) << code;
        EXPECT_FALSE(shared.refusal().empty());
        EXPECT_TRUE(w.world().findAny("SharedLevelNotice")->shown());
        EXPECT_EQ(w.world().findAny("SharedLevelNoticeText")->getComponent<tb::Text>()->text,
                  shared.refusal());
        EXPECT_FALSE(shared.playing());
        EXPECT_EQ(w.game().GroundIDs, ids);
        EXPECT_EQ(w.store().getInt("UIShowLevelCount", 0), 20);
    }
    w.seconds(tb::content::SharedLevel::kNoticeSeconds + 0.5);
    EXPECT_FALSE(w.world().findAny("SharedLevelNotice")->shown());
}

// The pass panel's share button offers the level just won: its code in the text, and the link
// when the page's address is set; the code plays that very board.
TEST(SharedLevels, ThePassPanelSharesTheLevelWon) {
    WorldRig w(AtLevel(9));
    Settle(w);
    w.settings().set(tb::content::ShareLevelButton::kLinkBaseSetting,
                     "https://example.org/tipbox/");
    const lv::Board board = *tb::content::boardOnScreen(w.game());
    Play(w, lv::solve(board).moves);
    w.seconds(3.5);
    ASSERT_TRUE(w.world().findAny("ShareLevelBtn")->shownInTree());
    auto* share = w.world().findAny("PassLevelUI")->getComponent<tb::content::ShareLevelButton>();
    ASSERT_NE(share, nullptr);
    const std::string code = lv::encodeLevelCode(board);
    EXPECT_NE(share->Text().find(code), std::string::npos) << share->Text();
    EXPECT_EQ(share->Link(), "https://example.org/tipbox/#level=" + code);
    const auto fragment = lv::levelCodeInFragment(share->Link().substr(share->Link().find('#')));
    ASSERT_TRUE(fragment);
    EXPECT_EQ(*lv::decodeWinnableLevelCode(*fragment).board, board);
}

namespace {

tb::content::LevelMap& MapOf(WorldRig& w) {
    tb::GameObject* panel = w.world().findAny("LevelMapUI");
    EXPECT_NE(panel, nullptr);
    return *panel->getComponent<tb::content::LevelMap>();
}

tb::GameObject* CardObject(WorldRig& w, int slot) {
    tb::GameObject* card = w.world().findAny("LevelMapUI")->children().front();
    for (tb::GameObject* c : card->children())
        if (c->name() == "MapCard" + std::to_string(slot)) return c;
    return nullptr;
}

}  // namespace

// On level 10 with level 9 won at par before: the map's cards are levels 1 to 10, the current
// one marked, 9 with its best and the par mark. A tap on 9 replays it outside the progress:
// its pass stores a better best but neither moves the level on nor pays stars.
TEST(LevelMapTest, ShowsThePassedLevelsAndReplaysOneOutsideTheProgress) {
    WorldRig::Options o = AtLevel(10);
    o.store.fill = [](tb::Store& s) { s.setInt(tb::content::MoveCounter::BestKey(9), 11); };
    WorldRig w(o);
    Settle(w);
    auto& map = MapOf(w);
    map.Open();
    EXPECT_TRUE(w.world().findAny("LevelMapUI")->shown());
    EXPECT_EQ(map.LevelsShown(), 10);
    for (int slot = 1; slot <= tb::content::LevelMap::kPerPage; ++slot)
        EXPECT_EQ(CardObject(w, slot)->shown(), slot <= 10) << slot;
    auto text = [&](int slot, const char* name) {
        for (tb::GameObject* c : CardObject(w, slot)->children())
            if (c->name() == name) return c->getComponent<tb::Text>()->text;
        return std::string();
    };
    EXPECT_EQ(text(10, "Number"), "10");
    EXPECT_EQ(text(10, "Best"), "now");
    EXPECT_EQ(text(9, "Best"), "best 11");
    EXPECT_EQ(CardObject(w, 10)->getComponent<tb::Image>()->color.r, tb::content::kGold.r);

    const int stars = w.store().getInt("starCount", 0);
    map.OnCard(8);  // level 9
    Settle(w);
    EXPECT_FALSE(w.world().findAny("LevelMapUI")->shown());
    const lv::Board nine = ShippedBoard(w, 9);
    EXPECT_EQ(*tb::content::boardOnScreen(w.game()), nine);
    EXPECT_EQ(w.labelText("LevelCount"), "Level 9");
    Play(w, lv::solve(nine).moves);
    w.seconds(3.5);
    EXPECT_TRUE(w.world().findAny("SharedLevelUI")->shown());
    EXPECT_EQ(w.store().getInt("UIShowLevelCount", 0), 10);
    EXPECT_EQ(w.store().getInt("starCount", 0), stars);
    EXPECT_EQ(w.store().getInt(tb::content::MoveCounter::BestKey(9), 0), lv::solve(nine).length);
    SharedOf(w).BackToOwnLevel();
    Settle(w);
    map.Open();
    EXPECT_FALSE(text(9, "Best").empty());
    EXPECT_TRUE([&] {
        for (tb::GameObject* c : CardObject(w, 9)->children())
            if (c->name() == "ParMark") return c->shown();
        return false;
    }());
}

// Level 45: the map opens on its page (the third of 20 cards each), and pages go back.
TEST(LevelMapTest, OpensOnThePageOfTheCurrentLevel) {
    WorldRig w(AtLevel(45));
    Settle(w);
    auto& map = MapOf(w);
    map.Open();
    EXPECT_EQ(map.page(), 2);
    EXPECT_TRUE(CardObject(w, 5)->shown());   // level 45
    EXPECT_FALSE(CardObject(w, 6)->shown());  // 46 is not reached yet
    EXPECT_FALSE(w.world().findAny("MapNextBtn")->shown());
    EXPECT_TRUE(w.world().findAny("MapPrevBtn")->shown());
    map.ShowPage(0);
    EXPECT_TRUE(CardObject(w, 20)->shown());
    EXPECT_FALSE(w.world().findAny("MapPrevBtn")->shown());
    map.OnCard(44 % 20);  // the current level's card only closes the map
    EXPECT_FALSE(w.world().findAny("LevelMapUI")->shown());
}

namespace {

using tb::content::DailyCard;

DailyCard& DailyOf(WorldRig& w) {
    tb::GameObject* root = w.world().findAny("DailyCardRoot");
    EXPECT_NE(root, nullptr);
    return *root->getComponent<DailyCard>();
}

// The server time the game learns its date from (the ad manager's), as a fetch that worked
// leaves it: the headless world has no web, so without this no date ever comes.
tb::MyDailyRewards& ServerTime() {
    EXPECT_NE(Ads::instance, nullptr);
    return *Ads::instance->myDailyRewards;
}

void ServerDate(int year, int month, int day) {
    tb::MyDailyRewards& time = ServerTime();
    time.NowDateTime = *tb::DateTime::fromCivil(year, month, day, 9, 30, 0);
    time.isInitialized = true;
}

std::string TextOf(WorldRig& w, const char* name) {
    return w.world().findAny(name)->getComponent<tb::Text>()->text;
}

// Frames (and real time, for the worker) until the card has the day's level.
int UntilReady(WorldRig& w, DailyCard& card) {
    int frames = 0;
    for (; card.stage() == DailyCard::Stage::Making && frames < 60 * 120; ++frames) {
        w.frames(1);
        if (card.makeOnWorker) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return frames;
}

// The day's level played by its best way, up to its panel.
void WinDaily(WorldRig& w, DailyCard& card, const std::string& detour = "") {
    ASSERT_TRUE(card.Play());
    Settle(w);
    Play(w, detour + lv::solve(card.level()->board).moves);
    w.seconds(3.5);
    ASSERT_TRUE(w.world().findAny("SharedLevelUI")->shown());
}

}  // namespace

// No date, a device clock's date and the minimum date a header that did not read leaves are
// all no date: the card waits. A server's date makes the day's level off the frame (on the
// worker, and in slices of frames as on the page without threads), then offers it.
TEST(DailyPuzzle, TheCardWaitsForTheServersDateThenOffersTheDaysLevel) {
    const auto expected = lv::dailyLevel(2026, 12, 31);
    ASSERT_TRUE(expected);
    for (bool onWorker : {true, false}) {
        WorldRig w(AtLevel(20));
        Settle(w);
        DailyCard& card = DailyOf(w);
        card.makeOnWorker = onWorker;
        tb::MyDailyRewards& time = ServerTime();
        struct NoDate {
            const char* what;
            bool useNetTime, initialized;
            tb::DateTime now;
        };
        const NoDate none[] = {
            {"no fetch has come back", true, false, tb::DateTime::minValue()},
            {"the header did not read", true, true, tb::DateTime::minValue()},
            {"the device's clock", false, true, *tb::DateTime::fromCivil(2026, 12, 31, 9, 0, 0)},
        };
        for (const NoDate& c : none) {
            time.useNetTime = c.useNetTime;
            time.isInitialized = c.initialized;
            time.NowDateTime = c.now;
            w.seconds(1);
            EXPECT_EQ(card.stage(), DailyCard::Stage::WaitingForDate) << c.what;
            EXPECT_TRUE(card.date().empty()) << c.what;
            EXPECT_TRUE(w.world().findAny("DailyCard")->shownInTree()) << c.what;
            EXPECT_EQ(TextOf(w, "DailyStateText"), "Waiting for the date") << c.what;
            EXPECT_TRUE(w.world().findAny("DailyStateText")->shown()) << c.what;
            EXPECT_FALSE(w.world().findAny("DailyPlayBtn")->shown()) << c.what;
            EXPECT_FALSE(card.Play()) << c.what;
        }
        time.useNetTime = true;
        ServerDate(2026, 12, 31);
        w.frames(1);
        EXPECT_EQ(card.stage(), DailyCard::Stage::Making) << "not made within the frame";
        EXPECT_EQ(TextOf(w, "DailyDateText"), "31 Dec 2026");
        const int frames = UntilReady(w, card);
        ASSERT_EQ(card.stage(), DailyCard::Stage::Ready) << "worker " << onWorker;
        EXPECT_GT(frames, 1) << "made over several frames, worker " << onWorker;
        EXPECT_EQ(card.date(), "2026-12-31");
        EXPECT_EQ(card.level()->board, expected->board);
        EXPECT_EQ(card.Code(), lv::encodeLevelCode(expected->board));
        EXPECT_TRUE(w.world().findAny("DailyPlayBtn")->shown());
        EXPECT_FALSE(w.world().findAny("DailyStateText")->shown());
        EXPECT_EQ(TextOf(w, "DailyStatsText"), "Best -  \xC2\xB7  Streak 0");

        // Played: a guest level of its own, the card away meanwhile.
        ASSERT_TRUE(card.Play());
        Settle(w);
        EXPECT_EQ(*tb::content::boardOnScreen(w.game()), expected->board);
        EXPECT_EQ(w.labelText("LevelCount"), "Daily");
        EXPECT_EQ(CounterOf(w).par(), expected->par);
        EXPECT_FALSE(w.world().findAny("DailyCard")->shown());
    }
}

// Two runs on the same date make the same level; the next day's fetch brings another.
TEST(DailyPuzzle, TheSameDateGivesTheSameLevelAndTheNextDayAnother) {
    std::string codes[2];
    for (std::string& code : codes) {
        WorldRig w(AtLevel(7));
        Settle(w);
        ServerDate(2027, 3, 14);
        w.frames(1);
        ASSERT_TRUE(DailyOf(w).FinishMaking());
        code = DailyOf(w).Code();
    }
    EXPECT_EQ(codes[0], codes[1]);
    WorldRig w(AtLevel(7));
    Settle(w);
    ServerDate(2027, 3, 14);
    w.frames(1);
    ASSERT_TRUE(DailyOf(w).FinishMaking());
    ServerDate(2027, 3, 15);  // a later fetch, after midnight
    w.frames(1);
    EXPECT_EQ(DailyOf(w).date(), "2027-03-15");
    ASSERT_TRUE(DailyOf(w).FinishMaking());
    EXPECT_NE(DailyOf(w).Code(), codes[0]);
    EXPECT_EQ(DailyOf(w).level()->board, lv::dailyLevel(2027, 3, 15)->board);
    EXPECT_EQ(TextOf(w, "DailyDateText"), "15 Mar 2027");
}

// The day's best and the streak: stored under our own keys, shown on the card and on the
// panel; the day after the last solved adds one, the same day counts once, a missed day
// breaks the streak (on the card at once, and the next pass starts again at one).
TEST(DailyPuzzle, BestAndStreakAreStoredShownAndAMissedDayBreaksTheStreak) {
    struct Case {
        const char* what;
        const char* lastSolved;  // stored before; "" none
        int storedStreak;
        int y, m, d;  // today
        int shownBefore, after;
    };
    const Case cases[] = {
        {"a first day", "", 0, 2026, 12, 31, 0, 1},
        {"the day after", "2026-12-30", 4, 2026, 12, 31, 4, 5},
        {"across the year's end", "2026-12-31", 2, 2027, 1, 1, 2, 3},
        {"a day missed", "2026-12-29", 4, 2026, 12, 31, 0, 1},
        {"solved already today", "2026-12-31", 5, 2026, 12, 31, 5, 5},
        {"a stored day that does not read", "yesterday", 9, 2026, 12, 31, 0, 1},
    };
    for (const Case& c : cases) {
        WorldRig w(AtLevel(20));
        Settle(w);
        tb::Store& store = w.store();
        if (*c.lastSolved) store.setString(DailyCard::kLastSolvedKey, c.lastSolved);
        store.setInt(DailyCard::kStreakKey, c.storedStreak);
        DailyCard& card = DailyOf(w);
        ServerDate(c.y, c.m, c.d);
        w.frames(1);
        ASSERT_TRUE(card.FinishMaking()) << c.what;
        w.frames(1);
        EXPECT_EQ(card.Streak(), c.shownBefore) << c.what;
        EXPECT_EQ(TextOf(w, "DailyStatsText"),
                  "Best -  \xC2\xB7  Streak " + std::to_string(c.shownBefore))
            << c.what;

        const int par = card.level()->par;
        const std::string detour = Detour(card.level()->board);
        WinDaily(w, card, detour);
        const int first = par + static_cast<int>(detour.size());
        EXPECT_EQ(store.getInt(DailyCard::kBestKey, 0), first) << c.what;
        EXPECT_EQ(store.getString(DailyCard::kBestDateKey), card.date()) << c.what;
        EXPECT_EQ(store.getInt(DailyCard::kStreakKey, 0), c.after) << c.what;
        EXPECT_EQ(store.getString(DailyCard::kLastSolvedKey), card.date()) << c.what;
        EXPECT_EQ(TextOf(w, "SharedExtraText"),
                  "Best " + std::to_string(first) + "  \xC2\xB7  " + std::to_string(c.after) +
                      (c.after == 1 ? " day in a row" : " days in a row"))
            << c.what;

        // Again at par the same day: a better best, the streak counted once.
        SharedOf(w).BackToOwnLevel();
        Settle(w);
        WinDaily(w, card);
        EXPECT_EQ(card.Best(), par) << c.what;
        EXPECT_EQ(store.getInt(DailyCard::kStreakKey, 0), c.after) << c.what;
        SharedOf(w).BackToOwnLevel();
        Settle(w);
        EXPECT_EQ(TextOf(w, "DailyStatsText"),
                  "Best " + std::to_string(par) + "  \xC2\xB7  Streak " + std::to_string(c.after))
            << c.what;
    }

    // Solved on the 31st; the date of the 2nd of January: a day was missed.
    WorldRig w(AtLevel(20));
    Settle(w);
    w.store().setString(DailyCard::kLastSolvedKey, "2026-12-31");
    w.store().setInt(DailyCard::kStreakKey, 6);
    w.store().setString(DailyCard::kBestDateKey, "2026-12-31");
    w.store().setInt(DailyCard::kBestKey, 14);
    ServerDate(2027, 1, 2);
    w.frames(1);
    ASSERT_TRUE(DailyOf(w).FinishMaking());
    w.frames(1);
    EXPECT_EQ(DailyOf(w).Streak(), 0);
    EXPECT_EQ(DailyOf(w).Best(), 0) << "the best was another day's";
    EXPECT_EQ(TextOf(w, "DailyStatsText"), "Best -  \xC2\xB7  Streak 0");
}

// A daily pass moves nothing of the player's own progress: not the level, the stars, the
// tasks' counts but the moves made, the boxes, the levels' bests; its panel leads back.
TEST(DailyPuzzle, APassChangesNothingOfTheMainProgress) {
    WorldRig w(AtLevel(20));
    Settle(w);
    auto progress = [&] {
        std::vector<std::pair<std::string, int>> values;
        for (int i = 0; i < Progress::kIntCount; ++i) {
            const Progress::IntRow& row = Progress::kInts[i];
            if (std::string(row.key) != "task2CompleteStepCount")  // moves made are moves
                values.emplace_back(row.key, w.store().getInt(row.key, row.fallback));
        }
        for (int level = 1; level <= 25; ++level)
            values.emplace_back(tb::content::MoveCounter::BestKey(level),
                                w.store().getInt(tb::content::MoveCounter::BestKey(level), -1));
        values.emplace_back("pending", w.game().starCount);
        return values;
    };
    const auto before = progress();
    DailyCard& card = DailyOf(w);
    ServerDate(2026, 12, 31);
    w.frames(1);
    ASSERT_TRUE(card.FinishMaking());
    WinDaily(w, card);
    EXPECT_FALSE(w.world().findAny("PassLevelUI")->shown());
    EXPECT_EQ(
        w.world().findAny("SharedLevelUI")->findInTree("Caption")->getComponent<tb::Text>()->text,
        "Daily puzzle solved!");
    EXPECT_EQ(progress(), before);
    SharedOf(w).BackToOwnLevel();
    Settle(w);
    EXPECT_EQ(*tb::content::boardOnScreen(w.game()), ShippedBoard(w, 20));
    EXPECT_EQ(w.labelText("LevelCount"), "Level 20");
    EXPECT_TRUE(w.world().findAny("DailyCard")->shown());
    EXPECT_EQ(progress(), before);
}

// On a guest level (a shared code, a replay from the map, the day's level) the six-level row
// of the player's own road is away; back on the own level it shows that level's place again.
TEST(GuestLevels, TheSixLevelRowIsAwayWhileAGuestLevelIsOn) {
    WorldRig w(AtLevel(20));  // the second of its six: two marks lit
    Settle(w);
    auto row = [&] { return w.named("NormalLevelRootObj")->shown(); };
    ASSERT_TRUE(row());
    ServerDate(2026, 12, 31);
    w.frames(1);
    ASSERT_TRUE(DailyOf(w).FinishMaking());
    const std::function<bool()> guests[] = {
        [&] { return SharedOf(w).PlayCode(lv::encodeLevelCode(ShippedBoard(w, 9))); },
        [&] { return SharedOf(w).Replay(9); },
        [&] { return DailyOf(w).Play(); },
    };
    for (const auto& play : guests) {
        ASSERT_TRUE(play());
        Settle(w);
        EXPECT_FALSE(row());
        EXPECT_FALSE(w.named("SpecialLevelRootObj")->shown());
        AidsOf(w).Restart();  // a reload of the guest level keeps it away
        w.frames(2);
        EXPECT_FALSE(row());
        SharedOf(w).BackToOwnLevel();
        Settle(w);
        EXPECT_TRUE(row());
        EXPECT_EQ(w.named("Progress2")->getComponent<tb::Image>()->color, tb::Color::yellow());
        EXPECT_EQ(w.named("Progress3")->getComponent<tb::Image>()->color, tb::Color::white());
    }
}

// A star taken on a reward level is not given back by an undo: the count keeps it, the star
// does not come back to its tile.
TEST(UndoAndRestart, StarsTakenOnARewardLevelStayTakenAfterAnUndo) {
    WorldRig::Options o = AtLevel(6);
    o.store.fill = [](tb::Store& s) { s.setInt("specialLevelIsReward", 1); };
    WorldRig w(o);
    Settle(w);
    ASSERT_TRUE(w.game().isSpecialLevel);
    const auto board = tb::content::boardOnScreen(w.game());
    ASSERT_TRUE(board);
    auto starsLeft = [&] { return w.game().StarsRoot->gameObject().children().size(); };
    const std::size_t laid = starsLeft();
    ASSERT_GT(laid, 0u);
    const int before = w.game().starCount;
    const std::string way = lv::solve(*board).moves;
    Play(w, way.substr(0, 2));
    w.seconds(1);  // the stars' rise and count
    const int taken = w.game().starCount;
    const std::size_t left = starsLeft();
    ASSERT_GT(taken, before);
    ASSERT_LT(left, laid);
    ASSERT_TRUE(AidsOf(w).Undo());
    Rest(w);
    ASSERT_TRUE(AidsOf(w).Undo());
    Rest(w);
    w.seconds(1);
    EXPECT_EQ(w.game().starCount, taken);
    EXPECT_EQ(starsLeft(), left);
    // Played again over the same tiles, nothing is counted twice.
    Play(w, way.substr(0, 2));
    w.seconds(1);
    EXPECT_EQ(w.game().starCount, taken);
}

// The card steps aside for the tutorial's tip (levels 1 and 2) and for a new feature's tip
// (the skin and IQ buttons' first showing): they take its place on the screen.
TEST(DailyPuzzle, TheCardStepsAsideForTheTips) {
    struct Case {
        int level;
        const char* feature;  // a stored "has..." of 1: its tip is up; "" none
        bool shown;
    };
    const Case cases[] = {
        {1, "", false}, {2, "", false}, {3, "", true}, {7, "hasSkin", false}, {13, "hasIQ", false},
    };
    for (const Case& c : cases) {
        WorldRig::Options o = AtLevel(c.level);
        const std::string feature = c.feature;
        o.store.fill = [feature](tb::Store& s) {
            if (!feature.empty()) s.setInt(feature, 1);
        };
        WorldRig w(o);
        w.frames(2);
        EXPECT_EQ(w.world().findAny("DailyCard")->shown(), c.shown)
            << "level " << c.level << " " << c.feature;
    }
}

// The move counter's card covers no tile of any shipped level: each shown tile's top corners,
// seen through the scene's camera, lie outside the card's rectangle on the canvas (the tallest
// boards fill the view from the band under the level row down to the bottom buttons).
TEST(MoveCounterPlace, CoversNoTileOfAnyLevel) {
    WorldRig w(AtLevel(1));
    const int levels = static_cast<int>(w.game().Levels.size());
    ASSERT_GE(levels, 100);
    GameObject* card = w.world().findAny("MoveCounter");
    ASSERT_NE(card, nullptr);
    const Camera* camera = w.world().findAny("Main Camera")->getComponent<Camera>();
    ASSERT_NE(camera, nullptr);
    const CanvasShape shape = w.world().canvasShape();
    int tiles = 0;
    for (int level = 1; level <= levels; ++level) {
        w.game().UIShowLevelCount = level;
        w.game().LoadLevel(level);
        Settle(w);
        const Rect r = card->getComponent<RectTransform>()->screenRect();
        const Mat4 toClip = camera->projection(shape.width / shape.height) * camera->view();
        for (GameObject* tile : w.game().GroundRoot->gameObject().children()) {
            if (!tile->shown()) continue;
            ++tiles;
            const Vec3 c = tile->transform().position();
            for (float dx : {-0.5f, 0.5f})
                for (float dz : {-0.5f, 0.5f}) {
                    const Vec3 q{c.x + dx, c.y + 0.5f, c.z + dz};
                    const Vec3 p = toClip.transformPoint(q);
                    const float pw = toClip.at(3, 0) * q.x + toClip.at(3, 1) * q.y +
                                     toClip.at(3, 2) * q.z + toClip.at(3, 3);
                    ASSERT_GT(pw, 0.0f);
                    const float x = (p.x / pw * 0.5f + 0.5f) * shape.width;
                    const float y = (p.y / pw * 0.5f + 0.5f) * shape.height;
                    EXPECT_FALSE(x > r.x && x < r.x + r.width && y > r.y && y < r.y + r.height)
                        << "level " << level << ": a tile's corner at (" << x << ", " << y
                        << ") lies under the move counter";
                }
        }
    }
    EXPECT_GT(tiles, levels * 8);  // the boards were there to be seen
}
