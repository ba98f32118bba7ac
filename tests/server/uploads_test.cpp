// The game's analytics batches against a real tipbox-server: sent once, kept until taken,
// retried with backoff, cut in bounded batches, and a crash half-way loses and doubles nothing.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "kits/analytics_upload.h"
#include "kits/curl_web.h"
#include "tests/server/server_fixture.h"
#include "tests/support/loopback_server.h"
#include "tests/support/temp_dir.h"

namespace tb::server {
namespace {

// Writes analytics log lines into a temporary directory, lets an uploader send them to a running
// server, and compares the count in the server's store with what is left on disk. Lines pass from
// the log files into a batch file, whose first line is the key, and from there to the server.
// Tests adjust the settings before make(), and most then call drain(), which steps the uploader on
// a simulated clock until it settles. Making a second uploader over the same directory stands for
// the next start of the game, which knows only what the files hold.
std::string lines(int from, int count) {
    std::string out;
    for (int i = from; i < from + count; ++i)
        out += "{\"kind\":\"design\",\"name\":\"event_" + std::to_string(i) + "\"}\n";
    return out;
}

struct Uploads {
    explicit Uploads(const std::string& url) {
        settings.url = url;
        settings.installId = kInstall;
        settings.gapMs = 0;
        // The base of the doubling that the back-off test expects: 1000, 2000, 4000, 8000.
        settings.firstRetryMs = 1000;
    }
    AnalyticsUploader make() {
        return AnalyticsUploader(dir.path(), "a.jsonl", "a.jsonl.1", settings);
    }
    std::string log() const { return dir.file("a.jsonl"); }
    std::string batch() const { return dir.file(AnalyticsUploader::kBatchFileName); }
    // Steps on a clock of its own until the uploader is idle with nothing cut (or 10 s pass).
    void drain(AnalyticsUploader& up) {
        // The limit runs on the real clock because answers take real time, while clockMs jumps
        // ahead.
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < end) {
            web.poll();
            up.step(web, clockMs);
            // All three must hold: a batch file still on disk waits for a retry, and an attempt
            // already due may cut more lines.
            if (!up.sending() && !std::filesystem::exists(batch()) && up.nextAttemptMs() > clockMs)
                return;
            // Jumping to the next attempt makes a back-off cost no real waiting. The clock stands
            // still while a request is out, and max() keeps it from running backwards.
            if (!up.sending()) clockMs = std::max(clockMs, up.nextAttemptMs());
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ADD_FAILURE() << "the uploads did not settle";
    }
    TempDir dir{"tipbox-uploads"};
    AnalyticsUploadSettings settings;
    CurlWeb web;
    std::int64_t clockMs = 1000;
};

TEST(AnalyticsUploads, EveryLineArrivesOnceInBoundedBatches) {
    RunningServer s;
    Uploads u(s.url() + kAnalyticsPath);
    u.settings.maxBatchLines = 500;
    // The temporary stream closes at the end of the statement, so the lines are on disk before the
    // uploader looks.
    std::ofstream(u.dir.file("a.jsonl.1")) << lines(0, 300);
    std::ofstream(u.log()) << lines(300, 900) << "{\"kind\":\"des";  // a line being written
    AnalyticsUploader up = u.make();
    u.drain(up);
    // 300 lines from the older file and 900 whole ones from the log; at 500 a batch this takes at
    // least three batches.
    EXPECT_EQ(s.store().analyticsEventCount(), 1200);
    EXPECT_FALSE(std::filesystem::exists(u.dir.file("a.jsonl.1")));
    EXPECT_EQ(tb::readWholeFile(u.log()), "{\"kind\":\"des");  // the unfinished line stays
}

TEST(AnalyticsUploads, ACrashBetweenCuttingAndSendingLosesAndDoublesNothing) {
    RunningServer s;
    Uploads u(s.url() + kAnalyticsPath);
    std::ofstream(u.log()) << lines(0, 10);
    {
        // The batch file was written, then the game stopped before the log was cut.
        AnalyticsUploader first = u.make();
        const std::string before = tb::readWholeFile(u.log());
        ASSERT_TRUE(first.cutBatch());
        // Opening truncates the log and the ten lines go back in, so they are now both in the log
        // and in the batch file. Sending both copies would store 20.
        std::ofstream(u.log()) << before;
    }
    AnalyticsUploader up = u.make();
    u.drain(up);
    EXPECT_EQ(s.store().analyticsEventCount(), 10);
    EXPECT_EQ(tb::readWholeFile(u.log()), "");
}

TEST(AnalyticsUploads, ALostAnswerIsRetriedUnderTheSameKeyAndStoredOnce) {
    RunningServer s;
    Uploads u(s.url() + kAnalyticsPath);
    std::ofstream(u.log()) << lines(0, 4);
    AnalyticsUploader cutter = u.make();
    ASSERT_TRUE(cutter.cutBatch());
    // The server took the batch, but the answer never reached the game.
    const std::string batch = tb::readWholeFile(u.batch());
    // The key goes in a header and the rest of the file is the body, so the first line is split
    // off.
    const std::string key = batch.substr(0, batch.find('\n'));
    auto res = s.client().Post(kAnalyticsPath, {{kBatchKeyHeader, key}, {kInstallHeader, kInstall}},
                               batch.substr(batch.find('\n') + 1), "application/x-ndjson");
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 200);
    AnalyticsUploader up = u.make();
    u.drain(up);
    // The uploader sends the same four lines again; a server that ignored the key would count 8.
    EXPECT_EQ(s.store().analyticsEventCount(), 4);
}

TEST(AnalyticsUploads, AnUnreachableServerKeepsTheBatchAndBacksOff) {
    Uploads u(LoopbackServer::closedPortUrl(kAnalyticsPath));
    std::ofstream(u.log()) << lines(0, 3);
    AnalyticsUploader up = u.make();
    std::vector<std::int64_t> waits;
    std::string key;
    for (int attempt = 0; attempt < 4; ++attempt) {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        up.step(u.web, u.clockMs);  // sends
        // Read after the first step, which cuts the batch; the start of the file holds the key.
        if (key.empty()) key = tb::readWholeFile(u.batch()).substr(0, 33);
        while (up.sending() && std::chrono::steady_clock::now() < end) {
            u.web.poll();
            up.step(u.web, u.clockMs);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ASSERT_FALSE(up.sending());
        // The clock does not move during an attempt, so the difference is the pure back-off.
        waits.push_back(up.nextAttemptMs() - u.clockMs);
        // After the first failure at 1000 the next attempt is due at 2000, so a step at 1999 must
        // stay idle.
        up.step(u.web, up.nextAttemptMs() - 1);  // not yet: nothing is sent
        EXPECT_FALSE(up.sending());
        u.clockMs = up.nextAttemptMs();
    }
    EXPECT_EQ(waits, (std::vector<std::int64_t>{1000, 2000, 4000, 8000}));
    EXPECT_EQ(up.failures(), 4);
    EXPECT_EQ(tb::readWholeFile(u.batch()).substr(0, 33), key);  // the same batch, the same key
    EXPECT_EQ(tb::readWholeFile(u.log()), "");

    // A later run reaches the server: the kept batch arrives.
    RunningServer s;
    Uploads later(s.url() + kAnalyticsPath);
    // The batch moves to a second directory because the first uploader's settings point at the
    // closed port.
    std::filesystem::copy_file(u.batch(), later.batch());
    AnalyticsUploader again = later.make();
    later.drain(again);
    EXPECT_EQ(s.store().analyticsEventCount(), 3);
}

TEST(AnalyticsUploads, ABatchTheServerRefusesIsSetAsideAndTheRestGoOn) {
    RunningServer s;
    Uploads u(s.url() + kAnalyticsPath);
    // With one line in a batch the bad line is refused alone and takes no good line with it.
    u.settings.maxBatchLines = 1;
    std::ofstream(u.log()) << "not json\n" << lines(0, 2);
    AnalyticsUploader up = u.make();
    u.drain(up);
    EXPECT_EQ(s.store().analyticsEventCount(), 2);
    // The exact match shows that the key line is not copied into the rejected file.
    EXPECT_EQ(tb::readWholeFile(u.dir.file(AnalyticsUploader::kRejectedFileName)), "not json\n");
}

}  // namespace
}  // namespace tb::server
