// Web GET through libcurl against a loopback server: outcomes, bounds, cancelling, a live frame
// loop.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

#include "kits/curl_web.h"
#include "tests/support/loopback_server.h"

namespace tb {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Short bounds so failures come quickly.
WebOptions quick() {
    WebOptions o;
    o.connectTimeoutMs = 2000;
    // The transfer is given up once it has stayed below the minimum speed for this many seconds,
    // so a silent server costs a test about one second.
    o.lowSpeedSeconds = 1;
    return o;
}

// Gives each test its own server, log and kit, and stands in for the frame loop: a request makes
// progress only while the test calls poll().
class CurlWebTest : public ::testing::Test {
  protected:
    CurlWebTest() {
        // A proxy from the environment must not take the loopback requests elsewhere.
        setenv("no_proxy", "127.0.0.1,localhost", 1);
        // Set in both spellings, since libcurl looks at either. The change applies to the whole
        // process, and is made before any request starts.
        setenv("NO_PROXY", "127.0.0.1,localhost", 1);
    }
    // Polls like the frame loop until the request is done (or a safety limit passes).
    void runUntilDone(const std::shared_ptr<WebRequest>& request,
                      std::chrono::seconds limit = 10s) {
        // Running into the limit is not reported here; callers have to check done() themselves, as
        // fetch does.
        auto end = Clock::now() + limit;
        while (!request->done() && Clock::now() < end) {
            web.poll();
            std::this_thread::sleep_for(1ms);
        }
    }
    // The reference points into the request held by "last", so the next fetch may leave it
    // dangling. Use a result up, or copy it, before fetching again.
    const WebResponse& fetch(const std::string& path, WebOptions options = quick()) {
        last = web.get(server.url(path), options);
        runUntilDone(last);
        EXPECT_TRUE(last->done()) << path;
        return last->response();
    }

    LoopbackServer server;
    Log log;
    // Declared after the log whose address it takes, so that it is also destroyed first.
    CurlWeb web{&log};
    std::shared_ptr<WebRequest> last;
};

TEST_F(CurlWebTest, SuccessGivesBodyAndHeadersWhoseNamesIgnoreCase) {
    server.on("/time", LoopbackReply::answer("hello")
                           .withHeader("Date", "Fri, 18 Dec 2026 00:49:28 GMT")
                           .withHeader("X-Tipbox", "a b"));
    const WebResponse& r = fetch("/time");
    EXPECT_EQ(r.outcome, WebOutcome::Success);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, "hello");
    EXPECT_EQ(r.header("DATE"), "Fri, 18 Dec 2026 00:49:28 GMT");
    EXPECT_EQ(r.header("date"), "Fri, 18 Dec 2026 00:49:28 GMT");
    EXPECT_EQ(r.header("x-tipbox"), "a b");
    // A missing header gives an empty optional, which differs from a header with an empty value.
    EXPECT_FALSE(r.header("X-Missing").has_value());
    EXPECT_TRUE(r.error.empty());
    EXPECT_EQ(web.inFlight(), 0u);

    auto seen = server.requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "GET");
    EXPECT_EQ(seen[0].path, "/time");
    // Searching backwards from position 0 can match only at the start, so 0 means "begins with". A
    // missing header becomes "" and gives npos, which fails the check.
    EXPECT_EQ(seen[0].header("User-Agent").value_or("").rfind("Tipbox/", 0), 0u);
}

TEST_F(CurlWebTest, ABodyOfManyPartsArrivesWhole) {
    // 3,145,745 bytes: too many to arrive in one piece, and not a multiple of 4096, so the last
    // part is a short one.
    std::string big(3 * 1024 * 1024 + 17, 'b');
    // Marks the start of each 4096-byte block, for example with 'o' at 4096 (4096 % 26 = 14), so
    // that swapped or lost blocks change the body and not only its length.
    for (std::size_t i = 0; i < big.size(); i += 4096) big[i] = static_cast<char>('a' + i % 26);
    server.on("/plain", LoopbackReply::answer(big));
    // Chunked, the body comes without an announced length, so its end has to be found from the
    // chunks.
    server.on("/chunked", LoopbackReply::answer(big).asChunked());
    EXPECT_EQ(fetch("/plain").body, big);
    EXPECT_EQ(fetch("/chunked").body, big);
}

struct FailureCase {
    const char* name;
    LoopbackReply reply;
    WebOptions options;
    WebOutcome outcome;
    // 0 where the outcome is a connection error; otherwise the status of the last answer, which is
    // 200 even when the body was then refused.
    long status;
    friend void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }
};

// Adds the parameter through WithParamInterface because the fixture already derives from
// ::testing::Test; TestWithParam would bring in that base a second time.
class CurlWebFailures : public CurlWebTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(CurlWebFailures, EndWithTheRightOutcome) {
    const auto& c = GetParam();
    // The path has to stay "/x", as the RedirectLoop case sends the client back to that very
    // address.
    server.on("/x", c.reply);
    server.on("/target", LoopbackReply::answer("target"));
    const WebResponse& r = fetch("/x", c.options);
    EXPECT_EQ(r.outcome, c.outcome) << webOutcomeName(r.outcome) << ": " << r.error;
    EXPECT_EQ(r.status, c.status);
    EXPECT_FALSE(r.error.empty());
    EXPECT_EQ(web.inFlight(), 0u);
}

WebOptions capped(std::size_t bytes) {
    WebOptions o = quick();
    o.maxBodyBytes = bytes;
    return o;
}

// The two cap cases differ in when the excess can be known: 5000 bytes are announced up front,
// whereas the chunked 50000 show only by counting what arrives. The two redirect cases differ in
// their ending: a jump to a file address is a connection error with status 0, while a loop ends as
// a protocol error that keeps the last status, 302.
INSTANTIATE_TEST_SUITE_P(
    Cases, CurlWebFailures,
    ::testing::Values(
        FailureCase{"NotFound", LoopbackReply::answer("missing", 404), quick(),
                    WebOutcome::ProtocolError, 404},
        FailureCase{"ServerError", LoopbackReply::answer("", 500), quick(),
                    WebOutcome::ProtocolError, 500},
        FailureCase{"Dropped", LoopbackReply::drop(), quick(), WebOutcome::ConnectionError, 0},
        FailureCase{"OverCapWithLength", LoopbackReply::answer(std::string(5000, 'x')),
                    capped(1000), WebOutcome::DataProcessingError, 200},
        FailureCase{"OverCapChunked", LoopbackReply::answer(std::string(50000, 'x')).asChunked(),
                    capped(1000), WebOutcome::DataProcessingError, 200},
        FailureCase{
            "BadEncoding",
            LoopbackReply::answer("this is not gzip at all").withHeader("Content-Encoding", "gzip"),
            quick(), WebOutcome::DataProcessingError, 200},
        FailureCase{"RedirectToAFile",
                    LoopbackReply::answer("", 302).withHeader("Location", "file:///etc/passwd"),
                    quick(), WebOutcome::ConnectionError, 0},
        FailureCase{"RedirectLoop", LoopbackReply::answer("", 302).withHeader("Location", "/x"),
                    quick(), WebOutcome::ProtocolError, 302}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CurlWebTest, RedirectsAreFollowedAndOnlyTheLastAnswerCounts) {
    server.on(
        "/old",
        LoopbackReply::answer("", 301).withHeader("Location", "/new").withHeader("X-Old", "1"));
    server.on("/new", LoopbackReply::answer("moved here").withHeader("X-New", "2"));
    const WebResponse& r = fetch("/old");
    EXPECT_EQ(r.outcome, WebOutcome::Success);
    EXPECT_EQ(r.body, "moved here");
    EXPECT_EQ(r.header("X-New"), "2");
    // Headers of the intermediate answer must be dropped, or a caller could read a value that the
    // final page never sent.
    EXPECT_FALSE(r.header("X-Old").has_value());
}

TEST_F(CurlWebTest, AClosedPortIsAConnectionError) {
    // Does not use fetch, which can only build addresses on the running server.
    last = web.get(LoopbackServer::closedPortUrl("/time"), quick());
    runUntilDone(last);
    EXPECT_EQ(last->response().outcome, WebOutcome::ConnectionError);
    EXPECT_EQ(last->response().status, 0);
    EXPECT_TRUE(log.contains("connection error"));
}

TEST_F(CurlWebTest, ARetriedFailureIsLoggedOnceNotPerAttempt) {
    // The server time is asked up to four times while offline: one line, not four.
    const std::string url = LoopbackServer::closedPortUrl("/time");
    for (int attempt = 0; attempt < 4; ++attempt) {
        // The same address each time, since it is the repeat of a failure that gets logged more
        // quietly.
        last = web.get(url, quick());
        runUntilDone(last);
        ASSERT_EQ(last->response().outcome, WebOutcome::ConnectionError);
    }
    int shown = 0, again = 0;
    for (const auto& l : log.entries()) {
        if (l.text.find("web: GET") == std::string::npos) continue;
        if (l.level >= LogLevel::Info) ++shown;
        if (l.level == LogLevel::Debug) ++again;
    }
    // One visible line plus three at Debug make up the four attempts, so the repeats are toned
    // down but not lost.
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(again, 3);
}

TEST_F(CurlWebTest, OnlyHttpAndHttpsAddressesAreFetched) {
    // The last two addresses have an accepted scheme but hold a space or a line break; a line
    // break inside the request line would start a new header.
    for (const char* url :
         {"file:///etc/passwd", "ftp://127.0.0.1/x", "gopher://127.0.0.1/", "", "no scheme",
          "http://", "http://127.0.0.1/a b", "http://127.0.0.1/\r\nX: y"}) {
        auto r = web.get(url, quick());
        // Checked without a single poll: a refused address is done as soon as get returns.
        ASSERT_TRUE(r->done()) << url;
        EXPECT_EQ(r->response().outcome, WebOutcome::ConnectionError) << url;
    }
    EXPECT_EQ(web.inFlight(), 0u);
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(CurlWebTest, AStalledServerIsGivenUpWithinTheBound) {
    server.on("/stall", LoopbackReply::stall(std::string(1000, 's')));
    auto start = Clock::now();
    const WebResponse& r = fetch("/stall");  // bound: under 1 byte/s for 1 s
    auto took = Clock::now() - start;
    EXPECT_EQ(r.outcome, WebOutcome::ConnectionError) << r.error;
    // Leaves room above the one-second bound, but stays under the 10 s at which fetch itself gives
    // up waiting.
    EXPECT_LT(took, 6s);
}

TEST_F(CurlWebTest, ATricklingServerIsCancelledAtTheDeadlineAndLoggedOnce) {
    // Five bytes a second: never slow enough for the low-speed bound, never done either.
    struct Case {
        std::string path;
        long totalMs;
        long perMiB;  // the 400 announced bytes count as one MiB
        // The deadline is the fixed part plus the part per MiB: 1000 + 0 = 1000 ms for the first
        // case and 1000 + 1500 = 2500 ms for the second. The lower limits sit 100 ms below these.
        std::chrono::milliseconds atLeast, below;
    } cases[] = {
        {"/trickle1", 1000, 0, 900ms, 4s},
        {"/trickle2", 1000, 1500, 2400ms, 6s},
    };
    for (const Case& c : cases) {
        // At five bytes a second the 400 bytes would take 80 s, so only the deadline can end the
        // request. Each case has its own path, because a repeated failure on one address is logged
        // at Debug and would escape the count below.
        server.on(c.path, LoopbackReply::trickle(std::string(400, 't'), 200ms));
        log.clear();
        WebOptions o = quick();
        // The low-speed bound stays out of it: on a busy machine the trickle itself can pause
        // for a second, and what is tested here is the overall deadline.
        o.lowSpeedSeconds = 30;
        o.totalTimeoutMs = c.totalMs;
        o.totalTimeoutMsPerMiB = c.perMiB;
        auto start = Clock::now();
        const WebResponse& r = fetch(c.path, o);
        auto took = Clock::now() - start;
        EXPECT_EQ(r.outcome, WebOutcome::ConnectionError) << r.error;
        EXPECT_NE(r.error.find("deadline"), std::string::npos) << r.error;
        // The bytes that did arrive are not handed out as if they were a body.
        EXPECT_TRUE(r.body.empty());
        EXPECT_GE(took, c.atLeast);
        EXPECT_LT(took, c.below);
        EXPECT_EQ(web.inFlight(), 0u);
        int lines = 0;
        for (const auto& l : log.entries())
            if (l.level >= LogLevel::Info && l.text.find("deadline") != std::string::npos) ++lines;
        EXPECT_EQ(lines, 1);
    }
}

TEST_F(CurlWebTest, TheFrameLoopKeepsRunningWhileRequestsAreInFlight) {
    server.on("/slow", LoopbackReply::answer("late").withDelay(1500ms));
    server.on("/stall", LoopbackReply::stall());
    // The answer comes late but within the default bounds; the stall hits the short one.
    auto slow = web.get(server.url("/slow"));
    auto stalled = web.get(server.url("/stall"), quick());
    EXPECT_EQ(web.inFlight(), 2u);

    int frames = 0;
    auto longestPoll = Clock::duration::zero();
    auto end = Clock::now() + 10s;
    while ((!slow->done() || !stalled->done()) && Clock::now() < end) {
        auto t0 = Clock::now();
        web.poll();
        // Times each poll on its own, without the sleep, so a single blocking call shows up.
        longestPoll = std::max(longestPoll, Clock::now() - t0);
        ++frames;
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_EQ(slow->response().outcome, WebOutcome::Success);
    EXPECT_EQ(slow->response().body, "late");
    EXPECT_EQ(stalled->response().outcome, WebOutcome::ConnectionError);
    // A poll that waited for the network would take the whole 1.5 s answer delay.
    EXPECT_LT(longestPoll, 500ms);
    // The loop runs for at least 1.5 s with pauses of about 1 ms; 100 frames is a low bar that a
    // busy machine still clears.
    EXPECT_GT(frames, 100);
}

TEST_F(CurlWebTest, CancellingOrDroppingTheKitWhileInFlightIsSafe) {
    server.on("/slow", LoopbackReply::answer("late").withDelay(2000ms));
    auto cancelled = web.get(server.url("/slow"), quick());
    web.poll();
    // Takes effect at once: the request is done, with a connection error as its outcome, before
    // the next poll.
    cancelled->cancel();
    EXPECT_TRUE(cancelled->done());
    EXPECT_TRUE(cancelled->cancelled());
    EXPECT_EQ(cancelled->response().outcome, WebOutcome::ConnectionError);
    // Polling after the cancel must cope with the transfer having ended, and must leave nothing
    // counted as in flight.
    web.poll();
    EXPECT_EQ(web.inFlight(), 0u);
    cancelled->cancel();  // twice is harmless

    // Declared outside the block so that the request outlives its kit, whose destructor has to
    // finish it; otherwise a caller waiting on done() would wait forever.
    std::shared_ptr<WebRequest> orphan;
    {
        CurlWeb shortLived(&log);
        orphan = shortLived.get(server.url("/slow"), quick());
        shortLived.poll();
        EXPECT_EQ(shortLived.inFlight(), 1u);
    }
    EXPECT_TRUE(orphan->done());
    EXPECT_EQ(orphan->response().outcome, WebOutcome::ConnectionError);

    // The caller may also let go first; the kit finishes the transfer on its own.
    server.on("/quick", LoopbackReply::answer("x"));
    // The returned pointer is thrown away, so from here on only the kit can keep the transfer
    // going.
    web.get(server.url("/quick"), quick());
    auto end = Clock::now() + 5s;
    // There is no request left to ask, so the wait goes by the kit's own count.
    while (web.inFlight() > 0 && Clock::now() < end) {
        web.poll();
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_EQ(web.inFlight(), 0u);
}

}  // namespace
}  // namespace tb
