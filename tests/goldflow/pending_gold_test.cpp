// The gold mode's pending reward on the real gold scene: gold won at a pass survives an app that
// ends before the next-level sequence has saved it, and is paid once.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "flow/shared/GameData.h"
#include "flow/shared/MyData.h"
#include "goldflow/GameControl.h"
#include "platform/random.h"
#include "platform/store.h"
#include "tests/support/world_rig.h"

using namespace tb;

namespace {

struct GoldCloseMoment {
    const char* name;
    double afterPass;  // from the level count's rise to the close, or to the tap on Next
    bool tapNext;
    double afterTap;
    int paid;  // the roll is 13 (130 gold); before the draw the least, 100
    friend void PrintTo(const GoldCloseMoment& m, std::ostream* os) { *os << m.name; }
};

class GoldPassClosedAt : public ::testing::TestWithParam<GoldCloseMoment> {};

TEST_P(GoldPassClosedAt, KeepsTheGoldOnceAndOnlyOnce) {
    const GoldCloseMoment m = GetParam();
    WorldRig::Options o = WorldRig::goldScene();
    o.store.fill = [](Store& s) {
        s.setInt(GameControl::kLevelKey, 5);
        s.setInt(GameControl::kGoldKey, 40);
        s.setInt(GameControl::kScoresKey, 40);
    };
    WorldRig w(o);
    GameControl& c = w.control();
    ASSERT_TRUE(w.play(w.solution()));
    ASSERT_TRUE(w.runUntil([&] { return c.UIShowLevelCount == 6; }, 300));
    w.world().random().script({13});
    w.seconds(m.afterPass);
    if (m.tapNext) {
        ASSERT_TRUE(w.tap("NextLevelBtn"));
        w.seconds(m.afterTap);
    }
    w.reopen();
    w.frames(1);
    EXPECT_EQ(MyData::GoldCount, 40 + m.paid);
    EXPECT_EQ(GameData::totalScores, 40 + m.paid);
    EXPECT_EQ(w.store().getInt(GameControl::kGoldKey), 40 + m.paid);
    EXPECT_FALSE(w.store().hasKey(GameControl::kPendingGoldKey));
    EXPECT_EQ(w.control().UIShowLevelCount, 6);
    w.reopen();
    w.frames(1);
    EXPECT_EQ(MyData::GoldCount, 40 + m.paid) << "paid once";
}

INSTANTIATE_TEST_SUITE_P(
    Moments, GoldPassClosedAt,
    ::testing::Values(GoldCloseMoment{"BeforeThePanelDraws", 0.05, false, 0, 100},
                      GoldCloseMoment{"OnThePassPanel", 1.2, false, 0, 130},
                      GoldCloseMoment{"PaidButNotYetSaved", 1.2, true, 1.7, 130},
                      GoldCloseMoment{"OnTheNextLevel", 1.2, true, 2.5, 130}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
