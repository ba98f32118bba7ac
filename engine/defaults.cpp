// The default services' few behaviours that are more than one line.
#include "engine/defaults.h"

#include <algorithm>
#include <cmath>

#include "platform/scene.h"

namespace tb {

// These services answer later rather than inside the call: web requests wait for the next poll,
// and the ad, messaging, social and game callbacks are posted to the loop of the kit's world.
// Sound needs no callback, as it is only start and end times compared with a clock.
std::shared_ptr<WebRequest> OfflineWeb::get(std::string url, WebOptions) {
    auto request = std::make_shared<WebRequest>(std::move(url));
    pending_.push_back(request);
    return request;
}

void OfflineWeb::poll() {
    // The list is moved out before anything completes, so a request made from a completion handler
    // lands in the emptied pending_ and waits for the next poll instead of changing the list being
    // walked.
    auto pending = std::move(pending_);
    pending_.clear();
    for (auto& r : pending) {
        WebResponse response;
        response.outcome = WebOutcome::ConnectionError;
        response.error = "no network in this build";
        r->complete(std::move(response));
    }
}

bool FixedDevice::openUrl(const std::string& url) {
    // A refused address is not recorded in opened.
    if (!isWebAddress(url)) return false;
    opened.push_back(url);
    return true;
}

void SilentAudio::play(AudioSource& source, float delaySeconds) {
    if (!source.clip) return;
    // Without a clock the time stays 0, so a clip with a positive length counts as playing until
    // it is stopped.
    std::int64_t now = clock_ ? clock_() : 0;
    // The cap of 1e6 seconds keeps the microsecond sum well inside 64 bits; NaN, infinite and
    // negative delays become 0.
    double delay =
        std::isfinite(delaySeconds) && delaySeconds > 0 ? std::min(delaySeconds, 1e6f) : 0.0;
    Playing p;
    p.start = now + static_cast<std::int64_t>(delay * 1e6 + 0.5);
    // At time 0, a 2 s clip delayed by 0.5 s starts at 500000 and ends at 2500000. Adding 0.5
    // before the cast rounds to the nearest microsecond.
    p.end = source.loop ? -1
                        : p.start + static_cast<std::int64_t>(
                                        static_cast<double>(source.clip->length()) * 1e6 + 0.5);
    // Keyed by the source's address, so playing a source again replaces its earlier times.
    playing_[&source] = p;
}

bool SilentAudio::isPlaying(const AudioSource& source) const {
    auto it = playing_.find(&source);
    if (it == playing_.end()) return false;
    std::int64_t now = clock_ ? clock_() : 0;
    // A delayed sound counts as playing from the call, as a scheduled one does.
    return it->second.end < 0 || now < it->second.end;
}

namespace {

// Runs the call on the game loop of the kit's world; a kit without a world drops it.
void onLoop(const WorldKit& kit, std::function<void()> call) {
    if (World* w = kit.attachedWorld()) w->post(std::move(call));
}

class NoFillBanner : public BannerView {
  public:
    explicit NoFillBanner(const WorldKit& kit) : kit_(kit) {}
    void loadAd(const AdRequest&) override {
        // The handler is copied at the time of the call: one set after loadAd is not used for this
        // load, and the posted call does not need the banner to be still alive.
        onLoop(kit_, [cb = onAdFailedToLoad] {
            if (cb) cb();
        });
    }
    void show() override {}
    void hide() override {}
    void destroy() override {}

  private:
    // A reference, not a share in ownership, so the kit must outlive the banners it creates.
    const WorldKit& kit_;
};

class NoFillInterstitial : public InterstitialAd {
  public:
    explicit NoFillInterstitial(const WorldKit& kit) : kit_(kit) {}
    void loadAd(const AdRequest&) override {
        onLoop(kit_, [cb = onAdFailedToLoad] {
            if (cb) cb();
        });
    }
    // Stays false after loadAd too, since a load here can only fail.
    bool isLoaded() const override { return false; }
    void show() override {}
    void destroy() override {}

  private:
    const WorldKit& kit_;
};

class NoFillRewarded : public RewardedAd {
  public:
    explicit NoFillRewarded(const WorldKit& kit) : kit_(kit) {}
    void loadAd(const AdRequest&) override {
        onLoop(kit_, [cb = onAdFailedToLoad] {
            if (cb) cb();
        });
    }
    bool isLoaded() const override { return false; }
    void show() override {}

  private:
    const WorldKit& kit_;
};

}  // namespace

void NoFillAds::initialize(std::function<void()> onComplete) {
    if (onComplete) onLoop(*this, std::move(onComplete));
}

void NoFillAds::runOnGameLoop(std::function<void()> call) {
    if (call) onLoop(*this, std::move(call));
}

std::shared_ptr<BannerView> NoFillAds::createBanner(const std::string&, AdSize, AdPosition) {
    return std::make_shared<NoFillBanner>(*this);
}

std::shared_ptr<InterstitialAd> NoFillAds::createInterstitial(const std::string&) {
    return std::make_shared<NoFillInterstitial>(*this);
}

std::shared_ptr<RewardedAd> NoFillAds::createRewarded(const std::string&) {
    return std::make_shared<NoFillRewarded>(*this);
}

void QuietCloudMessaging::checkAndFixDependencies(std::function<void(DependencyStatus)> done) {
    if (done) onLoop(*this, [done] { done(DependencyStatus::Available); });
}

void QuietCloudMessaging::complete(std::function<void(const ServiceTask&)> done) {
    // Without a callback there is nothing to report, so no call is posted.
    if (!done) return;
    onLoop(*this, [done] {
        ServiceTask task;
        task.completed = true;
        done(task);
    });
}

void QuietCloudMessaging::subscribe(const std::string&,
                                    std::function<void(const ServiceTask&)> done) {
    complete(std::move(done));
}

void QuietCloudMessaging::requestPermission(std::function<void(const ServiceTask&)> done) {
    complete(std::move(done));
}

void NoSocial::init(std::function<void()> onInit, std::function<void(bool)>) {
    // Set at once, so isInitialized() is already true when onInit runs on a later loop call, and
    // also when no callback is given.
    initialized_ = true;
    if (onInit) onLoop(*this, std::move(onInit));
}

void NoSocial::shareLink(const std::string&, const std::string&, const std::string&,
                         const std::string&, std::function<void(const ShareResult&)> done) {
    if (!done) return;
    onLoop(*this, [done] {
        ShareResult r;
        r.cancelled = true;
        r.error = "no social network in this build";
        done(r);
    });
}

void MemoryGameServices::authenticate(std::function<void(bool)> done) {
    // The sign-in state changes before done is posted, and even if done is empty.
    authenticated_ = true;
    if (done) onLoop(*this, [done] { done(true); });
}

void MemoryGameServices::reportScore(std::int64_t, const std::string&,
                                     std::function<void(bool)> done) {
    if (done) onLoop(*this, [done] { done(true); });
}

}  // namespace tb
