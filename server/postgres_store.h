// The server's store in PostgreSQL (libpqxx), for several processes behind a load balancer:
// the same schema steps as SQLite, a small pool of connections per process.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "server/store.h"

namespace pqxx {
class transaction_base;
}

namespace tb::server {

template <class Context>
class GroupCommit;

class PostgresServerStore : public Store {
  public:
    // `connection` is a libpq connection string or URI; at most `connections` are open at
    // once (each request holds one for its transaction). Throws StoreError.
    explicit PostgresServerStore(const std::string& connection, int connections = 4);
    ~PostgresServerStore() override;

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

    // The schema's "?" placeholders as PostgreSQL's $1, $2 ...
    static std::string numbered(const char* sql);

  private:
    template <class F>
    auto run(F&& body);
    // One statement that only reads, outside a transaction.
    template <class F>
    auto readAlone(F&& body);
    template <class Tx, class F>
    auto runAs(F&& body);
    void migrate();

    struct Connection;  // the libpqxx connection, kept out of this header
    std::unique_ptr<Connection> lease(bool fresh);
    void giveBack(std::unique_ptr<Connection> c);
    // The grouped writes: each runs inside a transaction shared with others.
    void startGroupCommits();
    bool storeBatch(pqxx::transaction_base& w, std::string_view key, std::string_view installId,
                    const std::vector<std::string>& lines, std::int64_t now);
    ScoreTry storeSubmission(pqxx::transaction_base& w, std::string_view board,
                             std::string_view installId, std::int64_t score, std::int64_t at,
                             std::int64_t since, std::int64_t now, int limit, bool allowed);

    std::string text_;  // the connection string
    int most_;
    std::mutex poolMutex_;
    std::condition_variable poolFree_;
    std::vector<std::unique_ptr<Connection>> idle_;
    int open_ = 0;  // idle and leased
    std::unique_ptr<GroupCommit<pqxx::transaction_base>> writes_;
};

}  // namespace tb::server
