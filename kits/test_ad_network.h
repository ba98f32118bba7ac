// A test ad network anyone can run: ads load after a short delay (or fail, by the settings),
// every callback comes on the game loop, and full-screen ads show as an overlay that pauses
// the game; the banner is a strip at the bottom of the canvas.
#pragma once

#include <cstdint>
#include <memory>
#include <random>
#include <string>

#include "platform/ads.h"

namespace tb {

class Settings;
class GameObject;

struct TestAdNetworkSettings {
    static constexpr const char* kFillRateKey = "testAds.fillRate";
    static constexpr const char* kLoadDelayKey = "testAds.loadDelay";
    static constexpr const char* kFailLoadsKey = "testAds.failLoads";
    static constexpr const char* kSeedKey = "testAds.seed";

    float fillRate = 1.0f;          // share of loads that fill, 0..1
    float loadDelaySeconds = 1.0f;  // real time from a load to its answer
    int failLoads = 0;              // the first this many loads fail whatever the fill rate
    std::uint32_t seed = 1;         // of the fill draws
    float interstitialCloseAfter = 2.0f;
    float rewardedSeconds = 5.0f;

    static TestAdNetworkSettings fromSettings(const Settings& settings);
};

class TestAdNetwork : public AdsKit {
  public:
    enum class Showing { None, Interstitial, Rewarded };

    explicit TestAdNetwork(TestAdNetworkSettings settings = {});
    ~TestAdNetwork() override;

    void detach() override;
    void setPauseOnBackground(bool pause) override { pauseOnBackground_ = pause; }
    void setRequestConfiguration(const RequestConfiguration& configuration) override {
        configuration_ = configuration;
    }
    void initialize(std::function<void()> onComplete) override;
    void runOnGameLoop(std::function<void()> call) override;
    std::shared_ptr<BannerView> createBanner(const std::string& adUnitId, AdSize size,
                                             AdPosition position) override;
    std::shared_ptr<InterstitialAd> createInterstitial(const std::string& adUnitId) override;
    std::shared_ptr<RewardedAd> createRewarded(const std::string& adUnitId) override;

    // What tests and tools look at.
    bool initialized() const { return initialized_; }
    bool pauseOnBackground() const { return pauseOnBackground_; }
    const RequestConfiguration& requestConfiguration() const { return configuration_; }
    const TestAdNetworkSettings& settings() const { return settings_; }
    int loadsRequested() const { return loads_; }
    int bannersCreated() const { return bannersCreated_; }
    Showing showing() const { return showing_; }
    // The full-screen overlay while an ad shows.
    GameObject* overlay() const { return overlay_; }
    // The banner strip on screen (loaded, not hidden).
    bool bannerVisible() const;

    // Used by the ad objects and the overlay.
    struct Impl;
    Impl& impl() { return *impl_; }

  private:
    friend struct Impl;
    TestAdNetworkSettings settings_;
    RequestConfiguration configuration_;
    bool pauseOnBackground_ = false;
    bool initialized_ = false;
    int loads_ = 0;
    int bannersCreated_ = 0;
    Showing showing_ = Showing::None;
    GameObject* overlay_ = nullptr;
    std::unique_ptr<Impl> impl_;
};

}  // namespace tb
