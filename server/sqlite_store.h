// The server's store in one SQLite file (WAL), migrated on open; one connection behind a lock.
#pragma once

#include <mutex>
#include <string>

#include "server/store.h"

struct sqlite3;

namespace tb::server {

class SqliteServerStore : public Store {
  public:
    // Opens (or makes) the file and brings its schema up to date; throws StoreError.
    explicit SqliteServerStore(const std::string& path);
    ~SqliteServerStore() override;
    SqliteServerStore(const SqliteServerStore&) = delete;
    SqliteServerStore& operator=(const SqliteServerStore&) = delete;

    int schemaVersion() override;
    std::vector<SettingEntry> settings(std::string_view document) override;
    void putSetting(std::string_view document, const SettingEntry& entry) override;
    std::optional<LevelTextVersion> currentLevelText() override;
    int addLevelText(std::string_view body, std::string_view sha256, std::int64_t now) override;
    std::optional<VideoInfo> video(std::string_view name) override;
    void putVideo(const VideoInfo& info) override;

  private:
    class Statement;
    void exec(const char* sql);
    void migrate();
    int versionLocked();

    std::mutex mutex_;
    sqlite3* db_ = nullptr;
};

}  // namespace tb::server
