// Draws the day's level from a pool seeded by the date: the first board whose best way is
// between kDailyMinMoves and kDailyMaxMoves moves.
#include "tools/daily_level.h"

#include <climits>
#include <iterator>

#include "tools/solver.h"

namespace tb::levels {

namespace {

bool calendarDay(int year, int month, int day) {
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1) return false;
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return day <= kDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

std::string two(int v) {
    return (v < 10 ? "0" : "") + std::to_string(v);
}

}  // namespace

std::uint64_t dailySeed(int year, int month, int day) {
    // Apart from the campaign's small seeds: a tag in the high bits, the date below.
    const std::uint64_t date = static_cast<std::uint64_t>(year) * 10000u +
                               static_cast<std::uint64_t>(month) * 100u +
                               static_cast<std::uint64_t>(day);
    return (0x7D41ull << 48) ^ date;
}

namespace {
// The pool comes easiest first; the hardest boards of a small pool reach the range.
constexpr int kPoolSizes[] = {24, 64};
// What checking one board again costs, in the pool's units (a solve against a climb's step).
constexpr long kCheckUnits = 4;
}  // namespace

DailyLevelMaker::DailyLevelMaker(int year, int month, int day)
    : year_(year), month_(month), day_(day) {
    if (!calendarDay(year, month, day)) done_ = true;
}

bool DailyLevelMaker::work(long budget) {
    while (!done_ && budget > 0) {
        if (!pool_ && made_.empty()) {
            if (round_ >= static_cast<int>(std::size(kPoolSizes))) {
                done_ = true;  // no board of the day fits the range
                break;
            }
            pool_.emplace(dailySeed(year_, month_, day_), kPoolSizes[round_++]);
            checked_ = 0;
        }
        if (pool_) {
            const bool complete = pool_->work(budget);
            budget = complete ? budget - 1 : 0;
            if (!complete) break;
            made_ = pool_->take();
            pool_.reset();
            if (made_.empty()) continue;
        }
        // From the hardest down, each checked again, as every shared level is.
        const GeneratedLevel& g = made_[made_.size() - 1 - checked_];
        ++checked_;
        budget -= kCheckUnits;
        const Solution s = solve(g.board);
        if (s.solvable && s.length >= kDailyMinMoves && s.length <= kDailyMaxMoves) {
            DailyLevel d;
            d.board = g.board;
            d.par = s.length;
            d.dateKey = std::to_string(year_) + "-" + two(month_) + "-" + two(day_);
            result_ = std::move(d);
            done_ = true;
            break;
        }
        if (checked_ >= made_.size()) made_.clear();
    }
    return done_;
}

std::optional<DailyLevel> dailyLevel(int year, int month, int day) {
    DailyLevelMaker maker(year, month, day);
    maker.work(LONG_MAX);
    return maker.result();
}

}  // namespace tb::levels
