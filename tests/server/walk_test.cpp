// The live side walked through with the real game: a setting changed on the team's page
// reaches the game at its next start, a level text published there is played, two installs'
// IQ scores are on the board, and a scripted run of levels 1-3 shows in the funnel.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "server/content.h"
#include "server/crypto.h"
#include "tests/server/server_fixture.h"
#include "tests/support/paths.h"
#include "tests/support/run_tipbox.h"
#include "tests/support/temp_dir.h"

extern char** environ;

namespace tb::server {
namespace {

constexpr const char* kWalkPassword = "a walk through the live side";

// The trace check's session of levels 1 to 13: the IQ panel opens after level 12 and reports
// the player's IQ.
constexpr const char* kThirteenLevels =
    "RR; tap NextLevelBtn; RRDD; wait 1.2; tap NextLevelBtn; RDDR; wait 1.2; tap NextLevelBtn; "
    "DRRD; wait 1.2; tap NextLevelBtn; RRDDLL; wait 1.2; tap NextLevelBtn; LUUURRR; tap "
    "OpenGiftBtn; tap UseSciBoxBtn; tap SkinBtn; tap QuitSkinBtn; LDDRUU; tap SkinBtn; tap "
    "QuitSkinBtn; wait 1.2; tap NextLevelBtn; DDLURUU; tap NextLevelBtn; RDLURRDLL; wait 1.2; "
    "tap NextLevelBtn; LURDRULDDL; wait 1.2; tap NextLevelBtn; LDDRULLU; wait 1.2; tap "
    "NextLevelBtn; UULLDR; wait 16; D; tap CloseUnlockIQBtn; tap OpenGiftBtn; tap NoThanksBtn; "
    "tap IQBtn; tap CloseIQUIBtn; RRULDLL; wait 1.2; tap NextLevelBtn; wait 2";

// The game in a window drawn off screen, running in real time (a headless run does not wait
// for answers) until `done` or 30 s, then asked to end.
bool runWindowUntil(const TempDir& dir, std::vector<std::string> args,
                    const std::function<bool()>& done) {
    args.insert(args.begin(), tipboxPath());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env = {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy",
                                    "XDG_DATA_HOME=" + dir.file("xdg-data"),
                                    "XDG_CONFIG_HOME=" + dir.file("xdg-config")};
    for (char** e = environ; *e; ++e)
        if (std::string(*e).rfind("SDL_", 0) != 0 && std::string(*e).rfind("XDG_", 0) != 0)
            env.push_back(*e);
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, dir.file("window.err").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = -1;
    const bool started =
        posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0;
    posix_spawn_file_actions_destroy(&actions);
    if (!started) return false;
    bool met = false;
    for (int i = 0; i < 300 && !met; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        met = done();
        if (waitpid(pid, nullptr, WNOHANG) == pid) return met;
    }
    kill(pid, SIGINT);
    waitpid(pid, nullptr, 0);
    return met;
}

TEST(ServerWalk, ThePageTheGameTheBoardAndTheFunnelTogether) {
    TempDir dir("tipbox-walk");
    // The browser build when this tree has one (make web), else a page of the test's own.
    std::string webRoot = testpaths::binaryDir() + "/../web/page";
    if (!std::filesystem::exists(webRoot + "/index.html")) {
        webRoot = dir.file("page");
        std::filesystem::create_directories(webRoot);
        std::ofstream(webRoot + "/index.html") << "<!doctype html><title>Tipbox</title>\n";
    }
    ServerOptions options;
    options.webRoot = webRoot;
    RunningServer s(options);
    // The game stamps its lines and its first start with the real clock.
    s.clock = std::chrono::duration_cast<std::chrono::seconds>(
                  std::chrono::system_clock::now().time_since_epoch())
                  .count();
    s.store().setAdminPasswordHash(hashPassword(kWalkPassword));
    auto game = [&](const std::string& data, std::vector<std::string> args) {
        args.insert(args.begin(),
                    {"--headless", "--data-dir", dir.file(data), "--server", s.url(), "--online"});
        return runTipbox(dir, args);
    };

    {
        SCOPED_TRACE("the browser build is served from the server");
        auto page = s.client().Get("/");
        ASSERT_TRUE(page);
        EXPECT_EQ(page->status, 200);
        EXPECT_EQ(page->body, tb::readWholeFile(webRoot + "/index.html"));
    }

    // The team's session.
    const std::string token = tokenOf(s.client().Post(
        "/team/login", httplib::Params{{"password", kWalkPassword}, {"name", "Walker"}}));
    ASSERT_EQ(token.size(), 64u);
    const httplib::Headers cookie{{"Cookie", std::string(kSessionCookie) + "=" + token}};
    auto teamPage = s.client().Get(kTeamPath, cookie);
    ASSERT_TRUE(teamPage);
    const std::string mark = "name=\"csrf\" value=\"";
    const std::size_t at = teamPage->body.find(mark);
    ASSERT_NE(at, std::string::npos);
    const std::string csrf = teamPage->body.substr(at + mark.size(), 64);

    {
        SCOPED_TRACE("a setting changed on the page reaches the game at its next start");
        // In real time, each start until the settings it took in are kept.
        const std::string kept = dir.file("a/remote-settings.json");
        auto startUntilKept = [&](const std::string& value) {
            return runWindowUntil(dir, {"--data-dir", dir.file("a"), "--server", s.url()}, [&] {
                return tb::readWholeFile(kept).find("\"version\":\"" + value + "\"") !=
                       std::string::npos;
            });
        };
        const bool first = startUntilKept("0.1.0");
        if (!first && tb::readWholeFile(dir.file("window.err")).find("SDL") != std::string::npos)
            GTEST_SKIP() << "no off-screen window: " << tb::readWholeFile(dir.file("window.err"));
        ASSERT_TRUE(first) << tb::readWholeFile(kept) << tb::readWholeFile(dir.file("window.err"));
        auto changed = s.client().Post(
            "/team/settings", cookie,
            httplib::Params{
                {"csrf", csrf}, {"document", "remote"}, {"key", "version"}, {"value", "0.9.9"}});
        ASSERT_TRUE(changed);
        ASSERT_EQ(changed->status, 200) << changed->body;
        EXPECT_TRUE(startUntilKept("0.9.9")) << tb::readWholeFile(kept);
    }

    {
        SCOPED_TRACE("two installs' IQ scores are both on the board");
        auto onBoard = [&] { return s.store().topScores("tipbox_iq", 10).size(); };
        std::size_t expected = 0;
        for (const char* data : {"c", "d"}) {
            TipboxRun run = game(data, {"--level", "1", "--script", kThirteenLevels});
            ASSERT_EQ(run.exitCode, 0) << data << ": " << run.err;
            ++expected;
            // A headless run ends without waiting for the answer: a score it had no time to
            // send is sent again from the IQ panel of a later start.
            for (int i = 0; i < 30 && onBoard() < expected; ++i) {
                TipboxRun again = game(data, {"--script", "tap IQBtn; tap CloseIQUIBtn; wait 20"});
                ASSERT_EQ(again.exitCode, 0) << data << ": " << again.err;
            }
        }
        auto board = s.client().Get(std::string(kLeaderboardPath) + "?board=tipbox_iq&top=10");
        ASSERT_TRUE(board);
        ASSERT_EQ(board->status, 200);
        const nlohmann::json top = nlohmann::json::parse(board->body)["top"];
        ASSERT_EQ(top.size(), 2u) << board->body;
        EXPECT_NE(top[0]["player"], top[1]["player"]);
        for (const auto& entry : top) EXPECT_GE(entry["score"].get<int>(), 10) << board->body;
    }

    {
        SCOPED_TRACE("a scripted run of levels 1-3 shows in the funnel");
        auto figuresNow = [&] {
            auto stats = s.client().Get("/team/stats.json", cookie);
            EXPECT_TRUE(stats && stats->status == 200);
            return stats && stats->status == 200 ? nlohmann::json::parse(stats->body)
                                                 : nlohmann::json::object();
        };
        // Installs that reached level 3: the runs above may have sent their lines already.
        auto atThree = [](const nlohmann::json& f) {
            return f.is_object() && f["funnel"]["reached"].size() >= 3
                       ? f["funnel"]["reached"][2].get<int>()
                       : 0;
        };
        const int before = atThree(figuresNow());
        TipboxRun run =
            game("e", {"--level", "1", "--script",
                       "RR; tap NextLevelBtn; RRDD; wait 1.2; tap NextLevelBtn; RDDR; wait 1.2"});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        // The lines go up at the next start, which sends what the last run left (again at a
        // later one when the run ended before the answer).
        nlohmann::json figures = figuresNow();
        for (int i = 0; i < 30 && atThree(figures) <= before; ++i) {
            TipboxRun next = game("e", {"--frames", "600"});
            ASSERT_EQ(next.exitCode, 0) << next.err;
            figures = figuresNow();
        }
        EXPECT_EQ(atThree(figures), before + 1) << figures.dump();
        const nlohmann::json& funnel = figures["funnel"];
        for (std::size_t level = 0; level < 3; ++level)
            EXPECT_GE(funnel["reached"][level].get<int>(), before + 1) << "level " << level + 1;
        // Its passes' moves: RR, RRDD and RDDR (the IQ installs passed the same levels with
        // the same moves).
        EXPECT_EQ(figures["moves"]["median"][0], 2);
        EXPECT_EQ(figures["moves"]["median"][1], 4);
        EXPECT_EQ(figures["moves"]["median"][2], 4);
    }

    {
        SCOPED_TRACE("a level text published on the page is played");
        // The shipped first two levels and a third of its own, won by RR (the shipped third
        // falls).
        std::string text = std::string(embeddedLevelText());
        std::vector<std::string> lines;
        for (std::size_t from = 0; from < text.size();) {
            std::size_t end = text.find('\n', from);
            if (end == std::string::npos) end = text.size();
            if (end > from) lines.push_back(text.substr(from, end - from));
            from = end + 1;
        }
        ASSERT_GE(lines.size(), 3u);
        std::vector<int> board(54, 0);
        for (int c : {19, 20, 21}) board[static_cast<std::size_t>(c)] = 1;
        board[19] = 2;  // the start
        board[22] = 3;  // the hole
        for (int c : {25, 26, 27, 28}) board[static_cast<std::size_t>(c)] = 1;
        lines[2].clear();
        for (int code : board) lines[2] += (lines[2].empty() ? "" : ",") + std::to_string(code);
        // Three levels are a whole text: the game takes one as short as the player's level.
        const std::string published = lines[0] + "\n" + lines[1] + "\n" + lines[2] + "\n";
        auto res = s.client().Post("/team/levels", cookie,
                                   httplib::Params{{"csrf", csrf}, {"text", published}});
        ASSERT_TRUE(res);
        ASSERT_EQ(res->status, 200) << res->body;
        EXPECT_NE(res->body.find("Level text version 2"), std::string::npos);

        TipboxRun before = runTipbox(dir, {"--headless", "--data-dir", dir.file("b"), "--level",
                                           "3", "--trace", "--script", "wait 2; RR; wait 3"});
        EXPECT_EQ(before.out.find("\"event\":\"pass\""), std::string::npos)
            << "RR wins the shipped third level too: the check shows nothing";
        // The game fetches and checks the text while it runs, and uses it from its next start.
        const bool fetched = runWindowUntil(
            dir, {"--data-dir", dir.file("b"), "--server", s.url()},
            [&] { return std::filesystem::exists(dir.file("b/Config/LevelConfig.checked")); });
        if (!fetched && tb::readWholeFile(dir.file("window.err")).find("SDL") != std::string::npos)
            GTEST_SKIP() << "no off-screen window: " << tb::readWholeFile(dir.file("window.err"));
        ASSERT_TRUE(fetched) << tb::readWholeFile(dir.file("window.err"));
        TipboxRun after = runTipbox(dir, {"--headless", "--data-dir", dir.file("b"), "--level", "3",
                                          "--trace", "--script", "wait 2; RR; wait 3"});
        EXPECT_NE(after.out.find("\"event\":\"pass\",\"level\":3"), std::string::npos)
            << after.out.substr(0, 2000) << after.err;
    }
}

}  // namespace
}  // namespace tb::server
