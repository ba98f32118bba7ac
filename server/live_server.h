// tipbox-server's HTTP side: the game's addresses over cpp-httplib, every answer from the store.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "server/client_address.h"
#include "server/store.h"

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace tb::server {

// The paths the game asks (the game's --server makes its addresses from the same ones).
inline constexpr const char* kRemoteSettingsPath = "/tipbox/remote-settings.json";
inline constexpr const char* kLevelTextPath = "/tipbox/LevelConfig.txt";
inline constexpr const char* kAnalyticsConfigPath = "/tipbox/analytics-config.json";
inline constexpr const char* kTimePath = "/tipbox/time";
inline constexpr const char* kVideosPath = "/tipbox/videos/";
inline constexpr const char* kInstallsPath = "/tipbox/installs";
inline constexpr const char* kScoresPath = "/tipbox/scores";
inline constexpr const char* kLeaderboardPath = "/tipbox/leaderboard";
inline constexpr const char* kAnalyticsPath = "/tipbox/analytics";
// The header that carries a submission's HMAC-SHA-256 (hex) under the install's secret.
inline constexpr const char* kSignatureHeader = "X-Tipbox-Signature";
inline constexpr const char* kInstallHeader = "X-Tipbox-Install";
inline constexpr const char* kBatchKeyHeader = "Idempotency-Key";
inline constexpr const char* kTeamPath = "/team";
inline constexpr const char* kSessionCookie = "tipbox_session";
inline constexpr std::size_t kMinAdminPasswordLength = 12;
// Connections the kernel queues before the server takes them (the system's somaxconn caps it).
inline constexpr int kListenBacklog = 1024;

struct ServerOptions {
    std::string dataDir;    // videos/ lives under it
    std::string webRoot;    // the browser build, served at "/"; empty: none
    std::string publicUrl;  // put before the store's "/..." addresses; empty: the bound address
    std::size_t maxBodyBytes = 256 * 1024;
    std::function<std::int64_t()> now;    // unix seconds; empty: the system clock
    bool logRequests = true;              // one line per request on stderr (method, path, status)
    int maxScoresPerHour = 30;            // per install
    int maxRegistrationsPerMinute = 600;  // new installs, from everyone together
    // Per client address (counted by each process; 0: no limit). Generous: many players may
    // share one address behind a carrier's or a school's NAT.
    int maxScoresPerAddressPerHour = 600;
    int maxAnalyticsPerAddressPerMinute = 600;  // batches
    // Peers whose X-Forwarded-For names the client (addresses or networks, "10.0.0.0/8");
    // from any other peer the header is ignored.
    std::vector<std::string> trustedProxies;
    // Threads serving connections; a kept-alive connection holds one while it is open.
    int threads = 64;
    // No install began before the game was out: a claimed first start earlier is taken as this.
    std::int64_t earliestStart = 1767225600;  // 2026-01-01
    std::int64_t clockSlackSeconds = 300;     // how far a player's clock may run ahead
    std::int64_t sessionSeconds = 12 * 3600;  // a team login lasts this long
    int maxLoginsPerMinute = 10;              // attempts, right or wrong, from anyone
    // How long a process keeps the settings documents it rendered (0: asks the store each
    // time). Another process's change shows within this; this process's team page at once.
    int documentCacheMs = 1000;
};

class LiveServer {
  public:
    LiveServer(Store& store, ServerOptions options);
    ~LiveServer();
    LiveServer(const LiveServer&) = delete;
    LiveServer& operator=(const LiveServer&) = delete;

    // Binds host:port (0: a free port); the port, or -1 with error() set.
    int bind(const std::string& host, int port);
    // Serves until stop(); returns false when the socket failed.
    bool run();
    void stop();
    const std::string& error() const { return error_; }
    const std::string& publicUrl() const { return options_.publicUrl; }
    std::string videosDir() const;

  private:
    void routes();
    void liveRoutes();
    void teamRoutes();
    std::string installSecret(const std::string& installId);
    // The request's client address (see clientAddress).
    std::string clientOf(const httplib::Request& req) const;
    // Counts the request against its address's limit; false (429 and Retry-After set) when
    // it is past it.
    bool withinAddressLimit(const httplib::Request& req, httplib::Response& res,
                            std::string_view kind, int limit, int windowSeconds);
    std::int64_t now() const;

    Store& store_;
    ServerOptions options_;
    std::unique_ptr<httplib::Server> http_;
    std::string error_;
    struct CachedDocument {
        std::mutex mutex;
        std::string body;
        std::int64_t untilMs = 0;      // steady clock
        bool refreshing = false;       // a request is rendering it afresh
        std::uint64_t generation = 0;  // counts the team page's changes
    };
    CachedDocument documents_[2];  // remote settings, analytics values
    std::string documentBody(CachedDocument& cache, std::string_view name);
    void forgetDocuments();
    TrustedProxies proxies_;
    AddressLimits addressLimits_;
    std::once_flag serverKeyOnce_;
    std::string serverKey_;
};

}  // namespace tb::server
