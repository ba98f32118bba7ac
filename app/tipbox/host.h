// The services the game runs on, built from the kits: store, files, web, device, settings, log.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/log.h"
#include "platform/scene.h"
#include "platform/settings.h"

namespace tb {

class ClipboardSocial;
class CurlWeb;
class TestAdNetwork;
class DiskFiles;
class ServiceKits;
class SqliteStore;
class SystemDevice;

struct HostOptions {
    std::string dataDir;     // persistent data folder; empty: $XDG_DATA_HOME/tipbox
    std::string contentDir;  // the installed content (levels, default settings)
    std::vector<std::string> settingOverrides;  // "key=value", applied last
    LogLevel stderrLevel = LogLevel::Info;
    // No outside network: every web request fails at once (scripted runs and tests).
    bool offline = false;
};

class Host {
  public:
    // Builds every service; on failure error() says why (nothing is half made then).
    explicit Host(const HostOptions& options);
    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }

    // Store, files, web, device, log, settings and the service kits; audio and haptics are
    // the frontend's.
    Services services();

    Log& log() { return log_; }
    Settings& settings() { return settings_; }
    SqliteStore& store() { return *store_; }
    // The social kit, for the frontend to hand it the clipboard.
    ClipboardSocial& social() { return *social_; }
    TestAdNetwork& ads();
    const std::string& dataDir() const { return dataDir_; }
    const std::string& contentDir() const { return contentDir_; }

  private:
    std::string error_;
    std::string dataDir_;
    std::string contentDir_;
    Log log_;
    Settings settings_;
    std::unique_ptr<DiskFiles> files_;
    std::unique_ptr<SqliteStore> store_;
    std::unique_ptr<CurlWeb> web_;
    std::unique_ptr<SystemDevice> device_;
    std::unique_ptr<ClipboardSocial> social_;
    // The service kits every front end serves (kits/service_kits.h).
    std::unique_ptr<ServiceKits> kits_;
};

}  // namespace tb
