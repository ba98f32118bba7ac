// The ad manager: banner, interstitial and rewarded videos with pacing and retries, and the hub
// that starts the analytics, push-messaging, social and game-services kits.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "platform/ads.h"
#include "platform/analytics.h"
#include "platform/cloud_messaging.h"
#include "platform/event.h"
#include "platform/scene.h"
#include "platform/social.h"
#include "time/DateTime.h"

class MyAds;
class MyMoreGames;
class MyReviewManager;
namespace tb {
class MyDailyRewards;
}

// The placement a rewarded video is shown for; the reward receiver grants by it.
enum class AdPlacement : std::int32_t { Null = 0, Skip = 1, Unlock = 2, GetGift = 3 };
const char* AdPlacementName(AdPlacement placement);

class Ads : public tb::Component {
  public:
    static inline Ads* instance = nullptr;

    // Fixed values handed to the services.
    static constexpr const char* kNetworkName = "Admob";
    static constexpr const char* kRemoteAdsRateKey = "adsRate";
    static constexpr const char* kAppUserId = "uber_user_510";
    static constexpr const char* kSignUpMethod = "Google";
    static constexpr std::int64_t kSessionTimeoutSeconds = 30 * 60;
    // Setting keys of the deployment.
    static constexpr const char* kTestDeviceIdKey = "adTestDeviceId";

    std::int32_t ShowSkipBtnTime = 60;
    tb::DateTime date1;
    tb::DateTime date2;
    std::int32_t adsRate = 0;
    AdPlacement currentAdPlacement = AdPlacement::Null;

    // One event per ad-kit callback.
    tb::Event<> OnBannerAdLoadedEvent;
    tb::Event<> OnBannerAdFailedToLoadEvent;
    tb::Event<> OnBannerAdOpeningEvent;
    tb::Event<> OnBannerAdClosedEvent;
    tb::Event<> OnInterstitialAdLoadedEvent;
    tb::Event<> OnInterstitialAdFailedToLoadEvent;
    tb::Event<> OnInterstitialAdOpeningEvent;
    tb::Event<> OnInterstitialAdClosedEvent;
    tb::Event<> OnRewardedAd1LoadedEvent;
    tb::Event<> OnRewardedAd1FailedToLoadEvent;
    tb::Event<> OnRewardedAd1OpeningEvent;
    tb::Event<> OnRewardedAd1FailedToShowEvent;
    tb::Event<> OnRewardedAd1ClosedEvent;
    // The earned reward: the game flow's reward receiver listens here besides the manager.
    tb::Event<> OnUserEarnedRewardEvent;

    std::int32_t TryRequestRewardAd1Count = 3;
    std::int32_t TryRequestInterstitialCount = 3;
    std::int32_t TryRequestBannerCount = 3;

    std::shared_ptr<tb::BannerView> bannerView;
    std::shared_ptr<tb::InterstitialAd> interstitialAd;
    std::shared_ptr<tb::RewardedAd> rewardedAd1;

    MyAds* myAds = nullptr;
    MyMoreGames* myMoreGames = nullptr;
    tb::MyDailyRewards* myDailyRewards = nullptr;
    MyReviewManager* myReviewManager = nullptr;

    // Services of the push-messaging part.
    tb::DependencyStatus dependencyStatus = tb::DependencyStatus::UnavailableOther;
    std::string topic = "TestTopic";

    // Ad unit identifiers and the test device, from the settings at creation when left empty.
    std::string bannerAdUnitId;
    std::string interstitialAdUnitId;
    std::string rewardedAdUnitId;
    std::string testDeviceId;

    void onCreate() override;
    void onShow() override;
    void onStart() override;
    void onDestroy() override;

    // Ads.
    void ShowBanner();
    void HideBanner();
    bool HasInterstitialAd();
    void ShowInterstitialAd();
    bool HasRewardedAd();
    void ShowRewardedAd();
    bool ShouldShowAds();
    bool IsTabletDevice();

    void InitAdsSDK();
    void HandleInitCompleteAction();
    void RequestBannerAd();
    void RequestAndLoadInterstitialAd();
    void RequestAndLoadRewardedAd1();
    tb::AdRequest CreateAdRequest();

    // Handlers of the 14 events.
    void OnBannerAdLoaded();
    void OnBannerAdFailedToLoad();
    void OnBannerAdOpening();
    void OnBannerAdClosed();
    void OnInterstitialAdLoaded();
    void OnInterstitialAdFailedToLoad();
    void OnInterstitalAdOpening();
    void OnInterstitialAdClosed();
    void OnRewardedAd1Loaded();
    void OnRewardedAd1FailedToLoad();
    void OnRewardedAd1FailedToShow();
    void OnRewardedAd1Opening();
    void OnRewardedAd1Closed();
    void OnUserEarnedReward();

    // Analytics, push messaging, social and game services.
    void InitCloudSDK();
    void InitializeCloud();
    void InitSocialSDK();
    void InitCallback();
    void OnHideGame(bool isGameShown);
    void ShareSocial();
    void ShareCallback(const tb::ShareResult& result);
    void TryLogin();
    void ShowCJUI();
    void MyOnRemoteConfigsUpdateFunction();
    bool LogTaskCompletion(const tb::ServiceTask& task, const std::string& operation);
    void OnMessageReceived(const tb::CloudMessage& e);
    void OnTokenReceived(const std::string& token);
    void ToggleTokenOnInit();

    // The last text LogTaskCompletion formed for a service error (never shown).
    const std::string& lastTaskErrorText() const { return lastTaskErrorText_; }

  private:
    tb::DateTime localNow() const;
    void adEvent(tb::AdAction action, tb::AdType type);
    // Wraps a kit callback so that it does nothing once this manager is gone.
    template <class F>
    auto guarded(F f) {
        return [life = std::weak_ptr<int>(life_), f](auto&&... args) {
            if (life.lock()) f(std::forward<decltype(args)>(args)...);
        };
    }

    std::shared_ptr<int> life_ = std::make_shared<int>(0);
    bool enabled_ = false;
    std::string lastTaskErrorText_;
};
