// The daily puzzle's level: one generated level per calendar day, the same for every player on
// that day (the date is the generator's seed), checked by the solver. Pure.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "tools/board.h"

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

}  // namespace tb::levels
