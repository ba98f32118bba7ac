// Request bodies through nlohmann's non-throwing parser, with every field's type checked.
#include "server/requests.h"

#include <nlohmann/json.hpp>

namespace tb::server {

namespace {

// Turns a request body into a typed value, or into nullopt plus a short reason. The parse
// functions first get a JSON object, then look up each field through helpers that give null or
// nullopt for a missing or mistyped one, so absence and wrong type end in the same refusal. Checks
// stop at the first failure, which alone sets the reason; a caller may pass null for it. Batches
// are checked line by line, and one bad line refuses the whole batch.
bool fail(std::string* why, const char* text) {
    if (why) *why = text;
    return false;
}

// ASCII ranges are spelled out so that the result doesn't depend on the locale; both length bounds
// are inclusive.
bool plain(std::string_view s, std::size_t least, std::size_t most) {
    if (s.size() < least || s.size() > most) return false;
    for (char c : s) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                  c == '-' || c == '_';
        if (!ok) return false;
    }
    return true;
}

std::optional<nlohmann::json> object(std::string_view body, std::string* why) {
    nlohmann::json j = nlohmann::json::parse(body, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        fail(why, "not a JSON object");
        return std::nullopt;
    }
    return j;
}

// The pointer refers into `j`, so it is valid only while that object lives and is unchanged.
const std::string* text(const nlohmann::json& j, const char* key) {
    auto it = j.find(key);
    return it != j.end() && it->is_string() ? &it->get_ref<const std::string&>() : nullptr;
}

std::optional<std::int64_t> whole(const nlohmann::json& j, const char* key) {
    auto it = j.find(key);
    if (it == j.end()) return std::nullopt;
    // Asked first because is_number_integer() is also true for unsigned values;
    // 9223372036854775808 would otherwise turn negative instead of being refused.
    if (it->is_number_unsigned()) {
        auto v = it->get<std::uint64_t>();
        if (v > static_cast<std::uint64_t>(INT64_MAX)) return std::nullopt;
        return static_cast<std::int64_t>(v);
    }
    if (it->is_number_integer()) return it->get<std::int64_t>();
    // Floats end here, even 5.0, and so do numbers in quotes.
    return std::nullopt;
}

}  // namespace

bool validInstallId(std::string_view id) {
    if (id.size() != 32) return false;
    for (char c : id)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

bool validBatchKey(std::string_view key) {
    return plain(key, 16, 64);
}
bool validBoardId(std::string_view id) {
    return plain(id, 1, 64);
}

std::optional<Registration> parseRegistration(std::string_view body, std::string* why) {
    auto j = object(body, why);
    if (!j) return std::nullopt;
    const std::string* id = text(*j, "installId");
    if (!id || !validInstallId(*id)) {
        fail(why, "installId is not 32 hex digits");
        return std::nullopt;
    }
    return Registration{*id};
}

std::optional<ScoreSubmission> parseScoreSubmission(std::string_view body, std::string* why) {
    auto j = object(body, why);
    if (!j) return std::nullopt;
    const std::string* id = text(*j, "installId");
    const std::string* board = text(*j, "leaderboard");
    auto score = whole(*j, "score");
    auto at = whole(*j, "at");
    if (!id || !validInstallId(*id)) {
        fail(why, "installId is not 32 hex digits");
        return std::nullopt;
    }
    if (!board || !validBoardId(*board)) {
        fail(why, "leaderboard is not a plain identifier");
        return std::nullopt;
    }
    if (!score || !at) {
        fail(why, "score and at must be whole numbers");
        return std::nullopt;
    }
    return ScoreSubmission{*id, *board, *score, *at};
}

std::optional<std::vector<std::string>> parseAnalyticsBatch(std::string_view body,
                                                            std::string* why) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    // With "a\nb" (size 3), start goes 0, 2, 4 and the loop ends; `<=` only adds an empty last
    // line after a closing newline, which is skipped as blank.
    while (start <= body.size()) {
        std::size_t end = body.find('\n', start);
        if (end == std::string_view::npos) end = body.size();
        std::string_view line = body.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        start = end + 1;
        if (line.find_first_not_of(" \t") == std::string_view::npos) continue;
        if (line.size() > kMaxLineBytes) {
            fail(why, "a line is too long");
            return std::nullopt;
        }
        nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
        if (j.is_discarded() || !j.is_object()) {
            fail(why, "a line is not a JSON object");
            return std::nullopt;
        }
        // Tested only once another good line has been read, so exactly kMaxBatchLines lines pass.
        if (lines.size() == kMaxBatchLines) {
            fail(why, "too many lines in one batch");
            return std::nullopt;
        }
        // Dumping without indent puts each object on one line, as newlines inside strings are
        // escaped.
        lines.push_back(j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    }
    if (lines.empty()) {
        fail(why, "an empty batch");
        return std::nullopt;
    }
    return lines;
}

}  // namespace tb::server
