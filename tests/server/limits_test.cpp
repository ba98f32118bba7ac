// Per-address limits (the client behind trusted proxies, 429 with Retry-After) and the
// command line's settings, checked as the team's page checks them.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "server/client_address.h"
#include "server/content.h"
#include "server/sqlite_store.h"
#include "tests/server/server_fixture.h"
#include "tests/support/paths.h"

// Checks which client a request is counted against, how the per-address limits open and close with
// time, and how the server binary takes settings from its command line. The address tests call the
// parsing functions directly on tables of cases. The limit tests send requests to a running server
// whose clock the test moves by hand, so no real waiting is needed. The command-line test starts
// the built binary as a child process and reads its store from disk between runs. environ hands
// this process's environment on to that child.
extern char** environ;

namespace tb::server {
namespace {

TEST(ServerAddresses, TheClientIsThePeerUnlessAProxyOfOursForwardedIt) {
    struct Case {
        std::vector<std::string> trusted;
        const char* peer;
        const char* forwardedFor;
        const char* client;
    };
    for (const Case& c : {
             Case{{}, "198.51.100.7", "203.0.113.5", "198.51.100.7"},  // nobody is trusted
             Case{{"127.0.0.1"}, "198.51.100.7", "203.0.113.5", "198.51.100.7"},
             Case{{"127.0.0.1"}, "127.0.0.1", "", "127.0.0.1"},
             Case{{"127.0.0.1"}, "127.0.0.1", "203.0.113.5", "203.0.113.5"},
             // A client's own header is kept in front; nginx appends the peer it saw.
             Case{{"127.0.0.1"}, "127.0.0.1", "6.6.6.6, 203.0.113.5", "203.0.113.5"},
             Case{{"127.0.0.1", "10.0.0.0/8"},
                  "127.0.0.1",
                  "6.6.6.6, 203.0.113.5, 10.1.2.3",
                  "203.0.113.5"},
             Case{{"10.0.0.0/8"}, "10.9.9.9", " 2001:db8::1 ", "2001:db8::1"},
             Case{{"::1"}, "::1", "[2001:db8::2]", "2001:db8::2"},
             // What no proxy of ours writes leaves the peer.
             Case{{"127.0.0.1"}, "127.0.0.1", "203.0.113.5, not-an-address", "127.0.0.1"},
             Case{{"127.0.0.1"}, "127.0.0.1", "10.0.0.1,", "127.0.0.1"},
             // Proxies all the way: the list's first entry.
             Case{{"10.0.0.0/8"}, "10.0.0.1", "10.0.0.2, 10.0.0.3", "10.0.0.2"},
         }) {
        TrustedProxies proxies;
        // An entry that fails to parse would leave the case testing another trust list than the
        // one written, so the test stops there.
        for (const std::string& t : c.trusted) ASSERT_TRUE(proxies.add(t, nullptr)) << t;
        EXPECT_EQ(clientAddress(c.peer, c.forwardedFor, proxies), c.client)
            << c.peer << " / " << c.forwardedFor;
    }
}

TEST(ServerAddresses, ProxiesAreAddressesOrNetworksAndAddressesCountByHostOrSlash64) {
    struct Entry {
        const char* text;
        bool ok;
        const char* inside;   // an address the entry holds (ok ones)
        const char* outside;  // one it does not
    };
    for (const Entry& e : {
             Entry{"10.0.0.0/8", true, "10.255.0.1", "11.0.0.1"},
             Entry{"192.168.1.7", true, "192.168.1.7", "192.168.1.8"},
             Entry{"192.168.1.0/31", true, "192.168.1.1", "192.168.1.2"},
             Entry{"0.0.0.0/0", true, "8.8.8.8", "::2"},
             Entry{"fd00::/8", true, "fd12::1", "fe80::1"},
             Entry{"::1", true, "::1", "::2"},
             Entry{"10.0.0.0/33", false, nullptr, nullptr},
             Entry{"10.0.0.0/", false, nullptr, nullptr},
             Entry{"10.0.0.0/8x", false, nullptr, nullptr},
             Entry{"proxy.internal", false, nullptr, nullptr},
             Entry{"", false, nullptr, nullptr},
         }) {
        TrustedProxies p;
        std::string why;
        EXPECT_EQ(p.add(e.text, &why), e.ok) << e.text;
        // Refused entries carry null for inside and outside, so the loop must move on before
        // contains() is asked about them.
        if (!e.ok) {
            EXPECT_FALSE(why.empty()) << e.text;
            continue;
        }
        EXPECT_TRUE(p.contains(e.inside)) << e.text << " " << e.inside;
        EXPECT_FALSE(p.contains(e.outside)) << e.text << " " << e.outside;
    }
    struct Key {
        const char* address;
        const char* key;  // nullptr: none
    };
    // An IPv4 address mapped into IPv6 shares the plain address's key, so one client cannot have
    // two counts. IPv6 is keyed by its first 64 bits: aaaa::1 and bbbb::9 under 2001:db8:1:2 fall
    // together, while 2001:db8:1:3 is apart.
    for (const Key& k : {
             Key{"203.0.113.5", "203.0.113.5"},
             Key{"::ffff:203.0.113.5", "203.0.113.5"},
             Key{"2001:db8:1:2:aaaa::1", "2001:db8:1:2::/64"},
             Key{"2001:db8:1:2:bbbb::9", "2001:db8:1:2::/64"},
             Key{"2001:db8:1:3::1", "2001:db8:1:3::/64"},
             Key{"nonsense", nullptr},
         }) {
        auto got = addressKey(k.address);
        if (!k.key)
            EXPECT_FALSE(got) << k.address;
        else
            EXPECT_EQ(got.value_or("(none)"), k.key) << k.address;
    }
}

// Each address is held to its own count, refused tries count, the answer says when to come
// back, and the next window lets it in again.
TEST(ServerLimits, EachClientAddressHasItsOwnLimitAnd429SaysWhenToComeBack) {
    struct Kind {
        const char* path;
        int window;
    };
    // Both limits are set to three, so the same steps fit either path and just the window length
    // differs. Each kind gets a server of its own, with empty counts.
    for (const Kind& kind : {Kind{kAnalyticsPath, 60}, Kind{kScoresPath, 3600}}) {
        ServerOptions options;
        options.maxAnalyticsPerAddressPerMinute = 3;
        options.maxScoresPerAddressPerHour = 3;
        options.trustedProxies = {"127.0.0.1"};
        RunningServer s(options);
        // Ten seconds into a window.
        s.clock = (s.clock.load() / kind.window + 1) * kind.window + 10;
        auto send = [&](const std::string& client) {
            // An empty body: refused as malformed, counted all the same.
            auto res = s.client().Post(kind.path, {{"X-Forwarded-For", client}}, "", "text/plain");
            return res ? res->status : -1;
        };
        for (int i = 0; i < 3; ++i) EXPECT_EQ(send("203.0.113.5"), 400) << kind.path;
        // Sent without the helper, because the header is needed as well as the status.
        auto refused =
            s.client().Post(kind.path, {{"X-Forwarded-For", "203.0.113.5"}}, "", "text/plain");
        ASSERT_TRUE(refused);
        EXPECT_EQ(refused->status, 429) << kind.path;
        // The server reads the test's clock, which stands still, so the value is exact: ten
        // seconds into the window leaves 60 - 10 = 50 for analytics and 3600 - 10 = 3590 for
        // scores.
        EXPECT_EQ(refused->get_header_value("Retry-After"), std::to_string(kind.window - 10));
        EXPECT_EQ(send("203.0.113.6"), 400) << "another address has a count of its own";
        EXPECT_EQ(send("127.0.0.1"), 400) << "the proxy itself too";
        // Lands exactly on the first second of the next window, the moment Retry-After promised.
        s.clock += kind.window - 10;
        EXPECT_EQ(send("203.0.113.5"), 400) << "a new window";
    }
}

// The three requests claim three clients but come from one peer. With a limit of two, the third
// gets 429 because they share the peer's count; if the header were believed, the answer would be
// 400 three times.
TEST(ServerLimits, AForwardedForFromAPeerNotTrustedIsNotBelieved) {
    ServerOptions options;
    options.maxAnalyticsPerAddressPerMinute = 2;
    RunningServer s(options);  // no trusted proxy
    std::vector<int> statuses;
    for (const char* claimed : {"203.0.113.1", "203.0.113.2", "203.0.113.3"}) {
        auto res =
            s.client().Post(kAnalyticsPath, {{"X-Forwarded-For", claimed}}, "", "text/plain");
        statuses.push_back(res ? res->status : -1);
    }
    EXPECT_EQ(statuses, (std::vector<int>{400, 400, 429}));
}

// tipbox-server's binary with arguments on a data folder: its exit code and what it wrote.
struct ServerRun {
    // Stays -1 when the program could not be started, and is -1 too when a signal ended it, so
    // neither can pass for an exit code.
    int code = -1;
    std::string output;
};
// Starts the binary, waits for it to end and collects both output streams from one file in the
// data folder. Each run overwrites that file, so the output belongs to the latest run.
ServerRun runServer(const std::string& dataDir, std::vector<std::string> args) {
    const std::string binary = testpaths::binaryDir() + "/server/tipbox-server";
    const std::string outFile = dataDir + "/run.out";
    args.insert(args.begin(), {binary, "--data-dir", dataDir});
    // The pointers lead into the strings of args, which must not change or grow until the child is
    // started. The list ends with a null pointer, as posix_spawn requires.
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    // File actions run in the order they were added. Standard output must already point at the
    // file when it is copied to standard error, or refusals would go to the test's own output.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    ServerRun run;
    if (posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        // The file is read after the child has ended, so the output is complete.
        waitpid(pid, &status, 0);
        run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    std::ifstream in(outFile);
    run.output.assign(std::istreambuf_iterator<char>(in), {});
    return run;
}

TEST(ServerCommandLine, SettingsAreCheckedAsThePageChecksThemAndARefusalChangesNothing) {
    if (std::string(testStoreKind()) != "sqlite") GTEST_SKIP() << "runs the binary on SQLite";
    TempDir dir("tipbox-set");
    ASSERT_EQ(runServer(dir.path(), {"--set-remote", "version=0.1.0"}).code, 0);
    // Opens the store anew on each call and closes it on return, so it sees what the last process
    // left on disk and holds nothing open during the next run.
    auto values = [&] {
        SqliteServerStore store(dir.path() + "/tipbox-server.sqlite");
        std::string out;
        for (const char* document : {"remote", "analytics"})
            for (const SettingEntry& e : store.settings(document))
                if (e.key == "showAd1" || e.key == "version" || e.key == "adsRate" ||
                    e.key == "ad2VideoURL")
                    out += e.key + "=" + e.json + " ";
        return out;
    };
    const std::string fresh = values();
    EXPECT_EQ(fresh, "ad2VideoURL=\"\" showAd1=false version=\"0.1.0\" adsRate=\"30\" ");
    struct Case {
        std::vector<std::string> args;
        const char* says;  // in the refusal
    };
    // The two cases with a good pair before a bad one show that pairs are not applied one by one:
    // showAd1=true is valid, yet it must still read false after the run.
    for (const Case& c : {
             Case{{"--set-remote", "showAd1=yes"}, "showAd1 is true or false"},
             Case{{"--set-remote", "showAd1=1"}, "showAd1 is true or false"},
             Case{{"--set-remote", "showAd1=true", "--set-remote", "showAd9=true"},
                  "no key 'showAd9'"},
             Case{{"--set-remote", "showAd1=true", "--set-analytics", "adsRate=fast"},
                  "adsRate is a whole number"},
             Case{{"--set-remote", "ad2VideoURL=javascript:alert(1)"}, "ad2VideoURL is an address"},
             Case{{"--set-remote", "version=two\tparts"}, "control character"},
             Case{{"--set-remote", "noequals"}, "expected key=value"},
             Case{{"--set-analytics", "version=1"}, "no key 'version'"},
         }) {
        ServerRun run = runServer(dir.path(), c.args);
        EXPECT_EQ(run.code, 2) << c.args.back();
        EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
        EXPECT_NE(run.output.find("nothing changed"), std::string::npos) << run.output;
        EXPECT_EQ(values(), fresh) << c.args.back();
    }
    ServerRun ok = runServer(dir.path(), {"--set-remote", "showAd1=true", "--set-remote",
                                          "version=0.2.0", "--set-analytics", "adsRate=45"});
    EXPECT_EQ(ok.code, 0) << ok.output;
    EXPECT_EQ(values(), "ad2VideoURL=\"\" showAd1=true version=\"0.2.0\" adsRate=\"45\" ");
    // Kept like a change on the page: a version with who, after the state before it.
    SqliteServerStore store(dir.path() + "/tipbox-server.sqlite");
    // The list runs from newest to oldest, so the limit has to reach back to the state before the
    // first change for the last check to hold.
    auto history = store.settingsHistory(kRemoteDocument, 10);
    ASSERT_FALSE(history.empty());
    EXPECT_EQ(history.front().who, kCommandLineWho);
    EXPECT_NE(history.front().body.find("\"version\":\"0.2.0\""), std::string::npos);
    EXPECT_EQ(history.back().who, "(before the first change)");
}

}  // namespace
}  // namespace tb::server
