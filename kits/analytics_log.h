// The game analytics kit: design and ad events as JSON lines in the data folder (capped, one
// rotation), and remote configuration values fetched over the web with a cached copy.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "platform/analytics.h"

namespace tb {

class WebRequest;
class AnalyticsUploader;

class AnalyticsLog : public GameAnalytics {
  public:
    static constexpr const char* kFileName = "analytics.jsonl";
    static constexpr const char* kRotatedFileName = "analytics.jsonl.1";
    static constexpr const char* kCacheFileName = "remote_config.json";
    // Setting keys: where the remote values come from, and the log's size cap in bytes.
    static constexpr const char* kRemoteConfigUrlKey = "analyticsConfigURL";
    static constexpr const char* kMaxBytesKey = "analytics.maxBytes";
    static constexpr std::int64_t kDefaultMaxBytes = 1024 * 1024;
    // Where the lines are sent in batches; empty: they stay in the file.
    static constexpr const char* kUploadUrlKey = "analyticsUploadURL";

    AnalyticsLog();
    ~AnalyticsLog() override;

    void attach(World& world) override;
    void detach() override;

    // Reads the settings and the cached values, then starts the fetch of fresh ones.
    void initialize() override;
    void designEvent(const std::string& name) override;
    void adEvent(AdAction action, AdType type, const std::string& network,
                 const std::string& placement) override;
    // {"kind":"level","action":"start"|"pass"|"fail","level":N}, with "moves" but at a start.
    void levelEvent(LevelAction action, int level, int moves) override;
    Event<>& remoteConfigsUpdated() override { return updated_; }
    std::optional<std::string> remoteConfigValue(std::string_view key) const override;

    // Where the lines go (the persistent data folder of the attached world).
    std::string logPath() const;
    bool fetching() const { return request_ != nullptr; }
    // The batch sender, while an upload address is set.
    AnalyticsUploader* uploader() const { return uploader_.get(); }
    const std::map<std::string, std::string, std::less<>>& remoteValues() const { return values_; }

    // The remote values in a JSON object's text; false (and nothing taken) when it is not one.
    static bool parseValues(const std::string& text,
                            std::map<std::string, std::string, std::less<>>& out);

  private:
    void append(const std::string& line);
    void pollFetch();
    void pumpUpload();
    std::string stamp() const;

    std::string folder_;
    std::int64_t maxBytes_ = kDefaultMaxBytes;
    std::map<std::string, std::string, std::less<>> values_;
    std::shared_ptr<WebRequest> request_;
    std::unique_ptr<AnalyticsUploader> uploader_;
    Event<> updated_;
    bool initialized_ = false;
    std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

}  // namespace tb
