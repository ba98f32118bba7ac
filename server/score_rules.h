// What the game's rules allow an IQ score to be, so the leaderboard refuses the impossible.
#pragma once

#include <cstdint>

namespace tb::server {

inline constexpr std::int64_t kStartIQ = 10;
inline constexpr std::int64_t kSecondsPerDay = 86400;
// A claim of a daily task gives 10 times the streak day (7 at most); there are two tasks.
inline constexpr std::int64_t kMostTasksPerDay = 2 * 70;
// A challenge is every twelfth level and gives 9 at most; a level takes at least its 2.3 s
// pass sequence, so a day holds at most 86400 / (12 * 2.3) challenges.
inline constexpr std::int64_t kMostChallengesPerDay = 86400 * 10 / (12 * 23);
inline constexpr std::int64_t kMostIQPerDay = kMostTasksPerDay + 9 * kMostChallengesPerDay;

// Calendar days touched from the first start to `now` (1 on the first day).
inline std::int64_t daysPlayed(std::int64_t firstStart, std::int64_t now) {
    return now < firstStart ? 1 : (now - firstStart) / kSecondsPerDay + 2;
}

inline std::int64_t mostIQAfter(std::int64_t days) {
    return kStartIQ + days * kMostIQPerDay;
}

}  // namespace tb::server
