// Routes: the settings documents, the level text, videos by hash, time; Date on every answer.
#include "server/live_server.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <regex>

#include <sys/socket.h>

#include "server/byte_range.h"
#include "server/content.h"
#include "server/crypto.h"
#include "server/requests.h"
#include "server/score_rules.h"

namespace tb::server {

namespace {

std::string httpDate(std::int64_t unixSeconds) {
    std::time_t t = static_cast<std::time_t>(unixSeconds);
    std::tm tm{};
    gmtime_r(&t, &tm);
    static const char* days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s, %02d %s %04d %02d:%02d:%02d GMT", days[tm.tm_wday % 7],
                  tm.tm_mday, months[tm.tm_mon % 12], tm.tm_year + 1900, tm.tm_hour, tm.tm_min,
                  tm.tm_sec);
    return buf;
}

bool endsWith(std::string_view s, std::string_view tail) {
    return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

// The JSON object the game reads; addresses the store keeps as "/path" become absolute here.
std::string renderDocument(const std::vector<SettingEntry>& entries, const std::string& origin) {
    nlohmann::json doc = nlohmann::json::object();
    for (const SettingEntry& e : entries) {
        nlohmann::json value = nlohmann::json::parse(e.json, nullptr, false);
        if (value.is_discarded()) continue;
        if (value.is_string() && endsWith(e.key, "URL")) {
            const std::string& s = value.get_ref<const std::string&>();
            if (s.size() > 1 && s[0] == '/' && s[1] != '/') value = origin + s;
        }
        doc[e.key] = std::move(value);
    }
    return doc.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// If-None-Match lists ETags separated by commas; "*" matches any.
bool etagMatches(const httplib::Request& req, const std::string& etag) {
    if (!req.has_header("If-None-Match")) return false;
    std::string list = req.get_header_value("If-None-Match");
    if (list.find('*') != std::string::npos) return true;
    return list.find(etag) != std::string::npos;
}

void plainError(httplib::Response& res, int status, const std::string& why) {
    res.status = status;
    res.set_content(why + "\n", "text/plain; charset=utf-8");
}

// httplib's server with room for a crowd of connections arriving at once: the library listens
// with a queue of 5, and a connection beyond it waits for the client's SYN to be sent again
// (a second, then three), which a thousand clients opening together meet at once.
class CrowdServer : public httplib::Server {
  public:
    void widenBacklog(int backlog) {
        // listen() again on a listening socket only changes its queue's length.
        if (svr_sock_ != INVALID_SOCKET) ::listen(svr_sock_, backlog);
    }
};

}  // namespace

LiveServer::LiveServer(Store& store, ServerOptions options)
    : store_(store), options_(std::move(options)), http_(std::make_unique<CrowdServer>()) {
    for (const std::string& entry : options_.trustedProxies) {
        std::string why;
        if (!proxies_.add(entry, &why)) error_ = "--trusted-proxy: " + why;
    }
    routes();
}

std::string LiveServer::clientOf(const httplib::Request& req) const {
    return clientAddress(req.remote_addr, req.get_header_value("X-Forwarded-For"), proxies_);
}

bool LiveServer::withinAddressLimit(const httplib::Request& req, httplib::Response& res,
                                    std::string_view kind, int limit, int windowSeconds) {
    const AddressLimits::Verdict v =
        addressLimits_.take(kind, clientOf(req), limit, windowSeconds, now());
    if (v.allowed) return true;
    res.status = 429;
    res.set_header("Retry-After", std::to_string(v.retryAfterSeconds));
    res.set_content(
        nlohmann::json{{"error", "too many requests from this address; try later"}}.dump(),
        "application/json");
    return false;
}

LiveServer::~LiveServer() {
    stop();
}

std::int64_t LiveServer::now() const {
    if (options_.now) return options_.now();
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::string LiveServer::videosDir() const {
    return (std::filesystem::path(options_.dataDir) / "videos").string();
}

int LiveServer::bind(const std::string& host, int port) {
    bool ok =
        port == 0 ? (port = http_->bind_to_any_port(host)) > 0 : http_->bind_to_port(host, port);
    if (!ok) {
        error_ = "cannot listen on " + host + ":" + std::to_string(port);
        return -1;
    }
    static_cast<CrowdServer&>(*http_).widenBacklog(kListenBacklog);
    if (options_.publicUrl.empty())
        options_.publicUrl = "http://" + host + ":" + std::to_string(port);
    while (!options_.publicUrl.empty() && options_.publicUrl.back() == '/')
        options_.publicUrl.pop_back();
    return port;
}

bool LiveServer::run() {
    return http_->listen_after_bind();
}

void LiveServer::stop() {
    if (http_) http_->stop();
}

void LiveServer::routes() {
    httplib::Server& http = *http_;
    // The library's cap is the largest body any route takes (a video upload); each request is
    // held to its own route's cap before its body is read.
    constexpr std::size_t kUploadCap = kMaxVideoBytes + 1024 * 1024;
    http.set_payload_max_length(std::max(options_.maxBodyBytes, kUploadCap));
    http.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
        const bool upload = req.method == "POST" && req.path == "/team/videos";
        std::size_t cap = options_.maxBodyBytes;
        if (upload) {
            // Only a logged-in team member may send that much.
            const std::string header = req.get_header_value("Cookie");
            const std::string mark = std::string(kSessionCookie) + "=";
            std::size_t at = header.find(mark);
            std::string token =
                at == std::string::npos ? std::string() : header.substr(at + mark.size(), 64);
            if (token.size() == 64 && store_.session(sha256Hex(token), now())) cap = kUploadCap;
        }
        std::uint64_t length = 0;
        bool known = false;
        if (req.has_header("Content-Length")) {
            const std::string text = req.get_header_value("Content-Length");
            known = !text.empty() && text.size() <= 18 &&
                    text.find_first_not_of("0123456789") == std::string::npos;
            if (known) length = std::stoull(text);
        }
        if (!known && req.has_header("Transfer-Encoding")) {
            // A chunked body has no length to hold to the cap before it is read.
            plainError(res, 411, "a Content-Length is required");
            res.set_header("Connection", "close");
            return httplib::Server::HandlerResponse::Handled;
        }
        if (length > cap) {
            plainError(res, 413, "the body is too large");
            res.set_header("Connection", "close");
            return httplib::Server::HandlerResponse::Handled;
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });
    http.set_read_timeout(10, 0);
    http.set_write_timeout(10, 0);
    http.set_keep_alive_max_count(100);
    const std::size_t threads = static_cast<std::size_t>(std::max(1, options_.threads));
    http.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    // Small answers on kept-alive connections would otherwise wait out the peer's delayed ACK.
    http.set_tcp_nodelay(true);

    // Every answer carries the time: the game's clock comes from it.
    http.set_post_routing_handler([this](const httplib::Request&, httplib::Response& res) {
        res.set_header("Date", httpDate(now()));
    });
    http.set_error_handler([](const httplib::Request&, httplib::Response& res) {
        if (res.body.empty()) plainError(res, res.status, "HTTP " + std::to_string(res.status));
    });
    http.set_exception_handler(
        [](const httplib::Request& req, httplib::Response& res, std::exception_ptr ep) {
            std::string why = "unknown";
            int status = 500;
            try {
                if (ep) std::rethrow_exception(ep);
            } catch (const StoreFull& e) {
                why = e.what();
                status = 507;
            } catch (const StoreError& e) {
                why = e.what();
                status = 503;
            } catch (const std::exception& e) {
                why = e.what();
            } catch (...) {
            }
            std::cerr << "tipbox-server: " << req.method << " " << req.path << " failed: " << why
                      << "\n";
            // The store's faults pass: the client tries again later (a 5xx, never a 4xx, so
            // the game keeps its batch), and nothing was written by the failed transaction.
            if (status == 500) return plainError(res, 500, "Internal Server Error");
            res.set_header("Retry-After", "5");
            plainError(res, status,
                       status == 507 ? "the store is full; try later"
                                     : "the store is not "
                                       "answering; try later");
        });
    if (options_.logRequests) {
        // The path only: queries and bodies may carry what a log must not keep.
        http.set_logger([](const httplib::Request& req, const httplib::Response& res) {
            std::cerr << req.method << " " << req.path << " " << res.status << "\n";
        });
    }

    auto document = [this](std::string_view name) {
        CachedDocument* cache = &documents_[name == kRemoteDocument ? 0 : 1];
        return [this, name, cache](const httplib::Request&, httplib::Response& res) {
            res.set_header("Cache-Control", "no-cache");
            std::string body = documentBody(*cache, name);
            res.set_content(std::move(body), "application/json");
        };
    };
    http.Get(kRemoteSettingsPath, document(kRemoteDocument));
    http.Get(kAnalyticsConfigPath, document(kAnalyticsDocument));

    http.Get(kLevelTextPath, [this](const httplib::Request& req, httplib::Response& res) {
        std::optional<LevelTextVersion> text = store_.currentLevelText();
        if (!text) return plainError(res, 404, "no level text yet");
        std::string etag = "\"" + text->sha256 + "\"";
        res.set_header("ETag", etag);
        res.set_header("Cache-Control", "no-cache");
        res.set_header("X-Tipbox-Level-Version", std::to_string(text->version));
        if (etagMatches(req, etag)) {
            res.status = 304;
            return;
        }
        res.set_content(text->body, "text/plain; charset=utf-8");
    });

    http.Get(kTimePath, [](const httplib::Request&, httplib::Response& res) {
        res.set_header("Cache-Control", "no-store");
        res.set_content("ok\n", "text/plain; charset=utf-8");
    });

    // Videos are named by their content's hash, so an answer never goes stale: cache it for
    // a year. The name is checked against that form before it goes near the file system.
    http.Get(std::string(kVideosPath) + "([^/]+)", [this](const httplib::Request& req,
                                                          httplib::Response& res) {
        static const std::regex form("[0-9a-f]{64}\\.mp4");
        // Ranges are answered here; the library must not cut this answer a second time (the
        // request object is the library's own, not const).
        const_cast<httplib::Request&>(req).ranges.clear();
        std::string name = req.matches[1];
        if (!std::regex_match(name, form)) return plainError(res, 404, "no such video");
        std::optional<VideoInfo> info = store_.video(name);
        if (!info) return plainError(res, 404, "no such video");
        std::filesystem::path path = std::filesystem::path(videosDir()) / info->name;
        std::error_code ec;
        auto size = std::filesystem::file_size(path, ec);
        if (ec) return plainError(res, 404, "no such video");
        std::string etag = "\"" + info->sha256 + "\"";
        res.set_header("ETag", etag);
        res.set_header("Cache-Control", "public, max-age=31536000, immutable");
        res.set_header("Accept-Ranges", "bytes");
        if (etagMatches(req, etag)) {
            res.status = 304;
            return;
        }
        auto file = std::make_shared<std::ifstream>(path, std::ios::binary);
        if (!*file) return plainError(res, 404, "no such video");
        ByteRange range = parseByteRange(req.get_header_value("Range"), size);
        std::uint64_t first = 0, count = size;
        if (range.kind == ByteRange::Kind::Unsatisfiable) {
            res.set_header("Content-Range", "bytes */" + std::to_string(size));
            return plainError(res, 416, "range not satisfiable");
        }
        if (range.kind == ByteRange::Kind::Part) {
            first = range.first;
            count = range.last - range.first + 1;
            res.status = 206;
            res.set_header("Content-Range", "bytes " + std::to_string(range.first) + "-" +
                                                std::to_string(range.last) + "/" +
                                                std::to_string(size));
        }
        res.set_content_provider(
            static_cast<std::size_t>(count), "video/mp4",
            [file, first](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                char buf[64 * 1024];
                file->clear();
                file->seekg(static_cast<std::streamoff>(first + offset));
                while (length > 0) {
                    std::size_t n = std::min(length, sizeof buf);
                    file->read(buf, static_cast<std::streamsize>(n));
                    std::streamsize got = file->gcount();
                    if (got <= 0) return false;
                    if (!sink.write(buf, static_cast<std::size_t>(got))) return false;
                    length -= static_cast<std::size_t>(got);
                }
                return true;
            });
    });

    liveRoutes();
    teamRoutes();

    if (!options_.webRoot.empty()) {
        // httplib refuses paths that climb out of the folder ("..") before it opens a file.
        if (!http.set_mount_point("/", options_.webRoot))
            error_ = "no web folder at '" + options_.webRoot + "'";
        http.set_file_extension_and_mimetype_mapping("wasm", "application/wasm");
        http.set_file_extension_and_mimetype_mapping("data", "application/octet-stream");
        http.set_file_extension_and_mimetype_mapping("webmanifest", "application/manifest+json");
    }
}

// The document as kept, or rendered afresh once it is older than the cache's time. When it runs
// out under a crowd, one request renders it while the others are given the one kept until then:
// a thousand requests at once would otherwise all queue for the store together.
std::string LiveServer::documentBody(CachedDocument& cache, std::string_view name) {
    const std::int64_t nowMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::steady_clock::now().time_since_epoch())
                                   .count();
    std::uint64_t generation = 0;
    {
        std::lock_guard lock(cache.mutex);
        if (nowMs < cache.untilMs) return cache.body;
        if (cache.refreshing && !cache.body.empty()) return cache.body;
        cache.refreshing = true;
        generation = cache.generation;
    }
    std::string body;
    try {
        body = renderDocument(store_.settings(name), options_.publicUrl);
    } catch (...) {
        std::lock_guard lock(cache.mutex);
        if (cache.generation == generation) cache.refreshing = false;
        throw;
    }
    std::lock_guard lock(cache.mutex);
    // A change on the team page meanwhile: what this request read may be older than it.
    if (cache.generation != generation) return body;
    cache.refreshing = false;
    if (options_.documentCacheMs > 0) {
        cache.body = body;
        cache.untilMs = nowMs + options_.documentCacheMs;
    }
    return body;
}

void LiveServer::forgetDocuments() {
    for (CachedDocument& d : documents_) {
        std::lock_guard lock(d.mutex);
        // Nothing old is handed out after a change here: the next request renders afresh.
        d.untilMs = 0;
        d.body.clear();
        d.refreshing = false;
        ++d.generation;
    }
}

std::string LiveServer::installSecret(const std::string& installId) {
    // Derived, not stored: the store keeps one server key, never a player's secret.
    // The key is made once per store and never changes: one query per process, not per score.
    std::call_once(serverKeyOnce_, [this] { serverKey_ = store_.serverKey(); });
    return hmacSha256Hex(serverKey_, "install:" + installId);
}

void LiveServer::liveRoutes() {
    httplib::Server& http = *http_;
    auto json = [](httplib::Response& res, int status, const nlohmann::json& body) {
        res.status = status;
        res.set_header("Cache-Control", "no-store");
        res.set_content(body.dump(), "application/json");
    };

    // First start of an install: it gets its secret once; a second claim of the id is refused.
    http.Post(kInstallsPath, [this, json](const httplib::Request& req, httplib::Response& res) {
        std::string why;
        auto reg = parseRegistration(req.body, &why);
        if (!reg) return json(res, 400, {{"error", why}});
        // Counted like an install's submissions, under a name no install id can have.
        const std::int64_t t = now();
        if (store_.recordSubmission("registrations", t - 60, t) >=
            options_.maxRegistrationsPerMinute)
            return json(res, 429, {{"error", "too many new installs; try later"}});
        nlohmann::json body = nlohmann::json::parse(req.body, nullptr, false);
        std::int64_t first = t;
        if (auto it = body.find("firstStart"); it != body.end() && it->is_number_integer())
            first = std::clamp(it->get<std::int64_t>(), options_.earliestStart, t);
        if (!store_.addInstall(reg->installId, first))
            return json(res, 409, {{"error", "this install is known"}});
        json(res, 201, {{"secret", installSecret(reg->installId)}});
    });

    http.Post(kScoresPath, [this, json](const httplib::Request& req, httplib::Response& res) {
        // Counted before anything is read, so a flood of bad tries is held back too.
        if (!withinAddressLimit(req, res, "scores", options_.maxScoresPerAddressPerHour, 3600))
            return;
        std::string why;
        auto score = parseScoreSubmission(req.body, &why);
        if (!score) return json(res, 400, {{"error", why}});
        std::optional<std::int64_t> since = store_.installSince(score->installId);
        const std::string signature = req.get_header_value(kSignatureHeader);
        if (!since ||
            !sameSecret(signature, hmacSha256Hex(installSecret(score->installId), req.body)))
            return json(res, 401, {{"error", "not signed by a known install"}});
        const std::int64_t t = now();
        const char* refusal = nullptr;
        if (score->at > t + options_.clockSlackSeconds)
            refusal = "a score from the future";
        else if (score->score < kStartIQ || score->score > mostIQAfter(daysPlayed(*since, t)))
            refusal = "a score the days played do not allow";
        // One transaction: the try is counted, and kept when it is allowed and under the limit.
        Store::ScoreTry tried =
            store_.submitScore(score->board, score->installId, score->score, std::min(score->at, t),
                               t - 3600, t, options_.maxScoresPerHour, refusal == nullptr);
        if (tried.result == Store::ScoreResult::TooMany)
            return json(res, 429, {{"error", "too many scores this hour"}});
        if (refusal) return json(res, 422, {{"error", refusal}});
        json(res, 200,
             {{"rank", tried.mine ? tried.mine->rank : 0},
              {"best", tried.mine ? tried.mine->score : 0}});
    });

    http.Get(kLeaderboardPath, [this, json](const httplib::Request& req, httplib::Response& res) {
        const std::string board = req.get_param_value("board");
        const std::string install = req.get_param_value("install");
        if (!validBoardId(board)) return json(res, 400, {{"error", "board is not an identifier"}});
        int top = 10;
        if (req.has_param("top")) {
            const std::string t = req.get_param_value("top");
            top = t.size() <= 3 && !t.empty() &&
                          t.find_first_not_of("0123456789") == std::string::npos
                      ? std::stoi(t)
                      : 0;
            if (top < 1 || top > 100) return json(res, 400, {{"error", "top is 1 to 100"}});
        }
        // Players are shown by a tag made from their id, never by the id itself.
        auto entry = [&](const RankedScore& r) {
            return nlohmann::json{{"rank", r.rank},
                                  {"score", r.score},
                                  {"player", "#" + sha256Hex(r.installId).substr(0, 6)},
                                  {"you", r.installId == install}};
        };
        nlohmann::json out{{"board", board}, {"top", nlohmann::json::array()}, {"you", nullptr}};
        for (const RankedScore& r : store_.topScores(board, top)) out["top"].push_back(entry(r));
        if (validInstallId(install))
            if (auto mine = store_.scoreOf(board, install)) out["you"] = entry(*mine);
        json(res, 200, out);
    });

    // A batch is stored once under its key: a retry of a batch that arrived answers as a success
    // and stores nothing more.
    http.Post(kAnalyticsPath, [this, json](const httplib::Request& req, httplib::Response& res) {
        if (!withinAddressLimit(req, res, "analytics", options_.maxAnalyticsPerAddressPerMinute,
                                60))
            return;
        const std::string key = req.get_header_value(kBatchKeyHeader);
        const std::string install = req.get_header_value(kInstallHeader);
        if (!validBatchKey(key)) return json(res, 400, {{"error", "no valid Idempotency-Key"}});
        if (!validInstallId(install)) return json(res, 400, {{"error", "no valid install id"}});
        std::string why;
        auto lines = parseAnalyticsBatch(req.body, &why);
        if (!lines) return json(res, 400, {{"error", why}});
        bool fresh = store_.addAnalyticsBatch(key, install, *lines, now());
        json(res, 200, {{"accepted", fresh ? lines->size() : 0}, {"duplicate", !fresh}});
    });
}

}  // namespace tb::server
