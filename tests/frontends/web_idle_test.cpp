// The desktop loop while a web request stalls: waiting on the network is no reason to draw.
// A window whose only business is a request that a loopback server never answers draws a
// handful of frames, not 60 a second; when the answer comes, the sequence goes on at once.
#include <gtest/gtest.h>

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "frontends/desktop/desktop.h"
#include "kits/curl_web.h"
#include "platform/log.h"
#include "platform/scene.h"
#include "platform/sequence.h"
#include "platform/web.h"
#include "tests/support/loopback_server.h"

namespace tb {
namespace {

using namespace std::chrono_literals;

// Asks the server once and waits for the answer, as the server-time fetch does.
class Fetcher : public Component {
  public:
    std::string url;
    std::atomic<bool> done{false};
    std::chrono::steady_clock::time_point sentAt{}, doneAt{};

    void onStart() override { startSequence("fetch", fetch()); }

    Sequence fetch() {
        WebOptions o;
        o.connectTimeoutMs = 2000;
        o.lowSpeedSeconds = 30;  // the stall outlasts the test
        sentAt = std::chrono::steady_clock::now();
        std::shared_ptr<WebRequest> request = world().web().get(url, o);
        WebRequest* r = request.get();
        co_await nextFrame();
        co_await until([r] { return r->done(); });
        doneAt = std::chrono::steady_clock::now();
        done = true;
    }
};

struct WindowRun {
    DesktopStats stats;
    int status = -1;
};

// Runs a window (offscreen) until `seconds` of real time have passed, then closes it.
WindowRun runFor(World& world, std::chrono::milliseconds span) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    WindowRun run;
    DesktopOptions o;
    o.width = 270;
    o.height = 480;
    std::thread closer([span] {
        std::this_thread::sleep_for(span);
        SDL_Event e;
        SDL_zero(e);
        e.type = SDL_QUIT;
        SDL_PushEvent(&e);
    });
    run.status = runDesktop(world, o, &run.stats);
    closer.join();
    return run;
}

// Machines without an offscreen driver or a GL context (llvmpipe) skip these, as the other
// window tests do.
bool noWindowHere(const WindowRun& run, const Log& log) {
    return run.status == kDesktopNoDisplay ||
           (run.status == kDesktopFailed && log.contains("no window with a GL"));
}

class DesktopWebWait : public ::testing::Test {
  protected:
    DesktopWebWait() {
        setenv("no_proxy", "127.0.0.1,localhost", 1);
        setenv("NO_PROXY", "127.0.0.1,localhost", 1);
    }
    LoopbackServer server;
    Log log;
    CurlWeb web{&log};
};

TEST_F(DesktopWebWait, AStalledRequestKeepsAnIdleWindowIdle) {
    server.on("/time", LoopbackReply::stall());
    Services services;
    services.web = &web;
    services.log = &log;
    World world(services);
    auto& fetcher = world.createObject("Fetcher").addComponent<Fetcher>();
    fetcher.url = server.url("/time");

    WindowRun run = runFor(world, 2500ms);
    if (noWindowHere(run, log)) GTEST_SKIP() << "no offscreen window with GL can be made here";
    ASSERT_EQ(run.status, kDesktopOk);
    EXPECT_FALSE(fetcher.done);
    EXPECT_EQ(web.inFlight(), 1u) << "the request was still waiting when the window closed";
    // 2.5 s at 60 frames a second would be 150 frames; waiting draws one a second at most.
    const std::size_t frames = run.stats.frameMs.size();
    EXPECT_LE(frames, 10u) << "frames drawn while the request stalled";
    EXPECT_GE(run.stats.webWaits, 1);
    RecordProperty("framesWhileStalled", static_cast<int>(frames));
}

TEST_F(DesktopWebWait, AnAnswerAfterADelayIsTakenUpAtOnce) {
    server.on("/time", LoopbackReply::answer("ok").withDelay(600ms));
    Services services;
    services.web = &web;
    services.log = &log;
    World world(services);
    auto& fetcher = world.createObject("Fetcher").addComponent<Fetcher>();
    fetcher.url = server.url("/time");

    WindowRun run;
    {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        DesktopOptions o;
        o.width = 270;
        o.height = 480;
        std::atomic<bool> ended{false};
        // Closes the window once the sequence has its answer (or after 5 s, as a safety net).
        std::thread closer([&ended, &fetcher] {
            for (int i = 0; i < 500 && !ended && !fetcher.done; ++i)
                std::this_thread::sleep_for(10ms);
            if (ended) return;
            std::this_thread::sleep_for(300ms);  // frames drawn after the answer count too
            SDL_Event e;
            SDL_zero(e);
            e.type = SDL_QUIT;
            SDL_PushEvent(&e);
        });
        run.status = runDesktop(world, o, &run.stats);
        ended = true;
        closer.join();
    }
    if (noWindowHere(run, log)) GTEST_SKIP() << "no offscreen window with GL can be made here";
    ASSERT_EQ(run.status, kDesktopOk);
    ASSERT_TRUE(fetcher.done);
    // From the request (the first frame, so the window's making is not counted, which under a
    // sanitizer on a busy machine takes a good part of a second): the answer comes after
    // 600 ms, and the sequence has it soon after, not at the next once-a-second frame.
    auto took =
        std::chrono::duration_cast<std::chrono::milliseconds>(fetcher.doneAt - fetcher.sentAt);
    EXPECT_GE(took, 600ms);
    EXPECT_LT(took, 900ms);
    EXPECT_LE(run.stats.frameMs.size(), 12u);
    RecordProperty("framesUntilAnswered", static_cast<int>(run.stats.frameMs.size()));
}

// A condition about something else (here a flag another thread sets) is still seen while a
// request stalls: the waiting window runs a frame once a second.
class FlagWaiter : public Component {
  public:
    std::atomic<bool> flag{false};
    std::atomic<bool> seen{false};
    void onStart() override { startSequence("flag", waitForFlag()); }
    Sequence waitForFlag() {
        co_await until([this] { return flag.load(); });
        seen = true;
    }
};

TEST_F(DesktopWebWait, OtherConditionsAreStillSeenWithinASecond) {
    server.on("/time", LoopbackReply::stall());
    Services services;
    services.web = &web;
    services.log = &log;
    World world(services);
    world.createObject("Fetcher").addComponent<Fetcher>().url = server.url("/time");
    auto& waiter = world.createObject("Waiter").addComponent<FlagWaiter>();
    std::thread setter([&waiter] {
        std::this_thread::sleep_for(300ms);
        waiter.flag = true;
    });
    WindowRun run = runFor(world, 1800ms);
    setter.join();
    if (noWindowHere(run, log)) GTEST_SKIP() << "no offscreen window with GL can be made here";
    ASSERT_EQ(run.status, kDesktopOk);
    EXPECT_TRUE(waiter.seen) << "seen at the once-a-second frame";
    EXPECT_LE(run.stats.frameMs.size(), 10u);
}

}  // namespace
}  // namespace tb
