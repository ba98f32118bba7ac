// Level sources on the real main scene: the shipped text, a level text fetched from a loopback
// server (checked, cached, taken in at the next load), the cache in a later run, and the
// editor's save into a real level file.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "content/MainScene.h"
#include "flow/Game.h"
#include "flow/levels/LevelText.h"
#include "flow/sources/LevelTextCheck.h"
#include "kits/curl_web.h"
#include "tests/support/loopback_server.h"
#include "tests/support/paths.h"
#include "tests/support/temp_dir.h"
#include "tests/support/world_rig.h"

using namespace tb;

namespace {

// A level on row `row`: start in column 0, two tiles, the hole in column 3 (won by R R).
std::string RowLevel(int row, char extra = '1') {
    std::string line;
    for (int i = 0; i < 54; ++i) {
        char code = '0';
        if (i == row * 6) code = '2';
        if (i == row * 6 + 1 || i == row * 6 + 2) code = extra;
        if (i == row * 6 + 3) code = '3';
        if (i) line += ',';
        line += code;
    }
    return line;
}

std::string TextOf(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines) out += l + "\n";
    return out;
}

std::string Shipped() {
    return tb::readWholeFile(testpaths::sourceDir() + "/content/Resources/LevelData.txt");
}

class LevelSources : public ::testing::Test {
  protected:
    LevelSources() { build(); }

    void build(std::vector<std::pair<std::string, std::string>> settings = {}) {
        WorldRig::Options o;
        o.scene = buildMainScene;
        o.sceneName = kMainSceneName;
        o.web = &web_;
        o.folder = dir_.path();
        // The server time asks nobody outside.
        o.settings = std::move(settings);
        o.settings.emplace_back("netTimeURL", LoopbackServer::closedPortUrl("/time"));
        hw_.reset();
        hw_ = std::make_unique<WorldRig>(std::move(o));
        hw_->frames(1);
    }

    Game& game() { return *Game::instance; }
    std::string cachePath() { return hw_->folder() + "/Config/LevelConfig.txt"; }

    // Frames until the fetch and its read-back are over (the server answers on its threads).
    void settle() {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (
            std::chrono::steady_clock::now() < until &&
            (game().isSequenceRunning("DownloadTxt") || game().isSequenceRunning("LoadLocalTxt"))) {
            hw_->frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        hw_->frames(2);
    }

    void fetch(const std::string& url) {
        game().LevelConfigURL = url;
        game().DownloadLevelConfigTxt();
        settle();
    }

    TempDir dir_{"tipbox-sources"};
    Log log_;
    CurlWeb web_{&log_};
    LoopbackServer server_;
    std::unique_ptr<WorldRig> hw_;
};

}  // namespace

TEST(LevelTextCheck, NamesTheFirstBadLine) {
    struct Case {
        std::string text;
        int badLine;  // 0: the text passes
        std::string says;
    };
    std::string shortLine = RowLevel(1);
    shortLine.resize(shortLine.size() - 2);  // 53 codes
    const std::vector<Case> cases = {
        {TextOf({RowLevel(1), RowLevel(2)}), 0, ""},
        {TextOf({RowLevel(1), RowLevel(2) + "\r"}), 0, ""},  // CR-LF endings read as the game does
        {TextOf({RowLevel(1), RowLevel(2, '0')}), 2, "no way"},
        {TextOf({RowLevel(1), shortLine}), 2, "53 codes"},
        {TextOf({RowLevel(1), RowLevel(3, '7')}), 2, "unknown code"},
        {"<html>Not found</html>\n", 1, "codes"},
        {RowLevel(1), 1, "line feed"},
        {"", 0, "no level"},
        {"\n", 1, "codes"},
    };
    for (const Case& c : cases) {
        LevelTextCheck::Result r = LevelTextCheck::Check(c.text);
        EXPECT_EQ(r.ok, c.says.empty()) << c.text;
        EXPECT_EQ(r.badLine, c.badLine) << c.text << r.error;
        if (!c.says.empty()) {
            EXPECT_NE(r.error.find(c.says), std::string::npos) << r.error;
        }
    }
    EXPECT_TRUE(LevelTextCheck::Check(Shipped()).ok);
}

TEST_F(LevelSources, WithoutACacheEveryRebuildUsesTheShippedText) {
    EXPECT_EQ(game().LevelConfigString, Shipped());
    game().LoadLevel(3);
    EXPECT_EQ(game().LevelConfigString, Shipped());
    EXPECT_FALSE(std::filesystem::exists(cachePath()));
}

TEST_F(LevelSources, AValidFetchedTextIsCachedAndTakenInAtTheNextLoad) {
    const std::string fetched = TextOf({RowLevel(1), RowLevel(2), RowLevel(3)});
    server_.on("/levels.txt", LoopbackReply::answer(fetched));
    game().UIShowLevelCount = 2;
    const auto shipped = game().Levels;
    fetch(server_.url("/levels.txt"));

    EXPECT_EQ(tb::readWholeFile(cachePath()), fetched);
    EXPECT_TRUE(game().hasDownloadLevelConfig);
    // Not under the level in play: the list changes only when the next level is loaded.
    EXPECT_EQ(game().Levels, shipped);
    game().LoadLevel(game().UIShowLevelCount);
    EXPECT_EQ(game().maxLevelCount, 3);
    EXPECT_EQ(game().Levels[1], RowLevel(2));
    EXPECT_EQ(game().UIShowLevelCount, 2);  // the player's level stays
    EXPECT_EQ(game().GroundIDs, LevelText::SplitAt(RowLevel(2), ','));

    // Fresh settings again: the text is not fetched a second time this run.
    game().DownloadLevelConfigTxt();
    settle();
    EXPECT_EQ(server_.requestCount("/levels.txt"), 1u);

    // The next run starts with the cached text.
    hw_->reopen();
    hw_->frames(1);
    EXPECT_EQ(game().maxLevelCount, 3);
    EXPECT_EQ(game().LevelConfigString, fetched);
}

TEST_F(LevelSources, ARefusedOrFailedFetchChangesNothing) {
    std::string shortLine = RowLevel(2);
    shortLine.resize(shortLine.size() - 2);
    struct Case {
        std::string name;
        LoopbackReply reply;
        std::string logged;  // a log line that says why
    };
    const std::vector<Case> cases = {
        {"unsolvable", LoopbackReply::answer(TextOf({RowLevel(1), RowLevel(2, '0')})), "line 2"},
        {"short", LoopbackReply::answer(TextOf({RowLevel(1), RowLevel(2), shortLine})), "line 3"},
        {"garbage", LoopbackReply::answer("\x89PNG\r\n\x1a\n binary\n"), "line 1"},
        {"missing", LoopbackReply::answer("gone", 404), "protocol error"},
    };
    const auto shipped = game().Levels;
    for (const Case& c : cases) {
        server_.on("/" + c.name, c.reply);
        // A fresh controller each time: a run fetches once.
        hw_->reopen();
        hw_->frames(1);
        hw_->log().clear();
        fetch(server_.url("/" + c.name));
        EXPECT_FALSE(std::filesystem::exists(cachePath())) << c.name;
        EXPECT_FALSE(game().hasDownloadLevelConfig) << c.name;
        EXPECT_TRUE(hw_->log().contains(c.logged)) << c.name;
        game().LoadLevel(4);
        EXPECT_EQ(game().Levels, shipped) << c.name;
        EXPECT_FALSE(game().isNewLevelConfig) << c.name;
    }
    // Nobody listening: nothing written either.
    hw_->reopen();
    hw_->frames(1);
    fetch(LoopbackServer::closedPortUrl("/levels.txt"));
    EXPECT_FALSE(std::filesystem::exists(cachePath()));
    EXPECT_EQ(game().Levels, shipped);
}

TEST_F(LevelSources, ACacheWithoutItsMarkIsCheckedOffTheFrameAndUsedOnlyIfItPasses) {
    // Left by an earlier build (no mark beside it) or replaced by hand: used from the start
    // only once checked, and then from the next level on.
    struct Case {
        std::string text;
        bool passes;
    } cases[] = {
        {TextOf({RowLevel(1), RowLevel(2, '0')}), false},
        {TextOf({RowLevel(4), RowLevel(5), RowLevel(6)}), true},
    };
    for (const Case& c : cases) {
        std::filesystem::create_directories(hw_->folder() + "/Config");
        std::filesystem::remove(hw_->folder() + "/Config/LevelConfig.checked");
        std::ofstream(cachePath()) << c.text;
        hw_->log().clear();
        hw_->reopen();
        hw_->frames(1);
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (game().isSequenceRunning("CheckCachedLevelText") &&
               std::chrono::steady_clock::now() < until) {
            hw_->frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_FALSE(game().isSequenceRunning("CheckCachedLevelText"));
        EXPECT_EQ(hw_->log().contains("line 2"), !c.passes);
        // A check done before the first level load counts for that load already; else the
        // same level keeps its board and the next one takes the text.
        const std::string first = game().LevelConfigString;
        EXPECT_TRUE(first == Shipped() || (c.passes && first == c.text));
        game().LoadLevel(game().UIShowLevelCount);
        EXPECT_EQ(game().LevelConfigString, first);
        game().LoadLevel(game().UIShowLevelCount + 1);
        EXPECT_EQ(game().LevelConfigString, c.passes ? c.text : Shipped());
        // Passed once, the next start takes it at once.
        hw_->reopen();
        hw_->frames(1);
        EXPECT_EQ(game().LevelConfigString, c.passes ? c.text : Shipped());
        std::filesystem::remove(cachePath());
    }
}

TEST_F(LevelSources, AFetchedTextWaitsForTheLevelNumberToChange) {
    const std::string fetched = TextOf({RowLevel(1), RowLevel(2), RowLevel(3), RowLevel(4)});
    server_.on("/levels.txt", LoopbackReply::answer(fetched));
    game().UIShowLevelCount = 3;
    game().LoadLevel(3);
    const auto board = game().GroundIDs;
    fetch(server_.url("/levels.txt"));
    EXPECT_TRUE(hw_->log().contains("in use from the next level"));
    // A fall on level 3 restarts level 3 on the board the player fell from.
    game().LoadLevel(3);
    EXPECT_EQ(game().GroundIDs, board);
    EXPECT_EQ(game().LevelConfigString, Shipped());
    game().UIShowLevelCount = 4;
    game().LoadLevel(4);
    EXPECT_EQ(game().LevelConfigString, fetched);
    EXPECT_EQ(game().GroundIDs, LevelText::SplitAt(RowLevel(4), ','));

    // The same text as the one in use is no news: nothing is said to change.
    server_.on("/same.txt", LoopbackReply::answer(Shipped()));
    hw_->reopen();
    hw_->frames(1);
    std::filesystem::remove(cachePath());
    hw_->reopen();
    hw_->frames(1);
    hw_->log().clear();
    ASSERT_EQ(game().LevelConfigString, Shipped());
    fetch(server_.url("/same.txt"));
    EXPECT_FALSE(hw_->log().contains("in use from the next level"));
    EXPECT_TRUE(hw_->log().contains("is the one in use"));
}

TEST_F(LevelSources, ATextShorterThanThePlayersLevelIsRefused) {
    // The shipped text has 200 levels; a server that sends half of its file gives 100.
    std::vector<std::string> hundred, longer;
    for (int i = 0; i < 100; ++i) hundred.push_back(RowLevel(1 + i % 7));
    for (int i = 0; i < 160; ++i) longer.push_back(RowLevel(1 + i % 7));
    struct Case {
        std::string name;
        std::vector<std::string> lines;
        int playerLevel;
        bool taken;
    } cases[] = {
        {"half", hundred, 150, false},
        {"enough", longer, 150, true},
        {"early", hundred, 40, true},
    };
    for (const Case& c : cases) {
        server_.on("/" + c.name, LoopbackReply::answer(TextOf(c.lines)));
        std::filesystem::remove(cachePath());
        hw_->reopen();
        hw_->frames(1);
        hw_->log().clear();
        game().UIShowLevelCount = c.playerLevel;
        fetch(server_.url("/" + c.name));
        EXPECT_EQ(std::filesystem::exists(cachePath()), c.taken) << c.name;
        if (!c.taken) {
            EXPECT_TRUE(hw_->log().contains("100 levels, but the player is on level 150"))
                << c.name;
        }
        game().LoadLevel(c.playerLevel);
        EXPECT_EQ(game().maxLevelCount, c.taken ? static_cast<int>(c.lines.size()) : 200) << c.name;
    }
}

TEST_F(LevelSources, ALongTextIsCheckedAcrossFramesAndCappedAtWhatAPlayerCanReach) {
    // The shipped levels over and over, up to the cap: real levels for the solver.
    std::vector<std::string> shipped = LevelText::SplitAt(Shipped(), '\n'), many;
    shipped.pop_back();
    while (many.size() < static_cast<std::size_t>(LevelTextCheck::kMaxLevels))
        many.push_back(shipped[many.size() % shipped.size()]);
    const std::string atCap = TextOf(many);
    many.push_back(RowLevel(2));
    server_.on("/long.txt", LoopbackReply::answer(atCap));
    server_.on("/huge.txt", LoopbackReply::answer(TextOf(many)));
    // Worker thread (the desktop) and slices of frames (the page): the answer and the end of
    // its check are frames apart, and the frames go on meanwhile.
    for (bool onWorker : {true, false}) {
        std::filesystem::remove(cachePath());
        hw_->reopen();
        hw_->frames(1);
        game().levelCheckOnWorker = onWorker;
        game().LevelConfigURL = server_.url("/long.txt");
        game().DownloadLevelConfigTxt();
        int framesAfterAnswer = -1;
        for (int i = 0; i < 20000 && game().isSequenceRunning("DownloadTxt"); ++i) {
            hw_->frames(1);
            if (framesAfterAnswer >= 0) ++framesAfterAnswer;
            if (framesAfterAnswer < 0 && web_.inFlight() == 0) framesAfterAnswer = 0;
            if (framesAfterAnswer < 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_GT(framesAfterAnswer, 1) << onWorker;
        EXPECT_TRUE(hw_->log().contains("10000 levels fetched")) << onWorker;
    }
    // Over the cap: refused before it is read line by line.
    std::filesystem::remove(cachePath());
    hw_->reopen();
    hw_->frames(1);
    fetch(server_.url("/huge.txt"));
    EXPECT_FALSE(std::filesystem::exists(cachePath()));
    EXPECT_TRUE(hw_->log().contains("more than the 10000 a text may hold"));
}

TEST_F(LevelSources, AFetchThatTricklesIsGivenUpByItsDeadline) {
    server_.on("/slow.txt",
               LoopbackReply::trickle(TextOf({RowLevel(1)}), std::chrono::milliseconds(100)));
    build({{"levelConfigDeadlineMs", "1000"}});
    auto start = std::chrono::steady_clock::now();
    fetch(server_.url("/slow.txt"));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_FALSE(game().isSequenceRunning("DownloadTxt"));
    EXPECT_TRUE(hw_->log().contains("no level text from"));
    EXPECT_FALSE(std::filesystem::exists(cachePath()));
}

namespace {

class EditorSave : public ::testing::Test {
  protected:
    EditorSave() {
        for (int i = 1; i <= 20; ++i) lines_.push_back(RowLevel(1 + i % 7));
        std::ofstream(file_) << TextOf(lines_);
        WorldRig::Options o;
        o.scene = buildMainScene;
        o.sceneName = kMainSceneName;
        hw_ = std::make_unique<WorldRig>(std::move(o));
        hw_->frames(1);
        Game& g = *Game::instance;
        g.LocalLevelDataPath = file_;
        g.fileName = file_;
        g.ReadLevelsData();
    }

    std::vector<std::string> fileLines() {
        std::vector<std::string> out = LevelText::SplitAt(tb::readWholeFile(file_), '\n');
        EXPECT_EQ(out.back(), "");  // every line ends with a line feed
        out.pop_back();
        return out;
    }

    TempDir dir_{"tipbox-save"};
    std::string file_ = dir_.file("LevelData.txt");
    std::vector<std::string> lines_;
    std::unique_ptr<WorldRig> hw_;
};

}  // namespace

TEST_F(EditorSave, InsertsTheLoadedCodesAsTheyWere) {
    Game& g = *Game::instance;
    // A code the loader does not know is kept as it was loaded.
    std::string edited = RowLevel(5);
    edited[2] = '7';  // tile 1
    struct Case {
        int level;
        int lineOfNew;  // 1-based line of the new line afterwards
    };
    const std::vector<Case> cases = {{5, 5}, {21, 21}, {40, 21}, {0, 1}, {-3, 1}, {1, 1}};
    for (const Case& c : cases) {
        std::ofstream(file_, std::ios::trunc) << TextOf(lines_);
        g.ReadLevelsData();
        g.GroundIDs = LevelText::SplitAt(edited, ',');
        g.SaveLevelData(c.level);
        std::vector<std::string> now = fileLines();
        ASSERT_EQ(now.size(), 21u) << c.level;
        EXPECT_EQ(now[c.lineOfNew - 1], edited) << c.level;
        // Every former line is still there, in order, one place later from the new one on.
        std::vector<std::string> rest = now;
        rest.erase(rest.begin() + (c.lineOfNew - 1));
        EXPECT_EQ(rest, lines_) << c.level;
        // The level list is rebuilt from the saved file.
        EXPECT_EQ(g.maxLevelCount, 21) << c.level;
        EXPECT_EQ(g.Levels[c.lineOfNew - 1], edited) << c.level;
    }
}

TEST_F(EditorSave, AFileThatCannotBeWrittenLeavesTheListAsItWas) {
    Game& g = *Game::instance;
    g.GroundIDs = LevelText::SplitAt(RowLevel(3), ',');
    g.fileName = dir_.file("no-such-folder/LevelData.txt");
    g.SaveLevelData(3);
    EXPECT_EQ(g.maxLevelCount, 20);
    EXPECT_TRUE(hw_->log().contains(LogLevel::Error, "cannot be read"));
    EXPECT_EQ(fileLines(), lines_);
}
