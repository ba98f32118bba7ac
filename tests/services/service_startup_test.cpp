// The ad manager's start of the service kits: their order, the no-ads build's choice of kits,
// push messaging stopped by a failed dependency check, sign-in, sharing and the task outcomes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kits/local_cloud.h"
#include "kits/local_game_services.h"
#include "kits/share_social.h"
#include "platform/ui.h"
#include "tests/support/kits_rig.h"

using namespace tb;

namespace {

// The kits live inside this struct and services() hands out plain pointers to them. A Kits must
// therefore be declared before the AdKits and WorldRig built from it, so that it is destroyed
// after them.
struct Kits {
    LocalCloudMessaging cloud;
    LocalAppAnalytics appAnalytics;
    ClipboardSocial social;
    LocalGameServices gameServices;
    Services services() {
        Services s;
        s.cloudMessaging = &cloud;
        s.appAnalytics = &appAnalytics;
        s.social = &social;
        s.gameServices = &gameServices;
        return s;
    }
};

TEST(ServiceStartup, EveryKitStartsAndLoginComesLast) {
    Kits k;
    AdKits::Config c;
    c.kits = k.services();
    AdKits kits(c);
    WorldRig rig(kits.options());
    // The start-up runs before the first frame's work: after it analytics, the ads kit, the
    // social kit and the sign-in have been asked, and "login" is the only event so far (the
    // kits answer on later frames).
    rig.frames(1);
    EXPECT_EQ(kits.analytics.initializations, 1);
    EXPECT_TRUE(kits.network.initialized());
    EXPECT_TRUE(kits.network.pauseOnBackground());
    EXPECT_EQ(kits.network.requestConfiguration().testDeviceIds,
              (std::vector<std::string>{"SIMULATOR", "tipbox-test-device"}));
    EXPECT_TRUE(k.social.isInitialized());
    EXPECT_TRUE(k.gameServices.active());
    EXPECT_EQ(k.gameServices.authenticateRequests(), 1);
    // The whole list is compared, so a second login or any other event sent this early fails the
    // test as well.
    EXPECT_EQ(kits.analytics.events, (std::vector<std::string>{"login"}));
    EXPECT_FLOAT_EQ(rig.world().timeScale(), 1.0f);
    EXPECT_EQ(rig.world().sleepTimeout(), -1);

    // The dependency check and what hangs on it answer on later frames. Read before this settling,
    // the values below could still be those of an unfinished start.
    SettleAds(rig);
    EXPECT_EQ(rig.ads().dependencyStatus, DependencyStatus::Available);
    EXPECT_EQ(k.cloud.topics().count("TestTopic"), 1u);
    EXPECT_TRUE(k.cloud.permissionGranted());
    EXPECT_TRUE(k.cloud.hasMessageHandler());
    EXPECT_TRUE(k.appAnalytics.collectionEnabled());
    EXPECT_EQ(k.appAnalytics.userId(), "uber_user_510");
    EXPECT_EQ(k.appAnalytics.userProperties().at(AppAnalytics::kUserPropertySignUpMethod),
              "Google");
    // 30 * 60 is 1800, a session timeout of half an hour given in seconds.
    EXPECT_EQ(k.appAnalytics.sessionTimeoutSeconds(), 30 * 60);
    EXPECT_EQ(k.social.activations(), 1);  // after its start-up completed
    // A message is read and left.
    CloudMessage m;
    // One pair gives the handler something to read. No expectation follows the delivery, so the
    // step passes when the handler simply returns.
    m.data["k"] = "v";
    k.cloud.deliver(m);
}

TEST(ServiceStartup, TheNoAdsBuildStartsOnlyAnalyticsSocialAndGameServices) {
    Kits k;
    AdKits::Config c;
    c.noAds = true;
    // The cloud and app analytics kits are handed over here just as in the full build. What stays
    // empty or off below was left alone by the start-up, not lacking.
    c.kits = k.services();
    AdKits kits(c);
    WorldRig rig(kits.options());
    SettleAds(rig);
    EXPECT_EQ(kits.analytics.initializations, 1);
    EXPECT_EQ(kits.analytics.events, (std::vector<std::string>{"login"}));
    EXPECT_FALSE(kits.network.initialized());
    EXPECT_TRUE(k.cloud.topics().empty());
    EXPECT_FALSE(k.cloud.hasMessageHandler());
    EXPECT_FALSE(k.appAnalytics.collectionEnabled());
    EXPECT_EQ(rig.ads().dependencyStatus, DependencyStatus::UnavailableOther);
    EXPECT_TRUE(k.social.isInitialized());
    EXPECT_EQ(k.gameServices.authenticateRequests(), 1);
}

// Push messaging on a device that needs an update: it answers the check and records whatever
// else it is asked.
class UpdateRequiredCloud : public CloudMessaging {
  public:
    // The answer is posted to the world instead of being given inside the call, so the caller sees
    // it arrive later, as from a real device. The callback is captured by value because it has to
    // outlive this call.
    void checkAndFixDependencies(std::function<void(DependencyStatus)> done) override {
        world_->post([done] { done(DependencyStatus::UnavailableUpdateRequired); });
    }
    // This override and the other counting ones drop their arguments and never call back. Each
    // adds to the same counter, so one number tells whether start-up went past the dependency
    // check.
    void setMessageReceived(std::function<void(const CloudMessage&)>) override { ++calls; }
    void setTokenReceived(std::function<void(const std::string&)>) override { ++calls; }
    void subscribe(const std::string&, std::function<void(const ServiceTask&)>) override {
        ++calls;
    }
    void requestPermission(std::function<void(const ServiceTask&)>) override { ++calls; }
    bool tokenRegistrationOnInitEnabled() const override { return true; }
    void setTokenRegistrationOnInitEnabled(bool) override { ++calls; }
    // Counts the setters, the subscription and the permission request. The dependency check and
    // the const getter are left out, so zero still allows start-up to ask those two.
    int calls = 0;
};

TEST(ServiceStartup, AnUpdateRequiredAnswerStopsPushMessagingThere) {
    UpdateRequiredCloud cloud;
    LocalAppAnalytics appAnalytics;
    AdKits::Config c;
    c.kits.cloudMessaging = &cloud;
    c.kits.appAnalytics = &appAnalytics;
    AdKits kits(c);
    WorldRig rig(kits.options());
    SettleAds(rig);
    EXPECT_EQ(rig.ads().dependencyStatus, DependencyStatus::UnavailableUpdateRequired);
    EXPECT_EQ(cloud.calls, 0);
    // App analytics is a separate kit with no fault of its own here, yet it stays off and without
    // a user id: its set-up also depends on the answer to the cloud kit's check.
    EXPECT_FALSE(appAnalytics.collectionEnabled());
    EXPECT_TRUE(appAnalytics.userId().empty());
    EXPECT_TRUE(rig.log().contains(LogLevel::Error, "UnavailableUpdateRequired"));
    rig.frames(30);
    EXPECT_EQ(cloud.calls, 0);  // nothing is retried
}

TEST(ServiceStartup, APlayerAlreadySignedInMakesNoSecondRequest) {
    Kits k;
    AdKits::Config c;
    c.kits = k.services();
    {
        AdKits freshKits(c);
        WorldRig fresh(freshKits.options());
        SettleAds(fresh);
        // The count is kept in the kit, which outlives the reopening below. Reading 1 again after
        // the second start therefore means that start added no request, not that the counter began
        // afresh.
        EXPECT_EQ(k.gameServices.authenticateRequests(), 1);
        EXPECT_TRUE(k.gameServices.localUserAuthenticated());
        // The next start of the app on the same store.
        fresh.reopen();
        SettleAds(fresh);
        EXPECT_EQ(k.gameServices.authenticateRequests(), 1);
        EXPECT_TRUE(k.gameServices.active());
    }
}

TEST(ServiceStartup, ShareCopiesTheStoreLinkAndLogsTheOutcome) {
    Kits k;
    std::vector<std::string> clipboard;
    k.social.setCopyText([&](const std::string& text) {
        clipboard.push_back(text);
        return true;
    });
    AdKits::Config c;
    c.kits = k.services();
    AdKits kits(c);
    WorldRig rig(kits.options());
    SettleAds(rig);
    rig.ads().ShareSocial();
    // No frame has run since ShareSocial, so the copy and the notice must both be made inside that
    // call. Only the log line with the outcome is given time to arrive.
    ASSERT_EQ(clipboard.size(), 1u);
    EXPECT_EQ(clipboard[0], "https://play.google.com/store/apps/details?id=com.tipbox.game");
    ASSERT_NE(k.social.notice(), nullptr);
    EXPECT_TRUE(k.social.notice()->shownInTree());
    EXPECT_NE(k.social.notice()->getComponentInChildren<Text>(), nullptr);
    EXPECT_EQ(k.social.notice()->getComponentInChildren<Text>()->text, "Link copied");
    // The notice hangs under the kept ad manager, so a level load leaves it alone.
    EXPECT_EQ(k.social.notice()->parent(), &rig.ads().gameObject());
    SettleAds(rig, 2);
    EXPECT_TRUE(rig.log().contains("ShareLink success!"));
    rig.world().setTimeScale(0);  // it goes in real time, also over a paused game
    rig.seconds(1.6);
    // Both sides are checked: the kit must forget its pointer when the notice goes, and the world
    // must no longer hold the object.
    EXPECT_EQ(k.social.notice(), nullptr);
    EXPECT_EQ(rig.world().findAny("LinkCopiedNotice"), nullptr);
}

// A social kit whose every share the user cancels, with the kit's text.
class CancellingSocial : public Social {
  public:
    explicit CancellingSocial(std::string error) : error_(std::move(error)) {}
    bool isInitialized() const override { return true; }
    // Neither callback is ever called. That is enough here because isInitialized already answers
    // true.
    void init(std::function<void()>, std::function<void(bool)>) override {}
    void activateApp() override {}
    // The result is delivered before this call returns, so a test can read the log straight after
    // ShareSocial without running a frame.
    void shareLink(const std::string&, const std::string&, const std::string&, const std::string&,
                   std::function<void(const ShareResult&)> done) override {
        ShareResult r;
        r.cancelled = true;
        r.error = error_;
        done(r);
    }

  private:
    std::string error_;
};

TEST(ServiceStartup, ACancelledShareLogsTheKitsText) {
    // The empty text is the edge case: the line must still be written, ending right after the
    // colon and space.
    for (std::string text : {"User cancelled", ""}) {
        CancellingSocial social(text);
        AdKits::Config c;
        c.kits.social = &social;
        AdKits kits(c);
        WorldRig rig(kits.options());
        // Start-up writes lines of its own. Clearing them first means the non-empty check and the
        // last line below speak of the share alone.
        rig.log().clear();
        rig.ads().ShareSocial();
        std::vector<std::string> lines = rig.log().lines();
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), "ShareLink Error: " + text);
    }
    // Without a clipboard the desktop kit cancels with its own text.
    ClipboardSocial clipless;
    AdKits::Config c;
    c.kits.social = &clipless;
    AdKits kits(c);
    WorldRig rig(kits.options());
    rig.ads().ShareSocial();
    // Unlike CancellingSocial, which answers inside the call, this kit is given time to report
    // before the log is read.
    SettleAds(rig, 1);
    EXPECT_TRUE(rig.log().contains("ShareLink Error: sharing is not available here"));
}

TEST(ServiceStartup, TheSocialKitsScreenPausesTheGame) {
    AdKits kits;
    WorldRig rig(kits.options());
    // The flag says whether the game is visible: false stops game time with a scale of 0, true
    // sets it back to 1.
    rig.ads().OnHideGame(false);
    EXPECT_FLOAT_EQ(rig.world().timeScale(), 0.0f);
    rig.ads().OnHideGame(true);
    EXPECT_FLOAT_EQ(rig.world().timeScale(), 1.0f);
}

TEST(ServiceStartup, TaskOutcomes) {
    AdKits kits;
    WorldRig rig(kits.options());
    Ads& ads = rig.ads();
    ServiceTask cancelled;
    cancelled.cancelled = true;
    ServiceTask faulted;
    faulted.faulted = true;
    // Two errors that differ in their first field. The expected text names InvalidTopic from the
    // second entry, and nothing of the first, whose flag is false, appears in it.
    faulted.errors = {{false, "Other", ""}, {true, "InvalidTopic", "bad topic"}};
    ServiceTask completed;
    completed.completed = true;
    EXPECT_FALSE(ads.LogTaskCompletion(cancelled, "SubscribeAsync"));
    EXPECT_FALSE(ads.LogTaskCompletion(faulted, "SubscribeAsync"));
    // This must be read before the next LogTaskCompletion call, while the faulted task is still
    // the last one that was logged.
    EXPECT_EQ(ads.lastTaskErrorText(), "Error.InvalidTopic: ");
    EXPECT_TRUE(ads.LogTaskCompletion(completed, "RequestPermissionAsync"));
    // A task with no flag set counts as not completed. Of the four outcomes tried, just the
    // completed one gives true.
    EXPECT_FALSE(ads.LogTaskCompletion(ServiceTask{}, "RequestPermissionAsync"));
}

TEST(ServiceStartup, AchievementsButtonShowsTheKitsPanel) {
    Kits k;
    AdKits::Config c;
    c.kits = k.services();
    AdKits kits(c);
    WorldRig rig(kits.options());
    SettleAds(rig);
    rig.ads().ShowCJUI();
    ASSERT_NE(k.gameServices.shownPanel(), nullptr);
    EXPECT_EQ(k.gameServices.shownPanel()->name(), "AchievementsPanel");
    GameObject* close = k.gameServices.shownPanel()->findInTree("CloseBtn");
    ASSERT_NE(close, nullptr);
    ASSERT_TRUE(rig.tapButton(*close));
    // The tap starts the closing, and the kit's pointer is read after some settling so that the
    // panel has time to go.
    SettleAds(rig, 1);
    EXPECT_EQ(k.gameServices.shownPanel(), nullptr);
}

}  // namespace
