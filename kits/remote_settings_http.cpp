// Remote settings: the cached copy reported first, then the fresh document or the defaults.
#include "kits/remote_settings_http.h"

#include <nlohmann/json.hpp>

#include <algorithm>

#include "platform/files.h"
#include "platform/log.h"
#include "platform/scene.h"
#include "platform/settings.h"

namespace tb {

// Answers setting reads from one map that is filled from a cached JSON document and then from a
// fresh one. fetchConfigs loads the cached copy and starts the web request, watch posts itself
// again until the request has ended, and finish takes in the new document or falls back. Handlers
// hear of each outcome through report. The world must be attached before a fetch, and attaching
// clears earlier values.
void HttpRemoteSettings::attach(World& world) {
    RemoteSettings::attach(world);
    values_.clear();
    haveCache_ = false;
}

void HttpRemoteSettings::detach() {
    // A watch still queued holds its own pointer to this request; once request_ is reset the two
    // differ and the polling stops.
    if (request_) request_->cancel();
    request_.reset();
    handlers_.clear();
    RemoteSettings::detach();
}

void HttpRemoteSettings::addFetchCompleted(FetchCompleted handler, const void* owner) {
    // The owner serves only as a key for removal and may be registered more than once.
    if (handler) handlers_.emplace_back(owner, std::move(handler));
}

void HttpRemoteSettings::removeFetchCompleted(const void* owner) {
    // Removes each handler of this owner, not just the first.
    std::erase_if(handlers_, [owner](const auto& h) { return h.first == owner; });
}

std::optional<HttpRemoteSettings::Values> HttpRemoteSettings::parse(std::string_view document,
                                                                    std::string* why) {
    nlohmann::json doc = nlohmann::json::parse(document, nullptr, false);
    if (doc.is_discarded()) {
        if (why) *why = "not JSON";
        return std::nullopt;
    }
    if (!doc.is_object()) {
        if (why) *why = "not a JSON object";
        return std::nullopt;
    }
    Values values;
    // Keys with other types stay in the map without a value. From {"a": true, "b": 3}, a holds a
    // bool and b is empty, so both getters return their default for b.
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        if (it->is_boolean())
            values[it.key()] = it->get<bool>();
        else if (it->is_string())
            values[it.key()] = it->get<std::string>();
        else
            values[it.key()] = std::monostate{};  // present, but of no type the reads take
    }
    return values;
}

std::string HttpRemoteSettings::cachePath() const {
    return world_->files().persistentFolder() + "/" + kCacheFileName;
}

void HttpRemoteSettings::fetchConfigs(const UserAttributes&, const AppAttributes&) {
    if (!world_) return;
    World& w = *world_;
    values_.clear();
    haveCache_ = false;
    // The copy of an earlier run comes first, as the service reports it at start.
    if (auto text = w.files().readText(cachePath())) {
        std::string why;
        if (auto cached = parse(*text, &why)) {
            values_ = std::move(*cached);
            haveCache_ = true;
            w.post([this] { report(ConfigOrigin::Cached, ConfigRequestStatus::Success); });
        } else {
            w.log().warn("remote settings: the cached copy is unusable (" + why + ")");
        }
    }
    if (request_) request_->cancel();
    request_.reset();
    // No address is no server: the defaults (or the copy) stand, and nothing is asked.
    const std::string url = w.settings().getString(kUrlKey);
    if (url.empty()) {
        w.log().info("remote settings: no address set; the defaults stand");
        if (!haveCache_)
            w.post([this] { report(ConfigOrigin::Default, ConfigRequestStatus::Failed); });
        return;
    }
    WebOptions options;
    std::int64_t cap =
        w.settings().getInt64(kMaxBytesKey, static_cast<std::int64_t>(kDefaultMaxBytes));
    if (cap > 0) options.maxBodyBytes = static_cast<std::size_t>(cap);
    const std::int64_t deadline = w.settings().getInt64(kDeadlineKey, kDefaultDeadlineMs);
    options.totalTimeoutMs =
        deadline > 0 && deadline < 600000 ? static_cast<long>(deadline) : kDefaultDeadlineMs;
    request_ = w.web().get(url, options);
    watch();
}

// Looks at the request once a frame, on the game loop, until it has ended.
void HttpRemoteSettings::watch() {
    if (!world_) return;
    // The captured copy tells this request from a later one. Without the comparison, two fetches
    // in a row would leave two polling chains on the newer request.
    world_->post([this, request = request_] {
        if (request != request_) return;  // a newer fetch took over
        if (!request->done()) {
            watch();
            return;
        }
        finish();
    });
}

void HttpRemoteSettings::finish() {
    World& w = *world_;
    // Empties request_ before handlers run, so a handler may start another fetch without it being
    // cleared here. The local pointer keeps the response alive for r.
    auto request = std::move(request_);
    const WebResponse& r = request->response();
    std::string why;
    if (r.outcome == WebOutcome::Success) {
        if (auto fresh = parse(r.body, &why)) {
            // Values change before the copy is written, so the fresh settings apply even when
            // saving fails.
            values_ = std::move(*fresh);
            // Only a complete, valid document replaces the copy, and in one step.
            Files& files = w.files();
            files.createFolders(files.persistentFolder());
            if (!files.writeAtomic(cachePath(), r.body))
                w.log().warn("remote settings: the copy could not be kept");
            report(ConfigOrigin::Remote, ConfigRequestStatus::Success);
            return;
        }
        why = "the answer is " + why;
    } else {
        why = std::string(webOutcomeName(r.outcome));
        // A status of 0 is left out of the message.
        if (r.status) why += " " + std::to_string(r.status);
        if (!r.error.empty()) why += ": " + r.error;
    }
    // No answer at all is the ordinary offline case; a wrong answer is worth a warning.
    w.log().write(r.outcome == WebOutcome::ConnectionError ? LogLevel::Info : LogLevel::Warning,
                  "remote settings: fetch from " + webAddressForLog(request->url()) + " failed (" +
                      why + ")");
    // With a cached copy its values stay in use and no second report follows, since the Cached one
    // was already queued.
    if (!haveCache_) {
        values_.clear();
        report(ConfigOrigin::Default, ConfigRequestStatus::Failed);
    }
}

void HttpRemoteSettings::report(ConfigOrigin origin, ConfigRequestStatus status) {
    ConfigResponse response;
    response.requestOrigin = origin;
    response.status = status;
    // Looping over a copy also allows a handler to add others. One removed during the round is
    // still called this time.
    auto handlers = handlers_;  // a handler may remove itself
    for (auto& h : handlers) h.second(response);
}

bool HttpRemoteSettings::getBool(std::string_view key, bool def) const {
    auto it = values_.find(key);
    if (it == values_.end()) return def;
    // Nothing is converted: the string "true" gives the default, not true.
    if (const bool* b = std::get_if<bool>(&it->second)) return *b;
    return def;
}

std::string HttpRemoteSettings::getString(std::string_view key, std::string_view def) const {
    auto it = values_.find(key);
    if (it == values_.end()) return std::string(def);
    // A boolean under this key likewise gives the default.
    if (const std::string* s = std::get_if<std::string>(&it->second)) return *s;
    return std::string(def);
}

}  // namespace tb
