// The funnel's level lines from the real main scene: a start at each load, a pass with its
// moves, a fall, and nothing from a level played outside the player's progress.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "content/aids/BlockPose.h"
#include "content/aids/SharedLevel.h"
#include "content/aids/UndoRestart.h"
#include "core/PlayerControl.h"
#include "flow/Game.h"
#include "platform/analytics.h"
#include "tests/support/world_rig.h"
#include "tools/solver.h"

using namespace tb;

namespace {

struct LevelLine {
    tb::LevelAction action;
    int level, moves;
    bool operator==(const LevelLine& o) const {
        return action == o.action && level == o.level && moves == o.moves;
    }
};

std::ostream& operator<<(std::ostream& out, const LevelLine& l) {
    return out << tb::levelActionName(l.action) << " " << l.level << " (" << l.moves << ")";
}

// The analytics kit's level lines, written down; everything else is dropped.
class LevelLineRecorder : public tb::GameAnalytics {
  public:
    void initialize() override {}
    void designEvent(const std::string&) override {}
    void adEvent(tb::AdAction, tb::AdType, const std::string&, const std::string&) override {}
    void levelEvent(tb::LevelAction action, int level, int moves) override {
        lines.push_back({action, level, moves});
    }
    tb::Event<>& remoteConfigsUpdated() override { return updated_; }
    std::optional<std::string> remoteConfigValue(std::string_view) const override {
        return std::nullopt;
    }
    std::vector<LevelLine> lines;

  private:
    tb::Event<> updated_;
};

struct Played {
    LevelLineRecorder analytics;
    std::unique_ptr<WorldRig> w;
    explicit Played(int level) {
        WorldRig::Options o = WorldRig::board(std::nullopt, level);
        o.kits.analytics = &analytics;
        w = std::make_unique<WorldRig>(std::move(o));
        w->seconds(1.0);  // the load's black screen has cleared
    }
    void Moves(const std::string& moves) {
        for (char m : moves) w->move(m);
    }
};

using A = tb::LevelAction;

}  // namespace

TEST(LevelEvents, APassSendsItsMovesAndTheNextLevelStarts) {
    Played p(1);
    p.Moves("RR");  // the shipped first level's way to the hole
    p.w->seconds(3.0);
    p.w->game().OnClickNextLevelBtn();
    p.w->seconds(2.0);
    EXPECT_EQ(p.analytics.lines,
              (std::vector<LevelLine>{{A::Start, 1, 0}, {A::Pass, 1, 2}, {A::Start, 2, 0}}));
}

// The pass counts the moves the player is shown: an undone move is not one of them.
TEST(LevelEvents, AnUndoneMoveIsNotCountedInThePass) {
    Played p(1);
    tb::GameObject* root = p.w->world().findAny("UndoRestartRoot");
    ASSERT_NE(root, nullptr);
    p.Moves("R");
    ASSERT_TRUE(root->getComponent<tb::content::UndoRestart>()->Undo());
    p.w->seconds(0.5);
    p.Moves("RR");
    p.w->seconds(3.0);
    EXPECT_EQ(p.analytics.lines, (std::vector<LevelLine>{{A::Start, 1, 0}, {A::Pass, 1, 2}}));
}

TEST(LevelEvents, AFallIsAFailWithItsMovesAndTheRestartStartsAgain) {
    Played p(9);
    const auto board = tb::content::boardOnScreen(p.w->game());
    ASSERT_TRUE(board);
    p.Moves(tb::levels::solve(*board).moves.substr(0, 2));
    // A move the lattice model says falls off from where the block rests.
    const tb::levels::BlockState at = *tb::content::restingPose(p.w->player());
    char fall = 0;
    for (tb::levels::Move m : tb::levels::kMoves)
        if (!fall && tb::levels::applyMove(*board, at, m).outcome == tb::levels::Outcome::Fell)
            fall = tb::levels::letterOf(m);
    ASSERT_NE(fall, 0);
    p.w->queueSwipe(fall);
    p.w->frames(30);
    ASSERT_TRUE(p.w->player().isPlayerDie);
    p.w->seconds(4.0);  // the fall plays out and the level is put back
    EXPECT_EQ(p.analytics.lines,
              (std::vector<LevelLine>{{A::Start, 9, 0}, {A::Fail, 9, 3}, {A::Start, 9, 0}}));
}

TEST(LevelEvents, AReplayFromTheMapIsNoPartOfTheFunnel) {
    Played p(2);
    tb::GameObject* root = p.w->world().findAny("SharedLevelRoot");
    ASSERT_NE(root, nullptr);
    auto* shared = root->getComponent<tb::content::SharedLevel>();
    ASSERT_NE(shared, nullptr);
    p.analytics.lines.clear();
    ASSERT_TRUE(shared->Replay(1));
    p.w->seconds(1.0);
    p.Moves("RR");
    p.w->seconds(3.0);
    EXPECT_TRUE(p.analytics.lines.empty()) << p.analytics.lines.front();
}
