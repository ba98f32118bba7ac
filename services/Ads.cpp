// The ad manager: creation and start-up, ad requests with retries, pacing, analytics events,
// and the start of the push-messaging, social and game-services kits.
#include "services/Ads.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "flow/shared/ConstData.h"
#include "flow/shared/GameData.h"
#include "platform/device.h"
#include "platform/game_services.h"
#include "platform/log.h"
#include "platform/settings.h"
#include "services/MyAds.h"
#include "services/MyMoreGames.h"
#include "services/MyReviewManager.h"
#include "time/MyDailyRewards.h"

using namespace tb;

// Runs a single ad manager that survives scene loads and keeps a banner, an interstitial and a
// rewarded video loaded. onCreate claims the instance, onShow connects the handlers to the
// manager's own events, and onStart starts the kits. Kit callbacks raise those events, and the
// handlers then report to analytics, retry failed loads and request the next ad. Game flows ask a
// Has method before the matching Show method, with interstitials spaced by date1 and adsRate. When
// GameData::isNoAdPackage is set, ads and push messaging are not started, but analytics, social
// and game services still are.
const char* AdPlacementName(AdPlacement placement) {
    switch (placement) {
        case AdPlacement::Null:
            return "Null";
        case AdPlacement::Skip:
            return "Skip";
        case AdPlacement::Unlock:
            return "Unlock";
        case AdPlacement::GetGift:
            return "GetGift";
    }
    return "Null";
}

namespace {

// A decimal 32-bit integer with an optional sign and nothing else: "45" reads, "4.5", "" and
// "45s" do not.
bool parseInt32(const std::string& text, std::int32_t& out) {
    // out is written just before the true return, so a failed read leaves the caller's value as it
    // was. A sign with no digits after it is refused.
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    if (i >= text.size()) return false;
    std::int64_t v = 0;
    for (; i < text.size(); ++i) {
        char c = text[i];
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
        // Stopping here keeps v small enough that the next multiplication by 10 cannot overflow 64
        // bits. The extra 1 lets "-2147483648" through: its digits reach 2147483648, one above the
        // 32-bit maximum, and become the minimum once negated.
        if (v > static_cast<std::int64_t>(std::numeric_limits<std::int32_t>::max()) + 1)
            return false;
    }
    if (negative) v = -v;
    // Catches what the loop's looser bound allowed: "2147483648" without a minus sign gets this
    // far and is refused here.
    if (v < std::numeric_limits<std::int32_t>::min() ||
        v > std::numeric_limits<std::int32_t>::max())
        return false;
    out = static_cast<std::int32_t>(v);
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Creation, enabling and start-up

void Ads::onCreate() {
    // A duplicate leaves before it reads settings or becomes the kits' overlay host. onShow,
    // onStart and onDestroy compare instance with this for the same reason, so a duplicate neither
    // starts the kits nor clears the first manager's state.
    if (instance && instance != this) {
        // A later scene brought a second ad manager: the first one stays.
        world().destroy(gameObject());
        return;
    }
    instance = this;
    gameObject().setKeepAcrossLoads(true);
    world().setTargetFrameRate(-1);

    myAds = gameObject().getComponent<MyAds>();
    myMoreGames = gameObject().getComponent<MyMoreGames>();
    myDailyRewards = gameObject().getComponent<MyDailyRewards>();
    myReviewManager = gameObject().getComponent<MyReviewManager>();

    const Settings& settings = world().settings();
    // An ad unit id already set on the component wins; otherwise the settings are read, with the
    // ConstData value as the fallback. The other two ad units follow the same order.
    if (bannerAdUnitId.empty())
        bannerAdUnitId = settings.getString(ConstData::kBannerAdIdKey, ConstData::bannerAdId);
    if (interstitialAdUnitId.empty())
        interstitialAdUnitId =
            settings.getString(ConstData::kInterstitialAdIdKey, ConstData::interstitialAdId);
    if (rewardedAdUnitId.empty())
        rewardedAdUnitId = settings.getString(ConstData::kRewardedAdIdKey, ConstData::rewardedAdId);
    if (testDeviceId.empty()) testDeviceId = settings.getString(kTestDeviceIdKey);

    // The kits draw their screens on this kept object, so they outlive scene loads with it.
    world().ads().setOverlayHost(&gameObject());
    world().social().setOverlayHost(&gameObject());
    world().gameServices().setOverlayHost(&gameObject());
}

void Ads::onShow() {
    // enabled_ is set once, so showing the object again does not add the listeners a second time.
    // Doubled listeners would report each ad event twice and use up two retries per failure.
    if (enabled_ || instance != this) return;
    enabled_ = true;
    // The events stand between the kit and the handlers: a request method wires the kit's callback
    // to invoke the event, and the event calls the handler. These listeners must be in place
    // before an ad request gives its result, or retries and reports for it are lost.
    OnBannerAdLoadedEvent.add([this] { OnBannerAdLoaded(); }, this);
    OnBannerAdFailedToLoadEvent.add([this] { OnBannerAdFailedToLoad(); }, this);
    OnBannerAdOpeningEvent.add([this] { OnBannerAdOpening(); }, this);
    OnBannerAdClosedEvent.add([this] { OnBannerAdClosed(); }, this);
    OnInterstitialAdLoadedEvent.add([this] { OnInterstitialAdLoaded(); }, this);
    OnInterstitialAdFailedToLoadEvent.add([this] { OnInterstitialAdFailedToLoad(); }, this);
    OnInterstitialAdOpeningEvent.add([this] { OnInterstitalAdOpening(); }, this);
    OnInterstitialAdClosedEvent.add([this] { OnInterstitialAdClosed(); }, this);
    OnRewardedAd1LoadedEvent.add([this] { OnRewardedAd1Loaded(); }, this);
    OnRewardedAd1FailedToLoadEvent.add([this] { OnRewardedAd1FailedToLoad(); }, this);
    OnRewardedAd1OpeningEvent.add([this] { OnRewardedAd1Opening(); }, this);
    OnRewardedAd1FailedToShowEvent.add([this] { OnRewardedAd1FailedToShow(); }, this);
    OnRewardedAd1ClosedEvent.add([this] { OnRewardedAd1Closed(); }, this);
    OnUserEarnedRewardEvent.add([this] { OnUserEarnedReward(); }, this);
    world().analytics().remoteConfigsUpdated().add([this] { MyOnRemoteConfigsUpdateFunction(); },
                                                   this);
}

void Ads::onStart() {
    if (instance != this) return;
    world().setSleepTimeout(-1);
    world().setTimeScale(1.0f);
    // Analytics is initialised ahead of the other kits and of the "login" event sent at the end of
    // this method.
    world().analytics().initialize();
    InitAdsSDK();
    InitCloudSDK();
    InitSocialSDK();
    // Interstitial pacing counts from here. With an adsRate of 45, ShouldShowAds refuses for the
    // first 45 seconds after start, just as it does after an interstitial has been shown.
    date1 = localNow();
    TryLogin();
    world().analytics().designEvent("login");
}

void Ads::onDestroy() {
    // The analytics kit belongs to the world and can outlive this component, so its listener,
    // which captures this, has to be removed by hand. For a duplicate there is nothing to remove.
    world().analytics().remoteConfigsUpdated().removeOwner(this);
    life_.reset();  // every kit callback still on its way now does nothing
    if (instance != this) return;
    instance = nullptr;
    // The ad objects go with the manager; a showing overlay keeps its own hold.
    if (bannerView) bannerView->destroy();
    // Callbacks raised by destroying the ads find life_ already reset, so they cannot request new
    // ads while the manager is going away. Keep the reset ahead of these calls.
    if (interstitialAd) interstitialAd->destroy();
    bannerView.reset();
    interstitialAd.reset();
    rewardedAd1.reset();
}

DateTime Ads::localNow() const {
    const Device& device = world().device();
    return DateTime::fromUnixMicros(device.nowMicros()).toLocalTime(device);
}

// The placement is read from currentAdPlacement at the moment of reporting, so it has to be set
// before the call that reports, such as HasRewardedAd.
void Ads::adEvent(AdAction action, AdType type) {
    world().analytics().adEvent(action, type, kNetworkName, AdPlacementName(currentAdPlacement));
}

bool Ads::IsTabletDevice() {
    const Device& device = world().device();
    // Widened so that no screen size can overflow; for any real screen the sum is the same.
    std::int64_t w = device.screenWidth(), h = device.screenHeight();
    // The screen diagonal in inches decides. 1200 x 1920 at 320 dpi has a diagonal of about 2264
    // pixels, or 7.08 inches, and is a tablet; 1080 x 1920 at the same density gives about 6.88
    // inches and is a phone.
    float diagonalPixels = std::sqrt(static_cast<float>(w * w + h * h));
    float inches = diagonalPixels / device.dpi();  // 0 dpi: infinite, a tablet
    if (inches >= 7.0f) {
        world().log().debug("安卓平板");
        return true;
    }
    world().log().debug("安卓手机");
    return false;
}

// ---------------------------------------------------------------------------------------------
// Start of the ads kit and the requests

void Ads::InitAdsSDK() {
    // With this flag set the kit is never initialised from here, so the three first requests in
    // HandleInitCompleteAction do not happen.
    if (GameData::isNoAdPackage) return;
    AdsKit& kit = world().ads();
    kit.setPauseOnBackground(true);
    RequestConfiguration configuration;
    configuration.tagForChildDirectedTreatment = RequestConfiguration::ChildDirected::Unspecified;
    configuration.testDeviceIds = {kSimulatorTestDevice, testDeviceId};
    // The child-treatment tag and the test devices are handed over before initialize, so they are
    // in place when the first requests go out.
    kit.setRequestConfiguration(configuration);
    kit.initialize(guarded([this] { HandleInitCompleteAction(); }));
}

void Ads::HandleInitCompleteAction() {
    // The first requests are passed to the game loop instead of being made inside the kit's
    // completion callback. The inner step is guarded again because the manager may be destroyed
    // between the two.
    world().ads().runOnGameLoop(guarded([this] {
        RequestBannerAd();
        RequestAndLoadInterstitialAd();
        RequestAndLoadRewardedAd1();
    }));
}

void Ads::RequestBannerAd() {
    // A retry comes through here too, so the old banner is removed first and the new one takes its
    // place at the bottom of the screen.
    if (bannerView) bannerView->destroy();
    bannerView =
        world().ads().createBanner(bannerAdUnitId, AdSize::fullWidthAdaptive(), AdPosition::Bottom);
    // With no banner object there is no callback either, so no retry follows; a later ShowBanner
    // finds bannerView null and requests again.
    if (!bannerView) return;
    // Callbacks are attached before loadAd so that a result arriving early is not missed. The
    // interstitial and rewarded requests keep the same order.
    bannerView->onAdLoaded = guarded([this] { OnBannerAdLoadedEvent.invoke(); });
    bannerView->onAdFailedToLoad = guarded([this] { OnBannerAdFailedToLoadEvent.invoke(); });
    bannerView->onAdOpening = guarded([this] { OnBannerAdOpeningEvent.invoke(); });
    bannerView->onAdClosed = guarded([this] { OnBannerAdClosedEvent.invoke(); });
    bannerView->loadAd(CreateAdRequest());
}

// Replaces the held interstitial with a new one that is still loading. Until that load succeeds,
// HasInterstitialAd answers false. It is called at start-up, after a failed load and after an
// interstitial closes.
void Ads::RequestAndLoadInterstitialAd() {
    if (interstitialAd) interstitialAd->destroy();
    interstitialAd = world().ads().createInterstitial(interstitialAdUnitId);
    if (!interstitialAd) return;
    interstitialAd->onAdLoaded = guarded([this] { OnInterstitialAdLoadedEvent.invoke(); });
    interstitialAd->onAdFailedToLoad =
        guarded([this] { OnInterstitialAdFailedToLoadEvent.invoke(); });
    interstitialAd->onAdOpening = guarded([this] { OnInterstitialAdOpeningEvent.invoke(); });
    interstitialAd->onAdClosed = guarded([this] { OnInterstitialAdClosedEvent.invoke(); });
    interstitialAd->loadAd(CreateAdRequest());
}

void Ads::RequestAndLoadRewardedAd1() {
    // The previous video is let go, not destroyed: a showing one finishes on its own.
    rewardedAd1 = world().ads().createRewarded(rewardedAdUnitId);
    if (!rewardedAd1) return;
    rewardedAd1->onAdLoaded = guarded([this] { OnRewardedAd1LoadedEvent.invoke(); });
    rewardedAd1->onAdFailedToLoad = guarded([this] { OnRewardedAd1FailedToLoadEvent.invoke(); });
    rewardedAd1->onAdOpening = guarded([this] { OnRewardedAd1OpeningEvent.invoke(); });
    rewardedAd1->onAdFailedToShow = guarded([this] { OnRewardedAd1FailedToShowEvent.invoke(); });
    rewardedAd1->onAdClosed = guarded([this] { OnRewardedAd1ClosedEvent.invoke(); });
    // Earning the reward and closing the video are separate callbacks: this one reports the
    // reward, while onAdClosed leads to the request for the next video.
    rewardedAd1->onUserEarnedReward = guarded([this] { OnUserEarnedRewardEvent.invoke(); });
    rewardedAd1->loadAd(CreateAdRequest());
}

AdRequest Ads::CreateAdRequest() {
    AdRequest request;
    request.keywords = {"game"};
    return request;
}

// ---------------------------------------------------------------------------------------------
// What the game flows ask

bool Ads::ShouldShowAds() {
    if (GameData::isNoAdPackage) return false;
    date2 = localNow();
    double seconds = static_cast<double>(date2.ticks() - date1.ticks()) /
                     static_cast<double>(DateTime::kTicksPerSecond);
    return seconds >= static_cast<double>(adsRate);
}

// Besides answering, this records a request event and, on refusal, the reason:
// "interstitial_not_load" when no ad is ready, "interstitial_refuse_show" when it is too soon.
// Call it once per real chance to show an ad, not as a repeated poll, or the counts grow.
bool Ads::HasInterstitialAd() {
    if (GameData::isNoAdPackage) return false;
    adEvent(AdAction::Request, AdType::Interstitial);
    bool loaded = interstitialAd && interstitialAd->isLoaded();
    if (!loaded) {
        world().analytics().designEvent("interstitial_not_load");
        adEvent(AdAction::FailedShow, AdType::Interstitial);
    }
    if (!ShouldShowAds()) {
        world().analytics().designEvent("interstitial_refuse_show");
        adEvent(AdAction::FailedShow, AdType::Interstitial);
    }
    return loaded && ShouldShowAds();
}

void Ads::ShowInterstitialAd() {
    // Readiness is checked again but pacing is not, so a caller that skips HasInterstitialAd can
    // show an ad before adsRate seconds have passed.
    if (GameData::isNoAdPackage || !interstitialAd || !interstitialAd->isLoaded()) return;
    // Restarts the pacing interval at the moment of showing, not at closing, so the time spent in
    // the ad counts towards the next one.
    date1 = localNow();
    interstitialAd->show();
    adEvent(AdAction::Show, AdType::Interstitial);
}

// Rewarded videos are not paced: a loaded one is offered at once, whatever adsRate says. As with
// the interstitial, each call records a request event.
bool Ads::HasRewardedAd() {
    if (GameData::isNoAdPackage) return false;
    adEvent(AdAction::Request, AdType::RewardedVideo);
    bool loaded = rewardedAd1 && rewardedAd1->isLoaded();
    if (!loaded) {
        world().analytics().designEvent("reward_not_load");
        adEvent(AdAction::FailedShow, AdType::RewardedVideo);
    }
    return loaded;
}

void Ads::ShowRewardedAd() {
    // date1 is left alone here, so watching a rewarded video does not put off the next
    // interstitial.
    if (GameData::isNoAdPackage || !rewardedAd1 || !rewardedAd1->isLoaded()) return;
    rewardedAd1->show();
    adEvent(AdAction::Show, AdType::RewardedVideo);
}

void Ads::ShowBanner() {
    if (GameData::isNoAdPackage) return;
    // An existing banner is just shown, even if its ad is still loading; a new request is made
    // when none is held.
    if (bannerView)
        bannerView->show();
    else
        RequestBannerAd();
}

void Ads::HideBanner() {
    // On a tablet the banner stays visible, so layouts there must leave room for it. The null
    // check comes first, so without a banner the device is not measured.
    if (bannerView && !IsTabletDevice()) bannerView->hide();
}

// ---------------------------------------------------------------------------------------------
// The handlers of the kit's callbacks

void Ads::OnBannerAdLoaded() {
    // A successful load refills the retry budget to 3, so the limit applies to failures in a row
    // and not to the whole session.
    TryRequestBannerCount = 3;
}

void Ads::OnBannerAdFailedToLoad() {
    // Once the budget is spent, failures no longer trigger a request. Loading resumes when
    // something else asks for a banner and that load succeeds.
    if (TryRequestBannerCount > 0) {
        RequestBannerAd();
        --TryRequestBannerCount;
    }
}

void Ads::OnBannerAdOpening() {}

void Ads::OnBannerAdClosed() {}

void Ads::OnInterstitialAdLoaded() {
    TryRequestInterstitialCount = 3;
    adEvent(AdAction::Loaded, AdType::Interstitial);
}

void Ads::OnInterstitialAdFailedToLoad() {
    if (TryRequestInterstitialCount > 0) {
        RequestAndLoadInterstitialAd();
        --TryRequestInterstitialCount;
    }
}

void Ads::OnInterstitalAdOpening() {
    adEvent(AdAction::Show, AdType::Interstitial);
}

void Ads::OnInterstitialAdClosed() {
    // Game time is set back to normal speed whatever it was before the ad, so a pause in force
    // when the ad opened does not outlast it.
    world().setTimeScale(1.0f);
    // A shown interstitial is spent, so its successor is requested right away to be ready by the
    // next chance.
    RequestAndLoadInterstitialAd();
}

void Ads::OnRewardedAd1Loaded() {
    TryRequestRewardAd1Count = 3;
    adEvent(AdAction::Loaded, AdType::RewardedVideo);
}

void Ads::OnRewardedAd1FailedToLoad() {
    if (TryRequestRewardAd1Count > 0) {
        RequestAndLoadRewardedAd1();
        --TryRequestRewardAd1Count;
    }
}

void Ads::OnRewardedAd1FailedToShow() {
    // A failure to show draws on the same retry budget as a failure to load. With 3 retries left,
    // one of each leaves 1.
    OnRewardedAd1FailedToLoad();
}

void Ads::OnRewardedAd1Opening() {
    world().analytics().designEvent("start_reward");
    adEvent(AdAction::Show, AdType::RewardedVideo);
}

void Ads::OnRewardedAd1Closed() {
    // Runs on every close, whether or not the reward was earned, so a replacement video starts
    // loading either way.
    RequestAndLoadRewardedAd1();
}

// Reports the reward and nothing more: this handler grants no item and changes no game state.
void Ads::OnUserEarnedReward() {
    world().analytics().designEvent("complete_reward");
    adEvent(AdAction::RewardReceived, AdType::RewardedVideo);
}

// ---------------------------------------------------------------------------------------------
// Analytics, push messaging, social and game services

void Ads::MyOnRemoteConfigsUpdateFunction() {
    std::optional<std::string> text = world().analytics().remoteConfigValue(kRemoteAdsRateKey);
    std::int32_t value = 0;
    // A missing value and one that is not a whole number are treated alike: adsRate keeps its
    // present value. An accepted value takes effect at the next ShouldShowAds call, measured from
    // the same date1.
    if (!text || !parseInt32(*text, value)) {
        world().log().debug("remote adsRate is not a whole number; kept " +
                            std::to_string(adsRate));
        return;
    }
    adsRate = value;
}

void Ads::InitCloudSDK() {
    if (GameData::isNoAdPackage) return;
    world().cloudMessaging().checkAndFixDependencies(guarded([this](DependencyStatus status) {
        // The status is stored whatever the outcome. Messaging and app analytics are set up just
        // for Available; any other status is logged and both stay unconfigured.
        dependencyStatus = status;
        if (status == DependencyStatus::Available) {
            InitializeCloud();
        } else {
            world().log().error(std::string("Could not resolve all dependencies: ") +
                                dependencyStatusName(status));
        }
    }));
}

void Ads::InitializeCloud() {
    CloudMessaging& messaging = world().cloudMessaging();
    // The message and token handlers are set before the topic subscription and the permission
    // request, so whatever those steps bring in finds them in place.
    messaging.setMessageReceived(guarded([this](const CloudMessage& m) { OnMessageReceived(m); }));
    messaging.setTokenReceived(guarded([this](const std::string& t) { OnTokenReceived(t); }));
    messaging.subscribe(topic, guarded([this](const ServiceTask& task) {
                            LogTaskCompletion(task, "SubscribeAsync");
                        }));
    messaging.requestPermission(guarded(
        [this](const ServiceTask& task) { LogTaskCompletion(task, "RequestPermissionAsync"); }));
    AppAnalytics& analytics = world().appAnalytics();
    analytics.setAnalyticsCollectionEnabled(true);
    analytics.setUserProperty(AppAnalytics::kUserPropertySignUpMethod, kSignUpMethod);
    analytics.setUserId(kAppUserId);
    analytics.setSessionTimeoutSeconds(kSessionTimeoutSeconds);
}

// True just for a task that completed without being cancelled or faulted. It writes no log line; a
// fault leaves its code in lastTaskErrorText_ instead.
bool Ads::LogTaskCompletion(const ServiceTask& task, const std::string& operation) {
    (void)operation;
    if (task.cancelled) return false;
    if (task.faulted) {
        // The last service error wins: service errors with code names A and then B leave "Error.B:
        // ". If none of the errors is a service error, the text from an earlier task stays.
        for (const TaskError& e : task.errors)
            if (e.serviceError) lastTaskErrorText_ = "Error." + e.codeName + ": ";
        return false;
    }
    return task.completed;
}

void Ads::OnMessageReceived(const CloudMessage& e) {
    // Read and left: the game shows no message and keeps no state of it.
    const MessageNotification& notification = e.notification;
    (void)notification;
    (void)e.from;
    (void)e.link;
    for (const auto& pair : e.data) (void)pair;
}

void Ads::OnTokenReceived(const std::string& token) {
    (void)token;
}

void Ads::ToggleTokenOnInit() {
    CloudMessaging& messaging = world().cloudMessaging();
    // Flips the kit's present setting, so a second call restores it.
    messaging.setTokenRegistrationOnInitEnabled(!messaging.tokenRegistrationOnInitEnabled());
}

void Ads::InitSocialSDK() {
    Social& social = world().social();
    // init runs once; when the kit is already up, activation is all that is needed. Otherwise
    // activation waits for InitCallback, which checks again because init can end without success.
    if (social.isInitialized()) {
        social.activateApp();
        return;
    }
    social.init(guarded([this] { InitCallback(); }),
                guarded([this](bool isGameShown) { OnHideGame(isGameShown); }));
}

void Ads::InitCallback() {
    if (world().social().isInitialized())
        world().social().activateApp();
    else
        world().log().info("Failed to initialize the social SDK");
}

void Ads::OnHideGame(bool isGameShown) {
    // Game time stands still while the social kit's screen hides the game and runs at normal speed
    // once the game is shown again. A different time scale set beforehand is not restored.
    world().setTimeScale(isGameShown ? 1.0f : 0.0f);
}

void Ads::ShareSocial() {
    // The store address is loaded on first use if nothing has filled it yet, so sharing does not
    // depend on an earlier ConstData::Load.
    if (ConstData::storeURL.empty()) ConstData::Load(world().settings());
    world().social().shareLink(ConstData::storeURL, "", "", "",
                               guarded([this](const ShareResult& r) { ShareCallback(r); }));
}

void Ads::ShareCallback(const ShareResult& result) {
    // A cancelled share takes the same branch as a failed one, and its error text may then be
    // empty. A success is logged with its post id when there is one.
    if (result.cancelled || !result.error.empty())
        world().log().info("ShareLink Error: " + result.error);
    else if (result.postId.empty())
        world().log().info("ShareLink success!");
    else
        world().log().info(result.postId);
}

void Ads::TryLogin() {
    GameServices& services = world().gameServices();
    services.activate();
    // A player who is already signed in is not asked again. The result of authenticate is ignored,
    // so start-up carries on the same way when sign-in fails.
    if (services.localUserAuthenticated()) return;
    services.authenticate([](bool) {});
}

void Ads::ShowCJUI() {
    world().gameServices().showAchievementsUI();
}
