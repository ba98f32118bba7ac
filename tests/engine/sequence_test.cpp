// Sequences: first step at once, waits counted in frames and game time, stopping by name,
// nesting, failures, and what hiding and destroying do to them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/log.h"
#include "platform/scene.h"
#include "platform/sequence.h"
#include "tests/engine/frame_step.h"

namespace tb {
namespace {

using Calls = std::vector<std::string>;

// Counts its own destruction, so tests see a sequence's locals go away.
struct Guard {
    // Must outlive every sequence that holds a Guard on it, because the destructor writes through
    // it when the coroutine frame goes.
    int* count;
    explicit Guard(int* c) : count(c) {}
    ~Guard() { ++*count; }
};

// Sequence bodies shared by the tests below. Each leaves its trace in calls, steps or
// guardsDestroyed; the counters live in the component, so they can be read only while its object
// exists.
class Runner : public Component {
  public:
    Calls calls;
    int steps = 0;
    int guardsDestroyed = 0;

    // Waits after every step, the last one included, so n steps take n waits and "done" comes one
    // wait after the final step. Each entry carries the frame count, which shows in which frame
    // the step ran.
    Sequence ticker(double seconds, int n) {
        Guard g(&guardsDestroyed);
        for (int i = 0; i < n; ++i) {
            ++steps;
            calls.push_back("step " + std::to_string(world().frameCount()));
            co_await wait(seconds);
        }
        calls.push_back("done");
    }
    // Has no end of its own: its Guard is released only when something stops the run or destroys
    // its owner.
    Sequence forever() {
        Guard g(&guardsDestroyed);
        while (true) {
            ++steps;
            co_await nextFrame();
        }
    }
    // The tag is taken by value, so the coroutine frame keeps its own copy across the wait.
    Sequence inner(std::string tag) {
        Guard g(&guardsDestroyed);
        calls.push_back(tag + " in");
        co_await wait(0.01);
        calls.push_back(tag + " out");
    }
    Sequence outer() {
        calls.push_back("outer begin");
        co_await inner("a");
        co_await inner("b");
        calls.push_back("outer end");
    }
    // Works only when started under the name "self", the name it passes to stopSequence.
    Sequence stopsItself() {
        Guard g(&guardsDestroyed);
        calls.push_back("before stop");
        stopSequence("self");
        calls.push_back("after stop");  // runs on until the next suspension
        co_await nextFrame();
        calls.push_back("never");
    }
    // Throws after a suspension, so the exception rises while a frame resumes the run and not
    // inside startSequence. The Guard shows that unwinding still releases the locals.
    Sequence throws() {
        Guard g(&guardsDestroyed);
        co_await nextFrame();
        throw std::runtime_error("broken step");
    }
    Sequence outerOfThrow() {
        co_await throws();
        calls.push_back("outer went on");
    }
};

struct Fixture {
    // Declared before world, so it is destroyed after it: the world is given this log's address
    // and must not outlive it.
    Log log;
    std::unique_ptr<World> world;
    // Not owned: the component belongs to its object in the world.
    Runner* runner = nullptr;
    Fixture() {
        Services s;
        s.log = &log;
        world = std::make_unique<World>(s);
        runner = &world->createObject("Runner").addComponent<Runner>();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) world->frame(kFrame);
    }
};

TEST(Sequence, FirstStepRunsAtOnceAndEachShortWaitTakesOneFrame) {
    Fixture f;
    // Moves the frame count off zero, so the first entry reads "step 3" and shows that the start
    // itself advances no frame.
    f.frames(3);
    f.runner->startSequence("Roll", f.runner->ticker(0.01, 4));
    EXPECT_EQ(f.runner->calls, (Calls{"step 3"}));  // at once, outside the frame
    // Frames 4, 5 and 6 run the other three steps and frame 7 ends the last wait; the fifth frame
    // is spare and must add nothing.
    f.frames(5);
    EXPECT_EQ(f.runner->calls, (Calls{"step 3", "step 4", "step 5", "step 6", "done"}));
    EXPECT_FALSE(f.runner->isSequenceRunning("Roll"));
    EXPECT_EQ(f.runner->guardsDestroyed, 1);
}

// A wait ends in the first frame whose summed time is at least its length. 0.02 s is 20000 us: one
// frame gives 16667, two give 33334, so two frames. 0.1 s is 100000 us, and six frames give
// 100002. Zero and negative waits still cost one frame.
TEST(Sequence, WaitResumesAtTheFirstFrameThatReachesItsEnd) {
    // Frames of 1/60 s (16667 us): the frame after which each wait has passed.
    struct Case {
        double seconds;
        int frames;
    };
    for (Case c : {Case{0, 1}, Case{0.01, 1}, Case{0.016667, 1}, Case{0.02, 2}, Case{0.1, 6},
                   Case{0.5, 30}, Case{1.0, 60}, Case{-1, 1}}) {
        Fixture f;
        f.runner->startSequence("W", f.runner->ticker(c.seconds, 1));
        int n = 0;
        // The cap turns a wait that never ends into a failed expectation instead of a hung test.
        while (f.runner->isSequenceRunning("W") && n < 1000) {
            f.frames(1);
            ++n;
        }
        EXPECT_EQ(n, c.frames) << c.seconds;
    }
}

TEST(Sequence, AWaitStartedInAFrameNeverEndsInThatFrame) {
    Fixture f;
    struct Starter : Component {
        Runner* r;
        void onFrame() override {
            // The start comes from the frame phase, before sequences resume in that same frame.
            // Even a zero wait must then hold until frame 3, or "step 2" would appear twice.
            if (world().frameCount() == 2) r->startSequence("T", r->ticker(0, 2));
        }
    };
    f.world->createObject("S").addComponent<Starter>().r = f.runner;
    f.frames(4);
    EXPECT_EQ(f.runner->calls, (Calls{"step 2", "step 3", "done"}));
}

TEST(Sequence, StartedInTheSequencePhaseIsNotResumedAgainThatFrame) {
    Fixture f;
    struct Chain : Component {
        Calls calls;
        Sequence spawner() {
            co_await nextFrame();
            calls.push_back("spawn " + std::to_string(world().frameCount()));
            // The child's first step runs inside this call, while the scheduler is resuming the
            // spawner. Its nextFrame must mean frame 2, although the scheduler is still at work in
            // frame 1.
            startSequence("child", child());
        }
        Sequence child() {
            calls.push_back("child " + std::to_string(world().frameCount()));
            co_await nextFrame();
            calls.push_back("child " + std::to_string(world().frameCount()));
        }
    };
    auto& c = f.world->createObject("C").addComponent<Chain>();
    c.startSequence("spawner", c.spawner());
    f.frames(3);
    EXPECT_EQ(c.calls, (Calls{"spawn 1", "child 1", "child 2"}));
}

TEST(Sequence, StopByNameStopsEveryInstanceAndReleasesItsLocals) {
    Fixture f;
    Runner& r = *f.runner;
    r.startSequence("Loop", r.forever());
    r.startSequence("Loop", r.forever());
    r.startSequence("Other", r.forever());
    EXPECT_EQ(r.runningSequenceCount("Loop"), 2);
    f.frames(2);
    // Three first steps at the starts, then three runs over two frames: 3 + 6 = 9.
    EXPECT_EQ(r.steps, 3 + 3 * 2);
    r.stopSequence("Loop");
    EXPECT_EQ(r.guardsDestroyed, 2);
    EXPECT_FALSE(r.isSequenceRunning("Loop"));
    EXPECT_TRUE(r.isSequenceRunning("Other"));
    f.frames(1);
    // Only "Other" is left to step, so one frame adds one.
    EXPECT_EQ(r.steps, 9 + 1);
    r.stopAllSequences();
    EXPECT_EQ(r.guardsDestroyed, 3);
}

TEST(Sequence, StopFromAnotherSequenceWhileTheSchedulerRuns) {
    Fixture f;
    Runner& r = *f.runner;
    struct Stopper : Component {
        Runner* r;
        Sequence run() {
            co_await nextFrame();
            r->stopSequence("Victim");
        }
    };
    auto& s = f.world->createObject("S").addComponent<Stopper>();
    s.r = &r;
    s.startSequence("Stop", s.run());
    // The single step counted below is the one this start runs at once; without the stop, three
    // frames would bring it to 4.
    r.startSequence("Victim", r.forever());  // after the stopper in the scheduler's order
    f.frames(3);
    EXPECT_EQ(r.steps, 1);  // stopped in frame 1 before its turn came
    EXPECT_EQ(r.guardsDestroyed, 1);
}

TEST(Sequence, ASequenceMayStopItself) {
    Fixture f;
    Runner& r = *f.runner;
    // The name has to be registered before the first step runs, since the body stops itself by
    // that name during this very call.
    r.startSequence("self", r.stopsItself());
    EXPECT_EQ(r.calls, (Calls{"before stop", "after stop"}));
    EXPECT_EQ(r.guardsDestroyed, 1);  // released as it suspended
    EXPECT_FALSE(r.isSequenceRunning("self"));
    f.frames(2);
    EXPECT_EQ(r.calls.size(), 2u);
}

TEST(Sequence, NestedSequencesRunInsideTheirRun) {
    Fixture f;
    Runner& r = *f.runner;
    r.startSequence("Outer", r.outer());
    EXPECT_EQ(r.calls, (Calls{"outer begin", "a in"}));
    f.frames(1);
    // Both entries fall in one frame: when "a" finishes, the outer body goes on at once and starts
    // "b", so nesting costs no extra frame.
    EXPECT_EQ(r.calls, (Calls{"outer begin", "a in", "a out", "b in"}));
    f.frames(1);
    EXPECT_EQ(r.calls, (Calls{"outer begin", "a in", "a out", "b in", "b out", "outer end"}));
    // One Guard for each inner run; outer holds none.
    EXPECT_EQ(r.guardsDestroyed, 2);
    EXPECT_FALSE(r.isSequenceRunning("Outer"));

    // Stopping the outer one releases the nested one it waits on.
    r.calls.clear();
    r.startSequence("Outer", r.outer());
    r.stopSequence("Outer");
    // The third Guard belongs to the second "a", which was suspended in its wait when the outer
    // run was stopped.
    EXPECT_EQ(r.guardsDestroyed, 3);
    f.frames(2);
    EXPECT_EQ(r.calls, (Calls{"outer begin", "a in"}));
}

TEST(Sequence, AnExceptionEndsThatRunOnlyAndIsLogged) {
    Fixture f;
    Runner& r = *f.runner;
    r.startSequence("Bad", r.outerOfThrow());
    r.startSequence("Good", r.forever());
    f.frames(3);
    EXPECT_TRUE(f.log.contains(LogLevel::Error, "broken step"));
    // The log has to name the run that failed, and that is the outer one's name, not the nested
    // body's.
    EXPECT_TRUE(f.log.contains("Bad"));
    EXPECT_FALSE(r.isSequenceRunning("Bad"));
    EXPECT_EQ(r.calls, Calls{});  // the outer one did not go on
    EXPECT_TRUE(r.isSequenceRunning("Good"));
    // Only the Guard in throws() has gone; the one in "Good" is still held by its live run.
    EXPECT_EQ(r.guardsDestroyed, 1);
}

TEST(Sequence, UntilWaitsForItsCondition) {
    Fixture f;
    bool ready = false;
    struct Waiter : Component {
        Calls calls;
        bool* ready;
        Sequence run() {
            // The condition is checked again in later frames, so it reads the flag through the
            // pointer and sees the test's change.
            co_await until([this] { return *ready; });
            calls.push_back("ready " + std::to_string(world().frameCount()));
            co_await until([] { return true; });  // already true: no wait
            calls.push_back("again " + std::to_string(world().frameCount()));
        }
    };
    auto& w = f.world->createObject("W").addComponent<Waiter>();
    w.ready = &ready;
    w.startSequence("W", w.run());
    f.frames(3);
    EXPECT_TRUE(w.calls.empty());
    ready = true;
    f.frames(1);
    EXPECT_EQ(w.calls, (Calls{"ready 4", "again 4"}));
}

// A wait whose condition holds a share of something: the share is let go when the wait ends
// and the sequence's frame goes, whether the wait is the first step or a later one.
TEST(Sequence, AConditionHoldingASharedValueReleasesItOnce) {
    Fixture f;
    struct Waiter : Component {
        // Watches the value without holding a share, so it expires exactly when the last share in
        // the coroutine frame is gone.
        std::weak_ptr<int> seen;
        bool* ready = nullptr;
        Sequence first() {
            auto value = std::make_shared<int>(7);
            seen = value;
            // The closure holds a second share beside the local one, and until() is handed a named
            // closure rather than a temporary. Any copy made on the way must be destroyed once, or
            // the count would end wrong.
            auto cond = [value, this] { return *ready && *value == 7; };
            co_await until(cond);
        }
        Sequence later() {
            auto value = std::make_shared<int>(7);
            seen = value;
            co_await nextFrame();
            auto cond = [value, this] { return *ready && *value == 7; };
            co_await until(cond);
        }
    };
    for (bool atFirstStep : {true, false}) {
        SCOPED_TRACE(atFirstStep ? "first step" : "later step");
        // Lives for one pass only, so the run that reads it must have ended before the pass does.
        bool ready = false;
        auto& w = f.world->createObject("W").addComponent<Waiter>();
        w.ready = &ready;
        w.startSequence("W", atFirstStep ? w.first() : w.later());
        f.frames(3);
        EXPECT_FALSE(w.seen.expired());
        EXPECT_TRUE(w.isSequenceRunning("W"));
        ready = true;
        f.frames(2);
        EXPECT_FALSE(w.isSequenceRunning("W"));
        EXPECT_TRUE(w.seen.expired());
    }
}

TEST(Sequence, HidingStopsNothing) {
    Fixture f;
    Runner& r = *f.runner;
    r.startSequence("T", r.ticker(0.01, 3));
    // Hidden after "step 0" has run, so the later steps and "done" all come from a hidden object.
    r.gameObject().hide();
    f.frames(3);
    EXPECT_EQ(r.calls, (Calls{"step 0", "step 1", "step 2", "done"}));
}

// Counters outside the component: it is freed at the end of the frame that destroys it.
struct Counted : Component {
    int* guards;
    int* steps;
    Calls* calls;
    Sequence run() {
        Guard g(guards);
        for (int i = 0; i < 5; ++i) {
            ++*steps;
            co_await wait(0.01);
        }
        calls->push_back("done");
    }
};

TEST(Sequence, DestroyingInsideAFrameEndsItWithoutCompletion) {
    Fixture f;
    int guards = 0, steps = 0;
    Calls calls;
    auto& c = f.world->createObject("C").addComponent<Counted>();
    c.guards = &guards, c.steps = &steps, c.calls = &calls;
    c.startSequence("run", c.run());
    struct Killer : Component {
        GameObject* victim;
        void onFrame() override {
            // Runs in the frame phase of frame 2, when the run has made two steps and is due for
            // its third.
            if (world().frameCount() == 2) world().destroy(*victim);
        }
    };
    f.world->createObject("K").addComponent<Killer>().victim = &c.gameObject();
    f.frames(1);
    EXPECT_EQ(steps, 2);
    f.frames(1);  // destroyed in the frame phase, before sequences resume
    EXPECT_EQ(steps, 2);
    EXPECT_EQ(guards, 1);
    // Left alone, the run would reach "done" in frame 5; these frames go past that point, so an
    // empty list means it was really ended.
    f.frames(5);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(f.world->findAny("C"), nullptr);
}

TEST(Sequence, DestroyingTheObjectReleasesTheFrameAtOnce) {
    Fixture f;
    int guards = 0;
    int steps = 0;
    struct Seq : Component {
        int* guards;
        int* steps;
        Sequence run() {
            Guard g(guards);
            while (true) {
                ++*steps;
                co_await wait(0.01);
            }
        }
    };
    auto& s = f.world->createObject("S").addComponent<Seq>();
    s.guards = &guards;
    s.steps = &steps;
    s.startSequence("run", s.run());
    f.frames(2);
    EXPECT_EQ(steps, 3);
    // Outside a frame the removal is immediate, so s must not be used from here on; the counters
    // sit in the test for that reason.
    f.world->destroy(s.gameObject());
    EXPECT_EQ(guards, 1);
    f.frames(2);
    EXPECT_EQ(steps, 3);
}

TEST(Sequence, TimeScaleZeroPausesTimedWaits) {
    Fixture f;
    Runner& r = *f.runner;
    r.startSequence("T", r.ticker(0.1, 2));
    f.world->setTimeScale(0);
    // Half a second of frames, five times the wait, yet no game time passes and the second step
    // stays due.
    f.frames(30);
    EXPECT_EQ(r.steps, 1);
    EXPECT_EQ(f.world->timeMicros(), 0);
    f.world->setTimeScale(1);
    // The wait still needs its full 0.1 s, as none of it passed while stopped: six frames give
    // 100002 us.
    f.frames(6);
    EXPECT_EQ(r.steps, 2);
}

TEST(Sequence, StartOnADestroyedOrDetachedComponentIsRefused) {
    Fixture f;
    // Never added to an object, so it has no world to run sequences in.
    Runner detached;
    detached.startSequence("x", detached.forever());
    // Calling forever() only builds the sequence; its body takes no step unless a start is
    // accepted.
    EXPECT_EQ(detached.steps, 0);
    EXPECT_FALSE(detached.isSequenceRunning("x"));
}

}  // namespace
}  // namespace tb
