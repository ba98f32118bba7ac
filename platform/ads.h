// The mobile ads kit: banner, interstitial and rewarded ad objects, set-up and the game-loop
// executor.
//
//   auto ad = world().ads().createInterstitial(unitId);
//   ad->onAdLoaded = [this] { ... };   // delivered on the game loop
//   ad->loadAd(AdRequest{{"game"}});
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/kit.h"

namespace tb {

// A request for one ad.
struct AdRequest {
    std::vector<std::string> keywords;
};

// What the kit is told about the audience and the test devices.
struct RequestConfiguration {
    enum class ChildDirected { Unspecified, True, False };
    ChildDirected tagForChildDirectedTreatment = ChildDirected::Unspecified;
    std::vector<std::string> testDeviceIds;
};

// Emulators count as test devices under this marker.
inline constexpr const char* kSimulatorTestDevice = "SIMULATOR";

enum class AdPosition { Bottom, Top };

// A banner size in device-independent units; width -1 means the full width of the screen.
struct AdSize {
    int width = -1;
    int height = 50;
    // An anchored adaptive banner of full screen width for the current orientation.
    static AdSize fullWidthAdaptive() { return {-1, 0}; }
};

// A banner strip. The kit shows it as soon as its ad has loaded.
class BannerView {
  public:
    virtual ~BannerView() = default;
    std::function<void()> onAdLoaded, onAdFailedToLoad, onAdOpening, onAdClosed;
    virtual void loadAd(const AdRequest& request) = 0;
    virtual void show() = 0;
    virtual void hide() = 0;
    virtual void destroy() = 0;
};

// A full-screen ad shown between levels.
class InterstitialAd {
  public:
    virtual ~InterstitialAd() = default;
    std::function<void()> onAdLoaded, onAdFailedToLoad, onAdOpening, onAdClosed;
    virtual void loadAd(const AdRequest& request) = 0;
    virtual bool isLoaded() const = 0;
    virtual void show() = 0;
    virtual void destroy() = 0;
};

// A full-screen video that earns its viewer a reward when watched to the end.
class RewardedAd {
  public:
    virtual ~RewardedAd() = default;
    std::function<void()> onAdLoaded, onAdFailedToLoad, onAdOpening, onAdFailedToShow, onAdClosed,
        onUserEarnedReward;
    virtual void loadAd(const AdRequest& request) = 0;
    virtual bool isLoaded() const = 0;
    virtual void show() = 0;
};

// Every callback of the kit and of its ad objects arrives on the game loop. Ad objects are
// shared: the kit keeps only weak hold of them, so dropping one silences its callbacks.
class AdsKit : public WorldKit {
  public:
    // While a full-screen ad shows, the game is paused as an app in the background is.
    virtual void setPauseOnBackground(bool pause) = 0;
    virtual void setRequestConfiguration(const RequestConfiguration& configuration) = 0;
    virtual void initialize(std::function<void()> onComplete) = 0;
    // Runs the call on the game loop's next update.
    virtual void runOnGameLoop(std::function<void()> call) = 0;
    virtual std::shared_ptr<BannerView> createBanner(const std::string& adUnitId, AdSize size,
                                                     AdPosition position) = 0;
    virtual std::shared_ptr<InterstitialAd> createInterstitial(const std::string& adUnitId) = 0;
    virtual std::shared_ptr<RewardedAd> createRewarded(const std::string& adUnitId) = 0;
};

}  // namespace tb
