// Tweens: easing values, relative moves that add up, delays and completions, owners, time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/graphics.h"
#include "platform/scene.h"
#include "platform/tween.h"
#include "platform/ui.h"
#include "tests/engine/frame_step.h"

namespace tb {
namespace {

// Steps a World by a fixed kFrame and compares what tweens have written to transforms, materials,
// UI colours and callbacks with values worked out by hand. Tweens are started through the free
// functions in tween and tuned through the handle those return; they progress when the world runs
// a frame, so a test starts them, runs a counted number of frames, then reads the result. The
// frame counts matter: kFrame is slightly over 1/60 s, so 6 frames just cover 0.1 s and 60 frames
// make 1.00002 s. Callbacks capture test locals by reference, so those locals must outlive the
// tweens that use them.
void frames(World& w, int n) {
    for (int i = 0; i < n; ++i) w.frame(kFrame);
}

TEST(Ease, ValuesAtEndpointsAndInBetween) {
    struct Case {
        Ease ease;
        float t;
        float expect;
    };
    // The Back curves leave [0, 1] on purpose: with overshoot 1.70158, InBack at 0.5 is 2.70158 *
    // 0.125 - 1.70158 * 0.25 = -0.0876975, and OutBack is its mirror, 1 + 0.0876975. OutBounce at
    // 0.2 is still on its first parabola, 7.5625 * 0.04 = 0.3025.
    const Case cases[] = {
        {Ease::Linear, 0.25f, 0.25f},           {Ease::OutQuad, 0.5f, 0.75f},
        {Ease::OutQuad, 0.25f, 0.4375f},        {Ease::InQuad, 0.5f, 0.25f},
        {Ease::InOutQuad, 0.25f, 0.125f},       {Ease::InOutQuad, 0.5f, 0.5f},
        {Ease::InOutQuad, 0.75f, 0.875f},       {Ease::InCubic, 0.5f, 0.125f},
        {Ease::OutCubic, 0.5f, 0.875f},         {Ease::InOutCubic, 0.25f, 0.0625f},
        {Ease::InOutCubic, 0.75f, 0.9375f},     {Ease::InSine, 0.5f, 1 - std::sqrt(0.5f)},
        {Ease::OutSine, 0.5f, std::sqrt(0.5f)}, {Ease::InOutSine, 0.5f, 0.5f},
        {Ease::InBack, 0.5f, -0.0876975f},      {Ease::OutBack, 0.5f, 1.0876975f},
        {Ease::InOutBack, 0.5f, 0.5f},          {Ease::OutBounce, 0.5f, 0.765625f},
        {Ease::OutBounce, 0.2f, 0.3025f},       {Ease::OutElastic, 0.5f, 1.015625f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(applyEase(c.ease, c.t), c.expect, 1e-5f)
            << static_cast<int>(c.ease) << " at " << c.t;

    // Every easing starts at exactly 0 and ends at exactly 1; outside [0, 1] it holds there.
    for (int e = 0; e <= static_cast<int>(Ease::OutElastic); ++e) {
        // The cast relies on the enumerators being contiguous from 0 with OutElastic last; an
        // easing declared after it would not be reached by this loop.
        Ease ease = static_cast<Ease>(e);
        EXPECT_EQ(applyEase(ease, 0), 0.0f) << e;
        EXPECT_EQ(applyEase(ease, 1), 1.0f) << e;
        EXPECT_EQ(applyEase(ease, -3), 0.0f) << e;
        EXPECT_EQ(applyEase(ease, 7), 1.0f) << e;
        // NaN fails every ordered comparison, so the range check has to send it to the start
        // explicitly or by the way it is phrased; otherwise it would spread into whatever is being
        // animated.
        EXPECT_EQ(applyEase(ease, std::nanf("")), 0.0f) << e;
    }
    // The monotone ones never step back.
    for (Ease ease :
         {Ease::Linear, Ease::InQuad, Ease::OutQuad, Ease::InOutQuad, Ease::InCubic, Ease::OutCubic,
          Ease::InOutCubic, Ease::InSine, Ease::OutSine, Ease::InOutSine}) {
        float last = 0;
        for (int i = 1; i <= 100; ++i) {
            float v = applyEase(ease, i / 100.0f);
            // The slack of 1e-6 absorbs float rounding between neighbouring samples. The Back,
            // Bounce and Elastic curves are absent from the list because they do step back.
            EXPECT_GE(v, last - 1e-6f) << static_cast<int>(ease) << " at " << i;
            last = v;
        }
    }
}

TEST(Tween, MoveToFollowsTheDefaultEaseAndCompletesOnceAfterTheFinalValue) {
    World world;
    GameObject& block = world.createObject("Block");
    block.transform().setPosition({0, 1.5f, 0});
    std::vector<float> atCompletion;
    TweenHandle h = tween::moveTo(block.transform(), {0, -28.5f, 0}, 2.0f).onComplete([&] {
        atCompletion.push_back(block.transform().position().y);
    });
    EXPECT_TRUE(h.alive());
    // Halfway in time: 3/4 of the way (1 - (1 - 0.5)^2).
    frames(world, 60);  // 1.00002 s
    // The move covers 30 units, so three quarters of it is 22.5 and y should be 1.5 - 22.5 = -21.
    EXPECT_NEAR(block.transform().position().y, 1.5f - 30 * 0.75f, 1e-3f);
    // 119 frames add up to about 1.98 s, just short of the 2 s length; the 120th passes it.
    frames(world, 59);
    EXPECT_TRUE(atCompletion.empty());
    frames(world, 1);
    // Exact equality: the target itself is written, not an eased approximation, and before the
    // callback reads it.
    EXPECT_EQ(atCompletion, std::vector<float>{-28.5f});
    EXPECT_FALSE(h.alive());
    frames(world, 10);
    EXPECT_EQ(atCompletion.size(), 1u);
}

TEST(Tween, RelativeMovesAndTurnsAddUp) {
    World world;
    GameObject& g = world.createObject("Ground");
    Transform& t = g.transform();
    // Overlapping shifts of one axis, as quick moves make them, with different lengths.
    tween::moveLocalBy(t, Axis::X, -0.3f, 0.5f);
    frames(world, 7);
    // Starts while the first shift is still running. Each tween must add only its own increments;
    // if it wrote start plus offset, the two would overwrite each other. The x shifts sum to -0.3
    // - 0.2 + 0.3 = -0.2.
    tween::moveLocalBy(t, Axis::X, -0.2f, 0.5f);
    tween::moveLocalBy(t, Axis::Z, 0.3f, 0.5f).setEase(Ease::OutBack);
    frames(world, 3);
    tween::moveLocalBy(t, Axis::X, 0.3f, 0.25f).setDelay(0.1f);
    frames(world, 60);
    EXPECT_NEAR(t.localPosition().x, -0.2f, 1e-5f);
    EXPECT_NEAR(t.localPosition().z, 0.3f, 1e-5f);
    EXPECT_EQ(t.localPosition().y, 0.0f);

    // Two half spins about local z make a whole one; the block ends as it began.
    GameObject& b = world.createObject("Block");
    b.transform().setLocalRotation(Quat::angleAxis(90, {1, 0, 0}));
    Quat start = b.transform().localRotation();
    tween::rotateLocalBy(b.transform(), {0, 0, -180}, 0.5f);
    frames(world, 10);
    tween::rotateLocalBy(b.transform(), {0, 0, -180}, 0.3f);
    // This is frame 25: the first spin ends on frame 30 and the second, started after frame 10, on
    // frame 28, so both are still running.
    frames(world, 15);
    EXPECT_GT(angleBetween(b.transform().localRotation(), start), 1.0f);  // still turning
    frames(world, 30);
    // Compared by angle because a quaternion and its negation are the same rotation, and a full
    // turn can end on either.
    EXPECT_NEAR(angleBetween(b.transform().localRotation(), start), 0, 0.01f);
}

TEST(Tween, ChainedRelativeMovesWithDelaysAndCompletions) {
    // The jump: up 2 in 0.3 s, then down 2 in 0.3 s, then up 30 after a 0.5 s delay in 1 s.
    World world;
    GameObject& b = world.createObject("Block");
    Transform& t = b.transform();
    t.setLocalPosition({0, 1.5f, 0});
    std::vector<std::string> steps;
    // Each leg is started from the completion of the one before, so it takes its first step on the
    // following frame. That is why the lengths add up in whole frames: 18, then 18, then 90 for
    // 0.5 s of delay plus 1 s of movement.
    tween::moveLocalBy(t, Axis::Y, 2, 0.3f).onComplete([&] {
        steps.push_back("up");
        tween::moveLocalBy(t, Axis::Y, -2, 0.3f).onComplete([&] {
            steps.push_back("down");
            tween::moveLocalBy(t, Axis::Y, 30, 1).setDelay(0.5f).onComplete([&] {
                steps.push_back("launched " + std::to_string(world.frameCount()));
            });
        });
    });
    frames(world, 18);
    EXPECT_EQ(steps, std::vector<std::string>{"up"});
    EXPECT_NEAR(t.localPosition().y, 3.5f, 1e-5f);
    frames(world, 18);
    EXPECT_EQ(steps.size(), 2u);
    EXPECT_NEAR(t.localPosition().y, 1.5f, 1e-5f);
    frames(world, 20);
    EXPECT_NEAR(t.localPosition().y, 1.5f, 1e-5f);  // still in its delay
    frames(world, 100);
    EXPECT_EQ(steps.back(), "launched 126");  // 18 + 18 + 90 frames
    EXPECT_NEAR(t.localPosition().y, 31.5f, 1e-4f);
}

TEST(Tween, HidingStopsNothingDestroyingTheOwnerKillsSilently) {
    World world;
    GameObject& a = world.createObject("A");
    int completions = 0;
    tween::moveLocalBy(a.transform(), Axis::X, 1, 0.2f).onComplete([&] { ++completions; });
    a.hide();
    frames(world, 13);
    EXPECT_EQ(completions, 1);
    EXPECT_NEAR(a.transform().localPosition().x, 1, 1e-6f);

    GameObject& owner = world.createObject("Owner");
    GameObject& target = world.createObject("Target");
    // setOwner takes the tween away from its target's object, so it now counts for and dies with
    // owner, though it still moves target.
    tween::moveLocalBy(target.transform(), Axis::X, 1, 0.2f).setOwner(owner).onComplete([&] {
        ++completions;
    });
    tween::delayedCall(owner, 0.1f, [&] { ++completions; });
    TweenHandle onTarget =
        tween::scaleTo(target.transform(), 2, 0.2f).onComplete([&] { ++completions; });
    EXPECT_EQ(tween::countOf(owner), 2);
    // Only 0.05 s pass, so neither of the owner's tweens can have completed before it is
    // destroyed.
    frames(world, 3);
    world.destroy(owner);
    EXPECT_EQ(tween::countOf(target), 1);
    frames(world, 20);
    EXPECT_EQ(completions, 2);  // only the scale on the target, which the owner did not own
    EXPECT_FALSE(onTarget.alive());

    // Destroying the target kills tweens owned elsewhere too (they would move a dead object).
    GameObject& keeper = world.createObject("Keeper");
    GameObject& moved = world.createObject("Moved");
    TweenHandle h = tween::moveTo(moved.transform(), {5, 0, 0}, 1).setOwner(keeper);
    world.destroy(moved);
    // The handle is dead as soon as destroy returns, with no frame in between, although keeper
    // still exists.
    EXPECT_FALSE(h.alive());
    frames(world, 2);
}

TEST(Tween, CompletionsMayStartTweensAndDestroyThings) {
    World world;
    GameObject& a = world.createObject("A");
    GameObject& b = world.createObject("B");
    int bDone = 0;
    tween::moveLocalBy(b.transform(), Axis::X, 1, 0.5f).onComplete([&] { ++bDone; });
    // The callback runs while tweens are being advanced, and it removes its own owner, removes
    // another tween's target and adds a new tween. The update must cope with its collection
    // changing underneath it.
    tween::delayedCall(a, 0.1f, [&] {
        world.destroy(b);
        world.destroy(a);
        GameObject& c = world.createObject("C");
        tween::moveLocalBy(c.transform(), Axis::Y, 1, 0.1f);
    });
    frames(world, 6);
    EXPECT_EQ(world.findAny("A"), nullptr);
    EXPECT_EQ(world.findAny("B"), nullptr);
    frames(world, 7);
    EXPECT_EQ(bDone, 0);
    EXPECT_NEAR(world.findAny("C")->transform().localPosition().y, 1, 1e-6f);
}

TEST(Tween, TimeScaleZeroPausesUnlessUnscaled) {
    World world;
    GameObject& a = world.createObject("A");
    int calls = 0;
    tween::delayedCall(a, 0.1f, [&] { ++calls; });
    TweenHandle panel = tween::value(a, 0, 1, 0.1f, [&](float) {}).setUnscaled();
    bool panelDone = false;
    panel.onComplete([&] { panelDone = true; });
    world.setTimeScale(0);
    // 20 frames are over three times what either 0.1 s tween needs, so the scaled call is held by
    // the time scale alone.
    frames(world, 20);
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(panelDone);
    world.setTimeScale(1);
    // The pause used up none of the delay: the call still needs its full 6 frames afterwards.
    frames(world, 6);
    EXPECT_EQ(calls, 1);
}

TEST(Tween, KindsAndHandles) {
    World world;
    GameObject& o = world.createObject("O");
    o.transform().setLocalScale({1, 1, 1});
    Material mat;
    mat.color = Color::black();
    auto& image = o.addComponent<Image>();
    auto& text = o.addComponent<Text>();
    image.color = Color(1, 1, 1, 0);
    std::vector<float> values;
    tween::scaleTo(o.transform(), 3, 0.1f).setEase(Ease::Linear);
    tween::moveLocalTo(o.transform(), {1, 2, 3}, 0.1f);
    // A material is not a scene object, so the owner is passed separately. mat must stay alive
    // until the tween ends.
    tween::colorTo(mat, o, Color::white(), 0.1f).setEase(Ease::Linear);
    tween::colorTo(image, Color(1, 1, 1, 1), 0.1f);
    tween::colorTo(text, Color(1, 0, 0, 1), 0.1f);
    tween::value(o, 10, 20, 0.1f, [&](float v) { values.push_back(v); }).setEase(Ease::Linear);
    TweenHandle killed = tween::moveLocalBy(o.transform(), Axis::X, 100, 0.1f);
    // Killed before any frame runs, so none of its 100 units reach x; the exact position check
    // below depends on this.
    killed.kill();
    killed.setDelay(1).setEase(Ease::InBack).onComplete([] {});  // harmless once ended
    frames(world, 3);
    EXPECT_NEAR(o.transform().localScale().x, 1 + 2 * 0.50001f, 1e-3f);
    EXPECT_NEAR(mat.color.r, 0.50001f, 1e-3f);
    // Seven frames in total, one more than 0.1 s needs, so the finished values can be compared
    // exactly.
    frames(world, 4);
    EXPECT_EQ(o.transform().localScale(), Vec3(3, 3, 3));
    EXPECT_EQ(o.transform().localPosition(), Vec3(1, 2, 3));
    EXPECT_EQ(mat.color, Color::white());
    EXPECT_EQ(image.color, Color(1, 1, 1, 1));
    EXPECT_EQ(text.color, Color(1, 0, 0, 1));
    ASSERT_FALSE(values.empty());
    EXPECT_EQ(values.back(), 20.0f);
    // The first value delivered is the one after a single frame, about 11.667; the starting 10 is
    // never reported.
    EXPECT_NEAR(values.front(), 10 + 10 * 0.16667f, 1e-3f);

    tween::delayedCall(o, 5, [] {});
    tween::delayedCall(o, 5, [] {});
    // A count of 2 also shows that the finished and killed tweens above no longer count for o.
    EXPECT_EQ(tween::countOf(o), 2);
    tween::killAll(o);
    EXPECT_EQ(tween::countOf(o), 0);
}

}  // namespace
}  // namespace tb
