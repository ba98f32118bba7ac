// MyDailyRewards: the time fetch against a loopback server, the login evaluation, the streak.
#include "time/MyDailyRewards.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "kits/curl_web.h"
#include "kits/sqlite_store.h"
#include "platform/log.h"
#include "platform/scene.h"
#include "platform/settings.h"
#include "platform/store.h"
#include "tests/support/fake_device.h"
#include "tests/support/loopback_server.h"
#include "tests/support/temp_dir.h"
#include "tests/time/date_time_print.h"
#include "tests/time/scoped_tz.h"

namespace tb {
namespace {

// At the fixed offset of 8 hours this instant is 08:49:28 on the 18th, but in New York it is
// 19:49:28 on the 17th, so one header tests both a time shift and a change of date.
constexpr const char* kDecember18 = "Fri, 18 Dec 2026 00:49:28 GMT";

// An impossible civil date falls back to the minimum date-time, which the component also uses for
// "no time yet". A mistyped date in a test would therefore turn into that special case instead of
// failing to build.
DateTime localAt(int y, int mo, int d, int h = 0, int mi = 0, int s = 0,
                 DateTimeKind kind = DateTimeKind::Local) {
    return DateTime::fromCivil(y, mo, d, h, mi, s, 0, kind).value_or(DateTime::minValue());
}

// Assigning the headers replaces the whole list, so the reply carries the given Date and no other
// header set here. Tests change the status, body or delay on the returned object.
LoopbackReply dateReply(std::string date) {
    LoopbackReply reply;
    reply.headers = {{"Date", std::move(date)}};
    reply.body = "ok";
    return reply;
}

// A world with the real curl web and the given store; the device is 8 hours east of UTC
// unless a test asks for the zone rules of TZ.
class Rig {
  public:
    // The world gets plain addresses of the store and of the rig's own members. The store belongs
    // to the test and must outlive the rig, which is why each test declares it first.
    explicit Rig(Store& store)
        : web(&log), world(Services{&store, nullptr, &web, &device, &log, &settings}) {}

    // The component on the ad manager's object, set up before its creation runs.
    MyDailyRewards& add(const std::function<void(MyDailyRewards&)>& setUp) {
        GameObject& object = world.createObject("AdsManager");
        // Hiding the object holds back the component's creation until show(). Without this,
        // creation would read the address, the timeouts and useNetTime before setUp had filled
        // them in.
        object.hide();
        auto& rewards = object.addComponent<MyDailyRewards>();
        setUp(rewards);
        object.show();
        return rewards;
    }
    // With the net time off, creation takes the device clock at once and isInitialized is already
    // true on return. No login is evaluated, so a test can put its own NowDateTime in place and
    // call the evaluation itself.
    MyDailyRewards& addOffline() {
        return add([](MyDailyRewards& r) { r.useNetTime = false; });
    }
    // The short timeouts bound each attempt at 3 seconds. Four attempts that all ran to that bound
    // would take 12 seconds, longer than the default limit of runUntil, so a case built on real
    // timeouts needs a larger limit.
    MyDailyRewards& addFetching(const std::string& url) {
        return add([&](MyDailyRewards& r) {
            r.netTimeURL = url;
            r.netTimeOptions.connectTimeoutMs = 2000;
            r.netTimeOptions.totalTimeoutMs = 3000;
        });
    }

    // Frames until cond holds (false when it never did within the limit).
    bool runUntil(const std::function<bool()>& cond, double limitSeconds = 10.0) {
        auto deadline =
            std::chrono::steady_clock::now() + std::chrono::duration<double>(limitSeconds);
        while (std::chrono::steady_clock::now() < deadline) {
            world.frame(1.0 / 60.0);
            if (cond()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    // Until no fetch is running or waiting, then a few more frames in which nothing may start.
    bool settle(MyDailyRewards& rewards) {
        bool idle = runUntil(
            [&] { return !rewards.isSequenceRunning("IServerTime") && web.inFlight() == 0; });
        // Twenty passes give a late retry at least 100 ms of wall time and a third of a second of
        // world time to show itself.
        for (int i = 0; i < 20; ++i) {
            world.frame(1.0 / 60.0);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return idle && !rewards.isSequenceRunning("IServerTime") && web.inFlight() == 0;
    }
    // Counts lines, not occurrences: a line that holds the text twice still adds one.
    std::size_t logLinesWith(std::string_view text) const {
        std::size_t n = 0;
        for (const auto& line : log.lines()) n += line.find(text) != std::string::npos ? 1 : 0;
        return n;
    }

    // The order of these members matters. The web takes the log's address and the world takes the
    // addresses of all the others, so they are built first; destruction runs backwards, and the
    // world goes while everything it points to is still alive.
    FakeDevice device;
    Log log;
    Settings settings;
    CurlWeb web;
    World world;
};

// --- the fetch ---------------------------------------------------------------------------

TEST(MyDailyRewardsFetch, DateHeaderSetsNowInLocalTime) {
    LoopbackServer server;
    server.on("/time", dateReply(kDecember18));
    struct Case {
        const char* zone;
        DateTime now;
        // The stored stamp drops the seconds but keeps the offset: 08:49:28 becomes 08:49:00 with
        // +08:00. NowDateTime itself keeps its 28 seconds, so the two are checked against
        // different values.
        const char* stamp;
    };
    const std::vector<Case> cases = {
        {"Asia/Shanghai", localAt(2026, 12, 18, 8, 49, 28), "2026-12-18T08:49:00.0000000+08:00"},
        {"America/New_York", localAt(2026, 12, 17, 19, 49, 28),
         "2026-12-17T19:49:00.0000000-05:00"},
    };
    for (const auto& c : cases) {
        ScopedTz tz(c.zone);
        MemoryStore store;
        Rig rig(store);
        // The zone rules must be on before the component is added, or the fixed offset of 8 hours
        // would still apply and the New York case would get the Shanghai time.
        rig.device.useZoneRules();
        auto& rewards = rig.addFetching(server.url("/time"));
        // Adding the component can at most start the fetch. The answer is taken up in later
        // frames, and none has run yet, so the time is still the minimum.
        EXPECT_FALSE(rewards.isInitialized);
        EXPECT_EQ(rewards.NowDateTime, DateTime::minValue());
        ASSERT_TRUE(rig.runUntil([&] { return rewards.isInitialized; })) << c.zone;
        EXPECT_EQ(rewards.NowDateTime, c.now) << c.zone;
        // The successful fetch is the start-up login evaluation: nothing stored, a new day.
        EXPECT_TRUE(rewards.IsNewDay);
        EXPECT_EQ(store.getString("LastLoginTime"), c.stamp);
        EXPECT_TRUE(rig.log.contains(" 的 北京时间：" + c.now.toString())) << c.zone;
        EXPECT_TRUE(rig.log.contains("Now2222 time : " + c.now.toString()));
        EXPECT_TRUE(rig.settle(rewards));
        EXPECT_EQ(rewards.connectrionRetries, 0);
    }
    // One request for each zone: a successful fetch is not repeated.
    EXPECT_EQ(server.requestCount("/time"), 2u);
}

TEST(MyDailyRewardsFetch, HeaderNameIsMatchedWithoutRegardToCase) {
    LoopbackServer server;
    LoopbackReply reply;
    // HTTP header names are case-insensitive, so a server or proxy may send any spelling.
    reply.headers = {{"dAtE", kDecember18}};
    server.on("/time", reply);
    MemoryStore store;
    Rig rig(store);
    auto& rewards = rig.addFetching(server.url("/time"));
    ASSERT_TRUE(rig.runUntil([&] { return rewards.isInitialized; }));
    EXPECT_EQ(rewards.NowDateTime, localAt(2026, 12, 18, 8, 49, 28));
}

// Failed fetches are repeated, three times in the whole run, and then never again.
TEST(MyDailyRewardsFetch, FailuresAreRetriedThreeTimesInTheWholeRun) {
    LoopbackServer server;
    LoopbackReply error500 = dateReply(kDecember18);  // an error status: its Date is not taken
    error500.status = 500;
    server.on("/500", error500);
    LoopbackReply notFound;
    notFound.status = 404;
    server.on("/404", notFound);
    LoopbackReply drop;
    drop.mode = LoopbackReply::Mode::Drop;
    server.on("/drop", drop);
    struct Case {
        std::string url;
        const char* outcome;
    };
    // The cases cover two kinds of failure. An error status reports a protocol error although an
    // answer arrived; a dropped connection, a closed port and an address that is not HTTP report a
    // connection error. All of them use up retries in the same way.
    const std::vector<Case> cases = {
        {server.url("/500"), "server time: protocol error"},
        {server.url("/404"), "server time: protocol error"},
        {server.url("/drop"), "server time: connection error"},
        {LoopbackServer::closedPortUrl("/time"), "server time: connection error"},
        {"ftp://127.0.0.1/time", "server time: connection error"},
    };
    for (const auto& c : cases) {
        MemoryStore store;
        // A login from the day before is stored so that an evaluation run by mistake would show:
        // it would overwrite this stamp.
        store.setString("LastLoginTime", "2026-12-17T10:00:00.0000000+08:00");
        Rig rig(store);
        auto& rewards = rig.addFetching(c.url);
        ASSERT_TRUE(rig.settle(rewards)) << c.url;
        // The first attempt and three retries each log one outcome, which makes four lines, while
        // connectrionRetries counts the retries only and stops at 3.
        EXPECT_EQ(rig.logLinesWith(c.outcome), 4u) << c.url;
        EXPECT_EQ(rewards.connectrionRetries, 3);
        EXPECT_FALSE(rewards.isInitialized);
        EXPECT_EQ(rewards.NowDateTime, DateTime::minValue());
        EXPECT_EQ(store.getString("LastLoginTime"), "2026-12-17T10:00:00.0000000+08:00");

        // A later fetch in the same run gets no retries of its own.
        rewards.GetNowDateTimeAndLastLoginDataTime();
        ASSERT_TRUE(rig.settle(rewards));
        EXPECT_EQ(rig.logLinesWith(c.outcome), 5u) << c.url;
        EXPECT_EQ(rewards.connectrionRetries, 3);
    }
    EXPECT_EQ(server.requestCount("/500"), 5u);
    EXPECT_EQ(server.requestCount("/404"), 5u);
}

TEST(MyDailyRewardsFetch, AnswerWithoutDateEndsQuietlyWithoutRetry) {
    LoopbackServer server;
    LoopbackReply noDate;
    // X-Date holds a readable date under another name, so this fails if the header is matched by
    // only a part of its name.
    noDate.headers = {{"X-Date", kDecember18}};
    server.on("/nodate", noDate);
    server.on("/emptydate", dateReply(""));
    for (const char* path : {"/nodate", "/emptydate"}) {
        MemoryStore store;
        Rig rig(store);
        auto& rewards = rig.addFetching(server.url(path));
        ASSERT_TRUE(rig.settle(rewards));
        // A complete answer without a usable Date is not a failed fetch, so one request is made
        // and the retry counter stays at 0.
        EXPECT_EQ(server.requestCount(path), 1u) << path;
        EXPECT_EQ(rewards.connectrionRetries, 0);
        EXPECT_FALSE(rewards.isInitialized);
        EXPECT_EQ(rewards.NowDateTime, DateTime::minValue());
        EXPECT_FALSE(store.hasKey("LastLoginTime"));
        // This text is logged when a Date is converted. Its absence shows that an empty or missing
        // header ends the fetch before any conversion, unlike a garbled one.
        EXPECT_FALSE(rig.log.contains("北京时间"));
    }
}

// An unreadable Date is the minimum date-time, which is no time at all: nothing is taken,
// the stored login stays, and the same server is not asked again.
TEST(MyDailyRewardsFetch, GarbledDateGivesTheMinimumAndChangesNothing) {
    LoopbackServer server;
    // The text has the right shape but its hour is 25, so it is the range check on the fields that
    // has to reject it.
    server.on("/garbled", dateReply("Fri, 18 Dec 2026 25:49:28 GMT"));
    MemoryStore store;
    store.setString("LastLoginTime", "2026-12-17T10:00:00.0000000+08:00");
    Rig rig(store);
    auto& rewards = rig.addFetching(server.url("/garbled"));
    EXPECT_EQ(rewards.GMT2Local("Fri, 18 Dec 2026 25:49:28 GMT"), DateTime::minValue());
    ASSERT_TRUE(rig.settle(rewards));
    EXPECT_TRUE(rig.log.contains(" 的 北京时间：0001-01-01 00:00:00"));
    EXPECT_TRUE(rig.log.contains("unreadable Date header"));
    EXPECT_EQ(rewards.NowDateTime, DateTime::minValue());
    EXPECT_FALSE(rewards.isInitialized);
    EXPECT_EQ(store.getString("LastLoginTime"), "2026-12-17T10:00:00.0000000+08:00");
    EXPECT_EQ(server.requestCount("/garbled"), 1u);
    EXPECT_EQ(rewards.connectrionRetries, 0);
}

// Only the headers matter: an answer whose body is over the cap still gives its Date.
TEST(MyDailyRewardsFetch, DataProcessingErrorStillReadsTheDate) {
    LoopbackServer server;
    LoopbackReply big = dateReply(kDecember18);
    // A body of 4096 bytes against the cap of 100 set below makes the transfer end in an error
    // after the headers have come in.
    big.body = std::string(4096, 'x');
    server.on("/big", big);
    MemoryStore store;
    Rig rig(store);
    auto& rewards = rig.add([&](MyDailyRewards& r) {
        r.netTimeURL = server.url("/big");
        r.netTimeOptions.maxBodyBytes = 100;
    });
    ASSERT_TRUE(rig.runUntil([&] { return rewards.isInitialized; }));
    // The log line proves that the cap was really hit; without it the test would also pass on an
    // ordinary successful fetch.
    EXPECT_TRUE(rig.log.contains("data processing error"));
    EXPECT_EQ(rewards.NowDateTime, localAt(2026, 12, 18, 8, 49, 28));
    EXPECT_EQ(rewards.connectrionRetries, 0);
}

TEST(MyDailyRewardsFetch, AddressComesFromTheSetting) {
    LoopbackServer server;
    server.on("/from-settings", dateReply(kDecember18));
    MemoryStore store;
    Rig rig(store);
    // The setting must be there before the component is added, because the address is read during
    // creation. The empty setUp leaves netTimeURL alone so that the setting supplies it.
    rig.settings.set("netTimeURL", server.url("/from-settings"));
    auto& rewards = rig.add([](MyDailyRewards&) {});
    EXPECT_EQ(rewards.netTimeURL, server.url("/from-settings"));
    ASSERT_TRUE(rig.runUntil([&] { return rewards.isInitialized; }));
    EXPECT_EQ(server.requestCount("/from-settings"), 1u);
}

// Destroying the ad manager's object mid-fetch ends the fetch and lets go of the request.
TEST(MyDailyRewardsFetch, DestroyedWhileWaiting) {
    LoopbackServer server;
    LoopbackReply slow = dateReply(kDecember18);
    slow.delay = std::chrono::milliseconds(300);
    server.on("/slow", slow);
    MemoryStore store;
    Rig rig(store);
    auto& rewards = rig.addFetching(server.url("/slow"));
    // One frame is enough to send the request, and the 300 ms delay of the server keeps it waiting
    // while the object is destroyed.
    rig.world.frame(1.0 / 60.0);
    EXPECT_EQ(rig.web.inFlight(), 1u);
    // From here on rewards refers to a component of a destroyed object, so the checks below use
    // only the rig and the store.
    rig.world.destroy(rewards.gameObject());
    ASSERT_TRUE(rig.runUntil([&] { return rig.web.inFlight() == 0; }, 2.0));
    EXPECT_FALSE(store.hasKey("LastLoginTime"));
}

// --- without the web ---------------------------------------------------------------------

TEST(MyDailyRewards, DeviceClockWithoutNetTime) {
    MemoryStore store;
    Rig rig(store);
    // The clock is set before the component is added because creation reads it straight away.
    rig.device.setNowUtc(2026, 12, 18, 0, 49, 28);
    auto& rewards = rig.addOffline();
    EXPECT_TRUE(rewards.isInitialized);
    EXPECT_EQ(rewards.NowDateTime, localAt(2026, 12, 18, 8, 49, 28));
    // Start-up takes the time only; the first evaluation is the IQ panel's.
    EXPECT_FALSE(store.hasKey("LastLoginTime"));
    EXPECT_EQ(rig.web.inFlight(), 0u);
    rewards.GetLastLoginDateTime();
    EXPECT_TRUE(rewards.IsNewDay);
    EXPECT_EQ(store.getString("LastLoginTime"), "2026-12-18T08:49:00.0000000+08:00");

    // A claimed reward is stamped with a fresh reading of the clock, less its seconds.
    rig.device.setNowUtc(2026, 12, 18, 3, 0, 59);
    rewards.SetLastRewardDateTime();
    EXPECT_EQ(store.getString("LastRewardTime"), "2026-12-18T11:00:00.0000000+08:00");
    // Stamping the reward time leaves the day number alone; the two are separate keys, and writing
    // one does not bring the other up to date.
    EXPECT_FALSE(store.hasKey("LastRewardDayNum"));
    // Reads the stamp back from the store, so the value checked next has passed through the text
    // form and lost its 59 seconds.
    rewards.GetLastRewardDateTime();
    EXPECT_EQ(rewards.LastRewardDateTime, localAt(2026, 12, 18, 11, 0, 0));
}

TEST(MyDailyRewards, LoginEvaluation) {
    const DateTime min = DateTime::minValue();
    struct Case {
        const char* name;
        const char* stored;  // nullptr: no key
        DateTime now;
        bool haveTime;
        bool newDay;
        const char* storedAfter;
    };
    // A new day means that the local calendar dates differ in year, month or day, however many
    // hours lie between: 23:59 to 00:01 counts, 23:59 back to 00:10 on the same date does not.
    // Whenever there is a time, the stamp is rewritten, even if that moves it backwards.
    const std::vector<Case> cases = {
        {"no stored login", nullptr, localAt(2026, 12, 18, 8, 49, 28), true, true,
         "2026-12-18T08:49:00.0000000+08:00"},
        {"month change", "2026-03-31T10:00:00.0000000+08:00", localAt(2026, 4, 1, 9, 0), true, true,
         "2026-04-01T09:00:00.0000000+08:00"},
        {"year change, same month and day", "2025-04-01T10:00:00.0000000+08:00",
         localAt(2026, 4, 1, 10, 0), true, true, "2026-04-01T10:00:00.0000000+08:00"},
        {"same day number, other month", "2026-04-30T10:00:00.0000000+08:00",
         localAt(2026, 5, 30, 10, 0), true, true, "2026-05-30T10:00:00.0000000+08:00"},
        {"next day", "2026-04-01T23:59:00.0000000+08:00", localAt(2026, 4, 2, 0, 1), true, true,
         "2026-04-02T00:01:00.0000000+08:00"},
        {"earlier clock on the same date", "2026-04-01T23:59:00.0000000+08:00",
         localAt(2026, 4, 1, 0, 10), true, false, "2026-04-01T00:10:00.0000000+08:00"},
        // A UTC stamp counts by its local date: 20:00Z is 04:00 on the 2nd here.
        {"UTC stamp, same local date", "2026-04-01T20:00:00.0000000Z", localAt(2026, 4, 2, 5, 0),
         true, false, "2026-04-02T05:00:00.0000000+08:00"},
        // Written in New York on the evening of the 1st: the 2nd here.
        {"stamp from another zone", "2026-04-01T19:00:00.0000000-05:00", localAt(2026, 4, 2, 12, 0),
         true, false, "2026-04-02T12:00:00.0000000+08:00"},
        {"unspecified stamp", "2026-04-01T23:59:00.0000000", localAt(2026, 4, 2, 0, 0), true, true,
         "2026-04-02T00:00:00.0000000+08:00"},
        {"stored text is not a stamp", "yesterday", localAt(2026, 4, 2, 0, 0), true, true,
         "2026-04-02T00:00:00.0000000+08:00"},
        {"stored stamp cut short", "2026-04-02T00:00", localAt(2026, 4, 2, 0, 0), true, true,
         "2026-04-02T00:00:00.0000000+08:00"},
        // No time obtained yet: nothing resets and the stored login is kept.
        {"no time, stored login", "2026-04-01T10:00:00.0000000+08:00", min, false, false,
         "2026-04-01T10:00:00.0000000+08:00"},
        {"no time, nothing stored", nullptr, min, false, false, nullptr},
    };
    for (const auto& c : cases) {
        MemoryStore store;
        // The key is left out, not set to an empty text, because a missing login is a case of its
        // own.
        if (c.stored) store.setString("LastLoginTime", c.stored);
        Rig rig(store);
        auto& rewards = rig.addOffline();
        // Creation has already filled these two from the device clock. They are overwritten before
        // the evaluation so that each case decides both the time and whether there is one.
        rewards.NowDateTime = c.now;
        rewards.isInitialized = c.haveTime;
        rewards.GetLastLoginDateTime();
        EXPECT_EQ(rewards.IsNewDay, c.newDay) << c.name;
        if (c.storedAfter)
            EXPECT_EQ(store.getString("LastLoginTime"), c.storedAfter) << c.name;
        else
            EXPECT_FALSE(store.hasKey("LastLoginTime")) << c.name;
    }
}

TEST(MyDailyRewards, OnlyTheFirstEvaluationOnADateIsANewDay) {
    MemoryStore store;
    store.setString("LastLoginTime", "2026-04-01T22:00:00.0000000+08:00");
    Rig rig(store);
    auto& rewards = rig.addOffline();
    rewards.NowDateTime = localAt(2026, 4, 2, 7, 30, 45);
    rewards.GetLastLoginDateTime();
    EXPECT_TRUE(rewards.IsNewDay);
    // LastLoginDateTime is the login before this one, as read from the store, not the stamp that
    // the evaluation has just written.
    EXPECT_EQ(rewards.LastLoginDateTime, localAt(2026, 4, 1, 22, 0));
    rewards.NowDateTime = localAt(2026, 4, 2, 23, 59, 59);
    rewards.GetLastLoginDateTime();
    EXPECT_FALSE(rewards.IsNewDay);
    // The previous evaluation ran at 07:30:45, but its time comes back from the stored stamp,
    // where the seconds were cut to 07:30:00.
    EXPECT_EQ(rewards.LastLoginDateTime, localAt(2026, 4, 2, 7, 30, 0));
    EXPECT_TRUE(rig.log.contains("last login time str = 2026-04-02T07:30:00.0000000+08:00"));
    EXPECT_TRUE(rig.log.contains("22last login time str = 2026-04-02T23:59:00.0000000+08:00"));
}

TEST(MyDailyRewards, StreakRule) {
    const DateTime min = DateTime::minValue();
    struct Case {
        const char* name;
        const char* lastReward;  // nullptr: no key
        int storedDayNum;        // -1: no key
        DateTime now;
        int current;
        int last;
    };
    const char* may10 = "2026-05-10T20:15:00.0000000+08:00";
    // The day after the reward adds one to the day number, the same day keeps it, and anything
    // else starts again at 1 with the last number set to 0. Day 7 ends the streak, so 7 is
    // followed by 1. Both dates must lie in the same month and year: 31 May to 1 June restarts
    // although the days are adjacent, and 11 June restarts although 11 is 10 + 1.
    const std::vector<Case> cases = {
        {"next day", may10, 3, localAt(2026, 5, 11, 9, 0), 4, 3},
        {"same day", may10, 3, localAt(2026, 5, 10, 23, 0), 3, 3},
        {"gap of a day", may10, 3, localAt(2026, 5, 12, 9, 0), 1, 0},
        {"earlier than the reward", may10, 3, localAt(2026, 5, 9, 9, 0), 1, 0},
        {"next day, day 6", may10, 6, localAt(2026, 5, 11, 9, 0), 7, 6},
        {"next day after day 7", may10, 7, localAt(2026, 5, 11, 9, 0), 1, 0},
        {"month change", "2026-05-31T20:00:00.0000000+08:00", 3, localAt(2026, 6, 1, 9, 0), 1, 0},
        {"year change", "2025-12-31T20:00:00.0000000+08:00", 3, localAt(2026, 1, 1, 9, 0), 1, 0},
        {"same day of another month", may10, 3, localAt(2026, 6, 11, 9, 0), 1, 0},
        {"nothing stored, no time", nullptr, -1, min, 0, 0},
        {"nothing stored, a time", nullptr, -1, localAt(2026, 5, 10, 9, 0), 1, 0},
        {"day number without a reward time", nullptr, 5, localAt(2026, 5, 11, 9, 0), 1, 0},
        {"today, no day number", may10, -1, localAt(2026, 5, 10, 21, 0), 0, 0},
        {"reward time not a stamp", "last tuesday", 3, localAt(2026, 5, 11, 9, 0), 1, 0},
        {"day number out of range", may10, 42, localAt(2026, 5, 11, 9, 0), 1, 0},
    };
    for (const auto& c : cases) {
        MemoryStore store;
        // Both keys have to be in the store before the component is added, since creation loads
        // them and the call below works on the loaded values.
        if (c.lastReward) store.setString("LastRewardTime", c.lastReward);
        if (c.storedDayNum >= 0) store.setInt("LastRewardDayNum", c.storedDayNum);
        Rig rig(store);
        auto& rewards = rig.addOffline();  // creation reads the last reward
        rewards.NowDateTime = c.now;
        rewards.GetCurrentRewardDayNum();
        EXPECT_EQ(rewards.CurrentRewardDayNum, c.current) << c.name;
        EXPECT_EQ(rewards.LastRewardDayNum, c.last) << c.name;
    }
}

// --- across runs on one SQLite file ------------------------------------------------------

TEST(MyDailyRewards, StampSurvivesARestart) {
    TempDir dir;
    LoopbackServer server;
    server.on("/time", dateReply(kDecember18));
    {
        SqliteStore store(dir.path());
        // Makes sure that the store is really backed by the file; otherwise the second run would
        // find nothing and the cause would be hard to see.
        ASSERT_TRUE(store.persistent());
        Rig rig(store);
        auto& rewards = rig.addFetching(server.url("/time"));
        ASSERT_TRUE(rig.runUntil([&] { return rewards.isInitialized; }));
        EXPECT_TRUE(rewards.IsNewDay);
    }
    {
        // The block above has closed the first store and its rig, so what is read here can only
        // have come from the file.
        SqliteStore store(dir.path());
        EXPECT_EQ(store.getString("LastLoginTime"), "2026-12-18T08:49:00.0000000+08:00");
        Rig rig(store);
        auto& rewards = rig.addFetching(server.url("/time"));
        ASSERT_TRUE(rig.runUntil([&] { return rewards.isInitialized; }));
        // The server still gives the same instant, so the stored date equals today's and the
        // second run finds no new day.
        EXPECT_FALSE(rewards.IsNewDay);
        EXPECT_EQ(rewards.LastLoginDateTime, localAt(2026, 12, 18, 8, 49, 0));

        // The server's clock passes midnight here; a new fetch in the same run sees it.
        server.on("/time", dateReply("Fri, 18 Dec 2026 16:00:05 GMT"));
        rewards.GetNowDateTimeAndLastLoginDataTime();
        // isInitialized is still true from the first fetch and would end the wait at once, so the
        // wait is for the date itself. 16:00:05 GMT is 00:00:05 on the 19th at 8 hours east.
        ASSERT_TRUE(rig.runUntil([&] { return rewards.NowDateTime.day() == 19; }));
        EXPECT_TRUE(rewards.IsNewDay);
    }
    SqliteStore store(dir.path());
    EXPECT_EQ(store.getString("LastLoginTime"), "2026-12-19T00:00:00.0000000+08:00");
}

// In New York 01:00..02:00 happens twice on 2026-11-01. Each login there is stamped with the
// offset in force at its instant and read back, also in the next run, as that instant.
TEST(MyDailyRewards, LoginsInTheRepeatedHourKeepTheirInstants) {
    ScopedTz tz("America/New_York");
    // Builds a UTC instant in November 2026 from day, hour and minute, to compare with times whose
    // local reading is ambiguous.
    const auto utc = [](int d, int h, int mi) {
        return localAt(2026, 11, d, h, mi, 0, DateTimeKind::Utc);
    };
    TempDir dir;
    LoopbackServer server;
    // 05:30 GMT is still summer time in New York, 4 hours behind, so the clock reads 01:30. The
    // change comes at 06:00 GMT, after which the offset is 5 hours.
    server.on("/time", dateReply("Sun, 01 Nov 2026 05:30:00 GMT"));
    {
        SqliteStore store(dir.path());
        Rig rig(store);
        rig.device.useZoneRules();
        auto& rewards = rig.addFetching(server.url("/time"));
        ASSERT_TRUE(rig.runUntil([&] { return rewards.isInitialized; }));
        EXPECT_TRUE(rewards.IsNewDay);
        EXPECT_EQ(store.getString("LastLoginTime"), "2026-11-01T01:30:00.0000000-04:00");

        // An hour later the clock reads 01:30 again.
        server.on("/time", dateReply("Sun, 01 Nov 2026 06:30:00 GMT"));
        rewards.GetNowDateTimeAndLastLoginDataTime();
        // The local reading is 01:30 before and after this fetch, so there is no visible change to
        // wait for; the test lets the fetch finish and then checks the request count.
        ASSERT_TRUE(rig.settle(rewards));
        EXPECT_EQ(server.requestCount("/time"), 2u);
        // Compared as universal time because the local fields of 05:30 and 06:30 GMT are the same
        // and could not tell the two logins apart.
        EXPECT_EQ(rewards.NowDateTime.toUniversalTime(rig.device), utc(1, 6, 30));
        EXPECT_FALSE(rewards.IsNewDay);
        EXPECT_EQ(rewards.LastLoginDateTime.toUniversalTime(rig.device), utc(1, 5, 30));
        // Only the offset shows that this is the second 01:30; the rest of the stamp equals the
        // one written an hour earlier.
        EXPECT_EQ(store.getString("LastLoginTime"), "2026-11-01T01:30:00.0000000-05:00");
    }
    // The next run: 23:59 the same evening is no new day, midnight is.
    server.on("/time", dateReply("Mon, 02 Nov 2026 04:59:00 GMT"));
    SqliteStore store(dir.path());
    Rig rig(store);
    rig.device.useZoneRules();
    auto& rewards = rig.addFetching(server.url("/time"));
    ASSERT_TRUE(rig.runUntil([&] { return rewards.isInitialized; }));
    EXPECT_FALSE(rewards.IsNewDay);
    // The stamp from the earlier run has to come back as 06:30 GMT. Read without its offset, 01:30
    // could just as well be taken for 05:30.
    EXPECT_EQ(rewards.LastLoginDateTime.toUniversalTime(rig.device), utc(1, 6, 30));
    EXPECT_EQ(store.getString("LastLoginTime"), "2026-11-01T23:59:00.0000000-05:00");
    server.on("/time", dateReply("Mon, 02 Nov 2026 05:00:00 GMT"));
    rewards.GetNowDateTimeAndLastLoginDataTime();
    ASSERT_TRUE(rig.settle(rewards));
    // Two requests in each of the two runs, so no fetch was skipped or repeated.
    EXPECT_EQ(server.requestCount("/time"), 4u);
    EXPECT_EQ(rewards.NowDateTime.day(), 2);
    EXPECT_TRUE(rewards.IsNewDay);
    EXPECT_EQ(store.getString("LastLoginTime"), "2026-11-02T00:00:00.0000000-05:00");
}

TEST(MyDailyRewards, StoreWithTextsNotInStampForm) {
    TempDir dir;
    {
        SqliteStore store(dir.path());
        // The store must carry bytes that are not valid UTF-8, a control character and a text of
        // 5000 digits, and the component must take them as unreadable stamps, not fail on them.
        store.setString("LastLoginTime", "\xff\xfe not a date \x01");
        store.setString("LastRewardTime", std::string(5000, '9'));
        store.setInt("LastRewardDayNum", 5);
    }
    LoopbackServer server;
    server.on("/time", dateReply(kDecember18));
    SqliteStore store(dir.path());
    Rig rig(store);
    auto& rewards = rig.addFetching(server.url("/time"));
    // The reward time is not trusted: the streak starts again.
    EXPECT_EQ(rewards.LastRewardDayNum, 0);
    EXPECT_EQ(rewards.LastRewardDateTime, DateTime::minValue());
    ASSERT_TRUE(rig.runUntil([&] { return rewards.isInitialized; }));
    // The login counts as none stored, and a proper stamp replaces the text.
    EXPECT_TRUE(rewards.IsNewDay);
    EXPECT_EQ(store.getString("LastLoginTime"), "2026-12-18T08:49:00.0000000+08:00");
    EXPECT_TRUE(rig.log.contains(LogLevel::Warning, "last login time str is not a stamp"));
    EXPECT_TRUE(rig.log.contains(LogLevel::Warning, "last reward time str is not a stamp"));
    // With the last number at 0 and a time now known, the reward due is day 1, not day 6 as the
    // stored 5 would suggest.
    rewards.GetCurrentRewardDayNum();
    EXPECT_EQ(rewards.CurrentRewardDayNum, 1);
}

}  // namespace
}  // namespace tb
