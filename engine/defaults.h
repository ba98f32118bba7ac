// Harmless stand-ins for every service a host leaves out; tools and tests use them too.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/ads.h"
#include "platform/analytics.h"
#include "platform/audio.h"
#include "platform/cloud_messaging.h"
#include "platform/device.h"
#include "platform/files.h"
#include "platform/game_services.h"
#include "platform/haptics.h"
#include "platform/log.h"
#include "platform/remote_settings.h"
#include "platform/review.h"
#include "platform/settings.h"
#include "platform/share.h"
#include "platform/social.h"
#include "platform/store.h"
#include "platform/web.h"

namespace tb {

// Files that refuse everything: nothing exists, nothing can be written.
class RefusingFiles : public Files {
  public:
    std::string dataFolder() const override { return {}; }
    std::string persistentFolder() const override { return {}; }
    std::optional<std::string> readText(const std::string&) override { return std::nullopt; }
    bool writeAtomic(const std::string&, std::string_view) override { return false; }
    bool exists(const std::string&) override { return false; }
    bool isFolder(const std::string&) override { return false; }
    bool createFolders(const std::string&) override { return false; }
    bool remove(const std::string&) override { return true; }  // nothing is left at the path
    std::vector<std::string> list(const std::string&) override { return {}; }
};

// A web with no network: every request ends as a connection error at the next poll, as a
// real request that cannot connect would.
class OfflineWeb : public Web {
  public:
    std::shared_ptr<WebRequest> get(std::string url, WebOptions options = {}) override;
    void poll() override;
    std::size_t inFlight() const override { return pending_.size(); }

  private:
    std::vector<std::shared_ptr<WebRequest>> pending_;
};

// A device with a clock that stands still unless a host moves it.
class FixedDevice : public Device {
  public:
    // 2026-01-01T00:00:00Z.
    static constexpr std::int64_t kDefaultNowMicros = 1767225600LL * 1000000LL;

    std::int64_t now = kDefaultNowMicros;
    int offsetSeconds = 0;
    int width = 1080, height = 1920;
    float screenDpi = 440.0f;
    std::vector<std::string> opened;  // addresses openUrl accepted

    std::int64_t nowMicros() const override { return now; }
    int localOffsetSeconds(std::int64_t) const override { return offsetSeconds; }
    int screenWidth() const override { return width; }
    int screenHeight() const override { return height; }
    float dpi() const override { return screenDpi; }
    bool openUrl(const std::string& url) override;
    std::string appVersion() const override { return "0.1.0"; }
    std::string platformName() const override { return "headless"; }
};

// Silent audio that still knows what is playing: a sound plays for its clip's length
// (forever when looping) on the clock it is given, from the end of its delay.
class SilentAudio : public Audio {
  public:
    using Clock = std::function<std::int64_t()>;  // microseconds
    explicit SilentAudio(Clock clock) : clock_(std::move(clock)) {}
    void play(AudioSource& source, float delaySeconds) override;
    void stop(AudioSource& source) override { playing_.erase(&source); }
    bool isPlaying(const AudioSource& source) const override;

  private:
    struct Playing {
        std::int64_t start = 0;
        std::int64_t end = 0;  // -1: loops until stopped
    };
    Clock clock_;
    std::unordered_map<const AudioSource*, Playing> playing_;
};

class NoHaptics : public Haptics {
  public:
    void pulse(HapticKind) override {}
};

// An ad network that never fills: start-up completes, every load fails, nothing shows.
class NoFillAds : public AdsKit {
  public:
    void setPauseOnBackground(bool) override {}
    void setRequestConfiguration(const RequestConfiguration&) override {}
    void initialize(std::function<void()> onComplete) override;
    void runOnGameLoop(std::function<void()> call) override;
    std::shared_ptr<BannerView> createBanner(const std::string&, AdSize, AdPosition) override;
    std::shared_ptr<InterstitialAd> createInterstitial(const std::string&) override;
    std::shared_ptr<RewardedAd> createRewarded(const std::string&) override;
};

// Analytics that send nothing and have no remote values.
class SilentAnalytics : public GameAnalytics {
  public:
    void initialize() override {}
    void designEvent(const std::string&) override {}
    void adEvent(AdAction, AdType, const std::string&, const std::string&) override {}
    Event<>& remoteConfigsUpdated() override { return updated_; }
    std::optional<std::string> remoteConfigValue(std::string_view) const override {
        return std::nullopt;
    }

  private:
    Event<> updated_;
};

// Push messaging whose dependencies are in place and whose requests complete; no message
// ever comes.
class QuietCloudMessaging : public CloudMessaging {
  public:
    void checkAndFixDependencies(std::function<void(DependencyStatus)> done) override;
    void setMessageReceived(std::function<void(const CloudMessage&)>) override {}
    void setTokenReceived(std::function<void(const std::string&)>) override {}
    void subscribe(const std::string&, std::function<void(const ServiceTask&)> done) override;
    void requestPermission(std::function<void(const ServiceTask&)> done) override;
    bool tokenRegistrationOnInitEnabled() const override { return tokenOnInit_; }
    void setTokenRegistrationOnInitEnabled(bool enabled) override { tokenOnInit_ = enabled; }

  private:
    void complete(std::function<void(const ServiceTask&)> done);
    bool tokenOnInit_ = true;
};

class QuietAppAnalytics : public AppAnalytics {
  public:
    void setAnalyticsCollectionEnabled(bool) override {}
    void setUserProperty(const std::string&, const std::string&) override {}
    void setUserId(const std::string&) override {}
    void setSessionTimeoutSeconds(std::int64_t) override {}
};

// A social network that starts and whose every share is cancelled (there is none to share to).
class NoSocial : public Social {
  public:
    bool isInitialized() const override { return initialized_; }
    void init(std::function<void()> onInit, std::function<void(bool)> onHideGame) override;
    void activateApp() override {}
    void shareLink(const std::string&, const std::string&, const std::string&, const std::string&,
                   std::function<void(const ShareResult&)> done) override;

  private:
    bool initialized_ = false;
};

// Game services kept in memory for the run: sign-in succeeds, scores and panels go nowhere.
class MemoryGameServices : public GameServices {
  public:
    void activate() override {}
    bool localUserAuthenticated() const override { return authenticated_; }
    void authenticate(std::function<void(bool)> done) override;
    void reportScore(std::int64_t, const std::string&, std::function<void(bool)> done) override;
    void showLeaderboardUI(const std::string&) override {}
    void showAchievementsUI() override {}

  private:
    bool authenticated_ = false;
};

// Remote settings with nowhere to fetch from: each fetch completes with the built-in defaults,
// as a real service does when the fetch fails and nothing is cached.
class DefaultRemoteSettings : public RemoteSettings {
  public:
    void addFetchCompleted(FetchCompleted handler, const void* owner) override;
    void removeFetchCompleted(const void* owner) override;
    void setCustomUserId(const std::string&) override {}
    void fetchConfigs(const UserAttributes&, const AppAttributes&) override;
    bool getBool(std::string_view, bool def) const override { return def; }
    std::string getString(std::string_view, std::string_view def) const override {
        return std::string(def);
    }

  private:
    std::vector<std::pair<const void*, FetchCompleted>> handlers_;
};

// No review service on this device: every card request fails.
class NoReview : public Review {
  public:
    std::unique_ptr<ReviewClient> createClient() override;
};

class NoShareSheet : public ShareSheet {
  public:
    Outcome share(const std::string&, const std::string&) override { return Outcome::Unavailable; }
};

// Owns one of each default; World takes the parts its host left out.
class DefaultServices {
  public:
    explicit DefaultServices(SilentAudio::Clock audioClock) : audio(std::move(audioClock)) {}
    MemoryStore store;
    RefusingFiles files;
    OfflineWeb web;
    FixedDevice device;
    Log log;
    Settings settings;
    SilentAudio audio;
    NoHaptics haptics;
    NoFillAds ads;
    SilentAnalytics analytics;
    QuietCloudMessaging cloudMessaging;
    QuietAppAnalytics appAnalytics;
    NoSocial social;
    MemoryGameServices gameServices;
    DefaultRemoteSettings remoteSettings;
    NoReview review;
    NoShareSheet share;
};

}  // namespace tb
