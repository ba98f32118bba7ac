// The frame loop: order of phases, fixed physics steps, swipes for one step, taps, idling.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/defaults.h"
#include "platform/audio.h"
#include "platform/gestures.h"
#include "platform/physics.h"
#include "platform/scene.h"
#include "platform/sequence.h"
#include "platform/tween.h"
#include "platform/ui.h"
#include "tests/engine/frame_step.h"

namespace tb {
namespace {

using Calls = std::vector<std::string>;

// Notes the phases of the frame it sees, and the swipe of each physics step.
class PhaseProbe : public Component {
  public:
    Calls* calls;
    std::vector<SwipeDirection> swipes;  // one entry per physics step
    int physicsSteps = 0;

    void onPhysicsStep() override {
        ++physicsSteps;
        swipes.push_back(world().gestures().swipeDirection());
        if (calls) calls->push_back("physics");
    }
    void onFrame() override {
        if (calls) calls->push_back("frame");
    }
    void onTriggerBegin(GameObject&) override {
        if (calls) calls->push_back("trigger");
    }
};

TEST(Frame, PhasesRunInOrder) {
    Calls calls;
    World world;
    GameObject& o = world.createObject("O");
    auto& p = o.addComponent<PhaseProbe>();
    p.calls = &calls;
    // A trigger overlapping a box: its begin comes after the physics-step operations.
    GameObject& zone = world.createObject("Zone");
    zone.addComponent<BoxCollider>(Vec3{}, Vec3{1, 1, 1}, true);
    o.addComponent<BoxCollider>(Vec3{}, Vec3{1, 1, 1});
    struct Seq : Component {
        Calls* calls;
        Sequence run() {
            while (true) {
                co_await nextFrame();
                calls->push_back("sequence");
            }
        }
    };
    auto& s = world.createObject("S").addComponent<Seq>();
    s.calls = &calls;
    s.startSequence("run", s.run());
    tween::delayedCall(o, 0.02f, [&] { calls.push_back("tween"); });
    world.frame(0.02);
    EXPECT_EQ(calls, (Calls{"physics", "trigger", "frame", "sequence", "tween"}));
}

TEST(Frame, PhysicsStepsFollowGameTimeAtMostFivePerFrame) {
    World world;
    auto& p = world.createObject("O").addComponent<PhaseProbe>();
    p.calls = nullptr;
    // 60 frames of 1/60 s: 50 steps of 0.02 s, with some frames taking none.
    int framesWithout = 0;
    for (int i = 0; i < 60; ++i) {
        int before = p.physicsSteps;
        world.frame(kFrame);
        framesWithout += p.physicsSteps == before;
    }
    EXPECT_EQ(p.physicsSteps, 50);
    EXPECT_EQ(framesWithout, 10);
    EXPECT_EQ(world.timeMicros(), 60 * 16667);

    // A long frame counts as at most kMaxFrameMicros, and runs at most 5 steps.
    p.physicsSteps = 0;
    world.frame(0.3);
    EXPECT_EQ(p.physicsSteps, 5);
    world.frame(0.001);
    EXPECT_LE(p.physicsSteps, 6);
    std::int64_t t = world.timeMicros();
    world.frame(30.0);
    EXPECT_EQ(world.timeMicros() - t, World::kMaxFrameMicros);

    // Half speed: half the steps; no time at all: none.
    World slow;
    auto& q = slow.createObject("O").addComponent<PhaseProbe>();
    q.calls = nullptr;
    slow.setTimeScale(0.5f);
    for (int i = 0; i < 60; ++i) slow.frame(kFrame);
    EXPECT_EQ(q.physicsSteps, 25);
    slow.setTimeScale(0);
    for (int i = 0; i < 60; ++i) slow.frame(kFrame);
    EXPECT_EQ(q.physicsSteps, 25);
    slow.setTimeScale(-3);  // bad input: paused, not reversed
    EXPECT_EQ(slow.timeScale(), 0.0f);
}

TEST(Frame, ASwipeIsReportedForExactlyOnePhysicsStep) {
    World world;
    auto& p = world.createObject("O").addComponent<PhaseProbe>();
    p.calls = nullptr;
    world.frame(kFrame);  // 16667 us: no step yet
    world.input().swipe(SwipeDirection::Right);
    world.frame(kFrame);  // 33334: one step, with the swipe
    world.frame(kFrame);  // 50001: one step, without
    ASSERT_EQ(p.swipes.size(), 2u);
    EXPECT_EQ(p.swipes[0], SwipeDirection::Right);
    EXPECT_EQ(p.swipes[1], SwipeDirection::None);
    EXPECT_FALSE(world.gestures().hasGesture());  // cleared after its step
}

TEST(Frame, ASwipeInAFrameWithoutAStepWaitsForTheNextStep) {
    World world;
    auto& p = world.createObject("O").addComponent<PhaseProbe>();
    p.calls = nullptr;
    for (int i = 0; i < 5; ++i) world.frame(kFrame);  // 83335 us: 4 steps, the next at 100000
    ASSERT_EQ(p.physicsSteps, 4);
    world.input().swipe(SwipeDirection::Up);
    world.input().swipe(SwipeDirection::Left);
    world.frame(kFrame);  // 100002: one step, the first swipe
    EXPECT_EQ(p.physicsSteps, 5);
    EXPECT_EQ(p.swipes.back(), SwipeDirection::Up);
    world.frame(kFrame);  // 116669: no step; the second swipe waits
    EXPECT_EQ(p.physicsSteps, 5);
    EXPECT_FALSE(world.input().empty());
    world.frame(kFrame);  // 133336: a step with the second swipe
    EXPECT_EQ(p.swipes.back(), SwipeDirection::Left);
    EXPECT_TRUE(world.input().empty());

    // Paused: a swipe is dropped, not kept for when game time runs again (realtime_test.cpp).
    world.setTimeScale(0);
    world.input().swipe(SwipeDirection::Down);
    for (int i = 0; i < 10; ++i) world.frame(kFrame);
    EXPECT_EQ(p.physicsSteps, 6);
    world.setTimeScale(1);
    world.frame(kFrame);
    world.frame(kFrame);
    EXPECT_EQ(p.swipes[6], SwipeDirection::None);
}

TEST(Frame, TapsReachTheButtonUnderThem) {
    World world;
    GameObject& canvas = world.createObject("Canvas");
    canvas.addComponent<Canvas>();
    canvas.addComponent<RectTransform>().stretch();
    GameObject& b = world.createObject("Btn", &canvas);
    auto& rt = b.addComponent<RectTransform>();
    rt.anchoredPosition = {0, 0};
    rt.sizeDelta = {200, 100};
    b.addComponent<Image>();
    auto& button = b.addComponent<Button>();
    int clicks = 0;
    button.onClick.add([&] {
        ++clicks;
        world.input().tap({540, 960});  // queued by a handler: the next frame's
    });
    world.input().tap({540, 960});
    world.input().tap({10, 10});  // nothing there
    world.frame(kFrame);
    EXPECT_EQ(clicks, 1);
    world.frame(kFrame);
    EXPECT_EQ(clicks, 2);
    button.interactable = false;
    world.frame(kFrame);
    EXPECT_EQ(clicks, 2);
    EXPECT_TRUE(world.input().empty());
}

TEST(Frame, IdleAndNextWake) {
    World world;
    EXPECT_TRUE(world.isIdle());
    EXPECT_EQ(world.nextWakeMicros(), -1);

    GameObject& o = world.createObject("O");
    struct Waits : Component {
        Sequence run() { co_await wait(0.5); }
    };
    auto& w = o.addComponent<Waits>();
    EXPECT_FALSE(world.isIdle());  // its start is pending
    world.frame(kFrame);
    EXPECT_TRUE(world.isIdle());
    w.startSequence("w", w.run());
    EXPECT_TRUE(world.isIdle());  // a timed wait is a timer, not work
    EXPECT_EQ(world.nextWakeMicros(), 16667 + 500000);
    tween::delayedCall(o, 0.2f, [] {});
    EXPECT_EQ(world.nextWakeMicros(), 16667 + 200000);
    TweenHandle move = tween::moveLocalBy(o.transform(), Axis::X, 1, 1);
    EXPECT_FALSE(world.isIdle());  // animating from now
    EXPECT_EQ(world.nextWakeMicros(), world.timeMicros());
    move.kill();
    EXPECT_TRUE(world.isIdle());
    world.input().swipe(SwipeDirection::Left);
    EXPECT_FALSE(world.isIdle());
}

// What the desktop loop sleeps on while web requests are in flight: only sequences waiting on
// conditions not met yet, beside timers; anything that needs a frame says no.
TEST(Frame, IdleButForConditionWaits) {
    World world;
    GameObject& o = world.createObject("O");
    struct Waits : Component {
        bool done = false;
        Sequence onCondition() {
            auto ready = [this] { return done; };
            co_await until(ready);
        }
        Sequence timed() { co_await wait(0.5); }
        Sequence frameByFrame() {
            for (;;) co_await nextFrame();
        }
    };
    auto& w = o.addComponent<Waits>();
    EXPECT_FALSE(world.idleButForConditionWaits());  // its start is pending
    world.frame(kFrame);
    EXPECT_FALSE(world.idleButForConditionWaits());  // nothing waits on a condition
    EXPECT_EQ(world.earliestTimerMicros(), -1);

    w.startSequence("cond", w.onCondition());
    w.startSequence("timed", w.timed());
    world.frame(kFrame);
    EXPECT_FALSE(world.isIdle());  // a condition wait is work to isIdle()
    EXPECT_TRUE(world.idleButForConditionWaits());
    EXPECT_EQ(world.earliestTimerMicros(), 16667 + 500000);
    tween::delayedCall(o, 0.2f, [] {});
    EXPECT_TRUE(world.idleButForConditionWaits());  // a timer, not work
    EXPECT_EQ(world.earliestTimerMicros(), 2 * 16667 + 200000);

    TweenHandle move = tween::moveLocalBy(o.transform(), Axis::X, 1, 1);
    EXPECT_FALSE(world.idleButForConditionWaits());  // animating from now
    move.kill();
    w.done = true;
    EXPECT_FALSE(world.idleButForConditionWaits());  // the condition holds: due next frame
    w.done = false;
    w.startSequence("frames", w.frameByFrame());
    world.frame(kFrame);
    EXPECT_FALSE(world.idleButForConditionWaits());  // a frame wait needs the next frame
}

TEST(Frame, DefaultServicesAreHarmless) {
    World world;
    // Web: every request fails as a connection error, completed on the frame loop.
    auto request = world.web().get("https://example.invalid/time");
    EXPECT_FALSE(request->done());
    world.frame(kFrame);
    ASSERT_TRUE(request->done());
    EXPECT_EQ(request->response().outcome, WebOutcome::ConnectionError);
    EXPECT_EQ(world.web().inFlight(), 0u);

    // Files refuse; the store keeps values in memory.
    EXPECT_FALSE(world.files().writeAtomic("/tmp/x", "y"));
    EXPECT_FALSE(world.files().readText("/etc/hostname").has_value());
    world.store().setInt("UIShowLevelCount", 7);
    EXPECT_EQ(world.store().getInt("UIShowLevelCount"), 7);
    EXPECT_EQ(world.settings().getString("anything", "def"), "def");
    EXPECT_FALSE(world.device().openUrl("file:///etc/passwd"));
    world.haptics().pulse(HapticKind::HeavyImpact);

    // Silent audio still knows a clip plays for its length.
    auto clip = std::make_shared<AudioClip>();
    clip->sampleRate = 1000;
    clip->samples.resize(100);  // 0.1 s
    auto& src = world.createObject("Sound").addComponent<AudioSource>();
    src.clip = clip;
    src.play();
    EXPECT_TRUE(src.isPlaying());
    for (int i = 0; i < 5; ++i) world.frame(kFrame);
    EXPECT_TRUE(src.isPlaying());
    world.frame(kFrame);
    EXPECT_FALSE(src.isPlaying());
    src.loop = true;
    src.play();
    for (int i = 0; i < 30; ++i) world.frame(kFrame);
    EXPECT_TRUE(src.isPlaying());
    src.gameObject().hide();  // hiding stops a source
    EXPECT_FALSE(src.isPlaying());
}

// A backend that notes how many samples each clip holds when it is handed over.
class SampleCountingAudio : public Audio {
  public:
    std::vector<std::size_t> seen;
    void play(AudioSource& source, float) override { seen.push_back(source.clip->samples.size()); }
    void stop(AudioSource&) override {}
    bool isPlaying(const AudioSource&) const override { return false; }
};

TEST(Frame, AClipMadeOnFirstPlayHasItsLengthAtOnceAndItsSamplesWhenPlayed) {
    SampleCountingAudio audio;
    Services services;
    services.audio = &audio;
    World world(services);
    int makes = 0;
    auto clip = std::make_shared<AudioClip>();
    clip->sampleRate = 1000;
    clip->makeOnFirstPlay(250, [&makes](AudioClip& c) {
        ++makes;
        c.samples[249] = 7;
    });
    EXPECT_TRUE(clip->samples.empty());
    EXPECT_FALSE(clip->made());
    EXPECT_FLOAT_EQ(clip->length(), 0.25f);  // waits and tweens may time it before it plays

    auto& src = world.createObject("Sound").addComponent<AudioSource>();
    src.clip = clip;
    src.play();
    src.play(0.5f);
    EXPECT_EQ(audio.seen, (std::vector<std::size_t>{250, 250}));
    EXPECT_EQ(makes, 1);
    EXPECT_EQ(clip->samples[0], 0);
    EXPECT_EQ(clip->samples[249], 7);
    EXPECT_FLOAT_EQ(clip->length(), 0.25f);
}

TEST(Frame, AudioSourcePlaysOnShowWhenAsked) {
    World world;
    auto clip = std::make_shared<AudioClip>();
    clip->samples.resize(44100);
    world.beginBuild();
    GameObject& music = world.createObject("Music");
    auto& src = music.addComponent<AudioSource>();
    src.clip = clip;
    src.loop = true;
    src.playOnShow = true;
    EXPECT_FALSE(src.isPlaying());  // nothing before creation
    world.endBuild();
    EXPECT_TRUE(src.isPlaying());
    world.destroy(music);
}

}  // namespace
}  // namespace tb
