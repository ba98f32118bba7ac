// Analytics as JSON lines with one rotation, and the remote values: cached copy, fresh fetch.
#include "kits/analytics_log.h"

#include <ctime>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <system_error>

#include "kits/analytics_upload.h"
#include "kits/install_identity.h"
#include "platform/device.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/scene.h"
#include "platform/settings.h"
#include "platform/web.h"

namespace tb {

namespace fs = std::filesystem;

AnalyticsLog::AnalyticsLog() = default;
AnalyticsLog::~AnalyticsLog() = default;

// The folder taken here gates the rest: while it is empty, no event is written, no remote values
// are cached and no uploader is made.
void AnalyticsLog::attach(World& world) {
    GameAnalytics::attach(world);
    folder_ = world.files().persistentFolder();
}

// Undoes initialize() so that it can run again after a later attach. values_ is left alone, so the
// last remote values can still be read.
void AnalyticsLog::detach() {
    if (uploader_) uploader_->cancel();
    uploader_.reset();
    if (request_) request_->cancel();
    request_.reset();
    life_ = std::make_shared<int>(0);  // polls still queued for the old world do nothing
    initialized_ = false;
    GameAnalytics::detach();
}

std::string AnalyticsLog::logPath() const {
    return folder_.empty() ? std::string() : folder_ + "/" + kFileName;
}

// A syntax error gives a discarded value, not an exception. Values are gathered aside and moved
// into out at the end, so a bad text leaves the caller's map as it was and a good one replaces it
// whole. A number 3 becomes "3" and true becomes "true"; nulls, arrays and nested objects are
// skipped.
bool AnalyticsLog::parseValues(const std::string& text,
                               std::map<std::string, std::string, std::less<>>& out) {
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return false;
    std::map<std::string, std::string, std::less<>> values;
    for (auto it = j.begin(); it != j.end(); ++it) {
        if (it->is_string())
            values[it.key()] = it->get<std::string>();
        else if (it->is_number() || it->is_boolean())
            values[it.key()] = it->dump();  // read as text, as a remote value is
    }
    out = std::move(values);
    return true;
}

void AnalyticsLog::initialize() {
    if (!world_ || initialized_) return;
    initialized_ = true;
    World& w = *world_;
    maxBytes_ = w.settings().getInt64(kMaxBytesKey, kDefaultMaxBytes);
    // A floor under the setting: with a cap of 0, each further line would rotate the log and lose
    // the older file.
    if (maxBytes_ < 256) maxBytes_ = 256;

    // The copy of the last fetch serves until a fresh one arrives.
    if (!folder_.empty()) {
        if (auto cached = w.files().readText(folder_ + "/" + kCacheFileName)) {
            if (parseValues(*cached, values_)) {
                // The queued call holds only a weak pointer. detach() replaces life_, its one
                // strong owner, so the lock then fails and the call does nothing; the other posts
                // here are guarded the same way.
                std::weak_ptr<int> life = life_;
                w.post([this, life] {
                    if (life.lock()) updated_.invoke();
                });
            } else {
                w.log().warn("analytics: the cached remote values do not read; ignored");
            }
        }
    }

    std::string upload = w.settings().getString(kUploadUrlKey);
    if (!folder_.empty() && isWebAddress(upload)) {
        AnalyticsUploadSettings us;
        us.url = upload;
        us.installId = installId(w.store(), w.device().nowMicros() / 1000000);
        uploader_ = std::make_unique<AnalyticsUploader>(folder_, kFileName, kRotatedFileName, us);
        pumpUpload();
    }

    std::string url = w.settings().getString(kRemoteConfigUrlKey);
    if (url.empty()) return;
    WebOptions options;
    options.connectTimeoutMs = 10000;
    options.totalTimeoutMs = 20000;
    options.maxBodyBytes = 256 * 1024;
    request_ = w.web().get(url, options);
    pollFetch();
}

void AnalyticsLog::pollFetch() {
    if (!world_ || !request_) return;
    World& w = *world_;
    if (!request_->done()) {
        std::weak_ptr<int> life = life_;
        w.post([this, life] {
            if (life.lock()) pollFetch();
        });
        return;
    }
    // Moved out first, so fetching() is already false when the listeners run, while the local
    // pointer keeps alive the response that r refers to.
    std::shared_ptr<WebRequest> request = std::move(request_);
    request_.reset();
    const WebResponse& r = request->response();
    if (r.outcome != WebOutcome::Success) {
        w.log().info(std::string("analytics: remote values not fetched (") +
                     webOutcomeName(r.outcome) + "); the cached ones stay");
        return;
    }
    std::map<std::string, std::string, std::less<>> fresh;
    if (!parseValues(r.body, fresh)) {
        w.log().warn("analytics: the remote values are not a JSON object; the cached ones stay");
        return;
    }
    // A key missing from the fresh object is gone, not kept from the cache. The file is written
    // from values_, so a number is stored as a string and reads back as the same text.
    values_ = std::move(fresh);
    if (!folder_.empty()) {
        nlohmann::json j = nlohmann::json::object();
        for (const auto& [k, v] : values_) j[k] = v;
        w.files().writeAtomic(folder_ + "/" + kCacheFileName, j.dump());
    }
    updated_.invoke();  // this runs on the game loop already
}

// Steps the uploader and posts itself again, one chain from initialize() until detach(). The
// uploader reckons in milliseconds, hence the division by 1000.
void AnalyticsLog::pumpUpload() {
    if (!world_ || !uploader_) return;
    uploader_->step(world_->web(), world_->device().nowMicros() / 1000);
    std::weak_ptr<int> life = life_;
    world_->post([this, life] {
        if (life.lock()) pumpUpload();
    });
}

std::optional<std::string> AnalyticsLog::remoteConfigValue(std::string_view key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

// UTC with milliseconds: 1234567 microseconds give 1970-01-01T00:00:01.234Z, from 1 whole second
// and 1234 % 1000. Without a world it is the epoch.
std::string AnalyticsLog::stamp() const {
    std::int64_t micros = world_ ? world_->device().nowMicros() : 0;
    std::time_t seconds = static_cast<std::time_t>(micros / 1000000);
    std::tm tm{};
    gmtime_r(&seconds, &tm);
    char text[80];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900,
                  tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec,
                  static_cast<int>((micros / 1000) % 1000));
    return text;
}

void AnalyticsLog::designEvent(const std::string& name) {
    nlohmann::json j{{"time", stamp()}, {"kind", "design"}, {"name", name}};
    // The compact dump escapes a line feed inside a name, so an event stays on one line, which the
    // uploader's cutting relies on. Invalid UTF-8 is replaced, where the default handler would
    // throw.
    append(j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

void AnalyticsLog::adEvent(AdAction action, AdType type, const std::string& network,
                           const std::string& placement) {
    nlohmann::json j{
        {"time", stamp()},          {"kind", "ad"},       {"action", adActionName(action)},
        {"type", adTypeName(type)}, {"network", network}, {"placement", placement}};
    append(j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

void AnalyticsLog::levelEvent(LevelAction action, int level, int moves) {
    nlohmann::json j{{"time", stamp()},
                     {"kind", "level"},
                     {"action", levelActionName(action)},
                     {"level", level}};
    if (action != LevelAction::Start) j["moves"] = moves;
    append(j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

void AnalyticsLog::append(const std::string& line) {
    if (folder_.empty()) return;
    const std::string path = logPath();
    std::error_code ec;
    auto size = fs::file_size(path, ec);
    // The line feed counts too: with a cap of 256 and 200 bytes in the file, a 55-byte line still
    // fits (256), while a 56-byte one rotates first (257). A missing file sets ec and skips the
    // check, so a first line longer than the cap is still written.
    if (!ec && static_cast<std::int64_t>(size + line.size() + 1) > maxBytes_) {
        // One older file is kept; what was older still goes.
        fs::rename(path, folder_ + "/" + kRotatedFileName, ec);
        if (ec && world_) world_->log().warn("analytics: the log could not be rotated");
    }
    // Append mode starts a new file after a rotation; if the rename failed, the line goes to the
    // old one, past the cap.
    std::ofstream out(path, std::ios::app | std::ios::binary);
    if (!out) {
        if (world_) world_->log().warn("analytics: cannot write " + path);
        return;
    }
    out << line << '\n';
}

}  // namespace tb
