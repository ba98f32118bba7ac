// Remote settings over HTTP(S): a JSON object fetched from the setting remoteSettingsURL through
// the world's web, with a copy kept in the data folder for the next run.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "platform/remote_settings.h"
#include "platform/web.h"

namespace tb {

class HttpRemoteSettings : public RemoteSettings {
  public:
    static constexpr const char* kUrlKey = "remoteSettingsURL";
    static constexpr const char* kMaxBytesKey = "remoteSettingsMaxBytes";
    static constexpr std::size_t kDefaultMaxBytes = 256u * 1024u;
    // The fetch's whole deadline: a few seconds, then the cached copy or the defaults hold.
    static constexpr const char* kDeadlineKey = "remoteSettingsDeadlineMs";
    static constexpr long kDefaultDeadlineMs = 5000;
    static constexpr const char* kCacheFileName = "remote-settings.json";

    void attach(World& world) override;
    void detach() override;

    void addFetchCompleted(FetchCompleted handler, const void* owner) override;
    void removeFetchCompleted(const void* owner) override;
    void setCustomUserId(const std::string& id) override { userId_ = id; }
    void fetchConfigs(const UserAttributes& user, const AppAttributes& app) override;
    bool getBool(std::string_view key, bool def) const override;
    std::string getString(std::string_view key, std::string_view def) const override;

    const std::string& customUserId() const { return userId_; }
    // The values of a settings document; none when it is not a JSON object (why says so).
    using Value = std::variant<std::monostate, bool, std::string>;
    using Values = std::map<std::string, Value, std::less<>>;
    static std::optional<Values> parse(std::string_view document, std::string* why = nullptr);

  private:
    std::string cachePath() const;
    void watch();
    void finish();
    void report(ConfigOrigin origin, ConfigRequestStatus status);

    std::vector<std::pair<const void*, FetchCompleted>> handlers_;
    std::string userId_;
    Values values_;
    bool haveCache_ = false;
    std::shared_ptr<WebRequest> request_;
};

}  // namespace tb
