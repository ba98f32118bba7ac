// The server's store in one SQLite file (WAL), migrated on open; one connection behind a lock.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "server/store.h"

struct sqlite3;
struct sqlite3_stmt;

namespace tb::server {

template <class Context>
class GroupCommit;

class SqliteServerStore : public Store {
  public:
    // Opens (or makes) the file and brings its schema up to date; throws StoreError.
    explicit SqliteServerStore(const std::string& path);
    ~SqliteServerStore() override;
    SqliteServerStore(const SqliteServerStore&) = delete;
    SqliteServerStore& operator=(const SqliteServerStore&) = delete;

    // Caps the file at `pages` pages (4 KiB each) for this connection: past it every write is
    // refused with StoreFull, as on a full disk.
    void limitPages(std::int64_t pages);

    int schemaVersion() override;
    std::vector<SettingEntry> settings(std::string_view document) override;
    void putSetting(std::string_view document, const SettingEntry& entry) override;
    int saveSettings(std::string_view document, const std::vector<SettingEntry>& entries,
                     std::string_view body, std::string_view who, std::int64_t now) override;
    std::vector<SettingsVersion> settingsHistory(std::string_view document, int count) override;
    std::optional<SettingsVersion> settingsVersion(std::string_view document, int version) override;
    std::optional<LevelTextVersion> currentLevelText() override;
    int addLevelText(std::string_view body, std::string_view sha256, std::int64_t now) override;
    std::optional<VideoInfo> video(std::string_view name) override;
    void putVideo(const VideoInfo& info) override;
    std::string serverKey() override;
    bool addInstall(std::string_view installId, std::int64_t now) override;
    std::optional<std::int64_t> installSince(std::string_view installId) override;
    int recordSubmission(std::string_view installId, std::int64_t since, std::int64_t now) override;
    void putScore(std::string_view board, std::string_view installId, std::int64_t score,
                  std::int64_t at) override;
    ScoreTry submitScore(std::string_view board, std::string_view installId, std::int64_t score,
                         std::int64_t at, std::int64_t since, std::int64_t now, int limit,
                         bool allowed) override;
    std::vector<RankedScore> topScores(std::string_view board, int count) override;
    std::optional<RankedScore> scoreOf(std::string_view board, std::string_view installId) override;
    bool addAnalyticsBatch(std::string_view key, std::string_view installId,
                           const std::vector<std::string>& lines, std::int64_t now) override;
    std::int64_t analyticsEventCount() override;
    void forEachAnalyticsLine(std::int64_t since, const AnalyticsVisitor& visit) override;
    AnalyticsFigures analyticsFigures(std::int64_t since,
                                      const std::vector<std::string>& days) override;
    std::optional<std::string> adminPasswordHash() override;
    void setAdminPasswordHash(std::string_view hash) override;
    void addSession(std::string_view tokenHash, std::string_view csrf, std::int64_t expiresAt,
                    std::string_view who) override;
    std::optional<Session> session(std::string_view tokenHash, std::int64_t now) override;
    void removeSession(std::string_view tokenHash) override;
    int recordLoginAttempt(std::int64_t since, std::int64_t now) override;

  private:
    class Statement;
    void exec(const char* sql);
    void migrate();
    int versionLocked();
    // Runs `body` in one immediate transaction, rolled back when it throws.
    template <class F>
    auto transaction(F&& body);
    // The grouped writes: each runs inside a transaction shared with others, under the lock.
    void startGroupCommits();
    bool storeBatch(std::string_view key, std::string_view installId,
                    const std::vector<std::string>& lines, std::int64_t now);
    ScoreTry storeSubmission(std::string_view board, std::string_view installId, std::int64_t score,
                             std::int64_t at, std::int64_t since, std::int64_t now, int limit,
                             bool allowed);

    std::mutex mutex_;
    sqlite3* db_ = nullptr;
    std::unique_ptr<GroupCommit<sqlite3*>> writes_;
    // Kept prepared by their text's address (each a literal of this file); under the lock.
    Statement kept(const char* sql);
    std::unordered_map<const char*, sqlite3_stmt*> kept_;
};

}  // namespace tb::server
