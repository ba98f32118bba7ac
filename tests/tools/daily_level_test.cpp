// The daily level: the same board for the same date on every run, another the next day, in
// the move range, and no level for a date that is no day.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "tools/daily_level.h"
#include "tools/level_text.h"
#include "tools/solver.h"

namespace tb::levels {
namespace {

TEST(DailyLevel, TheSameDateGivesTheSameLevelAndTheNextDayAnother) {
    std::set<std::string> seen;
    // Three weeks across a month's and a year's end, a leap day among them.
    const int dates[][3] = {{2026, 12, 25}, {2026, 12, 26}, {2026, 12, 31}, {2027, 1, 1},
                            {2027, 1, 2},   {2028, 2, 28},  {2028, 2, 29},  {2028, 3, 1}};
    for (const auto& d : dates) {
        const auto a = dailyLevel(d[0], d[1], d[2]);
        const auto b = dailyLevel(d[0], d[1], d[2]);
        ASSERT_TRUE(a && b) << d[0] << "-" << d[1] << "-" << d[2];
        EXPECT_EQ(a->board, b->board);
        EXPECT_GE(a->par, kDailyMinMoves);
        EXPECT_LE(a->par, kDailyMaxMoves);
        EXPECT_EQ(solve(a->board).length, a->par);
        EXPECT_TRUE(boardProblem(a->board).empty());
        seen.insert(writeLevelLine(a->board));
    }
    EXPECT_EQ(seen.size(), std::size(dates));  // each day its own
    EXPECT_EQ(dailyLevel(2026, 12, 31)->dateKey, "2026-12-31");
}

TEST(DailyLevel, NoLevelForADateThatIsNoDay) {
    const int bad[][3] = {{2026, 2, 29}, {2026, 13, 1}, {2026, 0, 10}, {2026, 4, 31}, {0, 1, 1}};
    for (const auto& d : bad) EXPECT_FALSE(dailyLevel(d[0], d[1], d[2])) << d[1] << "/" << d[2];
    EXPECT_NE(dailySeed(2026, 12, 31), dailySeed(2027, 1, 1));
}

}  // namespace
}  // namespace tb::levels
