// Draws the day's level from a pool seeded by the date: the first board whose best way is
// between kDailyMinMoves and kDailyMaxMoves moves.
#include "tools/daily_level.h"

#include "tools/generator.h"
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

std::optional<DailyLevel> dailyLevel(int year, int month, int day) {
    if (!calendarDay(year, month, day)) return std::nullopt;
    // The pool comes easiest first; the hardest boards of a small pool reach the range.
    for (int size : {24, 64}) {
        const std::vector<GeneratedLevel> pool = generatePool(dailySeed(year, month, day), size);
        for (auto it = pool.rbegin(); it != pool.rend(); ++it) {
            const Solution s = solve(it->board);  // checked again, as every shared level is
            if (!s.solvable || s.length < kDailyMinMoves || s.length > kDailyMaxMoves) continue;
            DailyLevel d;
            d.board = it->board;
            d.par = s.length;
            d.dateKey = std::to_string(year) + "-" + two(month) + "-" + two(day);
            return d;
        }
    }
    return std::nullopt;
}

}  // namespace tb::levels
