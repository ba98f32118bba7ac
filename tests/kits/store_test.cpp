// The key-value store on a real SQLite file: persistence, defaults, damaged files, failing writes.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <thread>

#include <sys/stat.h>

#include "kits/sqlite_store.h"
#include "platform/store.h"
#include "tests/support/temp_dir.h"

namespace tb {
namespace {

namespace fs = std::filesystem;

// Replaces whatever the path held with exactly these bytes: binary mode and the string's own
// length let NUL bytes through. The stream closes on return, so the data is in the file before a
// store opens it.
void writeAll(const std::string& path, const std::string& data) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << data;
}

// --- The contract every store keeps, run on the memory store and the SQLite store. ---

struct StoreKind {
    // Ends up as the suffix of the test's name, so it must be unique in the list and hold only
    // characters gtest accepts there.
    const char* name;
    // The log passed in must outlive the store that is made, since the SQLite store keeps its
    // address and still reports through it while closing.
    std::function<std::unique_ptr<Store>(const std::string& folder, Log& log)> make;
    friend void PrintTo(const StoreKind& k, std::ostream* os) { *os << k.name; }
};

// Builds a fresh folder, log and store for each test, using the factory of the current parameter,
// so every TEST_P on this fixture runs once per store kind and sees no values left by another
// test.
class StoreContract : public ::testing::TestWithParam<StoreKind> {
  protected:
    // The order of these three members matters. The store's initialiser needs the folder and the
    // log, and as members go in reverse order, the store closes while both still exist.
    TempDir dir;
    Log log;
    std::unique_ptr<Store> store = GetParam().make(dir.path(), log);
};

TEST_P(StoreContract, AbsentKeysGiveTheDefault) {
    EXPECT_EQ(store->getInt("UIShowLevelCount", 1), 1);
    // With no default given, a missing int reads as 0.
    EXPECT_EQ(store->getInt("starCount"), 0);
    EXPECT_EQ(store->getFloat("volume", 1.0f), 1.0f);
    EXPECT_EQ(store->getString("currentPlayerTypeID", "Default"), "Default");
    // Asking for "starCount" above must not have created it: a default is handed back, not stored.
    EXPECT_FALSE(store->hasKey("starCount"));

    store->setInt("n", 5);
    EXPECT_TRUE(store->hasKey("n"));
    // Storing under another type replaces the value and its type.
    store->setString("n", "now text");
    EXPECT_EQ(store->getString("n"), "now text");

    store->deleteKey("n");
    EXPECT_FALSE(store->hasKey("n"));
    EXPECT_EQ(store->getString("n", "gone"), "gone");
    // Deleting an absent key has to pass quietly; there is no result to check, only that the call
    // returns.
    store->deleteKey("never there");

    store->setFloat("f", 0.5f);
    store->setString("s", "text");
    store->deleteAll();
    EXPECT_FALSE(store->hasKey("f"));
    EXPECT_FALSE(store->hasKey("s"));
}

// A value stored with another kind than it is read with: taken when it converts without loss,
// else the default.
struct OtherKind {
    const char* name;
    // The type of the initialiser picks the stored kind: 500.0f is stored as a float, 3 as an int
    // and std::string("500") as a text.
    StoreValue stored;
    char readAs;                     // 'i', 'f' or 's'
    std::optional<StoreValue> read;  // none: the default
    friend void PrintTo(const OtherKind& m, std::ostream* os) { *os << m.name; }
};

class StoreOtherKinds : public ::testing::TestWithParam<OtherKind> {};

// Wraps the typed getter's result in a StoreValue so that one EXPECT_EQ serves all three kinds.
// The defaults used here must stay equal to those in the test's "def", otherwise the cases that
// expect the default fail. Any letter other than 'i' or 'f' reads as text.
StoreValue ReadAs(Store& store, char kind) {
    if (kind == 'i') return store.getInt("k", -1);
    if (kind == 'f') return store.getFloat("k", -1.0f);
    return store.getString("k", "default");
}

// Writes through a batch of one change because the kind of the value is known only at run time,
// while each setter takes one fixed type.
void Put(Store& store, const StoreValue& v) {
    store.apply({StoreChange{"k", v}});
}

// Runs the same case on both stores, so they have to agree on which conversions lose nothing. No
// expected conversion equals the default of its kind (-1, -1.0f, "default"), so a value that was
// converted cannot be mistaken for one that was refused.
TEST_P(StoreOtherKinds, ConvertWithoutLossOrGiveTheDefault) {
    const OtherKind& k = GetParam();
    TempDir dir;
    Log log;
    MemoryStore memory;
    SqliteStore sqlite(dir.path(), &log);
    // The casts give the braced list a single element type; two different pointer types would
    // leave the loop nothing to deduce.
    for (Store* store : {static_cast<Store*>(&memory), static_cast<Store*>(&sqlite)}) {
        Put(*store, k.stored);
        const StoreValue def = k.readAs == 'i'   ? StoreValue(-1)
                               : k.readAs == 'f' ? StoreValue(-1.0f)
                                                 : StoreValue(std::string("default"));
        // An empty "read" turns into the default: 500.5f read as an int expects -1, while 500.0f
        // expects 500.
        EXPECT_EQ(ReadAs(*store, k.readAs), k.read.value_or(def));
    }
}

// The edge cases are chosen by value, not only by kind. 3e9f is whole but above INT_MAX
// (2147483647), so it cannot become an int. 16777217 is 2^24 + 1, which a float rounds to
// 16777216, so it is refused rather than changed. "500.0" is accepted as an int because its value
// is whole, whereas " 5" is refused for its leading space, which strtol-like parsing would skip.
INSTANTIATE_TEST_SUITE_P(
    Stores, StoreOtherKinds,
    ::testing::Values(OtherKind{"WholeFloatAsInt", 500.0f, 'i', StoreValue(500)},
                      OtherKind{"NegativeWholeFloatAsInt", -3.0f, 'i', StoreValue(-3)},
                      OtherKind{"FractionAsInt", 500.5f, 'i', std::nullopt},
                      OtherKind{"HugeFloatAsInt", 3e9f, 'i', std::nullopt},
                      OtherKind{"NanAsInt", std::nanf(""), 'i', std::nullopt},
                      OtherKind{"NumberTextAsInt", std::string("500"), 'i', StoreValue(500)},
                      OtherKind{"WholeNumberTextAsInt", std::string("500.0"), 'i', StoreValue(500)},
                      OtherKind{"WordAsInt", std::string("many"), 'i', std::nullopt},
                      OtherKind{"SpacedTextAsInt", std::string(" 5"), 'i', std::nullopt},
                      OtherKind{"IntAsFloat", 3, 'f', StoreValue(3.0f)},
                      OtherKind{"IntBeyondFloatAsFloat", 16777217, 'f', std::nullopt},
                      OtherKind{"NumberTextAsFloat", std::string("0.5"), 'f', StoreValue(0.5f)},
                      OtherKind{"WordAsFloat", std::string("loud"), 'f', std::nullopt},
                      OtherKind{"IntAsText", 7, 's', StoreValue(std::string("7"))},
                      OtherKind{"FloatAsText", 0.5f, 's', StoreValue(std::string("0.5"))}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_P(StoreContract, ValuesComeBackExactly) {
    // The explicit length carries the text past the embedded NUL, where construction from a plain
    // C string would stop. The count of 24 also takes in the literal's closing NUL, so the value
    // ends in one as well. The \xff and \xfe bytes are not valid UTF-8, so a store that cleans up
    // text would fail here.
    const std::string bytes("nul\0inside \xff\xfe not utf-8", 24);
    store->setInt("min", INT_MIN);
    store->setInt("max", INT_MAX);
    store->setFloat("tenth", 0.1f);
    // Just under the largest float (about 3.4028e38), so it must come back finite and unchanged.
    store->setFloat("big", 3.4e38f);
    // NaN is the awkward float for a database: SQLite turns a NaN bound as a real into NULL.
    store->setFloat("nan", std::nanf(""));
    store->setString("bytes", bytes);
    store->setString("", "empty key");
    store->setString("unicode 键", "盒子");
    store->setString("empty", "");
    EXPECT_EQ(store->getInt("min"), INT_MIN);
    EXPECT_EQ(store->getInt("max"), INT_MAX);
    EXPECT_EQ(store->getFloat("tenth"), 0.1f);
    EXPECT_EQ(store->getFloat("big"), 3.4e38f);
    // NaN is unequal to itself, so EXPECT_EQ could not pass here even for a correct store.
    EXPECT_TRUE(std::isnan(store->getFloat("nan")));
    EXPECT_EQ(store->getString("bytes"), bytes);
    EXPECT_EQ(store->getString(""), "empty key");
    EXPECT_EQ(store->getString("unicode 键"), "盒子");
    // An empty text is a stored value, not a missing one, so "def" must not come back and hasKey
    // stays true.
    EXPECT_EQ(store->getString("empty", "def"), "");
    EXPECT_TRUE(store->hasKey("empty"));
}

// The memory store has no use for the folder or the log, but both factories share one signature so
// that the fixture can call either.
INSTANTIATE_TEST_SUITE_P(Stores, StoreContract,
                         ::testing::Values(StoreKind{"Memory",
                                                     [](const std::string&, Log&) {
                                                         return std::make_unique<MemoryStore>();
                                                     }},
                                           StoreKind{"Sqlite",
                                                     [](const std::string& folder, Log& log) {
                                                         return std::make_unique<SqliteStore>(
                                                             folder, &log);
                                                     }}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- The SQLite file itself. ---

TEST(SqliteStore, ValuesSurviveClosingAndReopening) {
    TempDir dir;
    Log log;
    // Four bytes by explicit length: 'a', NUL, 'b' and 0xff. Without the length the value would be
    // just "a".
    const std::string bytes("a\0b\xff", 4);
    {
        // The inner block closes this store, so everything read afterwards comes from the file and
        // not from the first object's memory.
        SqliteStore store(dir.path(), &log);
        // A store that had fallen back to memory would accept all the writes below and lose them
        // at the end of the block, so the test stops here if that happened.
        ASSERT_TRUE(store.persistent());
        store.setInt("UIShowLevelCount", 37);
        // Stores zero on purpose: the read below passes 1.0f as default, which tells a saved 0.0f
        // from a missing value.
        store.setFloat("volume", 0.0f);
        store.setString("currentPlayerTypeID", "WoodBox");
        store.setString("bytes", bytes);
        store.setInt("deleted", 1);
        store.deleteKey("deleted");
        // Changes the kind of an existing key. Had the old row survived, the read after reopening
        // would give 1.0f instead of 2.5f.
        store.setInt("replaced", 1);
        store.setFloat("replaced", 2.5f);
    }
    EXPECT_TRUE(fs::exists(dir.file("tipbox.db")));
    SqliteStore store(dir.path(), &log);
    EXPECT_EQ(store.getInt("UIShowLevelCount", 1), 37);
    EXPECT_EQ(store.getFloat("volume", 1.0f), 0.0f);
    EXPECT_EQ(store.getString("currentPlayerTypeID", "Default"), "WoodBox");
    EXPECT_EQ(store.getString("bytes"), bytes);
    EXPECT_FALSE(store.hasKey("deleted"));
    EXPECT_EQ(store.getFloat("replaced"), 2.5f);
    EXPECT_EQ(store.getInt("starCount"), 0);
    // Ordinary use, including the first open of an empty folder, must not raise a warning about
    // the store.
    EXPECT_FALSE(log.contains(LogLevel::Warning, "store"));
}

// A "starCount" written as a real (by hand, by another build) is read as the whole number it
// holds; one that is not whole is kept aside under another key and named in the log, and the
// default written over it later destroys nothing.
TEST(SqliteStore, AValueOfAnotherKindIsTakenOrKeptAside) {
    TempDir dir;
    {
        // Opened only to let the store create the file and its prefs table, so that the raw SQL
        // below has a real table to write to.
        SqliteStore store(dir.path());
        store.setInt("seed", 1);
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(dir.file("tipbox.db").c_str(), &db), SQLITE_OK);
    // Writes rows the store's own setters would not produce. Kind 2 marks a real and kind 1 a
    // whole number, so the last two rows hold a value that does not match their kind: a real, and
    // a text that is no number.
    ASSERT_EQ(sqlite3_exec(db,
                           "INSERT OR REPLACE INTO prefs(key, kind, value) VALUES"
                           " ('starCount', 2, 500.0), ('IQCount', 2, 12.5),"
                           " ('playTimes', 1, 41.0), ('hasIQ', 1, 'two')",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);

    Log log;
    {
        SqliteStore store(dir.path(), &log);
        // 500.0 is whole, so it converts without loss, and no warning may name this key.
        EXPECT_EQ(store.getInt("starCount", 0), 500);
        // 12.5 has no exact int, so the caller's default of 10 comes back and the key then counts
        // as absent.
        EXPECT_EQ(store.getInt("IQCount", 10), 10);
        EXPECT_FALSE(store.hasKey("IQCount"));
        EXPECT_TRUE(log.contains(LogLevel::Warning, "\"IQCount\""));
        EXPECT_FALSE(log.contains(LogLevel::Warning, "starCount"));
        // A whole-number row holding a real or a text, as a hand edit leaves it.
        EXPECT_EQ(store.getInt("playTimes", 0), 41);
        EXPECT_EQ(store.getInt("hasIQ", 0), 0);
        EXPECT_TRUE(log.contains(LogLevel::Warning, "\"hasIQ\""));
        // Writes the default over the refused value, as a caller would. The old 12.5 has to
        // survive this under its other key, which is checked below through raw SQL.
        store.setInt("IQCount", 10);
    }
    SqliteStore store(dir.path(), &log);
    EXPECT_EQ(store.getInt("IQCount"), 10);
    db = nullptr;
    ASSERT_EQ(sqlite3_open(dir.file("tipbox.db").c_str(), &db), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    // The trailing % matches whatever follows "corrupt-" in the new key, so the test does not
    // depend on that part.
    ASSERT_EQ(
        sqlite3_prepare_v2(db, "SELECT key, value FROM prefs WHERE key LIKE 'IQCount.corrupt-%'",
                           -1, &st, nullptr),
        SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW) << "the unreadable value is kept";
    // Columns count from 0, so 1 is "value"; it is still the real 12.5, neither rounded nor turned
    // into text.
    EXPECT_EQ(sqlite3_column_double(st, 1), 12.5);
    // The statement has to be finalized before the close; with one outstanding, sqlite3_close
    // returns SQLITE_BUSY and leaves the connection open.
    sqlite3_finalize(st);
    sqlite3_close(db);
}

// A batch is one transaction: a failed write keeps all of it owed, none of it half-written.
TEST(SqliteStore, ABatchReachesTheFileWhole) {
    TempDir dir;
    Log log;
    {
        SqliteStore store(dir.path(), &log);
        // Committed before the lock is taken, so the file holds an old value that the batch will
        // try to delete.
        store.setInt("pending", 13);
        sqlite3* other = nullptr;
        ASSERT_EQ(sqlite3_open(dir.file("tipbox.db").c_str(), &other), SQLITE_OK);
        // An exclusive transaction on a second connection makes the store's next write fail as
        // busy.
        ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
        // One change sets a key and the other, with nullopt, deletes one. Using both shows that
        // the two halves land together or not at all.
        store.apply({{"starCount", 53}, {"pending", std::nullopt}});
        // The store answers with the new value although the file refused it, so callers do not
        // notice the failed write.
        EXPECT_EQ(store.getInt("starCount"), 53);
        // Nothing of the batch is in the file while the other holds it.
        sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(other);
        // Opened after the lock is gone but while the first store still owes its batch. It must
        // see the state from before the batch: no "starCount", and "pending" still 13.
        SqliteStore peek(dir.path(), &log);
        EXPECT_FALSE(peek.hasKey("starCount"));
        EXPECT_EQ(peek.getInt("pending"), 13);
    }
    // The first store was destroyed at the end of the block and wrote its owed batch then, so both
    // the set and the delete are now visible.
    SqliteStore store(dir.path(), &log);
    EXPECT_EQ(store.getInt("starCount"), 53) << "written at exit";
    EXPECT_FALSE(store.hasKey("pending"));
}

TEST(SqliteStore, EachSetIsInTheFileAtOnce) {
    TempDir dir;
    Log log;
    // Stays open to the end of the test, so what the other stores see cannot come from its
    // closing.
    SqliteStore writer(dir.path(), &log);
    writer.setInt("starCount", 12);
    writer.setString("LastLoginTime", "2026-12-18T08:49:00.0000000+08:00");
    // A second connection (as after a crash and restart) sees both without flush or close.
    SqliteStore reader(dir.path(), &log);
    EXPECT_EQ(reader.getInt("starCount"), 12);
    EXPECT_EQ(reader.getString("LastLoginTime"), "2026-12-18T08:49:00.0000000+08:00");
    // Clearing must reach the file as promptly as setting, which a third store confirms.
    writer.deleteAll();
    SqliteStore again(dir.path(), &log);
    EXPECT_FALSE(again.hasKey("starCount"));
}

// Produces a file that starts as a real database and is broken only further in. The first page
// also carries the root of SQLite's schema table, so looking at the header alone does not reveal
// the damage.
std::string damagedPages(const std::string& folder) {
    {
        Log log;
        SqliteStore store(folder, &log);
        // 200 values of 100 characters make at least 20,000 bytes, so there are plenty of pages
        // past offset 4096 to ruin.
        for (int i = 0; i < 200; ++i)
            store.setString("key" + std::to_string(i), std::string(100, 'v'));
    }
    std::string db = tb::readWholeFile(folder + "/tipbox.db");
    // Keep the first page (a sound header), ruin the rest.
    std::mt19937 rng(7);
    // The fixed seed gives the same ruined bytes on each run, so a failure can be repeated.
    for (std::size_t i = 4096; i < db.size(); ++i) db[i] = static_cast<char>(rng());
    return db;
}

struct DamagedFile {
    const char* name;
    // Gets the folder because one case first builds a real database there; the test then
    // overwrites that file with the returned bytes.
    std::function<std::string(const std::string& folder)> contents;
    friend void PrintTo(const DamagedFile& d, std::ostream* os) { *os << d.name; }
};

class SqliteStoreDamaged : public ::testing::TestWithParam<DamagedFile> {};

TEST_P(SqliteStoreDamaged, IsMovedAsideAndPlayStartsFromDefaults) {
    TempDir dir;
    Log log;
    // Kept in full, so the file moved aside can be compared with it byte for byte. It has to be
    // made before the writes below, because making it may itself create tipbox.db.
    const std::string garbage = GetParam().contents(dir.path());
    writeAll(dir.file("tipbox.db"), garbage);
    // A leftover journal belongs to the damaged file and must not be applied to the fresh one that
    // takes its place.
    writeAll(dir.file("tipbox.db-wal"), "stale journal");
    {
        SqliteStore store(dir.path(), &log);
        ASSERT_TRUE(store.persistent());
        EXPECT_EQ(store.getInt("UIShowLevelCount", 1), 1);
        // In the DamagedPages case "key1" was really stored, so this also shows that nothing is
        // salvaged from a damaged file.
        EXPECT_FALSE(store.hasKey("key1"));
        ASSERT_FALSE(store.movedAsidePath().empty());
        EXPECT_NE(store.movedAsidePath().find("tipbox.db.corrupt-"), std::string::npos);
        // Moving aside must not alter the file: the player's data stays available as it was.
        EXPECT_EQ(tb::readWholeFile(store.movedAsidePath()), garbage);
        EXPECT_TRUE(log.contains(LogLevel::Warning, "moved aside"));
        store.setInt("UIShowLevelCount", 2);
    }
    // The fresh file works like any other.
    SqliteStore reopened(dir.path(), &log);
    EXPECT_EQ(reopened.getInt("UIShowLevelCount", 1), 2);
    // The replacement is sound, so opening it again moves nothing.
    EXPECT_TRUE(reopened.movedAsidePath().empty());
}

INSTANTIATE_TEST_SUITE_P(Files, SqliteStoreDamaged,
                         ::testing::Values(DamagedFile{"Text",
                                                       [](const std::string&) {
                                                           return std::string(5000, 'x') +
                                                                  "\nnot a database\n";
                                                       }},
                                           DamagedFile{"RandomBytes",
                                                       [](const std::string&) {
                                                           std::mt19937 rng(1);
                                                           std::string s(8192, '\0');
                                                           for (auto& c : s)
                                                               c = static_cast<char>(rng());
                                                           return s;
                                                       }},
                                           DamagedFile{"HeaderThenGarbage",
                                                       [](const std::string&) {
                                                           // The length of 16 keeps the NUL that ends SQLite's
                                                           // header string. With the 4080 bytes that follow,
                                                           // the file is 4096 bytes long: its opening bytes
                                                           // look right, and what comes after them does not.
                                                           return std::string("SQLite format 3\0",
                                                                              16) +
                                                                  std::string(4080, '\x7f');
                                                       }},
                                           DamagedFile{"DamagedPages", damagedPages}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SqliteStore, AnEmptyFileIsJustANewStore) {
    TempDir dir;
    Log log;
    // SQLite treats a file of zero length as a new database, so it must not be taken for damage
    // and moved aside.
    writeAll(dir.file("tipbox.db"), "");
    SqliteStore store(dir.path(), &log);
    EXPECT_TRUE(store.persistent());
    EXPECT_TRUE(store.movedAsidePath().empty());
    store.setInt("a", 1);
    // The temporary store reads while the first is still open, so the value must already be in the
    // file.
    EXPECT_EQ(SqliteStore(dir.path(), &log).getInt("a"), 1);
}

TEST(SqliteStore, AFolderThatCannotHoldTheFileFallsBackToMemory) {
    TempDir dir;
    Log log;
    writeAll(dir.file("plain-file"), "x");
    // A path under a regular file cannot be created, not even by root.
    SqliteStore store(dir.file("plain-file/tipbox"), &log);
    // The constructor does not fail; the fallback shows only in persistent() and in the error
    // logged.
    EXPECT_FALSE(store.persistent());
    EXPECT_TRUE(log.contains(LogLevel::Error, "in memory"));
    store.setInt("starCount", 3);
    store.setString("s", "kept");
    EXPECT_EQ(store.getInt("starCount"), 3);
    EXPECT_EQ(store.getString("s"), "kept");
    // With no file to write to, flush has to return without trouble.
    store.flush();
}

TEST(SqliteStore, WritesThatFailAreKeptAndWrittenLater) {
    TempDir dir;
    Log log;
    SqliteStore store(dir.path(), &log);
    // Reaches the file before the lock, so that the later delete has a real row to remove.
    store.setInt("before", 1);

    // Another connection holds the write lock: our writes fail (busy) for a while.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(dir.file("tipbox.db").c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    // Two sets and a delete are all refused by the file, so each sort of owed change is covered.
    store.setInt("during", 2);
    store.setString("text", "kept");
    store.deleteKey("before");
    // Reads reflect the owed changes at once, the delete included.
    EXPECT_EQ(store.getInt("during"), 2);
    EXPECT_FALSE(store.hasKey("before"));
    EXPECT_TRUE(log.contains(LogLevel::Error, "cannot write"));
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);

    // The lock is gone, so this call retries what is owed.
    store.flush();
    EXPECT_TRUE(log.contains("works again"));
    // Opened while the first store is still alive, which shows that flush did the writing and not
    // the store's destructor.
    SqliteStore reopened(dir.path(), &log);
    EXPECT_EQ(reopened.getInt("during"), 2);
    EXPECT_EQ(reopened.getString("text"), "kept");
    EXPECT_FALSE(reopened.hasKey("before"));
}

// Another process holds the write lock when the game exits: the owed writes are retried for
// a bounded time and land when the lock goes within it.
TEST(SqliteStore, WritesOwedAtExitLandWhenTheLockGoesWithinTheBound) {
    TempDir dir;
    Log log;
    // The connection and the thread live outside the block because both are in use while the store
    // is being destroyed at its end.
    sqlite3* other = nullptr;
    std::thread releaser;
    {
        SqliteStore::Options o;
        // Far longer than the 300 ms for which the lock is held, so a slow machine still stays
        // within the bound.
        o.exitRetryMs = 5000;
        SqliteStore store(dir.path(), &log, o);
        ASSERT_EQ(sqlite3_open(dir.file("tipbox.db").c_str(), &other), SQLITE_OK);
        // IMMEDIATE takes the write lock now instead of at the first write, so the store's next
        // set is certain to meet it.
        ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
        store.setInt("level", 7);
        // Proves that a write is really owed. It also stands before the thread starts: an early
        // return with the thread still joinable would terminate the program.
        ASSERT_TRUE(log.contains(LogLevel::Error, "cannot write"));
        releaser = std::thread([other] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
        });
    }  // the store's end waits for the lock
    // The thread must have finished with the connection before it is closed on the next line.
    releaser.join();
    sqlite3_close(other);
    EXPECT_FALSE(log.contains("could not be saved"));
    SqliteStore reopened(dir.path(), &log);
    EXPECT_EQ(reopened.getInt("level"), 7);
}

// The lock outlasts the bound: the exit is not held up longer, and the error names the keys.
TEST(SqliteStore, WritesStillOwedAfterTheBoundAreNamedInAnError) {
    TempDir dir;
    Log log;
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(dir.file("tipbox.db").c_str(), &other), SQLITE_OK);
    // Declared here so that it is visible after the block; it is set again once the setup is done.
    auto start = std::chrono::steady_clock::now();
    {
        SqliteStore::Options o;
        o.exitRetryMs = 400;
        SqliteStore store(dir.path(), &log, o);
        // Taken after the store has opened, so that only the writes run into the lock, not the
        // opening.
        ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
        // The time measured covers the two refused sets and the store's destructor, but not the
        // opening.
        start = std::chrono::steady_clock::now();
        store.setInt("UIShowLevelCount", 12);
        store.setString("currentPlayerTypeID", "WoodBox");
    }
    auto took = std::chrono::steady_clock::now() - start;
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    // Well above the 400 ms bound, to leave room for the failing sets and a busy machine, yet it
    // still catches an exit that waits for the lock without limit.
    EXPECT_LT(took, std::chrono::seconds(3));
    bool named = false;
    for (const auto& l : log.entries()) {
        if (l.level != LogLevel::Error || l.text.find("could not be saved") == std::string::npos)
            continue;
        // Both keys and the count must stand in the same error line; spread over several lines
        // they would not do.
        named = l.text.find("UIShowLevelCount") != std::string::npos &&
                l.text.find("currentPlayerTypeID") != std::string::npos &&
                l.text.find("2 values") != std::string::npos;
    }
    EXPECT_TRUE(named) << "an error naming both keys";
    // The lock was released above, so this store opens normally and shows that the owed value
    // really never reached the file.
    SqliteStore reopened(dir.path(), &log);
    EXPECT_FALSE(reopened.hasKey("UIShowLevelCount"));
}

// A named pipe in the file's place is not opened as a database (SQLite would block on it).
TEST(SqliteStore, ANamedPipeInPlaceOfTheFileFallsBackToMemory) {
    TempDir dir;
    Log log;
    // The pipe is put there before the store exists, so the constructor is what has to notice that
    // this is no regular file.
    ASSERT_EQ(::mkfifo(dir.file("tipbox.db").c_str(), 0644), 0);
    SqliteStore store(dir.path(), &log);
    EXPECT_FALSE(store.persistent());
    EXPECT_TRUE(log.contains(LogLevel::Error, "not a regular file"));
    store.setInt("x", 1);
    EXPECT_EQ(store.getInt("x"), 1);
}

TEST(SqliteStore, ADatabaseOfAnotherShapeIsMovedAside) {
    TempDir dir;
    Log log;
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(dir.file("tipbox.db").c_str(), &other), SQLITE_OK);
    // A sound SQLite file whose prefs table lacks the key, kind and value columns. No damage gives
    // it away, only the shape of the table.
    sqlite3_exec(other, "CREATE TABLE prefs (name TEXT, data BLOB)", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    SqliteStore store(dir.path(), &log);
    // The store ends up on a fresh file, not in memory, and the write below must reach that file.
    EXPECT_TRUE(store.persistent());
    EXPECT_FALSE(store.movedAsidePath().empty());
    store.setInt("a", 1);
    EXPECT_EQ(SqliteStore(dir.path(), &log).getInt("a"), 1);
}

}  // namespace
}  // namespace tb
