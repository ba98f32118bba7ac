// What the server keeps: settings documents, level texts, house-ad videos (their facts; the
// bytes are files in the data folder), and the schema version. SQLite by default.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tb::server {

// A store that cannot do what it was asked (the database is gone, full, locked too long).
// Not for bad requests: those are answered before the store is asked.
struct StoreError : std::runtime_error {
    using std::runtime_error::runtime_error;
};
// The store has no room for more (a full disk, or its size cap): reads still work.
struct StoreFull : StoreError {
    using StoreError::StoreError;
};

// The two documents the game fetches: the remote settings and the analytics values.
inline constexpr std::string_view kRemoteDocument = "remote";
inline constexpr std::string_view kAnalyticsDocument = "analytics";

struct SettingEntry {
    std::string key;
    std::string json;  // one JSON scalar as text: true, false, a number or a string
};

// One saved state of a settings document: the whole document, who saved it and when.
struct SettingsVersion {
    int version = 0;
    std::string body;  // a JSON object of the document's entries
    std::string who;
    std::int64_t at = 0;
};

struct LevelTextVersion {
    int version = 0;
    std::string body;
    std::string sha256;        // hex, the ETag
    std::int64_t addedAt = 0;  // unix seconds
};

struct VideoInfo {
    std::string name;    // the file name in the videos folder: <sha256 hex>.mp4
    std::string sha256;  // hex
    std::int64_t size = 0;
    std::int64_t addedAt = 0;
};

struct RankedScore {
    std::string installId;
    std::int64_t score = 0;
    std::int64_t at = 0;  // unix seconds of the submission that set it
    int rank = 0;         // 1 + the number of better scores: equal scores share a place
};

// The team's plots' figures, worked out by the store from the stored analytics lines.
struct AnalyticsFigures {
    struct DayCount {
        std::string day;   // YYYY-MM-DD
        std::string what;  // an ad event's action; empty for players
        std::int64_t count = 0;
    };
    std::vector<DayCount> players;  // installs with a line that day
    std::vector<DayCount> ads;      // ad lines that day, by action
    struct Furthest {
        int level = 0;
        std::int64_t installs = 0;  // installs whose furthest level it is
    };
    std::vector<Furthest> furthest;
    struct Median {
        int level = 0;
        double moves = 0;
        bool whole = true;  // an odd number of passes: the middle one, else the mean of two
    };
    std::vector<Median> medianMoves;  // of the passes of each level

    // The level rows in level order, as the plots draw them.
    void sortByLevel() {
        auto byLevel = [](const auto& x, const auto& y) { return x.level < y.level; };
        std::sort(furthest.begin(), furthest.end(), byLevel);
        std::sort(medianMoves.begin(), medianMoves.end(), byLevel);
    }
};

class Store {
  public:
    virtual ~Store() = default;

    // The schema version the store is at after its migrations.
    virtual int schemaVersion() = 0;

    // Every entry of a document, by key.
    virtual std::vector<SettingEntry> settings(std::string_view document) = 0;
    virtual void putSetting(std::string_view document, const SettingEntry& entry) = 0;
    // Replaces the whole document by `entries` and keeps `body` (their JSON object) as its
    // next version, in one transaction; returns the version's number.
    virtual int saveSettings(std::string_view document, const std::vector<SettingEntry>& entries,
                             std::string_view body, std::string_view who, std::int64_t now) = 0;
    // The newest `count` versions of a document, newest first.
    virtual std::vector<SettingsVersion> settingsHistory(std::string_view document, int count) = 0;
    virtual std::optional<SettingsVersion> settingsVersion(std::string_view document,
                                                           int version) = 0;

    // The newest level text; none before the first was added.
    virtual std::optional<LevelTextVersion> currentLevelText() = 0;
    // Adds a text as the next version and returns its number. The caller has checked it.
    virtual int addLevelText(std::string_view body, std::string_view sha256, std::int64_t now) = 0;

    virtual std::optional<VideoInfo> video(std::string_view name) = 0;
    virtual void putVideo(const VideoInfo& info) = 0;

    // The key under which install secrets are derived: made once, then the same for every
    // process on the store.
    virtual std::string serverKey() = 0;
    // False when the install is known already.
    virtual bool addInstall(std::string_view installId, std::int64_t now) = 0;
    // When the install was first seen; none when unknown.
    virtual std::optional<std::int64_t> installSince(std::string_view installId) = 0;
    // Records a submission at `now` and returns how many the install made since `since`
    // before it (older records go).
    virtual int recordSubmission(std::string_view installId, std::int64_t since,
                                 std::int64_t now) = 0;
    // Keeps the install's best score of a board.
    virtual void putScore(std::string_view board, std::string_view installId, std::int64_t score,
                          std::int64_t at) = 0;
    // A submission in one transaction: counted against the install's `limit` since `since`
    // (refused tries count too); when under it and `allowed`, the best score is kept and the
    // install's place comes back.
    enum class ScoreResult { Taken, TooMany, Refused };
    struct ScoreTry {
        ScoreResult result = ScoreResult::Refused;
        std::optional<RankedScore> mine;
    };
    virtual ScoreTry submitScore(std::string_view board, std::string_view installId,
                                 std::int64_t score, std::int64_t at, std::int64_t since,
                                 std::int64_t now, int limit, bool allowed) = 0;
    virtual std::vector<RankedScore> topScores(std::string_view board, int count) = 0;
    virtual std::optional<RankedScore> scoreOf(std::string_view board,
                                               std::string_view installId) = 0;

    // Stores a batch of analytics lines under its key; false (and nothing stored) when the key
    // was stored before.
    virtual bool addAnalyticsBatch(std::string_view key, std::string_view installId,
                                   const std::vector<std::string>& lines, std::int64_t now) = 0;
    virtual std::int64_t analyticsEventCount() = 0;
    // Every stored line of batches received at `since` or later, with the batch's install and
    // time, in the order received.
    using AnalyticsVisitor = std::function<void(std::string_view installId, std::int64_t receivedAt,
                                                std::string_view line)>;
    virtual void forEachAnalyticsLine(std::int64_t since, const AnalyticsVisitor& visit) = 0;
    // The figures of the lines of batches received at `since` or later whose day (the line's
    // "time" when it starts with a date, else the batch's UTC day) is one of `days`. A line
    // counts when it is a JSON object without an escaped NUL; "kind" "ad" lines by their "action"
    // (text, at most 32 characters; "?" when it is not text), "kind" "level" lines with a whole
    // "level" of 1 to 100000, and their "pass" lines' whole "moves" of 0 or more.
    virtual AnalyticsFigures analyticsFigures(std::int64_t since,
                                              const std::vector<std::string>& days) = 0;

    // The team's page: the admin password's Argon2id hash (libsodium's string form), sessions
    // by the SHA-256 of their token, and login attempts for the limit.
    virtual std::optional<std::string> adminPasswordHash() = 0;
    virtual void setAdminPasswordHash(std::string_view hash) = 0;
    struct Session {
        std::string csrf;
        std::int64_t expiresAt = 0;
        std::string who;  // the name given at the login, kept with each change
    };
    virtual void addSession(std::string_view tokenHash, std::string_view csrf,
                            std::int64_t expiresAt, std::string_view who) = 0;
    // None when unknown or expired at `now` (expired ones go).
    virtual std::optional<Session> session(std::string_view tokenHash, std::int64_t now) = 0;
    virtual void removeSession(std::string_view tokenHash) = 0;
    // Records an attempt at `now`; returns how many there were since `since` before it.
    virtual int recordLoginAttempt(std::int64_t since, std::int64_t now) = 0;
};

}  // namespace tb::server
