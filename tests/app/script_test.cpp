// Scripted runs: the script reader's table, and the tipbox binary driven by --script, headless
// and in an offscreen window: a level made in the editor, saved, then won in the game.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/tipbox/script.h"
#include "tests/support/loopback_server.h"
#include "tests/support/paths.h"
#include "tests/support/run_tipbox.h"
#include "tests/support/temp_dir.h"
#include "tools/daily_level.h"
#include "tools/level_code.h"
#include "tools/level_text.h"
#include "tools/solver.h"

using nlohmann::json;
using namespace tb;

namespace {

std::vector<json> Events(const std::string& out) {
    std::vector<json> events;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        json j = json::parse(line, nullptr, false);
        if (j.is_object()) events.push_back(std::move(j));
    }
    return events;
}

std::vector<json> Named(const std::vector<json>& events, const std::string& name) {
    std::vector<json> out;
    for (const auto& e : events)
        if (e.value("event", "") == name) out.push_back(e);
    return out;
}

// A content folder of the test's own with the shipped settings and a copy of the level file.
std::string CopyContent(const TempDir& dir) {
    const std::string content = dir.file("content");
    std::filesystem::create_directories(content + "/Resources");
    std::filesystem::copy_file(testpaths::sourceDir() + "/content/settings.json",
                               content + "/settings.json");
    std::filesystem::copy_file(testpaths::sourceDir() + "/content/Resources/LevelData.txt",
                               content + "/Resources/LevelData.txt");
    return content;
}

// Builds a level on the new board after the last: start on tile 25, tiles 26 and 27, the hole
// on 28 (won by R R); the verdict goes from not playable to unsolvable to solvable. Then saves.
const char* const kMakeLevel =
    "tile 25; tile 25; tile 28; tile 28; tile 28; tile 26; tile 27; wait 0.2; tap SaveBtn";

}  // namespace

TEST(ScriptReader, ReadsStepsAndRefusesJunk) {
    ScriptParse ok = parseScript(" RR; tap NextLevelBtn ;wait 2.5\n\nRRDD; tile 54;wait .5; ");
    ASSERT_TRUE(ok) << ok.error;
    ASSERT_EQ(ok.steps.size(), 6u);
    EXPECT_EQ(ok.steps[0].kind, ScriptStep::Kind::Moves);
    EXPECT_EQ(ok.steps[0].moves.size(), 2u);
    EXPECT_EQ(ok.steps[1].kind, ScriptStep::Kind::Tap);
    EXPECT_EQ(ok.steps[1].name, "NextLevelBtn");
    EXPECT_EQ(ok.steps[2].waitMicros, 2500000);
    EXPECT_EQ(ok.steps[3].moves.size(), 4u);
    EXPECT_EQ(ok.steps[4].tile, 54);
    EXPECT_EQ(ok.steps[5].waitMicros, 500000);
    EXPECT_TRUE(parseScript("").steps.empty());
    ScriptParse keys = parseScript("key Down; key enter; key Escape; key ShiftTab");
    ASSERT_TRUE(keys) << keys.error;
    ASSERT_EQ(keys.steps.size(), 4u);
    EXPECT_EQ(keys.steps[0].kind, ScriptStep::Kind::Key);
    EXPECT_EQ(keys.steps[0].key, Key::Down);
    EXPECT_EQ(keys.steps[1].key, Key::Press);
    EXPECT_EQ(keys.steps[2].key, Key::Back);
    EXPECT_EQ(keys.steps[3].key, Key::BackTab);
    // The play aids' steps tap their buttons.
    ScriptParse aids = parseScript("hint; undo; restart; map");
    ASSERT_TRUE(aids) << aids.error;
    ASSERT_EQ(aids.steps.size(), 4u);
    const char* const buttons[] = {"HintBulbBtn", "UndoBtn", "RestartBtn", "MapBtn"};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(aids.steps[i].kind, ScriptStep::Kind::Tap);
        EXPECT_EQ(aids.steps[i].name, buttons[i]);
    }
    // The daily card's step waits for the day's level before it taps "Play".
    ScriptParse daily = parseScript("daily");
    ASSERT_TRUE(daily) << daily.error;
    EXPECT_EQ(daily.steps.at(0).kind, ScriptStep::Kind::Daily);
    EXPECT_EQ(daily.steps.at(0).name, "DailyPlayBtn");

    struct Bad {
        const char* script;
        const char* says;
    };
    const std::vector<Bad> bad = {
        {"RX", "step 1 'RX'"},
        {"RR; tap", "step 2"},
        {"tap  ", "step 1"},
        {"wait", "step 1"},
        {"wait -1", "seconds"},
        {"wait 1e3", "seconds"},
        {"wait 1.2.3", "seconds"},
        {"wait 3601", "an hour"},
        {"tile 0", "1 to 54"},
        {"tile 55", "1 to 54"},
        {"tile 1x", "1 to 54"},
        {"tap Next\x01Btn", "step 1"},
        {"tapNextLevelBtn", "not moves"},
        {"hint 2", "not moves"},
        {"daily 2", "'daily'"},
        {"play", "not moves"},
        {"play a b", "level code"},
        {"\xff\xfe", "not moves"},
        {"key", "not moves"},
        {"key Jump", "expected a key"},
        {"key Down Up", "expected a key"},
    };
    for (const Bad& b : bad) {
        ScriptParse r = parseScript(b.script);
        EXPECT_FALSE(r) << b.script;
        EXPECT_TRUE(r.steps.empty()) << b.script;
        EXPECT_NE(r.error.find(b.says), std::string::npos) << b.script << " -> " << r.error;
    }
    EXPECT_FALSE(parseScript(std::string(kMaxScriptBytes + 1, 'R')));
}

TEST(ScriptedRun, AMissingButtonIsAScriptError) {
    TempDir dir{"tipbox-script"};
    TipboxRun run = runTipbox(dir, {"--headless", "--data-dir", dir.file("data"), "--script",
                                    "tap NoSuchBtn", "--trace"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("NoSuchBtn"), std::string::npos) << run.err;

    TipboxRun bad =
        runTipbox(dir, {"--headless", "--data-dir", dir.file("data"), "--script", "RR; jump 3"});
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_NE(bad.err.find("jump"), std::string::npos) << bad.err;
}

TEST(ScriptedRun, TheTraceShowsTapsPanelsAndTheFlowsSequences) {
    TempDir dir{"tipbox-script"};
    // Level 4 (past the tips): a tap on the sound switch, then moves and a wait.
    TipboxRun run = runTipbox(dir, {"--headless", "--data-dir", dir.file("data"), "--level", "4",
                                    "--script", "tap SoundBtn; wait 0.5; tap SoundBtn", "--trace"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    auto events = Events(run.out);
    auto taps = Named(events, "tap");
    ASSERT_EQ(taps.size(), 2u) << run.out;
    EXPECT_EQ(taps[0]["name"], "SoundBtn");
    EXPECT_EQ(taps[0]["took"], "SoundBtn");
    EXPECT_GE(taps[1]["time"].get<double>() - taps[0]["time"].get<double>(), 0.5);
    // The level cover shows with the load and goes again; the switch's off mark comes and goes.
    bool coverShown = false, coverHidden = false, markShown = false, markHidden = false;
    for (const auto& e : events) {
        const std::string name = e.value("name", "");
        coverShown |= e["event"] == "shown" && name == "BlackScreen";
        coverHidden |= e["event"] == "hidden" && name == "BlackScreen";
        markShown |= e["event"] == "shown" && name == "SoundLockObj";
        markHidden |= e["event"] == "hidden" && name == "SoundLockObj";
    }
    EXPECT_TRUE(coverShown && coverHidden) << run.out;
    EXPECT_TRUE(markShown && markHidden) << run.out;
    // From level 4 on, each load starts the skip button's timer by its name.
    auto sequences = Named(events, "sequence");
    ASSERT_FALSE(sequences.empty()) << run.out;
    EXPECT_EQ(sequences[0]["name"], "ChechIfShouldShowSkipBtn");
}

// Panels by keys alone: the first key puts the ring on the pass panel's Next, Enter presses
// it; on the next panel the ring is there at once. The trace names each key and where the ring
// stood.
TEST(ScriptedRun, KeysAloneTakeThePassPanelsOn) {
    TempDir dir{"tipbox-script"};
    TipboxRun run =
        runTipbox(dir, {"--headless", "--data-dir", dir.file("data"), "--level", "1", "--script",
                        "RR; wait 3; key Down; key Down; key Enter; RRDD; wait 3; key Enter; "
                        "RDDR; wait 1",
                        "--trace"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto events = Events(run.out);
    std::vector<int> passed;
    for (const auto& pass : Named(events, "pass")) passed.push_back(pass["level"].get<int>());
    EXPECT_EQ(passed, (std::vector<int>{1, 2, 3})) << run.out;
    const auto keys = Named(events, "key");
    ASSERT_EQ(keys.size(), 4u) << run.out;
    EXPECT_EQ(keys[0]["name"], "Down");
    EXPECT_EQ(keys[0]["focus"], "") << "no ring before the first key";
    EXPECT_EQ(keys[0]["buttons"], true);
    // The ring starts on the panel's first button in reading order, the level's share button
    // above Next, and Down takes it on to Next.
    EXPECT_EQ(keys[1]["focus"], "ShareLevelBtn");
    EXPECT_EQ(keys[2]["key"], "Press");
    EXPECT_EQ(keys[2]["focus"], "NextLevelBtn");
    EXPECT_EQ(keys[3]["focus"], "NextLevelBtn");
}

TEST(ScriptedRun, ALevelMadeInTheEditorIsSavedAndThenPlayed) {
    TempDir dir{"tipbox-script"};
    const std::string content = CopyContent(dir);
    const std::string file = content + "/Resources/LevelData.txt";
    const std::string before = tb::readWholeFile(file);

    TipboxRun edit =
        runTipbox(dir, {"--headless", "--data-dir", dir.file("data"), "--content-dir", content,
                        "--editor", "--level", "201", "--script", kMakeLevel, "--trace"});
    ASSERT_EQ(edit.exitCode, 0) << edit.err;
    auto events = Events(edit.out);
    // The verdict as the tiles changed: not playable, unsolvable, solvable.
    std::vector<std::string> verdicts;
    for (const auto& e : events)
        if (e["event"] == "shown" && e.value("name", "").find("Mark") != std::string::npos)
            verdicts.push_back(e["name"]);
    EXPECT_EQ(verdicts,
              (std::vector<std::string>{"UnfinishedMark", "UnsolvableMark", "SolvableMark"}))
        << edit.out;
    EXPECT_EQ(Named(events, "tap").size(), 8u);

    const std::string after = tb::readWholeFile(file);
    ASSERT_EQ(after.substr(0, before.size()), before);
    const std::string added = after.substr(before.size());
    EXPECT_EQ(added.substr(48, 7), "2,1,1,3") << added;

    // The game's list now holds level 201, and the block wins it by R R.
    TipboxRun play = runTipbox(dir, {"--headless", "--data-dir", dir.file("play"), "--content-dir",
                                     content, "--level", "201", "--moves", "RR", "--trace"});
    ASSERT_EQ(play.exitCode, 0) << play.err;
    auto played = Events(play.out);
    auto loads = Named(played, "level_loaded");
    ASSERT_FALSE(loads.empty());
    EXPECT_EQ(loads[0]["line"], 201);
    EXPECT_EQ(Named(played, "pass").size(), 1u) << play.out;
}

TEST(ScriptedRun, TheEditorInAnOffscreenWindow) {
    TempDir dir{"tipbox-script"};
    const std::string content = CopyContent(dir);
    const std::string file = content + "/Resources/LevelData.txt";
    const std::string before = tb::readWholeFile(file);
    const std::string shot = dir.file("editor.png");
    TipboxRun run = runTipbox(
        dir,
        {"--data-dir", dir.file("data"), "--content-dir", content, "--editor", "--level", "201",
         "--script", kMakeLevel, "--frames", "60", "--screenshot", shot, "--trace"},
        // The system's GL driver keeps allocations the sanitizer build's leak check would
        // report against the game.
        {{"SDL_VIDEODRIVER", "offscreen"},
         {"SDL_AUDIODRIVER", "dummy"},
         {"ASAN_OPTIONS", "detect_leaks=0"}});
    if (run.exitCode == 2) GTEST_SKIP() << "no display: " << run.err;
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(std::filesystem::exists(shot));
    EXPECT_EQ(tb::readWholeFile(file).size(), before.size() + 108);  // one line of 54 codes more
    bool solvable = false;
    for (const auto& e : Events(run.out))
        solvable |= e["event"] == "shown" && e.value("name", "") == "SolvableMark";
    EXPECT_TRUE(solvable) << run.out;
}

// Levels 1 to 13 from an empty store by the solver's moves and the real buttons' taps.
const char* const kLevelsOneToThirteen =
    "RR; tap NextLevelBtn;"
    "RRDD; wait 1.2; tap NextLevelBtn; RDDR; wait 1.2; tap NextLevelBtn;"
    "DRRD; wait 1.2; tap NextLevelBtn; RRDDLL; wait 1.2; tap NextLevelBtn;"
    "LUUURRR; tap OpenGiftBtn; tap UseSciBoxBtn;"
    "tap SkinBtn; tap QuitSkinBtn; LDDRUU; tap SkinBtn; tap QuitSkinBtn; wait 0.5;"
    "tap NextLevelBtn; DDLURUU; tap NextLevelBtn;"
    "RDLURRDLL; wait 1.2; tap NextLevelBtn; LURDRULDDL; wait 1.2; tap NextLevelBtn;"
    "LDDRULLU; wait 1.2; tap NextLevelBtn;"
    "UULLDR; wait 16; D; tap CloseUnlockIQBtn; tap OpenGiftBtn; tap NoThanksBtn;"
    "tap IQBtn; tap CloseIQUIBtn; RRULDLL; wait 1.2; tap NextLevelBtn; wait 2";

// Levels 1 to 13 from an empty store through the binary, with the quick taps that once lost a
// win or the player's control: Next the moment the pass panel shows (levels 1 and 8), the skin
// panel opened and closed on the pass of level 7 with moves queued for level 8, and the
// challenge of level 12 won with the clock's last seconds spent in the pass.
// A whole level played by its hints: each hint's move is the one played after it, and the
// moves so found win the level.
TEST(ScriptedRun, TheHintStepIsTracedWithItsMove) {
    TempDir dir{"tipbox-script"};
    // Level 9's best way, each move after a hint; the hints must show that way.
    std::string script;
    for (char move : std::string("RDLURRDLL")) script += std::string("hint; ") + move + "; ";
    script += "hint";
    TipboxRun run = runTipbox(dir, {"--headless", "--data-dir", dir.file("data"), "--level", "9",
                                    "--script", script, "--trace"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto events = Events(run.out);
    std::string hinted;
    for (const auto& e : Named(events, "hint")) hinted += e["move"].get<std::string>();
    EXPECT_EQ(hinted, "RDLURRDLL") << run.out;  // none once the pass is under way
    EXPECT_EQ(Named(events, "pass").size(), 1u) << run.out;
}

// A whole game with every aid step, the server's date from a loopback server: on level 9 a
// hint, an undo, a restart and a fall undone while the block drops (traced as the undo, no
// restart follows: the level is not loaded again); level 8 replayed from the map, level 5's
// code played, the day's level played and won; then level 9 itself won.
TEST(ScriptedRun, AWholeGameWithEveryAidStepIsTraced) {
    TempDir dir{"tipbox-script"};
    LoopbackServer time;
    time.on("/time",
            LoopbackReply::answer("ok").withHeader("Date", "Thu, 31 Dec 2026 08:00:00 GMT"));
    const std::string text =
        tb::readWholeFile(testpaths::sourceDir() + "/content/Resources/LevelData.txt");
    const auto shipped = levels::readLevels(text, levels::LevelFormat::LevelText);
    ASSERT_GE(shipped.size(), 9u);
    ASSERT_TRUE(shipped[4].board);
    const std::string five = levels::encodeLevelCode(*shipped[4].board);
    const auto day = levels::dailyLevel(2026, 12, 31);
    ASSERT_TRUE(day);
    const std::string dayWay = levels::solve(day->board).moves;
    const std::string script =
        "wait 1; hint; R; undo; RD; restart; "
        "key Left; wait 0.4; undo; wait 3; "  // the fall undone
        "map; tap MapCard8; wait 1; DDLURUU; wait 3; tap BackToLevelBtn; wait 1; "  // a replay
        "play " +
        five +
        "; wait 1; RRDDLL; wait 3; tap BackToLevelBtn; wait 1; "  // a code
        "daily; wait 1; " +
        dayWay +
        "; wait 3; tap SharedShareBtn; tap BackToLevelBtn; wait 1; "
        "RDLURRDLL; wait 3";
    TipboxRun run = runTipbox(dir,
                              {"--headless", "--online", "--set", "netTimeURL=" + time.url("/time"),
                               "--set", "levelLinkBase=https://example.org/tipbox/", "--data-dir",
                               dir.file("data"), "--level", "9", "--script", script, "--trace"},
                              {{"TZ", "UTC"}});
    ASSERT_EQ(run.exitCode, 0) << run.err << run.out;
    const auto events = Events(run.out);

    // The order of the aids' events and the passes, and what each carries.
    std::vector<std::string> order;
    for (const auto& e : events) {
        const std::string event = e.value("event", "");
        if (event == "hint" || event == "undo" || event == "restart" || event == "fall" ||
            event == "play" || event == "daily_ready" || event == "daily" ||
            event == "daily_pass" || event == "pass" || event == "clipboard")
            order.push_back(event);
    }
    const std::vector<std::string> expected = {
        "hint", "undo",        "restart", "fall", "undo",       "pass",      "play",
        "pass", "daily_ready", "daily",   "pass", "daily_pass", "clipboard", "pass"};
    // The day's level may be ready before the map's replay or after it: only its place before
    // the daily step is fixed.
    std::vector<std::string> ready = order, want = expected;
    auto drop = [](std::vector<std::string>& v) {
        v.erase(std::remove(v.begin(), v.end(), "daily_ready"), v.end());
    };
    drop(ready);
    drop(want);
    EXPECT_EQ(ready, want) << run.out;
    const auto at = [&](const char* name) {
        return std::find(order.begin(), order.end(), name) - order.begin();
    };
    EXPECT_LT(at("daily_ready"), at("daily")) << run.out;

    EXPECT_EQ(Named(events, "hint").at(0)["move"], "R");
    const auto passes = Named(events, "pass");
    ASSERT_EQ(passes.size(), 4u) << run.out;
    EXPECT_EQ(passes[3]["level"], 9);  // the player's own level, won at the end
    const auto played = Named(events, "play").at(0);
    EXPECT_EQ(played["code"], five);
    EXPECT_EQ(played["taken"], true);
    const std::string code = levels::encodeLevelCode(day->board);
    for (const char* name : {"daily_ready", "daily"}) {
        const auto e = Named(events, name).at(0);
        EXPECT_EQ(e["date"], "2026-12-31") << e;
        EXPECT_EQ(e["code"], code) << e;
    }
    EXPECT_EQ(Named(events, "daily_ready").at(0)["par"], day->par);
    const auto won = Named(events, "daily_pass").at(0);
    EXPECT_EQ(won["moves"], day->par);
    EXPECT_EQ(won["best"], day->par);
    EXPECT_EQ(won["streak"], 1);
    // The daily's panel shared its code and link.
    const std::string shared = Named(events, "clipboard").at(0)["text"];
    EXPECT_NE(shared.find(code), std::string::npos) << shared;
    EXPECT_NE(shared.find("https://example.org/tipbox/#level=" + code), std::string::npos)
        << shared;
    // The guest levels' passes stored nothing of the progress: the level moved on once.
    int storedLevel = 0;
    for (const auto& e : Named(events, "store_write"))
        if (e["key"] == "UIShowLevelCount") storedLevel = e["value"].get<int>();
    EXPECT_EQ(storedLevel, 10);
}

TEST(ScriptedRun, LevelsOneToThirteenKeepEveryWinAndEverySwipeInItsPlace) {
    TempDir dir{"tipbox-script"};
    TipboxRun run = runTipbox(dir, {"--headless", "--data-dir", dir.file("data"), "--level", "1",
                                    "--seed", "1", "--script", kLevelsOneToThirteen, "--trace"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto events = Events(run.out);

    for (const auto& tap : Named(events, "tap")) EXPECT_EQ(tap["took"], tap["name"]) << tap;
    EXPECT_TRUE(Named(events, "fall").empty());
    std::vector<int> passed;
    for (const auto& pass : Named(events, "pass")) passed.push_back(pass["level"].get<int>());
    EXPECT_EQ(passed, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}));

    // From a pass to its panel's close: no roll, no loss, and after Next only the stars' flight.
    bool panel = false, afterNext = false;
    double clockStart = -1, pass12 = -1;
    for (const auto& e : events) {
        const std::string event = e.value("event", ""), name = e.value("name", "");
        if (event == "pass") panel = true;
        if (event == "pass" && e["level"] == 12) pass12 = e["time"].get<double>();
        if (event == "sequence" && name == "StartTimeCounter") clockStart = e["time"].get<double>();
        if (event == "tap" && name == "NextLevelBtn") afterNext = true;
        if (event == "hidden" && (name == "PassLevelUI" || name == "ChallengeSuccessUI"))
            panel = afterNext = false;
        EXPECT_FALSE(panel && event == "roll_start") << e;
        EXPECT_FALSE(event == "shown" && name == "ChallengeLossUI") << e;
        // The next level's music starts with its load, in the frame the panel goes.
        if (afterNext && event == "sound") {
            const std::string clip = e.value("clip", "");
            EXPECT_TRUE(clip == "gold_out" || clip == "gold_in" || clip == "bgm") << e;
        }
        if (afterNext && event == "shown") {
            EXPECT_TRUE(name != "PassLevelFX1" && name != "PassLevelFX2") << e;
        }
    }
    // The challenge's 20 seconds ran out during its pass, which stays a win.
    ASSERT_GT(clockStart, 0);
    EXPECT_GT(pass12 - clockStart, 20.0);
    EXPECT_LT(pass12 - clockStart, 22.3);
}

// Reduced motion changes the look only: levels 1 to 13 played with it on and off give the same
// rule events at the same frames (rolls, passes, panels and every element shown or hidden, the
// flow's sequences, what is stored and the levels loaded).
TEST(ScriptedRun, ReducedMotionKeepsEveryRuleEventInItsFrame) {
    std::vector<std::vector<json>> traces;
    for (const char* on : {"0", "1"}) {
        TempDir dir{"tipbox-script"};
        TipboxRun run =
            runTipbox(dir, {"--headless", "--data-dir", dir.file("data"), "--level", "1", "--seed",
                            "1", "--set", std::string("reducedMotion=") + on, "--script",
                            kLevelsOneToThirteen, "--trace"});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        std::vector<json> rules;
        for (const auto& e : Events(run.out)) {
            const std::string event = e.value("event", "");
            if (event == "roll_start" || event == "roll_finish" || event == "pass" ||
                event == "shown" || event == "hidden" || event == "sequence" ||
                event == "store_write" || event == "level_loaded" || event == "tap") {
                // Clock readings (seconds since 1970 in a stored record) are the runs' own.
                json rule = e;
                if (rule.contains("value"))
                    rule["value"] = std::regex_replace(rule["value"].dump(),
                                                       std::regex("1[0-9]{9}"), "<clock>");
                rules.push_back(std::move(rule));
            }
        }
        traces.push_back(std::move(rules));
    }
    ASSERT_EQ(Named(traces[0], "pass").size(), 13u);
    ASSERT_EQ(traces[0].size(), traces[1].size());
    for (std::size_t i = 0; i < traces[0].size(); ++i)
        ASSERT_EQ(traces[0][i], traces[1][i]) << "rule event " << i << " differs";
}
