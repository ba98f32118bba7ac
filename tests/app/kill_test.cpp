// The tipbox binary killed (SIGKILL) at random moments of a scripted run over levels 1 to 8 and
// started again: the stars it had earned are never lost, and a start pays what is owed once.
#include <fcntl.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/support/paths.h"
#include "tests/support/run_tipbox.h"
#include "tests/support/temp_dir.h"
#include "tools/level_text.h"
#include "tools/solver.h"

namespace {

namespace levels = tb::levels;

constexpr int kLastLevel = 8;  // level 6, a reward level, on the way
constexpr int kKillsWanted = 100;
constexpr unsigned kSeed = 20261231;  // of the kill moments; printed, so a failure can be rerun

// The stored star count and the record of stars still owed, as the file holds them.
struct Stored {
    int level = 1;
    int stars = 0;
    int pending = 0;
    int hasSkin = 0;
    int total() const { return stars + pending; }
};

Stored ReadStore(const std::string& dataDir) {
    Stored s;
    const std::string path = dataDir + "/tipbox.db";
    if (!std::filesystem::exists(path)) return s;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        ADD_FAILURE() << "cannot open " << path;
        return s;
    }
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT key, value FROM prefs", -1, &st, nullptr);
    while (st && sqlite3_step(st) == SQLITE_ROW) {
        const std::string key = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        const int v = sqlite3_column_int(st, 1);
        if (key == "UIShowLevelCount") s.level = v;
        if (key == "starCount") s.stars = v;
        if (key == "pendingStarReward") s.pending = v;
        if (key == "hasSkin") s.hasSkin = v;
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return s;
}

// What a run has earned, told from its trace alone. A line counts only once it is printed, and
// a store write is printed after it has been committed, so:
// - a pass is earned at its "UIShowLevelCount" write (the "pass" line comes before the pass's
//   own writes, and a kill between the two leaves the level to be played again); from then on
//   the player is owed at least the least reward, 10, or on a reward level the stars collected
//   on it ("get_star" sounds since its load: not earned until the pass has stored the level);
// - a "starCount" write is what the player then owns, owed stars included (the next-level
//   payout, or a start paying the record of the run before).
// `recorded` follows the store's own record of owed stars, written beside the level.
struct TraceLedger {
    int owned = 0;         // the last star count written (from the store before the run)
    int owed = 0;          // earned since, by passes
    int recorded = 0;      // the last star count written + the last record written
    int startPayout = -1;  // the star count a start wrote before the first load

    void read(const std::string& text, Stored before) {
        std::istringstream in(text);
        std::string line;
        bool loaded = false;
        int collected = 0;
        int recordedStars = before.stars, record = before.pending;
        owned = before.total();
        while (std::getline(in, line)) {
            auto j = nlohmann::json::parse(line, nullptr, false);
            if (j.is_discarded() || !j.is_object()) continue;  // a line cut by the kill
            const std::string event = j.value("event", "");
            const std::string key = j.value("key", "");
            const bool number = j.contains("value") && j["value"].is_number_integer();
            if (event == "level_loaded") {
                loaded = true;
                collected = 0;
            } else if (event == "sound" && j.value("clip", "") == "get_star") {
                ++collected;
            } else if (event == "store_write" && key == "UIShowLevelCount" && number) {
                const int passed = j["value"].get<int>() - 1;
                owed += passed % 6 == 0 ? collected : 10;
            } else if (event == "store_write" && key == "starCount" && number) {
                owned = recordedStars = j["value"].get<int>();
                owed = 0;
                // Written in one batch with the record's removal, whose line may not have
                // come out before the kill.
                record = 0;
                if (!loaded && startPayout < 0) startPayout = owned;
            } else if (event == "store_write" && key == "pendingStarReward" && number) {
                record = j["value"].get<int>();
            } else if (event == "store_delete" && key == "pendingStarReward") {
                record = 0;
            }
        }
        recorded = recordedStars + record;
    }
    int earned() const { return owned + owed; }
};

// The skin button's first showing blocks swipes until its panel has been opened and closed.
constexpr const char* kSkinTip = "tap SkinBtn; tap QuitSkinBtn; ";

// The moves of each level from `from` on, with the taps that go on to the next.
std::string ScriptFrom(const Stored& from, const std::vector<std::string>& solutions) {
    std::string s = from.hasSkin == 1 ? kSkinTip : "";
    for (int level = from.level; level <= kLastLevel; ++level) {
        s += solutions[static_cast<std::size_t>(level - 1)];
        // Level 6 of a fresh store: the reward level's gift is the SciBox, with one way on, and
        // the skin button it brings is introduced on the next board.
        s += level == 6 ? std::string("; tap OpenGiftBtn; tap UseSciBoxBtn; ") + kSkinTip
                        : std::string("; tap NextLevelBtn; wait 2; ");
    }
    return s;
}

struct Killed {
    bool killed = false;  // false: the run ended by itself first
    std::string trace;    // every line the run printed before it died
};

// The moment of a kill, told in the run's own events so that a slow or busy machine moves it
// nowhere: after the run's `afterLine`-th trace line, and `extra` later (the run goes on
// meanwhile, into a store write, a frame, a sequence).
struct Moment {
    long long afterLine = 0;  // 0: no kill, the run plays out
    std::chrono::microseconds extra{0};
};

// Runs the game on the script, reading its trace through a pipe, and kills it at the moment.
Killed RunAndKill(const std::string& dataDir, const std::string& script, unsigned seed,
                  Moment moment) {
    const std::string exe = tb::tipboxPath();
    const std::string seedText = std::to_string(seed);
    Killed k;
    int fds[2];
    if (pipe(fds) != 0) return k;
    pid_t pid = fork();
    if (pid == 0) {
        int err = open("/dev/null", O_WRONLY);
        if (err < 0) _exit(127);
        dup2(fds[1], 1);
        dup2(err, 2);
        close(fds[0]);
        execl(exe.c_str(), exe.c_str(), "--headless", "--data-dir", dataDir.c_str(), "--trace",
              "--seed", seedText.c_str(), "--script", script.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    if (pid < 0) {
        close(fds[0]);
        return k;
    }
    long long lines = 0;
    bool sent = false;
    char buf[65536];
    for (;;) {
        const ssize_t n = read(fds[0], buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;  // the run has ended (or died): everything it printed is in
        k.trace.append(buf, static_cast<std::size_t>(n));
        for (ssize_t i = 0; i < n; ++i) lines += buf[i] == '\n';
        if (!sent && moment.afterLine > 0 && lines >= moment.afterLine) {
            std::this_thread::sleep_for(moment.extra);
            kill(pid, SIGKILL);
            sent = true;
        }
    }
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    k.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    return k;
}

long long LinesOf(const std::string& text) {
    return static_cast<long long>(std::count(text.begin(), text.end(), '\n'));
}

TEST(KillTest, StarsEarnedSurviveSigkillAtAnyMomentAndArePaidOnce) {
    const std::string text =
        tb::readWholeFile(tb::testpaths::sourceDir() + "/content/Resources/LevelData.txt");
    const auto lines = levels::levelTextLines(text);
    ASSERT_GE(lines.size(), static_cast<std::size_t>(kLastLevel));
    std::vector<std::string> solutions;
    for (int i = 0; i < kLastLevel; ++i) {
        auto board = levels::readLevelLine(lines[static_cast<std::size_t>(i)]);
        ASSERT_TRUE(board) << "level " << i + 1;
        solutions.push_back(levels::solve(*board.board).moves);
        ASSERT_FALSE(solutions.back().empty()) << "level " << i + 1;
    }

    tb::TempDir dir("tipbox-kill");
    int campaign = 0;
    auto dataDir = [&] { return dir.file("data" + std::to_string(campaign)); };

    // One run to the end without a kill: how many lines a level prints, and that it earns stars.
    Killed whole = RunAndKill(dataDir(), ScriptFrom(Stored{}, solutions), 1, Moment{});
    ASSERT_FALSE(whole.killed);
    const long long perLevel = LinesOf(whole.trace) / kLastLevel;
    Stored done = ReadStore(dataDir());
    ASSERT_EQ(done.level, kLastLevel + 1) << whole.trace.substr(0, 2000);
    ASSERT_GT(done.stars, 7 * 10);
    EXPECT_EQ(done.pending, 0);

    std::cout << "kill moments: seed " << kSeed << ", after a trace line drawn uniformly over the"
              << " levels still to play (about " << perLevel << " lines a level), then 0..2 ms\n";
    std::mt19937 moments(kSeed);
    std::uniform_int_distribution<long long> extraMicros(0, 2000);
    ++campaign;
    int earned = 0;  // the most the traces have shown earned, this campaign
    int kills = 0;
    for (int attempt = 0; kills < kKillsWanted && attempt < 6 * kKillsWanted; ++attempt) {
        Stored before = ReadStore(dataDir());
        if (before.level > kLastLevel) {
            ++campaign;  // played out: a fresh store for the next kills
            earned = 0;
            before = Stored{};
        }
        // A little past the end of the script too, so that some runs play out and the next
        // campaign starts.
        const long long span = perLevel * (kLastLevel - before.level + 1) + perLevel / 4;
        Moment at{std::uniform_int_distribution<long long>(1, span)(moments),
                  std::chrono::microseconds(extraMicros(moments))};
        Killed k = RunAndKill(dataDir(), ScriptFrom(before, solutions),
                              static_cast<unsigned>(attempt + 2), at);
        if (k.killed) ++kills;
        TraceLedger ledger;
        ledger.read(k.trace, before);
        const Stored after = ReadStore(dataDir());
        SCOPED_TRACE("campaign " + std::to_string(campaign) + ", kill after line " +
                     std::to_string(at.afterLine) + " + " + std::to_string(at.extra.count()) +
                     " us, from level " + std::to_string(before.level));
        // A start pays the record once: the count it writes is the stored one plus the record.
        if (before.pending > 0 && ledger.startPayout >= 0) {
            EXPECT_EQ(ledger.startPayout, before.total());
        }
        earned = std::max({earned, ledger.earned(), ledger.recorded});
        EXPECT_GE(after.total(), earned) << "stars " << after.stars << " + owed " << after.pending;
        // What the store holds beyond the last traced write is one write at most: a pass's
        // record (a reward level's stars or the least reward) or the reward's draw.
        EXPECT_LE(after.total(), ledger.recorded + 54) << "paid twice?";
        earned = std::max(earned, after.total());
        if (HasFailure()) break;
    }
    std::cout << kills << " kills over " << campaign << " campaigns\n";
    EXPECT_GE(kills, kKillsWanted);
}

}  // namespace
