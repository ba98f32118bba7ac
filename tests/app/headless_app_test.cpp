// The tipbox binary's headless run mode, run as a separate process: its trace, its exit codes,
// and a content folder of the test's own for the fall and the stalled-input paths.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/paths.h"
#include "tests/support/run_tipbox.h"
#include "tests/support/temp_dir.h"

using nlohmann::json;

namespace {

struct ProcessRun {
    int exitCode = -1;
    std::string out, err;
    std::vector<json> events;  // the stdout lines that are JSON objects
};

// Runs the binary without a shell and reads the JSON lines of its stdout.
ProcessRun runApp(const tb::TempDir& dir, const std::vector<std::string>& args) {
    tb::TipboxRun r = tb::runTipbox(dir, args);
    ProcessRun run;
    run.exitCode = r.exitCode;
    run.out = std::move(r.out);
    run.err = std::move(r.err);
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);) {
        json j = json::parse(line, nullptr, false);
        if (j.is_object()) run.events.push_back(std::move(j));
    }
    return run;
}

std::vector<json> eventsNamed(const ProcessRun& run, const std::string& name) {
    std::vector<json> out;
    for (const auto& e : run.events)
        if (e.value("event", "") == name) out.push_back(e);
    return out;
}

// Index of the first event with that name, or -1.
int indexOf(const ProcessRun& run, const std::string& name) {
    for (std::size_t i = 0; i < run.events.size(); ++i)
        if (run.events[i].value("event", "") == name) return static_cast<int>(i);
    return -1;
}

// A content folder with one level line of 54 codes (all "0" but the given ones), three times.
std::string makeContent(const tb::TempDir& dir, const std::vector<std::pair<int, char>>& codes) {
    std::string line;
    for (int i = 0; i < 54; ++i) {
        char code = '0';
        for (auto [tile, c] : codes)
            if (tile == i) code = c;
        if (i) line += ',';
        line += code;
    }
    const std::string content = dir.file("content");
    std::filesystem::create_directories(content + "/Resources");
    std::ofstream(content + "/settings.json") << "{}\n";
    std::ofstream(content + "/Resources/LevelData.txt") << line << "\n"
                                                        << line << "\n"
                                                        << line << "\n";
    return content;
}

class HeadlessApp : public ::testing::Test {
  protected:
    tb::TempDir dir_{"tipbox-app"};
};

}  // namespace

TEST_F(HeadlessApp, LevelOneRightRightRollsTwiceAndPasses) {
    ProcessRun run = runApp(dir_, {"--headless", "--data-dir", dir_.file("data"), "--level", "1",
                                   "--moves", "RR", "--trace"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    for (const auto& e : run.events) {
        EXPECT_TRUE(e.contains("frame") && e.contains("time") && e.contains("event")) << e.dump();
    }
    auto loaded = eventsNamed(run, "level_loaded");
    ASSERT_FALSE(loaded.empty());
    EXPECT_EQ(loaded[0]["level"], 1);

    auto starts = eventsNamed(run, "roll_start");
    auto finishes = eventsNamed(run, "roll_finish");
    ASSERT_EQ(starts.size(), 2u) << run.out;
    ASSERT_EQ(finishes.size(), 2u) << run.out;
    for (const auto& f : finishes) {
        EXPECT_EQ(f["direction"], "right");
        EXPECT_EQ(f["landed"], true);
    }
    EXPECT_EQ(finishes[0]["from"], "Stand");
    EXPECT_EQ(finishes[0]["to"], "LieLeftRight");
    EXPECT_EQ(finishes[1]["to"], "Stand");
    // The first roll lies the block 1.5 further right and 0.5 lower, the second stands it up.
    EXPECT_DOUBLE_EQ(finishes[0]["centre"]["y"].get<double>(), 1.0);
    EXPECT_DOUBLE_EQ(finishes[1]["centre"]["y"].get<double>(), 1.5);
    EXPECT_DOUBLE_EQ(
        finishes[1]["centre"]["x"].get<double>() - finishes[0]["centre"]["x"].get<double>(), 1.5);

    auto passes = eventsNamed(run, "pass");
    ASSERT_EQ(passes.size(), 1u) << run.out;
    EXPECT_EQ(passes[0]["level"], 1);
    EXPECT_GT(passes[0]["frame"].get<int>(), finishes[1]["frame"].get<int>());

    // What each accepted move leaves behind: a stored step count and a tick.
    auto writes = eventsNamed(run, "store_write");
    int steps = 0;
    for (const auto& w : writes) steps += w["key"] == "task2CompleteStepCount" ? 1 : 0;
    EXPECT_EQ(steps, 2);
    EXPECT_EQ(eventsNamed(run, "haptic").size() >= 2u, true);
    bool landingSound = false;
    for (const auto& s : eventsNamed(run, "sound")) landingSound |= s["clip"] == "move";
    EXPECT_TRUE(landingSound);
}

TEST_F(HeadlessApp, BadArgumentsExitWithTwoAndSayWhy) {
    const std::string data = dir_.file("data");
    const std::vector<std::vector<std::string>> cases = {
        {"--headless", "--data-dir", data, "--moves", "RX"},
        {"--headless", "--data-dir", data, "--level", "0"},
        {"--headless", "--data-dir", data, "--level", "two"},
        {"--headless", "--data-dir", data, "--frames", "-1"},
        {"--headless", "--data-dir", data, "--set", "novalue"},
        {"--headless", "--data-dir", data, "--content-dir", dir_.file("missing")},
        {"--headless", "--data-dir", data, "--no-such-option"},
        {"--headless", "--data-dir", data, "--offline", "--online"},
    };
    for (const auto& args : cases) {
        ProcessRun run = runApp(dir_, args);
        std::string shown;
        for (const auto& a : args) shown += a + " ";
        EXPECT_EQ(run.exitCode, 2) << shown;
        EXPECT_FALSE(run.err.empty()) << shown;
        EXPECT_TRUE(run.events.empty()) << shown;
    }
    ProcessRun both = runApp(dir_, {"--headless", "--data-dir", data, "--offline", "--online"});
    EXPECT_NE(both.err.find("--offline and --online contradict each other"), std::string::npos)
        << both.err;
}

// Named pipes where the user's settings file and the level text belong: the game says so and
// plays on (with the defaults, and without levels from the pipe) instead of hanging.
TEST_F(HeadlessApp, NamedPipesInPlaceOfSettingsOrLevelsAreRefusedNotWaitedOn) {
    const std::string config = dir_.file("config");
    std::filesystem::create_directories(config + "/tipbox");
    ASSERT_EQ(::mkfifo((config + "/tipbox/settings.json").c_str(), 0644), 0);
    tb::TipboxRun r = tb::runTipbox(
        dir_,
        {"--headless", "--data-dir", dir_.file("data"), "--level", "1", "--moves", "RR", "--trace"},
        {{"XDG_CONFIG_HOME", config}});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("not a regular file (a named pipe)"), std::string::npos) << r.err;
    EXPECT_NE(r.out.find("\"event\":\"pass\""), std::string::npos) << r.out;

    const std::string content = makeContent(dir_, {{24, '2'}, {25, '1'}, {26, '1'}, {27, '3'}});
    const std::string levels = content + "/Resources/LevelData.txt";
    std::filesystem::remove(levels);
    ASSERT_EQ(::mkfifo(levels.c_str(), 0644), 0);
    tb::TipboxRun l =
        tb::runTipbox(dir_, {"--headless", "--data-dir", dir_.file("data2"), "--content-dir",
                             content, "--level", "1", "--frames", "10"});
    EXPECT_NE(l.exitCode, -1) << "it ends";
    EXPECT_NE(l.err.find("LevelData.txt is not read: not a regular file (a named pipe)"),
              std::string::npos)
        << l.err;
}

TEST_F(HeadlessApp, AFallRestartsTheLevel) {
    // Level 3 (no scripted moves): the block stands alone on tile 26, the hole is on tile 29.
    const std::string content = makeContent(dir_, {{26, '2'}, {29, '3'}});
    ProcessRun run = runApp(dir_, {"--headless", "--data-dir", dir_.file("data"), "--content-dir",
                                   content, "--level", "3", "--moves", "L", "--trace"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    auto finishes = eventsNamed(run, "roll_finish");
    ASSERT_EQ(finishes.size(), 1u) << run.out;
    EXPECT_EQ(finishes[0]["landed"], false);
    int fall = indexOf(run, "fall"), restart = indexOf(run, "restart");
    ASSERT_GE(fall, 0) << run.out;
    ASSERT_GT(restart, fall);
    auto loads = eventsNamed(run, "level_loaded");
    ASSERT_EQ(loads.size(), 2u) << run.out;
    EXPECT_EQ(loads[1]["level"], 3);
    EXPECT_EQ(loads[1]["line"], 3);
    // The drop takes 2 s: 120 frames at 60 a second.
    EXPECT_NEAR(run.events[restart]["frame"].get<int>() - run.events[fall]["frame"].get<int>(), 120,
                2);
}

TEST_F(HeadlessApp, MovesTheBlockNoLongerTakesFailTheRun) {
    // R lies the block on tiles 25 and 26, R stands it on the hole: the third R is never taken.
    const std::string content = makeContent(dir_, {{24, '2'}, {25, '1'}, {26, '1'}, {27, '3'}});
    ProcessRun run = runApp(dir_, {"--headless", "--data-dir", dir_.file("data"), "--content-dir",
                                   content, "--level", "3", "--moves", "RRR", "--trace"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("1 of 3 moves left"), std::string::npos) << run.err;
    EXPECT_EQ(eventsNamed(run, "pass").size(), 1u) << run.out;

    // With a fixed number of frames the run is what was asked, moves left or not.
    ProcessRun fixed =
        runApp(dir_, {"--headless", "--data-dir", dir_.file("data2"), "--content-dir", content,
                      "--level", "3", "--moves", "RRR", "--frames", "30"});
    EXPECT_EQ(fixed.exitCode, 0) << fixed.err;
    EXPECT_NE(fixed.out.find("30 frames, 2 of 3 moves swiped"), std::string::npos) << fixed.out;
}

// A run the test gives no --data-dir keeps its store and log in the test's own folder, not in
// the user's data folder, where two runs of the suite at once would share them.
TEST(HeadlessAppFolders, ARunWithoutADataDirWritesOnlyIntoTheTestsFolder) {
    tb::TempDir dir("tipbox-app");
    const std::string home = dir.file("home");
    tb::TipboxRun r = tb::runTipbox(dir, {"--headless", "--frames", "2"}, {{"HOME", home}});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(std::filesystem::exists(dir.file("xdg-data/tipbox/tipbox.db")));
    EXPECT_FALSE(std::filesystem::exists(home + "/.local/share/tipbox"));
}
