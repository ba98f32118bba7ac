// The remote-settings service: one fetch per run of a settings document, completions that tell
// where the values came from, and typed reads of those values by key.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "platform/kit.h"

namespace tb {

// Where the values of a completion came from.
enum class ConfigOrigin {
    Default,  // nothing fetched and nothing cached: every read gives its default
    Cached,   // the copy kept from an earlier run
    Remote,   // fresh values from the server
};

inline const char* configOriginName(ConfigOrigin origin) {
    switch (origin) {
        case ConfigOrigin::Default:
            return "Default";
        case ConfigOrigin::Cached:
            return "Cached";
        case ConfigOrigin::Remote:
            return "Remote";
    }
    return "Unknown";
}

enum class ConfigRequestStatus { Pending, Success, Failed };

struct ConfigResponse {
    ConfigOrigin requestOrigin = ConfigOrigin::Default;
    ConfigRequestStatus status = ConfigRequestStatus::Pending;
};

// Attributes sent along with a fetch; the game sends none.
struct UserAttributes {
    std::map<std::string, std::string> values;
};
struct AppAttributes {
    std::map<std::string, std::string> values;
};

class RemoteSettings : public WorldKit {
  public:
    using FetchCompleted = std::function<void(const ConfigResponse&)>;

    // Completions run on the game loop, one per origin reported. An owner removes its own.
    virtual void addFetchCompleted(FetchCompleted handler, const void* owner) = 0;
    virtual void removeFetchCompleted(const void* owner) = 0;
    virtual void setCustomUserId(const std::string& id) = 0;
    virtual void fetchConfigs(const UserAttributes& user, const AppAttributes& app) = 0;

    // The values of the latest completion; a missing key or a value of another type gives def.
    virtual bool getBool(std::string_view key, bool def = false) const = 0;
    virtual std::string getString(std::string_view key, std::string_view def = {}) const = 0;
};

}  // namespace tb
