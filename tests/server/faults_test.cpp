// The server under faults: a full store refuses batches and keeps serving the game, a kill -9
// during ingest loses no accepted batch, and a PostgreSQL restart under load answers 503 fast,
// writes nothing by halves and is got over without help.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "server/content.h"
#include "server/postgres_store.h"
#include "tests/server/server_fixture.h"
#include "tests/support/paths.h"

extern char** environ;

namespace tb::server {
namespace {

std::string batchOf(int lines, int tag) {
    std::string out;
    for (int i = 0; i < lines; ++i)
        out += "{\"kind\":\"design\",\"name\":\"event_" + std::to_string(tag) + "_" +
               std::to_string(i) + "\",\"pad\":\"" + std::string(200, 'p') + "\"}\n";
    return out;
}

httplib::Result sendBatch(httplib::Client& c, const std::string& key, const std::string& body) {
    return c.Post(kAnalyticsPath, {{kInstallHeader, kInstall}, {kBatchKeyHeader, key}}, body,
                  "application/x-ndjson");
}

// A server of this suite's own over a store it is given.
struct OwnServer {
    OwnServer(Store& store, const std::string& dataDir) {
        ServerOptions options;
        options.dataDir = dataDir;
        options.logRequests = false;
        // The load comes from one address as fast as it is answered: no per-address limit.
        options.maxAnalyticsPerAddressPerMinute = 0;
        options.maxScoresPerAddressPerHour = 0;
        live = std::make_unique<LiveServer>(store, options);
        port = live->bind("127.0.0.1", 0);
        thread = std::thread([this] { live->run(); });
    }
    ~OwnServer() {
        live->stop();
        thread.join();
    }
    httplib::Client client() const {
        httplib::Client c("127.0.0.1", port);
        c.set_connection_timeout(5);
        c.set_read_timeout(10);
        return c;
    }
    std::unique_ptr<LiveServer> live;
    int port = -1;
    std::thread thread;
};

TEST(ServerFaults, AFullStoreRefusesBatchesAndKeepsServingTheGame) {
    if (std::string(testStoreKind()) != "sqlite") GTEST_SKIP() << "the size cap is SQLite's";
    // A full disk without a small mount: SQLite's max_page_count caps the file, and a write
    // past it fails as it would with ENOSPC (SQLITE_FULL).
    TempDir dir("tipbox-full");
    SqliteServerStore store(dir.file("store.sqlite"));
    seedDefaults(store, dir.file("videos"), 1798000000);
    OwnServer s(store, dir.path());
    httplib::Client c = s.client();
    store.limitPages(1);  // no more than the file holds now
    int taken = 0;
    std::string refusedKey;
    for (int i = 0; i < 200 && refusedKey.empty(); ++i) {
        const std::string key = "full-store-batch-" + std::to_string(1000 + i);
        auto res = sendBatch(c, key, batchOf(100, i));
        ASSERT_TRUE(res);
        if (res->status == 200)
            ++taken;
        else {
            EXPECT_EQ(res->status, 507) << res->body;
            EXPECT_EQ(res->get_header_value("Retry-After"), "5");
            refusedKey = key;
        }
    }
    ASSERT_FALSE(refusedKey.empty()) << "the store never filled";
    const std::int64_t events = store.analyticsEventCount();
    EXPECT_EQ(events, taken * 100);  // the refused batch left no line behind

    // The game's addresses still answer from the full store.
    for (const char* path :
         {kRemoteSettingsPath, kLevelTextPath, kAnalyticsConfigPath, kTimePath}) {
        auto res = c.Get(path);
        ASSERT_TRUE(res) << path;
        EXPECT_EQ(res->status, 200) << path;
    }
    auto board = c.Get(std::string(kLeaderboardPath) + "?board=tipbox_iq");
    ASSERT_TRUE(board);
    EXPECT_EQ(board->status, 200);
    auto again = sendBatch(c, "full-store-batch-again", batchOf(100, 999));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->status, 507);

    // Room again: the refused batch is taken as new (its key was not kept), then once only.
    store.limitPages(1 << 20);
    auto retried = sendBatch(c, refusedKey, batchOf(100, 7));
    ASSERT_TRUE(retried);
    EXPECT_EQ(retried->status, 200);
    EXPECT_EQ(nlohmann::json::parse(retried->body)["duplicate"], false);
    EXPECT_EQ(nlohmann::json::parse(sendBatch(c, refusedKey, batchOf(100, 7))->body)["duplicate"],
              true);
    EXPECT_EQ(store.analyticsEventCount(), events + 100);
}

// The server's binary on a data folder; its port from its first line.
struct ServerProcess {
    explicit ServerProcess(const std::string& dataDir) {
        int out[2];
        if (pipe(out) != 0) return;
        const std::string binary = testpaths::binaryDir() + "/server/tipbox-server";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        const char* argv[] = {binary.c_str(), "--data-dir", dataDir.c_str(),
                              "--port",       "0",          nullptr};
        posix_spawn(&pid, binary.c_str(), &actions, nullptr, const_cast<char* const*>(argv),
                    environ);
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        std::string line;
        char ch;
        while (line.find('\n') == std::string::npos && read(out[0], &ch, 1) == 1) line += ch;
        // Kept open: a write to a closed pipe would end the server before its time.
        stdout_ = out[0];
        const std::string mark = "127.0.0.1:";
        std::size_t at = line.find(mark);
        if (at != std::string::npos) port = std::atoi(line.c_str() + at + mark.size());
    }
    ~ServerProcess() {
        kill9();
        if (stdout_ >= 0) close(stdout_);
    }
    void kill9() {
        if (pid <= 0) return;
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        pid = -1;
    }
    pid_t pid = -1;
    int port = 0;
    int stdout_ = -1;
};

TEST(ServerFaults, AKillDuringIngestLosesNoAcceptedBatch) {
    if (std::string(testStoreKind()) != "sqlite") GTEST_SKIP() << "runs the binary on SQLite";
    TempDir dir("tipbox-kill");
    std::set<std::string> accepted;
    std::mutex mutex;
    {
        ServerProcess server(dir.path());
        ASSERT_GT(server.port, 0) << "the server did not start";
        std::atomic<bool> go{true};
        std::vector<std::thread> senders;
        for (int t = 0; t < 4; ++t)
            senders.emplace_back([&, t] {
                httplib::Client c("127.0.0.1", server.port);
                c.set_read_timeout(5);
                for (int i = 0; go; ++i) {
                    const std::string key =
                        "kill-batch-" + std::to_string(t) + "-" + std::to_string(100000 + i);
                    auto res = sendBatch(c, key, batchOf(50, i));
                    if (res && res->status == 200) {
                        std::lock_guard lock(mutex);
                        accepted.insert(key);
                    }
                }
            });
        // Let batches flow, then kill the process in the middle of them.
        for (int i = 0; i < 200; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            std::lock_guard lock(mutex);
            if (accepted.size() >= 40) break;
        }
        server.kill9();
        go = false;
        for (std::thread& t : senders) t.join();
    }
    ASSERT_GE(accepted.size(), 10u) << "too few batches before the kill";
    SqliteServerStore store(dir.path() + "/tipbox-server.sqlite");
    // Every accepted batch is there whole; a batch whose answer was cut off may be too, whole.
    const std::int64_t events = store.analyticsEventCount();
    EXPECT_GE(events, static_cast<std::int64_t>(accepted.size()) * 50);
    EXPECT_EQ(events % 50, 0);
    for (const std::string& key : accepted)
        EXPECT_FALSE(store.addAnalyticsBatch(key, kInstall, {"{}"}, 1)) << key << " was lost";
}

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::string text(std::istreambuf_iterator<char>(in), {});
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

int script(const std::string& action, const std::string& dir) {
    const std::string sh = testpaths::sourceDir() + "/tests/server/postgres.sh";
    const char* argv[] = {"bash", sh.c_str(), action.c_str(), dir.c_str(), nullptr};
    pid_t pid;
    if (posix_spawnp(&pid, "bash", nullptr, nullptr, const_cast<char* const*>(argv), environ))
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(ServerFaults, APostgresRestartUnderLoadFailsFastAndIsGotOver) {
    if (std::string(testStoreKind()) != "sqlite") GTEST_SKIP() << "makes a cluster of its own";
    // A cluster of this test's own: the suite's shared one must not go away under the others.
    TempDir dir("tipbox-pg-restart");
    // In the build folder: run as root, the cluster's owner (postgres) must reach it.
    const std::string cluster =
        testpaths::binaryDir() + "/tests/server/pg-restart-" + std::to_string(getpid());
    ASSERT_EQ(script("start", cluster), 0);
    if (!readFile(cluster + "/skip").empty()) GTEST_SKIP() << readFile(cluster + "/skip");
    struct Cleanup {
        std::string cluster;
        ~Cleanup() { script("stop", cluster); }
    } cleanup{cluster};
    PostgresServerStore store(readFile(cluster + "/connection"));
    seedDefaults(store, dir.file("videos"), 1798000000);
    OwnServer s(store, dir.path());

    std::atomic<bool> go{true};
    std::mutex mutex;
    std::set<std::string> accepted;
    std::atomic<int> unavailable{0}, other{0}, ok{0};
    std::atomic<long> slowestMs{0};
    std::vector<std::thread> load;
    for (int t = 0; t < 4; ++t)
        load.emplace_back([&, t] {
            httplib::Client c = s.client();
            for (int i = 0; go; ++i) {
                auto start = std::chrono::steady_clock::now();
                const std::string key =
                    "pg-restart-batch-" + std::to_string(t) + "-" + std::to_string(100000 + i);
                httplib::Result res =
                    t % 2 ? sendBatch(c, key, batchOf(20, i)) : c.Get(kRemoteSettingsPath);
                long ms = static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                std::chrono::steady_clock::now() - start)
                                                .count());
                long seen = slowestMs.load();
                while (ms > seen && !slowestMs.compare_exchange_weak(seen, ms)) {
                }
                if (!res) {
                    ++other;
                } else if (res->status == 200) {
                    ++ok;
                    if (t % 2) {
                        std::lock_guard lock(mutex);
                        accepted.insert(key);
                    }
                } else if (res->status == 503) {
                    ++unavailable;
                } else {
                    ++other;
                }
            }
        });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_EQ(script("halt", cluster), 0);
    const int okBefore = ok.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    const int downAnswers = unavailable.load();
    ASSERT_EQ(script("resume", cluster), 0);
    // Got over without help: answers come back once the database does.
    const int okAtResume = ok.load();
    for (int i = 0; i < 200 && ok.load() < okAtResume + 20; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    go = false;
    for (std::thread& t : load) t.join();

    EXPECT_GT(okBefore, 0);
    EXPECT_GT(downAnswers, 0) << "no 503 while the database was down";
    EXPECT_GE(ok.load(), okAtResume + 20) << "the server did not recover";
    EXPECT_EQ(other.load(), 0) << "answers other than 200 and 503";
    // Fast: an answer while the database is away is a refused connection, not a wait.
    EXPECT_LT(slowestMs.load(), 5000);
    // Nothing half-written: every stored batch is whole, and every accepted one is stored.
    std::int64_t events = store.analyticsEventCount();
    EXPECT_EQ(events % 20, 0);
    EXPECT_GE(events, static_cast<std::int64_t>(accepted.size()) * 20);
    for (const std::string& key : accepted)
        EXPECT_FALSE(store.addAnalyticsBatch(key, kInstall, {"{}"}, 1)) << key << " was lost";
}

}  // namespace
}  // namespace tb::server
