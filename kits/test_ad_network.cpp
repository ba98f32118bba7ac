// The test ad network: load decisions, delivery on the game loop, the banner strip and the
// full-screen overlay with its real-time countdowns.
#include "kits/test_ad_network.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "kits/kit_ui.h"
#include "platform/scene.h"
#include "platform/sequence.h"
#include "platform/settings.h"
#include "platform/tween.h"
#include "platform/ui.h"

namespace tb {

using namespace kitui;

// Starts from the struct's own defaults and passes each as the fallback of its read, so the
// defaults are kept in one place. Values outside the usable range are pulled into it, not refused.
TestAdNetworkSettings TestAdNetworkSettings::fromSettings(const Settings& settings) {
    TestAdNetworkSettings s;
    s.fillRate = std::clamp(settings.getFloat(kFillRateKey, s.fillRate), 0.0f, 1.0f);
    float delay = settings.getFloat(kLoadDelayKey, s.loadDelaySeconds);
    // The finite test comes first because clamp would let NaN through and turn infinity into 60.
    // So 90 becomes 60, -1 becomes 0, and NaN or infinity gives the default.
    s.loadDelaySeconds = std::isfinite(delay) ? std::clamp(delay, 0.0f, 60.0f) : s.loadDelaySeconds;
    s.failLoads = std::max(0, settings.getInt(kFailLoadsKey, s.failLoads));
    // Read as 64 bits so that seeds above 2147483647 fit; the cast keeps the low 32 bits, so
    // 4294967297 gives seed 1.
    s.seed = static_cast<std::uint32_t>(settings.getInt64(kSeedKey, s.seed));
    return s;
}

namespace {

constexpr const char* kOwnRoot = "TestAdNetwork";

// Declared ahead because Impl keeps weak pointers to banners whose full type comes after it.
struct TestBanner;
struct TestInterstitial;
struct TestRewarded;

// An ad's callback, called only if the game still holds the ad when it runs.
template <class Ad, class Base>
std::function<void()> later(std::weak_ptr<Ad> weak, std::function<void()> Base::*member) {
    // The member is looked up when the call runs, not when it is made, so a handler the game
    // assigns after show() but before the queue runs is still the one called.
    return [weak, member] {
        if (auto ad = weak.lock()) {
            auto cb = (*ad).*member;  // a copy: the callback may drop the ad
            if (cb) cb();
        }
    };
}

}  // namespace

// The state all ads of one network share: the random source, the count of forced failures, and the
// one full-screen ad that may be up. Ads reach it through net.impl() and talk back to the game
// through post().
struct TestAdNetwork::Impl {
    TestAdNetwork& net;
    std::mt19937 rng;
    // Loads still to be failed on purpose, counted down across banners, interstitials and rewarded
    // ads together.
    int failsLeft;

    // Reads settings_ from the network while that is still being constructed, so settings_ must be
    // initialised before impl_ there.
    explicit Impl(TestAdNetwork& n)
        : net(n), rng(n.settings_.seed), failsLeft(n.settings_.failLoads) {}

    World* world() const { return net.world_; }
    GameObject* root() {
        World* w = world();
        return w ? &hostRoot(*w, net.overlayHost_, kOwnRoot) : nullptr;
    }
    // Without a world the call is dropped, not kept for a later one.
    void post(std::function<void()> call) {
        if (World* w = world()) w->post(std::move(call));
    }
    // The answer to a load, after the network's delay of real time.
    void answerLater(std::function<void(bool filled)> answer) {
        ++net.loads_;
        bool filled;
        // Forced failures come first and draw no random number, so they don't shift the seeded
        // sequence. With failLoads 2 and fillRate 1, the first two loads fail and the third is
        // filled.
        if (failsLeft > 0) {
            --failsLeft;
            filled = false;
        } else {
            // The draw lies in [0, 1), so with this strict comparison a rate of 0 fills nothing
            // and a rate of 1 fills everything.
            filled =
                std::uniform_real_distribution<float>(0.0f, 1.0f)(rng) < net.settings_.fillRate;
        }
        // The load is counted and its outcome decided before this point; with no world the answer
        // is dropped and neither load callback runs.
        GameObject* r = root();
        if (!r) return;
        auto call = [answer, filled] { answer(filled); };
        // Even without a delay the answer goes through the world's queue, like the other
        // callbacks.
        if (net.settings_.loadDelaySeconds <= 0)
            post(call);
        else
            tween::delayedCallRealtime(*r, net.settings_.loadDelaySeconds, call);
    }

    // Full-screen ads.
    void showFullScreen(Showing kind, std::shared_ptr<void> ad, std::function<void()> onOpening,
                        std::function<void()> onEarned, std::function<void()> onClosed);
    void closeFullScreen();

    // Keeps the ad alive while it is on screen, so the weak callbacks still find it if the game
    // lets go of its own pointer meanwhile. The type is void because only the lifetime matters
    // here.
    std::shared_ptr<void> showingAd;
    std::function<void()> showingClosed;
    // Weak, since the game owns its banners. Entries of dropped banners stay until detach() and
    // are skipped when lock() gives null.
    std::vector<std::weak_ptr<TestBanner>> banners;
};

namespace {

// A banner whose strip is built only once a load was filled and a world is attached. show() and
// hide() merely set a flag and let refresh() apply it, so they may be called before the load is
// answered. Must be owned by a shared_ptr, because loadAd() uses weak_from_this().
struct TestBanner : BannerView, std::enable_shared_from_this<TestBanner> {
    TestAdNetwork& net;
    bool loaded = false;
    bool hidden = false;
    bool destroyed = false;
    // Belongs to the world, not to the banner. detach() nulls it when the world goes, so the
    // destructor doesn't touch an object that is gone.
    GameObject* strip = nullptr;

    explicit TestBanner(TestAdNetwork& n) : net(n) {}
    ~TestBanner() override { removeStrip(); }

    void loadAd(const AdRequest&) override {
        if (destroyed) return;
        // A weak pointer, so that a load under way doesn't keep a dropped banner alive.
        std::weak_ptr<TestBanner> weak = weak_from_this();
        net.impl().answerLater([weak](bool filled) {
            auto self = weak.lock();
            if (!self || self->destroyed) return;
            self->loaded = filled;
            // The strip is refreshed before the callback, so a handler for onAdLoaded can call
            // hide() and have the last word.
            if (filled) self->refresh();
            auto cb = filled ? self->onAdLoaded : self->onAdFailedToLoad;
            if (cb) cb();
        });
    }
    void show() override {
        hidden = false;
        refresh();
    }
    void hide() override {
        hidden = true;
        refresh();
    }
    // Final: afterwards loadAd() and refresh() return at once, and an answer still under way is
    // ignored.
    void destroy() override {
        destroyed = true;
        loaded = false;
        removeStrip();
    }
    bool visible() const { return strip && strip->shown(); }

    void refresh() {
        if (destroyed || !loaded) return;
        World* w = net.attachedWorld();
        if (!w) return;
        if (!strip) build(*w);
        strip->setShown(!hidden);
    }
    void build(World& w) {
        GameObject* root = net.impl().root();
        // One step below the full-screen overlay's order, so a full-screen ad covers the strip.
        strip = &canvas(w, *root, "TestBanner", kAdSortOrder - 1);
        // Above a phone's home bar and clear of rounded corners, like the HUD.
        auto& safe = w.createObject("SafeArea", strip);
        safe.addComponent<RectTransform>().stretch();
        safe.addComponent<SafeArea>();
        auto& bar = w.createObject("Strip", &safe);
        auto& rt = bar.addComponent<RectTransform>();
        // Anchored to both bottom corners with no extra width, the bar spans the safe area; the
        // pivot on its lower edge makes its 150 units of height grow upwards.
        rt.setAnchors({0, 0}, {1, 0});
        rt.pivot = {0.5f, 0};
        rt.sizeDelta = {0, 150};
        image(bar, Color(0.12f, 0.14f, 0.2f, 0.96f));
        label(w, "Title", &bar, kCentre, {0, 18}, {1000, 60}, "Test ad: banner", 44, Color::white(),
              true);
        label(w, "Network", &bar, kCentre, {0, -34}, {1000, 40}, "Tipbox test ad network", 28,
              Color(1, 1, 1, 0.7f));
    }
    void removeStrip() {
        if (strip && !strip->isDestroyed()) strip->world().destroy(*strip);
        strip = nullptr;
    }
};

// One load gives one showing: show() uses up the loaded state, and the game must call loadAd()
// again for the next. Like the banner, it has to be owned by a shared_ptr.
struct TestInterstitial : InterstitialAd, std::enable_shared_from_this<TestInterstitial> {
    TestAdNetwork& net;
    bool loaded = false;
    bool destroyed = false;
    explicit TestInterstitial(TestAdNetwork& n) : net(n) {}

    void loadAd(const AdRequest&) override {
        if (destroyed) return;
        std::weak_ptr<TestInterstitial> weak = weak_from_this();
        net.impl().answerLater([weak](bool filled) {
            auto self = weak.lock();
            if (!self || self->destroyed) return;
            self->loaded = filled;
            auto cb = filled ? self->onAdLoaded : self->onAdFailedToLoad;
            if (cb) cb();
        });
    }
    bool isLoaded() const override { return loaded && !destroyed; }
    void show() override {
        // Does nothing, and reports nothing, when no ad is loaded or another full-screen ad is up;
        // TestRewarded reports the same case.
        if (!isLoaded() || net.showing() != TestAdNetwork::Showing::None) return;
        loaded = false;  // an ad is shown once
        std::weak_ptr<TestInterstitial> weak = weak_from_this();
        net.impl().showFullScreen(TestAdNetwork::Showing::Interstitial, shared_from_this(),
                                  later(weak, &InterstitialAd::onAdOpening), nullptr,
                                  later(weak, &InterstitialAd::onAdClosed));
    }
    // Doesn't close an ad already on screen; it makes isLoaded() false and has answers still under
    // way ignored.
    void destroy() override {
        destroyed = true;
        loaded = false;
    }
};

struct TestRewarded : RewardedAd, std::enable_shared_from_this<TestRewarded> {
    TestAdNetwork& net;
    bool loaded = false;
    explicit TestRewarded(TestAdNetwork& n) : net(n) {}

    void loadAd(const AdRequest&) override {
        std::weak_ptr<TestRewarded> weak = weak_from_this();
        net.impl().answerLater([weak](bool filled) {
            auto self = weak.lock();
            if (!self) return;
            self->loaded = filled;
            auto cb = filled ? self->onAdLoaded : self->onAdFailedToLoad;
            if (cb) cb();
        });
    }
    bool isLoaded() const override { return loaded; }
    void show() override {
        std::weak_ptr<TestRewarded> weak = weak_from_this();
        // The refusal is queued instead of called from here, so it reaches the game by the same
        // route as the other callbacks. A loaded ad stays loaded when another one is in the way.
        if (!loaded || net.showing() != TestAdNetwork::Showing::None) {
            net.impl().post(later(weak, &RewardedAd::onAdFailedToShow));
            return;
        }
        loaded = false;
        net.impl().showFullScreen(TestAdNetwork::Showing::Rewarded, shared_from_this(),
                                  later(weak, &RewardedAd::onAdOpening),
                                  later(weak, &RewardedAd::onUserEarnedReward),
                                  later(weak, &RewardedAd::onAdClosed));
    }
};

// The full-screen ad on screen: its countdown runs in real time, since the game under it is
// paused.
class TestAdOverlay : public Component {
  public:
    // showFullScreen() fills these fields after adding the component; Countdown() uses them
    // unchecked, so they must be set before onStart() runs.
    TestAdNetwork* net = nullptr;
    TestAdNetwork::Showing kind = TestAdNetwork::Showing::Interstitial;
    std::function<void()> onEarned;
    Text* countdown = nullptr;
    Button* closeBtn = nullptr;
    Image* closeImage = nullptr;
    Text* closeCaption = nullptr;
    bool earned = false;

    void onStart() override { startSequence("Countdown", Countdown()); }

  private:
    Sequence Countdown() {
        const auto& s = net->settings();
        if (kind == TestAdNetwork::Showing::Interstitial) {
            // Steps of one second with a shorter last one, so the waits add up to the setting. 2.5
            // shows 3, 2, 1 and waits 1, 1 and 0.5 seconds; 0 skips the loop and offers the button
            // at once.
            for (float left = s.interstitialCloseAfter; left > 0; left -= 1.0f) {
                countdown->text = "Close in " + std::to_string(static_cast<int>(std::ceil(left)));
                co_await waitRealtime(std::min(1.0f, left));
            }
            countdown->text = "";
            // showFullScreen() hid this button; until now the interstitial could not be closed
            // with it.
            closeBtn->gameObject().show();
            co_return;
        }
        for (float left = s.rewardedSeconds; left > 0; left -= 1.0f) {
            countdown->text = std::to_string(static_cast<int>(std::ceil(left)));
            co_await waitRealtime(std::min(1.0f, left));
        }
        // Reached only after the whole countdown, and the one place that queues the reward. The
        // same button turns from a red "Skip" into a green "Close".
        earned = true;
        countdown->text = "Reward earned";
        countdown->fontSize = 84;
        countdown->color = kGold;
        closeImage->color = kGreen;
        closeCaption->text = "Close";
        if (onEarned) world().post(onEarned);
    }
};

}  // namespace

// Puts up either kind of full-screen ad: records what is showing, pauses the game, builds the
// overlay, then queues onOpening. Callers must have checked that nothing is showing, since the
// state of an earlier ad would be overwritten.
void TestAdNetwork::Impl::showFullScreen(Showing kind, std::shared_ptr<void> ad,
                                         std::function<void()> onOpening,
                                         std::function<void()> onEarned,
                                         std::function<void()> onClosed) {
    World* w = world();
    GameObject* r = root();
    if (!w || !r) return;
    net.showing_ = kind;
    showingAd = std::move(ad);
    showingClosed = std::move(onClosed);
    // closeFullScreen() lifts the pause under the same flag, so the flag must not change while an
    // ad is up.
    if (net.pauseOnBackground_) w->setPaused(true);

    const bool rewarded = kind == Showing::Rewarded;
    GameObject& o = canvas(*w, *r, "TestAdOverlay", kAdSortOrder);
    auto& backdrop = fullScreen(*w, "Backdrop", &o);
    image(backdrop, rewarded ? Color(0.1f, 0.08f, 0.2f, 1) : Color(0.08f, 0.12f, 0.22f, 1))
        .blocksInput = true;
    panel(*w, "Badge", &backdrop, {0, 1}, {130, -90}, {180, 70}, kGold, 20);
    label(*w, "BadgeText", &backdrop, {0, 1}, {130, -90}, {180, 70}, "Test Ad", 34, kInk, true);
    auto& card =
        panel(*w, "Card", &backdrop, kCentre, {0, 120}, {880, 980}, kPaper, 60).gameObject();
    label(*w, "Title", &card, kTop, {0, -120}, {820, 110},
          rewarded ? "Rewarded video" : "Test interstitial", 76, kInk, true);
    label(*w, "Body", &card, kTop, {0, -240}, {820, 140},
          rewarded ? "Watch to the end to earn your reward." : "An ad would play here.", 44, kInk);
    // A corner radius of 210, half the 420 side, makes the panel a circle.
    auto& disc = panel(*w, "Disc", &card, kCentre, {0, -60}, {420, 420},
                       rewarded ? kBlue : Color(0.55f, 0.6f, 0.7f), 210)
                     .gameObject();
    if (!rewarded)
        label(*w, "Play", &disc, kCentre, {12, 0}, {300, 300}, "\u25B6", 200, Color::white());
    auto& overlay = o.addComponent<TestAdOverlay>();
    overlay.net = &net;
    overlay.kind = kind;
    overlay.onEarned = std::move(onEarned);
    // A video counts in large figures inside the disc; an interstitial has its play sign there, so
    // its smaller line goes to the foot of the card.
    overlay.countdown =
        &label(*w, "TestAdCountdown", rewarded ? &disc : &card, rewarded ? kCentre : kBottom,
               rewarded ? Vec2{0, 0} : Vec2{0, 150}, {820, 200}, "", rewarded ? 150 : 56,
               rewarded ? Color::white() : kInk, true);
    TestAdNetwork* n = &net;
    overlay.closeBtn = &button(*w, "TestAdCloseBtn", &backdrop, kBottom, {0, 260}, {440, 140},
                               rewarded ? kRed : kGreen, rewarded ? "Skip" : "Close", 56,
                               [n] { n->impl().closeFullScreen(); });
    overlay.closeBtn->gameObject().addComponent<BackButton>();  // back closes or skips it
    // Kept so that Countdown() can recolour and rename the button once the reward is earned.
    overlay.closeImage = overlay.closeBtn->gameObject().getComponent<Image>();
    overlay.closeCaption = overlay.closeBtn->gameObject().getComponentInChildren<Text>(true);
    // An interstitial can be closed after its wait; a video can be skipped at once, unrewarded.
    if (!rewarded) overlay.closeBtn->gameObject().hide();
    net.overlay_ = &o;
    o.show();
    post(std::move(onOpening));
}

// The way out for both closing and skipping. The first test makes a second call harmless, so
// onClosed is queued once per ad.
void TestAdNetwork::Impl::closeFullScreen() {
    if (net.showing_ == Showing::None) return;
    World* w = world();
    // Destruction is deferred because this runs from the click handler of a button inside the
    // overlay.
    if (net.overlay_ && w) destroySoon(*net.overlay_);
    net.overlay_ = nullptr;
    net.showing_ = Showing::None;
    if (w && net.pauseOnBackground_) w->setPaused(false);
    // Queued after showing_ is back to None, so the handler can show another ad straight away.
    if (showingClosed) post(std::move(showingClosed));
    // A moved-from std::function has an unspecified state, so it is emptied explicitly.
    showingClosed = nullptr;
    showingAd.reset();
}

TestAdNetwork::TestAdNetwork(TestAdNetworkSettings settings)
    : settings_(settings), impl_(std::make_unique<Impl>(*this)) {}

// Defined here, where Impl is complete, as the unique_ptr needs that to delete it.
TestAdNetwork::~TestAdNetwork() = default;

// Drops a full-screen ad without queuing its onClosed, and clears initialized_ so that the game
// has to call initialize() again.
void TestAdNetwork::detach() {
    // The world's objects are gone with it; forget what pointed into them.
    overlay_ = nullptr;
    showing_ = Showing::None;
    impl_->showingAd.reset();
    impl_->showingClosed = nullptr;
    for (auto& weak : impl_->banners)
        if (auto b = weak.lock()) b->strip = nullptr;
    impl_->banners.clear();
    initialized_ = false;
    AdsKit::detach();
}

// Ready at once; only the completion call waits for the world's queue, and without a world it is
// dropped.
void TestAdNetwork::initialize(std::function<void()> onComplete) {
    initialized_ = true;
    if (onComplete) impl_->post(std::move(onComplete));
}

void TestAdNetwork::runOnGameLoop(std::function<void()> call) {
    if (call) impl_->post(std::move(call));
}

// The unit id, size and position are ignored: each banner gets the same strip along the bottom.
std::shared_ptr<BannerView> TestAdNetwork::createBanner(const std::string&, AdSize, AdPosition) {
    ++bannersCreated_;
    auto banner = std::make_shared<TestBanner>(*this);
    impl_->banners.push_back(banner);
    return banner;
}

std::shared_ptr<InterstitialAd> TestAdNetwork::createInterstitial(const std::string&) {
    return std::make_shared<TestInterstitial>(*this);
}

std::shared_ptr<RewardedAd> TestAdNetwork::createRewarded(const std::string&) {
    return std::make_shared<TestRewarded>(*this);
}

// Expired banners are passed over; a loaded but hidden one doesn't count.
bool TestAdNetwork::bannerVisible() const {
    for (auto& weak : impl_->banners)
        if (auto b = weak.lock())
            if (b->visible()) return true;
    return false;
}

}  // namespace tb
