// Host services: folders first, then the log sinks, settings, store, files, web and device.
#include "app/tipbox/host.h"

#include <filesystem>
#include <system_error>

#include "kits/curl_web.h"
#include "kits/disk_files.h"
#include "kits/log_sinks.h"
#include "kits/service_kits.h"
#include "kits/settings_loader.h"
#include "kits/share_social.h"
#include "kits/sqlite_store.h"
#include "kits/system_device.h"

namespace tb {

namespace {

// Falls back to the path as given when it cannot be resolved. Normalising is done on the text
// alone: "/a/b/../c" becomes "/a/c" without asking the disk.
std::string absolutePath(const std::string& path) {
    std::error_code ec;
    std::filesystem::path p = std::filesystem::absolute(path, ec);
    return ec ? path : p.lexically_normal().string();
}

}  // namespace

// Failure is reported through error_ and an early return, which leaves the service pointers null.
Host::Host(const HostOptions& options) {
    contentDir_ = absolutePath(options.contentDir);
    std::error_code ec;
    // An empty option is refused by itself, whatever absolutePath made of it.
    if (options.contentDir.empty() || !std::filesystem::is_directory(contentDir_, ec)) {
        error_ = "no content folder at '" + options.contentDir + "' (use --content-dir)";
        return;
    }
    dataDir_ = options.dataDir.empty() ? defaultPersistentFolder() : options.dataDir;
    if (dataDir_.empty()) {
        error_ = "no persistent data folder: set --data-dir, XDG_DATA_HOME or HOME";
        return;
    }
    dataDir_ = absolutePath(dataDir_);
    std::filesystem::create_directories(dataDir_, ec);
    // The folder's presence decides, not the result of creating it, so one that already exists is
    // fine.
    if (!std::filesystem::is_directory(dataDir_, ec)) {
        error_ = "cannot make the data folder '" + dataDir_ + "'";
        return;
    }

    // The sinks come before the settings and services, which are handed this log and may write to
    // it while starting. The file sink needs the data folder made above.
    addStderrSink(log_, options.stderrLevel);
    addFileSink(log_, dataDir_);

    SettingsSources sources;
    sources.defaultsPath = contentDir_ + "/settings.json";
    sources.userPath = defaultUserSettingsPath();
    sources.overrides = options.settingOverrides;
    loadSettings(settings_, sources, log_);

    files_ = std::make_unique<DiskFiles>(contentDir_, dataDir_, &log_);
    store_ = std::make_unique<SqliteStore>(dataDir_, &log_);
    if (!store_->persistent()) log_.warn("the store is kept in memory only this run");
    if (!options.offline) web_ = std::make_unique<CurlWeb>(&log_);
    device_ = std::make_unique<SystemDevice>(&log_);
    social_ = std::make_unique<ClipboardSocial>();
    kits_ = std::make_unique<ServiceKits>(settings_);
}

Host::~Host() {
    // The store is null when the constructor gave up early.
    if (store_) store_->flush();
}

// The parts are raw pointers into this host, so it must outlive whatever uses them. Call it only
// after construction succeeded, as kits_ is made last.
Services Host::services() {
    PlatformParts p;
    p.store = store_.get();
    p.files = files_.get();
    p.web = web_.get();  // null when offline: the engine's web then fails every request
    p.device = device_.get();
    p.log = &log_;
    p.settings = &settings_;
    p.social = social_.get();
    return kits_->services(p);
}

TestAdNetwork& Host::ads() {
    return kits_->ads();
}

}  // namespace tb
