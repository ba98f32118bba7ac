// A headless main scene with the ad manager on a chosen build flag, the test ad network and a
// recording analytics kit, for the ad manager's suites.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "content/MainScene.h"
#include "flow/shared/GameData.h"
#include "kits/test_ad_network.h"
#include "platform/analytics.h"
#include "services/Ads.h"
#include "tests/support/headless_world.h"

namespace tb {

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

struct AdsRigConfig {
    bool noAds = false;
    TestAdNetworkSettings network = [] {
        TestAdNetworkSettings s;
        s.loadDelaySeconds = 0;  // answers on the next frame
        return s;
    }();
    Services kits;  // more kits (analytics is the recording one unless given)
    std::vector<std::pair<std::string, std::string>> settings;
    Web* web = nullptr;
    std::function<void(HeadlessWorld&)> beforeScene;
};

struct AdsRig {
    using Config = AdsRigConfig;

    AdsRig() : AdsRig(Config{}) {}
    explicit AdsRig(Config c) : flags(c.noAds), network(c.network) {
        HeadlessWorld::Options o;
        o.scene = buildMainScene;
        o.sceneName = kMainSceneName;
        o.kits = c.kits;
        o.kits.ads = &network;
        if (!o.kits.analytics) o.kits.analytics = &analytics;
        o.settings = c.settings;
        o.web = c.web;
        o.beforeScene = c.beforeScene;
        hw = std::make_unique<HeadlessWorld>(std::move(o));
    }

    Ads& ads() { return *Ads::instance; }
    World& world() { return hw->world(); }
    // Frames until the three ads have loaded (or failed their way out).
    void settle(int frames = 10) { hw->stepFrames(frames); }

    BuildFlagScope flags;
    TestAdNetwork network;
    RecordingAnalytics analytics;
    std::unique_ptr<HeadlessWorld> hw;
};

}  // namespace tb
