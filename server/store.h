// What the server keeps: settings documents, level texts, house-ad videos (their facts; the
// bytes are files in the data folder), and the schema version. SQLite by default.
#pragma once

#include <cstdint>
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

// The two documents the game fetches: the remote settings and the analytics values.
inline constexpr std::string_view kRemoteDocument = "remote";
inline constexpr std::string_view kAnalyticsDocument = "analytics";

struct SettingEntry {
    std::string key;
    std::string json;  // one JSON scalar as text: true, false, a number or a string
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

class Store {
  public:
    virtual ~Store() = default;

    // The schema version the store is at after its migrations.
    virtual int schemaVersion() = 0;

    // Every entry of a document, by key.
    virtual std::vector<SettingEntry> settings(std::string_view document) = 0;
    virtual void putSetting(std::string_view document, const SettingEntry& entry) = 0;

    // The newest level text; none before the first was added.
    virtual std::optional<LevelTextVersion> currentLevelText() = 0;
    // Adds a text as the next version and returns its number. The caller has checked it.
    virtual int addLevelText(std::string_view body, std::string_view sha256, std::int64_t now) = 0;

    virtual std::optional<VideoInfo> video(std::string_view name) = 0;
    virtual void putVideo(const VideoInfo& info) = 0;
};

}  // namespace tb::server
