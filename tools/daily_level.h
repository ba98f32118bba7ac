// The daily puzzle's level: one generated level per calendar day, the same for every player on
// that day (the date is the generator's seed), checked by the solver. Pure.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/board.h"
#include "tools/generator.h"

namespace tb::levels {

inline constexpr int kDailyMinMoves = 10;
inline constexpr int kDailyMaxMoves = 25;

struct DailyLevel {
    Board board;
    int par = 0;          // the solver's best, kDailyMinMoves..kDailyMaxMoves
    std::string dateKey;  // "YYYY-MM-DD"
};

// The seed of a date: the same number for the same day wherever it is computed.
std::uint64_t dailySeed(int year, int month, int day);

// The level of that day; none for a date that is no calendar day (or, never seen, when no
// generated board of the day fits the range).
std::optional<DailyLevel> dailyLevel(int year, int month, int day);

// The same level made a little at a time (a few hundred milliseconds of work in all: too long
// for one frame), for a worker thread or for slices of frames.
class DailyLevelMaker {
  public:
    DailyLevelMaker(int year, int month, int day);

    // Goes on for about `budget` units of work (a unit: one board judged by the solver); true
    // once the level is made (or known to be none).
    bool work(long budget);
    bool done() const { return done_; }
    // Once done: dailyLevel's answer for the date.
    const std::optional<DailyLevel>& result() const { return result_; }

  private:
    int year_, month_, day_;
    int round_ = 0;  // which pool size
    std::optional<PoolMaker> pool_;
    std::vector<GeneratedLevel> made_;
    std::size_t checked_ = 0;  // boards of made_ tried, from the hardest
    bool done_ = false;
    std::optional<DailyLevel> result_;
};

}  // namespace tb::levels
