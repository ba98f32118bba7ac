// The grouped writes: each caller answered only once its write committed, a failing write answered
// alone while its group's others are kept, and the stores' ingest and limits exact under a crowd.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "server/group_commit.h"
#include "tests/server/server_fixture.h"

namespace tb::server {
namespace {

// A store in miniature: a transaction writes rows into its own scratch list, and its commit adds
// them to the committed ones (or throws, keeping none).
struct Ledger {
    std::mutex mutex;
    std::set<int> committed;
    std::vector<std::size_t> groups;  // the rows of each commit
    std::function<void(const std::vector<int>&)> beforeCommit;

    GroupCommit<std::vector<int>>::Transaction transaction() {
        return [this](const std::function<void(std::vector<int>&)>& body) {
            std::vector<int> scratch;
            body(scratch);
            if (beforeCommit) beforeCommit(scratch);
            std::lock_guard lock(mutex);
            committed.insert(scratch.begin(), scratch.end());
            groups.push_back(scratch.size());
        };
    }
    bool has(int row) {
        std::lock_guard lock(mutex);
        return committed.count(row) == 1;
    }
};

void everyCallerReturnsOnlyOnceItsWriteIsCommitted(int lanes);

// One group at a time (SQLite's one connection) and several side by side (PostgreSQL's pool).
TEST(ServerGroupCommit, EveryCallerReturnsOnlyOnceItsWriteIsCommitted) {
    for (int lanes : {1, 3}) {
        SCOPED_TRACE(lanes);
        everyCallerReturnsOnlyOnceItsWriteIsCommitted(lanes);
    }
}

void everyCallerReturnsOnlyOnceItsWriteIsCommitted(int lanes) {
    Ledger ledger;
    GroupCommit<std::vector<int>> writes(ledger.transaction(), lanes);
    std::atomic<int> unseen{0};
    std::vector<std::thread> callers;
    for (int t = 0; t < 16; ++t)
        callers.emplace_back([&, t] {
            for (int i = 0; i < 40; ++i) {
                const int row = t * 1000 + i;
                writes.run([row](std::vector<int>& rows) { rows.push_back(row); });
                if (!ledger.has(row)) ++unseen;
            }
        });
    for (std::thread& t : callers) t.join();
    EXPECT_EQ(unseen.load(), 0) << "a caller was answered before its commit";
    EXPECT_EQ(ledger.committed.size(), 16u * 40u);
    std::size_t rows = 0;
    for (std::size_t n : ledger.groups) rows += n;
    EXPECT_EQ(rows, ledger.committed.size()) << "a row was committed twice";
}

// One bad write among a group that waited behind a slow commit: the bad one's caller gets the
// error and nothing of it is kept; every other write of its group is committed and answered.
TEST(ServerGroupCommit, AFailingWriteIsAnsweredAloneAndItsGroupIsKept) {
    constexpr int kBad = 7;
    struct Case {
        const char* name;
        bool inWrite;  // the write throws, or the commit of a transaction holding it does
        bool full;     // StoreFull rather than StoreError
    };
    for (const Case& c : {Case{"the write throws: the store is full", true, true},
                          Case{"the write throws: the store is away", true, false},
                          Case{"the commit fails: the store is full", false, true}}) {
        SCOPED_TRACE(c.name);
        Ledger ledger;
        std::atomic<bool> hold{true};
        ledger.beforeCommit = [&](const std::vector<int>& rows) {
            // The first commit waits until the others have queued behind it.
            if (std::find(rows.begin(), rows.end(), 0) != rows.end())
                while (hold) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            if (!c.inWrite && std::find(rows.begin(), rows.end(), kBad) != rows.end()) {
                if (c.full) throw StoreFull("no room");
                throw StoreError("gone");
            }
        };
        GroupCommit<std::vector<int>> writes(ledger.transaction());
        std::map<int, std::string> answers;
        std::mutex mutex;
        std::vector<std::thread> callers;
        for (int row = 0; row < 12; ++row) {
            callers.emplace_back([&, row] {
                std::string answer = "ok";
                try {
                    writes.run([&](std::vector<int>& rows) {
                        rows.push_back(row);
                        if (c.inWrite && row == kBad) {
                            if (c.full) throw StoreFull("no room");
                            throw StoreError("gone");
                        }
                    });
                } catch (const StoreFull&) {
                    answer = "full";
                } catch (const StoreError&) {
                    answer = "error";
                }
                std::lock_guard lock(mutex);
                answers[row] = answer;
            });
            // Row 0 goes first and holds its commit; the rest queue behind it.
            if (row == 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        hold = false;
        for (std::thread& t : callers) t.join();
        for (int row = 0; row < 12; ++row) {
            if (row == kBad) {
                EXPECT_EQ(answers[row], c.full ? "full" : "error");
                EXPECT_FALSE(ledger.has(row)) << "the failed write was kept";
            } else {
                EXPECT_EQ(answers[row], "ok") << "row " << row;
                EXPECT_TRUE(ledger.has(row)) << "row " << row << " was lost with the bad one";
            }
        }
    }
}

std::vector<std::string> linesOf(int n, const std::string& tag) {
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i)
        out.push_back("{\"name\":\"" + tag + "_" + std::to_string(i) + "\"}");
    return out;
}

// Many requests at once, some sending the same batch: each key is stored once, whole, in order.
TEST(ServerStoreWrites, BatchesSentTogetherAreEachStoredOnceAndWhole) {
    TempDir dir("tipbox-writes");
    std::unique_ptr<Store> store = openTestStore(dir);
    constexpr int kKeys = 40, kSenders = 6, kLines = 5;
    std::atomic<int> fresh{0};
    std::vector<std::thread> senders;
    for (int t = 0; t < kSenders; ++t)
        senders.emplace_back([&] {
            for (int k = 0; k < kKeys; ++k) {
                const std::string key = "crowd-batch-key-" + std::to_string(1000 + k);
                if (store->addAnalyticsBatch(key, "0123456789abcdef0123456789abcdef",
                                             linesOf(kLines, key), 1798000000))
                    ++fresh;
            }
        });
    for (std::thread& t : senders) t.join();
    EXPECT_EQ(fresh.load(), kKeys) << "a key was taken twice or not at all";
    EXPECT_EQ(store->analyticsEventCount(), kKeys * kLines);
    std::map<std::string, std::vector<std::string>> stored;
    store->forEachAnalyticsLine(0, [&](std::string_view, std::int64_t, std::string_view line) {
        const std::string text(line);
        stored[text.substr(9, text.rfind('_') - 9)].push_back(text);
    });
    ASSERT_EQ(stored.size(), static_cast<std::size_t>(kKeys));
    for (const auto& [key, lines] : stored) EXPECT_EQ(lines, linesOf(kLines, key)) << key;
}

// One install submitting from many requests at once: exactly the limit is taken, the best of
// the taken scores is kept, and the rest are refused as too many.
TEST(ServerStoreWrites, SubmissionsSentTogetherHoldTheLimitExactly) {
    TempDir dir("tipbox-writes");
    std::unique_ptr<Store> store = openTestStore(dir);
    const std::string install = "fedcba9876543210fedcba9876543210";
    ASSERT_TRUE(store->addInstall(install, 1798000000));
    constexpr int kLimit = 30, kSenders = 8, kEach = 10;
    std::atomic<int> taken{0}, tooMany{0};
    std::atomic<std::int64_t> bestTaken{0};
    std::vector<std::thread> senders;
    for (int t = 0; t < kSenders; ++t)
        senders.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i) {
                const std::int64_t score = 100 + t * kEach + i;
                Store::ScoreTry tried =
                    store->submitScore("tipbox_iq", install, score, 1798000000, 1798000000 - 3600,
                                       1798000000, kLimit, true);
                if (tried.result == Store::ScoreResult::Taken) {
                    ++taken;
                    std::int64_t seen = bestTaken.load();
                    while (score > seen && !bestTaken.compare_exchange_weak(seen, score)) {
                    }
                    ASSERT_TRUE(tried.mine);
                    EXPECT_GE(tried.mine->score, score);
                    EXPECT_EQ(tried.mine->rank, 1);
                } else if (tried.result == Store::ScoreResult::TooMany) {
                    ++tooMany;
                }
            }
        });
    for (std::thread& t : senders) t.join();
    EXPECT_EQ(taken.load(), kLimit);
    EXPECT_EQ(tooMany.load(), kSenders * kEach - kLimit);
    std::optional<RankedScore> best = store->scoreOf("tipbox_iq", install);
    ASSERT_TRUE(best);
    EXPECT_EQ(best->score, bestTaken.load());
}

// What a submission answers, step by step: the best kept (a lower score keeps the higher), its
// place among the others (a tie shares it), a refused try counted but answered with no place,
// and the try past the limit refused as too many.
TEST(ServerStoreWrites, ASubmissionAnswersTheBestKeptAndItsPlace) {
    TempDir dir("tipbox-writes");
    std::unique_ptr<Store> store = openTestStore(dir);
    constexpr std::int64_t kNow = 1798000000;
    const char* others[] = {"11111111111111111111111111111111", "22222222222222222222222222222222",
                            "33333333333333333333333333333333"};
    for (int i = 0; i < 3; ++i) store->putScore("tipbox_iq", others[i], 100 - 10 * i, kNow - 10);
    const std::string me = "fedcba9876543210fedcba9876543210";
    struct Step {
        std::int64_t score;
        bool allowed;
        Store::ScoreResult result;
        std::int64_t best;  // 0: no place answered
        int rank;
    };
    const Step steps[] = {
        {85, true, Store::ScoreResult::Taken, 85, 3},     // behind 100 and 90
        {50, true, Store::ScoreResult::Taken, 85, 3},     // lower: the 85 stays
        {95, true, Store::ScoreResult::Taken, 95, 2},     // past 90
        {999, false, Store::ScoreResult::Refused, 0, 0},  // not allowed: counted, not kept
        {100, true, Store::ScoreResult::TooMany, 0, 0},   // the fifth try of a limit of four
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.score);
        Store::ScoreTry tried = store->submitScore("tipbox_iq", me, step.score, kNow - 5,
                                                   kNow - 3600, kNow, 4, step.allowed);
        EXPECT_EQ(tried.result, step.result);
        ASSERT_EQ(tried.mine.has_value(), step.best != 0);
        if (!tried.mine) continue;
        EXPECT_EQ(tried.mine->installId, me);
        EXPECT_EQ(tried.mine->score, step.best);
        EXPECT_EQ(tried.mine->rank, step.rank);
    }
    EXPECT_EQ(store->scoreOf("tipbox_iq", me)->score, 95);
    // An hour on, the old tries are out of the window: a tie with the top shares first place.
    Store::ScoreTry later =
        store->submitScore("tipbox_iq", me, 100, kNow + 3600, kNow + 1, kNow + 3601, 4, true);
    EXPECT_EQ(later.result, Store::ScoreResult::Taken);
    ASSERT_TRUE(later.mine);
    EXPECT_EQ(later.mine->score, 100);
    EXPECT_EQ(later.mine->rank, 1);
    EXPECT_EQ(later.mine->at, kNow + 3600);
}

// Reads and writes from many requests at once share the store's connections: none may see
// another's transaction on its connection (an error) or a connection handed on while still in use.
TEST(ServerStoreWrites, ACrowdOfReadsAndWritesIsAllAnswered) {
    TempDir dir("tipbox-writes");
    std::unique_ptr<Store> store = openTestStore(dir);
    const std::string install = "0123456789abcdef0123456789abcdef";
    ASSERT_TRUE(store->addInstall(install, 1798000000));
    store->putSetting(kRemoteDocument, {"showMore", "true"});
    std::atomic<int> failed{0}, wrong{0};
    std::vector<std::thread> crowd;
    for (int t = 0; t < 12; ++t)
        crowd.emplace_back([&, t] {
            for (int i = 0; i < 150; ++i) {
                try {
                    switch ((t + i) % 3) {
                        case 0:
                            if (store->installSince(install) != 1798000000) ++wrong;
                            break;
                        case 1:
                            if (store->settings(kRemoteDocument).size() != 1) ++wrong;
                            break;
                        default:
                            store->addAnalyticsBatch("crowd-" + std::to_string(t * 1000 + i),
                                                     install, {"{}"}, 1798000000);
                    }
                } catch (const std::exception& e) {
                    if (failed++ == 0) ADD_FAILURE() << e.what();
                }
            }
        });
    for (std::thread& t : crowd) t.join();
    EXPECT_EQ(failed.load(), 0);
    EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
}  // namespace tb::server
