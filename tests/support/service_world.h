// The main scene for the cross-promotion tests: a loopback server for the remote settings and
// the videos, the real web, remote-settings and review kits, and recorded analytics.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "content/MainScene.h"
#include "kits/curl_web.h"
#include "kits/remote_settings_http.h"
#include "platform/analytics.h"
#include "platform/remote_settings.h"
#include "platform/review.h"
#include "tests/support/headless_world.h"
#include "tests/support/loopback_server.h"
#include "tests/support/temp_dir.h"

namespace tb {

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

struct ServiceWorldOptions {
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

class ServiceWorld {
  public:
    explicit ServiceWorld(ServiceWorldOptions options = {});

    HeadlessWorld& hw() { return *hw_; }
    World& world() { return hw_->world(); }
    LoopbackServer& server() { return server_; }
    DesignEventRecorder& analytics() { return analytics_; }
    WatchedRemoteSettings& remote() { return remote_; }
    ScriptedReview& review() { return review_; }
    const std::string& folder() const { return dir_.path(); }

    // Steps frames until the settings have been taken in and no download is running.
    bool settle(int maxSeconds = 20);
    // A restart of the app on the same data folder, with the server answering as it does now.
    void restart();

    // The shipped test video, as bytes.
    static std::string testVideo();

  private:
    TempDir dir_{"tipbox-services"};
    LoopbackServer server_;
    CurlWeb web_;
    DesignEventRecorder analytics_;
    WatchedRemoteSettings remote_;
    ScriptedReview review_;
    std::unique_ptr<HeadlessWorld> hw_;
};

}  // namespace tb
