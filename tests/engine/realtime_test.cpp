// The real-time lane and the kit seam: real-time waits and timers over a stopped game, swipes
// dropped while paused, calls posted to the game loop, the quiet default kits.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "engine/defaults.h"
#include "platform/ads.h"
#include "platform/gestures.h"
#include "platform/scene.h"
#include "platform/sequence.h"
#include "platform/tween.h"
#include "tests/engine/frame_step.h"

namespace tb {
namespace {

void frames(World& w, int n) {
    for (int i = 0; i < n; ++i) w.frame(kFrame);
}

struct Countdown : Component {
    bool realEnded = false, gameEnded = false;
    Sequence real() {
        co_await waitRealtime(1.0);
        realEnded = true;
    }
    Sequence game() {
        co_await wait(1.0);
        gameEnded = true;
    }
    void onStart() override {
        startSequence("real", real());
        startSequence("game", game());
    }
};

// Stopping the game three ways: a time scale of 0 (the game's own pause), the world's pause
// (what a full-screen ad does) and the player away (the window or the page in the background).
enum class Stop { TimeScale, Paused, Away };

class StoppedGame : public ::testing::TestWithParam<Stop> {
  protected:
    void stop(World& w, bool on) {
        if (GetParam() == Stop::TimeScale)
            w.setTimeScale(on ? 0.0f : 1.0f);
        else if (GetParam() == Stop::Paused)
            w.setPaused(on);
        else
            w.setAway(on);
    }
};

TEST_P(StoppedGame, RealtimeWaitEndsWhileGameTimeStands) {
    World w;
    auto& c = w.createObject("C").addComponent<Countdown>();
    frames(w, 1);
    stop(w, true);
    EXPECT_EQ(w.nextWakeMicros() >= 0, true);
    std::int64_t due = w.nextRealtimeWakeMicros();
    EXPECT_GT(due, w.unscaledTimeMicros());
    frames(w, 59);
    EXPECT_FALSE(c.realEnded);  // 59 frames after the start: not quite a second
    frames(w, 2);
    EXPECT_TRUE(c.realEnded);
    EXPECT_FALSE(c.gameEnded);
    EXPECT_EQ(w.nextRealtimeWakeMicros(), -1);
    std::int64_t gameTime = w.timeMicros();
    frames(w, 120);
    EXPECT_EQ(w.timeMicros(), gameTime);  // game time stood still all along
    EXPECT_FALSE(c.gameEnded);
    stop(w, false);
    frames(w, 61);
    EXPECT_TRUE(c.gameEnded);
}

TEST_P(StoppedGame, RealtimeDelayedCallFiresAndGameOneWaits) {
    World w;
    GameObject& o = w.createObject("O");
    int real = 0, game = 0;
    stop(w, true);
    tween::delayedCallRealtime(o, 0.5f, [&] { ++real; });
    tween::delayedCall(o, 0.5f, [&] { ++game; });
    // Only timers remain: a frontend may sleep, and wakes for the real-time one.
    EXPECT_TRUE(w.isIdle());
    EXPECT_EQ(w.nextRealtimeWakeMicros(), w.unscaledTimeMicros() + 500000);
    frames(w, 31);
    EXPECT_EQ(real, 1);
    EXPECT_EQ(game, 0);
    stop(w, false);
    frames(w, 31);
    EXPECT_EQ(game, 1);
}

// Counts the swipes the physics steps see.
struct SwipeCounter : Component {
    std::vector<SwipeDirection> seen;
    void onPhysicsStep() override {
        if (world().gestures().swipeDirection() != SwipeDirection::None)
            seen.push_back(world().gestures().swipeDirection());
    }
};

TEST_P(StoppedGame, SwipesMadeMeanwhileAreDroppedNotReplayed) {
    World w;
    auto& counter = w.createObject("C").addComponent<SwipeCounter>();
    frames(w, 1);
    stop(w, true);
    for (auto d : {SwipeDirection::Right, SwipeDirection::Up, SwipeDirection::Left}) {
        w.input().swipe(d);
        frames(w, 1);
    }
    stop(w, false);
    frames(w, 10);
    EXPECT_TRUE(counter.seen.empty());
    // Once time runs again a swipe is taken as usual.
    w.input().swipe(SwipeDirection::Down);
    frames(w, 2);
    ASSERT_EQ(counter.seen.size(), 1u);
    EXPECT_EQ(counter.seen[0], SwipeDirection::Down);
}

INSTANTIATE_TEST_SUITE_P(Realtime, StoppedGame,
                         ::testing::Values(Stop::TimeScale, Stop::Paused, Stop::Away));

TEST(Realtime, PausedWorldKeepsItsTimeScale) {
    World w;
    w.setTimeScale(0.5f);
    w.setPaused(true);
    frames(w, 10);
    EXPECT_EQ(w.timeMicros(), 0);
    EXPECT_GT(w.unscaledTimeMicros(), 0);
    w.setPaused(false);
    EXPECT_FLOAT_EQ(w.timeScale(), 0.5f);
}

// Away and paused are two flags: a kit's pause ending while the player is away leaves game
// time stopped, and the player's return leaves a kit's pause in place.
TEST(Realtime, AwayAndPausedStopGameTimeEachOnItsOwn) {
    World w;
    auto ran = [&](bool paused, bool away) {
        w.setPaused(paused);
        w.setAway(away);
        const std::int64_t before = w.timeMicros();
        frames(w, 3);
        return w.timeMicros() > before;
    };
    EXPECT_TRUE(ran(false, false));
    EXPECT_FALSE(ran(true, false));
    EXPECT_FALSE(ran(true, true));
    EXPECT_FALSE(ran(false, true)) << "the kit's pause ended while away";
    EXPECT_FALSE(ran(true, false)) << "back, but the kit's pause holds";
    EXPECT_TRUE(ran(false, false));
    EXPECT_FALSE(w.paused());
    w.setAway(true);
    EXPECT_TRUE(w.timeStopped());
    EXPECT_FALSE(w.paused()) << "paused() stays the game's and the kits' own flag";
}

TEST(Post, RunsOnTheNextFrameInPostingOrder) {
    World w;
    std::vector<int> order;
    w.post([&] { order.push_back(1); });
    w.post([&] {
        order.push_back(2);
        w.post([&] { order.push_back(3); });  // posted from the loop: the frame after
    });
    EXPECT_TRUE(order.empty());  // nothing runs outside a frame
    EXPECT_FALSE(w.isIdle());
    frames(w, 1);
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    frames(w, 1);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(w.postedCount(), 0u);
}

TEST(Post, ACallThatThrowsIsLoggedAndTheRestRun) {
    World w;
    bool after = false;
    w.post([] { throw std::runtime_error("kit went wrong"); });
    w.post([&] { after = true; });
    frames(w, 1);
    EXPECT_TRUE(after);
    EXPECT_TRUE(w.log().contains(LogLevel::Error, "kit went wrong"));
}

TEST(Post, FromAnotherThreadArrivesOnTheLoop) {
    World w;
    std::thread::id ranOn;
    std::thread t([&] { w.post([&] { ranOn = std::this_thread::get_id(); }); });
    t.join();
    frames(w, 1);
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST(DefaultKits, AreAttachedAndAnswerOnTheLoop) {
    World w;
    EXPECT_EQ(w.ads().attachedWorld(), &w);
    bool initialised = false, failed = false;
    w.ads().initialize([&] { initialised = true; });
    auto ad = w.ads().createRewarded("unit");
    ad->onAdFailedToLoad = [&] { failed = true; };
    ad->loadAd(AdRequest{{"game"}});
    EXPECT_FALSE(initialised);
    EXPECT_FALSE(failed);
    frames(w, 1);
    EXPECT_TRUE(initialised);
    EXPECT_TRUE(failed);  // the stand-in network never fills
    EXPECT_FALSE(ad->isLoaded());
}

}  // namespace
}  // namespace tb
