// Readers of the bodies the game sends: install registrations, score submissions and
// analytics batches. Untrusted text in, a value or a reason out; never throws.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tb::server {

// The text without its leading and trailing spaces and tabs (a header's or a list entry's).
inline std::string_view trimBlanks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

inline constexpr std::size_t kMaxBatchLines = 1000;
inline constexpr std::size_t kMaxLineBytes = 4096;

// 32 lower-case hex digits: what the game makes at its first start.
bool validInstallId(std::string_view id);
// 16 to 64 of letters, digits, '-' and '_'.
bool validBatchKey(std::string_view key);
bool validBoardId(std::string_view id);

struct Registration {
    std::string installId;
};
std::optional<Registration> parseRegistration(std::string_view body, std::string* why);

struct ScoreSubmission {
    std::string installId;
    std::string board;
    std::int64_t score = 0;
    std::int64_t at = 0;  // unix seconds on the player's clock
};
std::optional<ScoreSubmission> parseScoreSubmission(std::string_view body, std::string* why);

// JSON lines, each one object; blank lines are skipped. The lines come back compact.
std::optional<std::vector<std::string>> parseAnalyticsBatch(std::string_view body,
                                                            std::string* why);

}  // namespace tb::server
