// The kits a test plugs into the world rig's options: a loopback time and settings server,
// the test ad network answering at once, recording analytics, a review service on a script,
// and the real web, remote-settings and review kits on a loopback server.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "content/MainScene.h"
#include "content/panels/IQPanel.h"
#include "flow/shared/GameData.h"
#include "kits/curl_web.h"
#include "kits/remote_settings_http.h"
#include "kits/test_ad_network.h"
#include "platform/analytics.h"
#include "platform/remote_settings.h"
#include "platform/review.h"
#include "platform/ui.h"
#include "services/Ads.h"
#include "tests/support/loopback_server.h"
#include "tests/support/world_rig.h"

namespace tb {

class MyDailyRewards;

// ---------------------------------------------------------------------------------------------
// Server time and remote settings for the home screen and the IQ panel

// The remote-settings kit, counting the fetches it has completed.
class CountedRemoteSettings : public HttpRemoteSettings {
  public:
    void attach(World& world) override;
    int taken = 0;
};

// The game's web on a loopback server: every time fetch gets "ok" with the Date header of the
// day set, and, once a document is given, the remote settings are served too.
class HomeServer {
  public:
    explicit HomeServer(const std::string& date) { setDate(date); }
    void setDate(const std::string& date);
    // Every answer from now on comes this late.
    void delay(std::chrono::milliseconds d);
    std::string url() const { return server_.url("/time"); }
    std::size_t fetches() const { return server_.requestCount("/time"); }
    // A remote settings document (JSON) for the settings kit of the world.
    void serveSettings(const std::string& document);
    // The world's web, its time address and, with a document, its remote settings.
    void into(WorldRig::Options& o);
    // Frames (real time passing) until the remote settings have been taken in.
    bool waitForSettings(WorldRig& w);

  private:
    void serve();
    std::string date_;
    std::chrono::milliseconds delay_{0};
    LoopbackServer server_;
    CurlWeb web_;
    std::unique_ptr<CountedRemoteSettings> remote_;
};

// A build with ads and the test ad network answering at once, for the worlds built while it
// lives: a rewarded video is ready a frame after start-up.
class VideoReady {
  public:
    VideoReady();
    ~VideoReady();
    void into(WorldRig::Options& o) { o.kits.ads = &network; }
    TestAdNetwork network;
};

// "Fri, 18 Dec 2026 00:49:28 GMT" for a day of December 2026 at that hour (UTC).
std::string DecemberDate(int day, int hour = 1);

// The server time of the ad manager's object.
MyDailyRewards& DailyRewards(WorldRig& w);
// Frames (with real time passing) until the server time has been fetched and every fetch has
// ended; false if that never happened within a few seconds.
bool WaitForServerTime(WorldRig& w);

std::string TextOf(WorldRig& w, Text* text);
Color ColorOf(const std::vector<Image*>& strip, int k);

// The scene's IQ panel, whose widgets the IQ tests read.
inline content::IQPanelView& IQOf(Game& game) {
    return *game.world().findAny("IQUI")->getComponent<content::IQPanelView>();
}

// ---------------------------------------------------------------------------------------------
// The ad manager on the test ad network

// Events as short texts: "login" for a design event, "Request Interstitial Admob Null" for an
// ad event.
class RecordingAnalytics : public GameAnalytics {
  public:
    void initialize() override { ++initializations; }
    void designEvent(const std::string& name) override { events.push_back(name); }
    void adEvent(AdAction action, AdType type, const std::string& network,
                 const std::string& placement) override {
        events.push_back(std::string(adActionName(action)) + " " + adTypeName(type) + " " +
                         network + " " + placement);
    }
    Event<>& remoteConfigsUpdated() override { return updated; }
    std::optional<std::string> remoteConfigValue(std::string_view key) const override {
        auto it = remote.find(std::string(key));
        if (it == remote.end()) return std::nullopt;
        return it->second;
    }

    int initializations = 0;
    std::vector<std::string> events;
    std::map<std::string, std::string> remote;
    Event<> updated;
};

// Sets the build flag for the worlds built while it lives.
struct BuildFlagScope {
    explicit BuildFlagScope(bool noAds) { GameData::build.isNoAdPackage = noAds; }
    ~BuildFlagScope() { GameData::build = GameData::BuiltWith(); }
};

struct AdKitsConfig {
    bool noAds = false;
    TestAdNetworkSettings network = [] {
        TestAdNetworkSettings s;
        s.loadDelaySeconds = 0;  // answers on the next frame
        return s;
    }();
    Services kits;  // more kits (analytics is the recording one unless given)
    std::vector<std::pair<std::string, std::string>> settings;
    Web* web = nullptr;
    std::function<void(WorldRig&)> beforeScene;
};

// The build flag, the test ad network and the recording analytics for a main scene built from
// options(); made before the world and dropped after it.
struct AdKits {
    using Config = AdKitsConfig;

    AdKits() : AdKits(Config{}) {}
    explicit AdKits(Config c);
    // The main scene on these kits, no frame run yet.
    WorldRig::Options options();

    Config config;
    BuildFlagScope flags;
    TestAdNetwork network;
    RecordingAnalytics analytics;
};

// Frames until the three ads have loaded (or failed their way out).
inline void SettleAds(WorldRig& w, int frames = 10) {
    w.frames(frames);
}

// ---------------------------------------------------------------------------------------------
// Cross promotion: remote settings, house-ad videos and reviews on a loopback server

class DesignEventRecorder : public GameAnalytics {
  public:
    void initialize() override {}
    void designEvent(const std::string& name) override { design.push_back(name); }
    void adEvent(AdAction, AdType, const std::string&, const std::string&) override {}
    Event<>& remoteConfigsUpdated() override { return updated_; }
    std::optional<std::string> remoteConfigValue(std::string_view) const override {
        return std::nullopt;
    }
    int count(const std::string& name) const {
        int n = 0;
        for (const auto& d : design) n += d == name ? 1 : 0;
        return n;
    }
    std::vector<std::string> design;

  private:
    Event<> updated_;
};

// The remote-settings kit with every completion's origin written down.
class WatchedRemoteSettings : public HttpRemoteSettings {
  public:
    void attach(World& world) override {
        HttpRemoteSettings::attach(world);
        origins.clear();
        addFetchCompleted([this](const ConfigResponse& r) { origins.push_back(r.requestOrigin); },
                          this);
    }
    std::vector<ConfigOrigin> origins;
};

// A review service whose answers a test chooses; it counts what the game asked of it.
class ScriptedReview : public Review {
  public:
    ReviewErrorCode cardError = ReviewErrorCode::NoError;
    int clients = 0, cardRequests = 0, launches = 0;
    std::shared_ptr<ReviewLaunch> lastLaunch;  // completed by the test

    std::unique_ptr<ReviewClient> createClient() override;
};

struct ServiceKitsOptions {
    // The remote settings document served at /settings.json; empty: nothing is served there.
    std::string remoteDocument;
    // Sets up the server's other answers before the game starts (its url() is known then).
    std::function<void(LoopbackServer&)> serve;
    bool serverDown = false;       // the settings address points where nothing listens
    bool noRemoteAddress = false;  // the settings address is not set: the feature is off
    std::vector<std::pair<std::string, std::string>> settings;
    std::uint64_t seed = 1;
    // What asks whether a downloaded file plays; none: only its first bytes are looked at.
    VideoDecoder* video = nullptr;
};

// The loopback server, the real web and remote-settings kits, recorded analytics and a
// scripted review for a main scene built from options(); made before the world, dropped after.
class ServiceKits {
  public:
    explicit ServiceKits(ServiceKitsOptions options = {});
    ServiceKits(const ServiceKits&) = delete;
    ServiceKits& operator=(const ServiceKits&) = delete;

    // The main scene on these kits, no frame run yet.
    WorldRig::Options options();
    LoopbackServer& server() { return server_; }
    DesignEventRecorder& analytics() { return analytics_; }
    WatchedRemoteSettings& remote() { return remote_; }
    ScriptedReview& review() { return review_; }

    // Steps the world's frames until the settings have been taken in and no download is
    // running.
    bool settle(WorldRig& w, int maxSeconds = 20);

    // The shipped test video, as bytes.
    static std::string testVideo();

  private:
    ServiceKitsOptions options_;
    LoopbackServer server_;
    CurlWeb web_;
    DesignEventRecorder analytics_;
    WatchedRemoteSettings remote_;
    ScriptedReview review_;
};

}  // namespace tb
