// SQLite key-value store: typed rows, prepared statements, damage moved aside, memory fallback.
#include "kits/sqlite_store.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <limits>
#include <thread>
#include <type_traits>

namespace fs = std::filesystem;

namespace tb {

namespace {

// The kind column: which type a key was stored with.
constexpr int kKindInt = 1;
// These numbers are stored in the file. Changing one makes existing rows load as another type or
// be skipped.
constexpr int kKindFloat = 2;
constexpr int kKindString = 3;

// tryOpen turns on extended result codes, which keep the primary code in the low byte.
// SQLITE_CORRUPT_VTAB is 267, and 267 & 0xff is 11, SQLITE_CORRUPT; comparing without the mask
// would miss it.
bool isDamage(int rc) {
    int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// UTC, so the name does not depend on the time zone, and zero-padded so that names sort by time.
std::string stampNow() {
    std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm tm{};
    gmtime_r(&now, &tm);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d%02d%02d-%02d%02d%02d", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
    return buf;
}

// The pointer is fetched before the size because sqlite3_column_text may convert the value and
// change its length. Using the size rather than a terminator keeps embedded zero bytes. The bytes
// are copied because SQLite's pointer is lost at the next step or finalize.
std::string columnBytes(sqlite3_stmt* st, int col) {
    const void* p = sqlite3_column_type(st, col) == SQLITE_BLOB ? sqlite3_column_blob(st, col)
                                                                : sqlite3_column_text(st, col);
    int n = sqlite3_column_bytes(st, col);
    if (!p || n <= 0) return {};
    return std::string(static_cast<const char*>(p), static_cast<std::size_t>(n));
}

}  // namespace

SqliteStore::SqliteStore(const std::string& folder, Log* log)
    : SqliteStore(folder, log, Options{}) {}

SqliteStore::SqliteStore(const std::string& folder, Log* log, Options options)
    : log_(log), options_(options) {
    // Nothing thrown while opening leaves the constructor. Closing the database makes db_ null,
    // which turns the store into a memory-only one, and clearing values_ drops a half-finished
    // load.
    try {
        open(folder);
    } catch (...) {
        closeDb();
        values_.clear();
        if (log_)
            log_->error("store: could not open; progress is kept in memory for this run only");
    }
}

SqliteStore::~SqliteStore() {
    try {
        // Owed writes need the open connection, so they come before closeDb. Exceptions stop here
        // because one leaving a destructor would end the program.
        if (db_ && (!pending_.empty() || pendingDeleteAll_)) retryAtExit();
    } catch (...) {
    }
    closeDb();
}

// Another process may hold the file a while longer (a second copy of the game, sqlite3 in a
// transaction): keep trying for a bounded time, then name what is lost.
void SqliteStore::retryAtExit() {
    using Clock = std::chrono::steady_clock;
    // A steady clock keeps the wait bounded even if the system time is changed meanwhile.
    const auto deadline = Clock::now() + std::chrono::milliseconds(options_.exitRetryMs);
    // Shorter than the 100 ms set at open, so that one attempt on a locked file overshoots the
    // deadline by less.
    sqlite3_busy_timeout(db_, 50);
    for (;;) {
        // The attempt comes before the deadline test, so even an exitRetryMs of 0 gets one try.
        retryPending();
        if (pending_.empty() && !pendingDeleteAll_) return;
        if (Clock::now() >= deadline) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (!log_) return;
    std::string keys;
    std::size_t shown = 0;
    for (const auto& k : pending_) {
        // The list stops at 20 names: with 23 keys owed, it ends in ", and 3 more".
        if (shown == 20) {
            keys += ", and " + std::to_string(pending_.size() - shown) + " more";
            break;
        }
        keys += (shown++ ? ", " : "") + k;
    }
    std::size_t count = pending_.size();
    // Builds text such as "clearing all values and 2 values (a, b)", or just "1 value (a)" when no
    // clear is owed.
    std::string what = pendingDeleteAll_ ? "clearing all values" : "";
    if (count)
        what += std::string(what.empty() ? "" : " and ") + std::to_string(count) +
                (count == 1 ? " value (" : " values (") + keys + ")";
    log_->error("store: " + what + " could not be saved to " + path_ + " (" + lastError_ +
                ", after waiting " + std::to_string(options_.exitRetryMs) +
                " ms); these changes are lost");
}

void SqliteStore::open(const std::string& folder) {
    path_ = folder + "/" + kFileName;
    std::error_code ec;
    // A failure here is not tested: if the folder is unusable, opening the file fails next and
    // gives the reason to log.
    fs::create_directories(folder, ec);

    std::string why;
    OpenResult result = tryOpen(why);
    if (result == OpenResult::Damaged) {
        // The connection must be closed before the file is renamed, or SQLite would still hold the
        // old file and its journals.
        closeDb();
        values_.clear();
        moveAside();
        if (log_)
            log_->warn("store: " + path_ + " is damaged or not a database (" + why +
                       "); moved aside to " + (movedAside_.empty() ? "nowhere" : movedAside_) +
                       ", starting from defaults");
        why.clear();
        // One more try, now on a fresh file. If that is also reported as damaged, the store goes
        // to memory instead of moving files again.
        result = tryOpen(why);
    }
    // closeDb is needed on failure because tryOpen returns with db_ and perhaps a statement still
    // open. The null db_ it leaves is what persistent() reports and what the write methods test.
    if (result != OpenResult::Ok) {
        closeDb();
        values_.clear();
        if (log_)
            log_->error("store: cannot use " + path_ + " (" + why +
                        "); progress is kept in memory for this run only");
    }
}

// Sorts the outcome into three: Damaged lets open() move the file away, while Failed leaves it
// where it is. Errors such as a lock held by another process must stay Failed, or a good file
// would be set aside.
SqliteStore::OpenResult SqliteStore::tryOpen(std::string& why) {
    // The file is a few pages: no page cache set aside up front (SQLite's default is 20 pages
    // for each cache, about 90 KiB each). Only takes before SQLite's first use in the
    // process; later calls are refused and change nothing.
    static const bool noBulkPageCache [[maybe_unused]] =
        sqlite3_config(SQLITE_CONFIG_PAGECACHE, nullptr, 0, 0) == SQLITE_OK;
    // SQLite would open a named pipe or a device in the file's place and block on it.
    struct stat st {};
    // When stat fails, as for a file that does not exist yet, the open below goes ahead and may
    // create it.
    if (::stat(path_.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        why = "not a regular file";
        return OpenResult::Failed;
    }
    int rc =
        sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite usually gives a handle even when opening fails, and the handle has the fuller
        // message. It is null when there was no memory for one.
        why = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
        return OpenResult::Failed;
    }
    sqlite3_extended_result_codes(db_, 1);
    // Another copy of the game may hold the lock for a moment; never wait long on the frame.
    sqlite3_busy_timeout(db_, 100);
    // SQLite can open a write-protected file read-only despite the read-write flag. Refusing it
    // here keeps persistent() from being true for a store that could not save.
    if (sqlite3_db_readonly(db_, "main") == 1) {
        why = "the file is read-only";
        return OpenResult::Failed;
    }

    // SQLite allocates the message, so it is copied into why and then released; sqlite3_free
    // accepts null.
    auto exec = [&](const char* sql) {
        char* msg = nullptr;
        int r = sqlite3_exec(db_, sql, nullptr, nullptr, &msg);
        if (r != SQLITE_OK) why = msg ? msg : sqlite3_errstr(r);
        sqlite3_free(msg);
        return r;
    };

    // Opening does not read the file's contents, so a file that is not a database typically shows
    // itself at this first real access.
    rc = exec("PRAGMA journal_mode=WAL");
    if (rc != SQLITE_OK) return isDamage(rc) ? OpenResult::Damaged : OpenResult::Failed;
    rc = exec(options_.syncEachWrite ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=NORMAL");
    if (rc != SQLITE_OK) return isDamage(rc) ? OpenResult::Damaged : OpenResult::Failed;

    // A file with a sound header can still have broken pages; find out now, not mid-game.
    sqlite3_stmt* check = nullptr;
    // quick_check leaves out the comparison of indexes with their tables, which makes it faster
    // than integrity_check. A sound file gives a single row, "ok".
    rc = sqlite3_prepare_v2(db_, "PRAGMA quick_check", -1, &check, nullptr);
    if (rc != SQLITE_OK) {
        why = sqlite3_errmsg(db_);
        return isDamage(rc) ? OpenResult::Damaged : OpenResult::Failed;
    }
    rc = sqlite3_step(check);
    // The verdict and the error text are both taken before sqlite3_finalize, which frees the row.
    // One row is enough: anything but "ok" condemns the file.
    std::string verdict = rc == SQLITE_ROW ? columnBytes(check, 0) : std::string();
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) why = sqlite3_errmsg(db_);
    sqlite3_finalize(check);
    // Ending without a row is no verdict at all and counts as damage; a busy or I/O error counts
    // as Failed.
    if (rc != SQLITE_ROW)
        return (isDamage(rc) || rc == SQLITE_DONE) ? OpenResult::Damaged : OpenResult::Failed;
    if (verdict != "ok") {
        why = "integrity check: " + verdict.substr(0, 200);
        return OpenResult::Damaged;
    }

    // The value column has no declared type, so SQLite stores each value as it was bound. loadRows
    // depends on this when it checks for SQLITE_INTEGER.
    rc = exec(
        "CREATE TABLE IF NOT EXISTS prefs ("
        " key TEXT PRIMARY KEY NOT NULL,"
        " kind INTEGER NOT NULL,"
        " value) WITHOUT ROWID");
    if (rc != SQLITE_OK) return isDamage(rc) ? OpenResult::Damaged : OpenResult::Failed;

    // A "prefs" table of another shape means the file is not ours: treat it as damage.
    rc =
        sqlite3_prepare_v2(db_, "INSERT OR REPLACE INTO prefs(key, kind, value) VALUES(?1, ?2, ?3)",
                           -1, &upsert_, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_prepare_v2(db_, "DELETE FROM prefs WHERE key = ?1", -1, &remove_, nullptr);
    if (rc != SQLITE_OK) {
        why = sqlite3_errmsg(db_);
        // A missing column makes the prepare fail with plain SQLITE_ERROR, which is how a table of
        // another shape is recognised.
        return (isDamage(rc) || (rc & 0xff) == SQLITE_ERROR) ? OpenResult::Damaged
                                                             : OpenResult::Failed;
    }
    return loadRows(why) ? OpenResult::Ok : OpenResult::Damaged;
}

bool SqliteStore::loadRows(std::string& why) {
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db_, "SELECT key, kind, value FROM prefs", -1, &st, nullptr);
    if (rc != SQLITE_OK) {
        why = sqlite3_errmsg(db_);
        return false;
    }
    int skipped = 0;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        std::string key = columnBytes(st, 0);
        const int kind = sqlite3_column_int(st, 1);
        const int type = sqlite3_column_type(st, 2);
        // The value is taken as SQLite holds it, whatever the kind column says (a hand edit, an
        // older build): a read of another kind then converts it or keeps it aside, never
        // silently drops it.
        if (type == SQLITE_INTEGER) {
            sqlite3_int64 v = sqlite3_column_int64(st, 2);
            if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max())
                values_[key] = static_cast<int>(v);
            else
                values_[key] = std::to_string(v);  // kept exactly, as text
        } else if (type == SQLITE_FLOAT) {
            const double d = sqlite3_column_double(st, 2);
            const float f = static_cast<float>(d);
            if (kind == kKindFloat || static_cast<double>(f) == d) {
                values_[key] = f;
            } else {
                char buf[40];
                std::snprintf(buf, sizeof buf, "%.17g", d);
                values_[key] = std::string(buf);
            }
        } else if (type == SQLITE_TEXT || type == SQLITE_BLOB) {
            values_[key] = columnBytes(st, 2);
        } else if (kind == kKindFloat) {
            values_[key] = std::numeric_limits<float>::quiet_NaN();  // SQLite keeps NaN as NULL
        } else {
            ++skipped;
        }
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE) {
        why = sqlite3_errstr(rc);
        values_.clear();
        return false;
    }
    if (skipped && log_)
        log_->warn("store: skipped " + std::to_string(skipped) + " unreadable rows");
    return true;
}

// Statements are finalized before the connection, since sqlite3_close_v2 keeps a connection alive
// while statements remain. Resetting the pointers to null lets this run again, as it does in the
// destructor after a failed open.
void SqliteStore::closeDb() {
    if (upsert_) sqlite3_finalize(upsert_);
    if (remove_) sqlite3_finalize(remove_);
    upsert_ = remove_ = nullptr;
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
}

void SqliteStore::moveAside() {
    std::error_code ec;
    std::string base = path_ + ".corrupt-" + stampNow();
    std::string target = base;
    // Two files moved in the same second need different names: the second gets "-2", the third
    // "-3".
    for (int n = 2; fs::exists(target, ec) && n < 1000; ++n)
        target = base + "-" + std::to_string(n);
    fs::rename(path_, target, ec);
    if (ec) {
        // Cannot keep it: remove it so the game can start at all.
        fs::remove(path_, ec);
        // An empty movedAside_ makes the log line in open() say "nowhere".
        movedAside_.clear();
    } else {
        movedAside_ = target;
    }
    // A journal left beside the old file must not be replayed into the new one.
    for (const char* suffix : {"-wal", "-journal"}) {
        // The journal takes the moved file's new name plus its suffix, because SQLite finds a
        // journal by that pairing. When there is none, both the rename and the remove do nothing.
        fs::rename(path_ + suffix, target + suffix, ec);
        if (ec) fs::remove(path_ + suffix, ec);
    }
    // The -shm file is only an index of the WAL that SQLite can rebuild, so it is not kept.
    fs::remove(path_ + "-shm", ec);
}

// The getters are const for the game's sake, but a value that cannot be read is moved aside
// at once; the store itself is never a const object.
int SqliteStore::getInt(std::string_view key, int def) const {
    return const_cast<SqliteStore*>(this)->read<int>(key, def);
}

float SqliteStore::getFloat(std::string_view key, float def) const {
    return const_cast<SqliteStore*>(this)->read<float>(key, def);
}

std::string SqliteStore::getString(std::string_view key, std::string_view def) const {
    return const_cast<SqliteStore*>(this)->read<std::string>(key, std::string(def));
}

template <typename T>
T SqliteStore::read(std::string_view key, T def) {
    auto it = values_.find(key);
    if (it == values_.end()) return def;
    if (auto v = convertStoreValue<T>(it->second)) return *v;
    try {
        const std::string owned = it->first;  // the node goes out of the map
        keepAside(owned, std::is_same_v<T, int>     ? "a whole number"
                         : std::is_same_v<T, float> ? "a number"
                                                    : "a text");
    } catch (...) {
    }
    return def;
}

// The value stays in the file under another key, as a damaged file stays beside the new one:
// the default that play writes over it later destroys nothing.
void SqliteStore::keepAside(const std::string& key, const char* wanted) {
    std::string base = key + ".corrupt-" + stampNow();
    std::string target = base;
    for (int n = 2; values_.count(target) && n < 1000; ++n) target = base + "-" + std::to_string(n);
    auto node = values_.extract(key);
    StoreValue value = std::move(node.mapped());
    if (log_)
        log_->warn("store: the value of \"" + key + "\" cannot be read as " + wanted +
                   "; kept as \"" + target + "\", the default is used");
    apply({StoreChange{key, std::nullopt}, StoreChange{target, std::move(value)}});
}

// True whatever the type, so a getter of another type can still return its default for this key.
bool SqliteStore::hasKey(std::string_view key) const {
    return values_.find(key) != values_.end();
}

void SqliteStore::setInt(std::string_view key, int value) {
    put(key, value);
}
void SqliteStore::setFloat(std::string_view key, float value) {
    put(key, value);
}
void SqliteStore::setString(std::string_view key, std::string_view value) {
    // Copying the text can throw before put is entered, where put's own handler would not catch
    // it.
    try {
        put(key, std::string(value));
    } catch (...) {
        if (log_) log_->error("store: out of memory storing a text");
    }
}

// Memory is updated first because writeKey takes the value from values_, and so that reads see the
// new value even when the file cannot be written.
void SqliteStore::put(std::string_view key, StoreValue value) {
    try {
        auto it = values_.find(key);
        if (it == values_.end())
            it = values_.emplace(std::string(key), std::move(value)).first;
        else
            it->second = std::move(value);
        if (db_) noteWrite(writeKey(it->first), &it->first);
    } catch (...) {
        if (log_) log_->error("store: a value could not be kept");
    }
}

bool SqliteStore::exec(const char* sql) {
    int rc = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) lastError_ = sqlite3_errstr(rc);
    return rc == SQLITE_OK;
}

void SqliteStore::apply(const StoreChanges& changes) {
    try {
        for (const StoreChange& change : changes) {
            auto it = values_.find(change.key);
            if (!change.value) {
                if (it != values_.end()) values_.erase(it);
            } else if (it == values_.end()) {
                values_.emplace(change.key, *change.value);
            } else {
                it->second = *change.value;
            }
        }
        if (!db_) return;
        // What is owed from earlier goes in with them, so nothing is written out of order.
        for (const StoreChange& change : changes) pending_.insert(change.key);
        retryPending();
        if (!pending_.empty() || pendingDeleteAll_) noteWrite(false, nullptr);
    } catch (...) {
        if (log_) log_->error("store: changes could not be kept");
    }
}

void SqliteStore::deleteKey(std::string_view key) {
    try {
        auto it = values_.find(key);
        // Copied before the erase, in case the caller's view points into the entry being removed;
        // writeKey also needs a string.
        std::string k(key);
        if (it != values_.end()) values_.erase(it);
        // The file is written even when the key was not in memory, which also removes a row that
        // loadRows had skipped.
        if (db_) noteWrite(writeKey(k), &k);
    } catch (...) {
    }
}

void SqliteStore::deleteAll() {
    try {
        values_.clear();
        // Single writes still owed are pointless once everything is to be cleared.
        pending_.clear();
        if (!db_) return;
        bool ok = writeDeleteAll();
        pendingDeleteAll_ = !ok;
        noteWrite(ok, nullptr);
    } catch (...) {
    }
}

// Writes the key's present state (its value, or its absence) to the file.
bool SqliteStore::writeKey(const std::string& key) {
    if (key.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) return false;
    auto it = values_.find(key);
    // A key absent from values_ has been deleted, so the DELETE statement is used. A retry
    // therefore writes the latest state, not the one that first failed.
    sqlite3_stmt* st = it == values_.end() ? remove_ : upsert_;
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    // SQLITE_STATIC means SQLite does not copy the bytes, so key and the string in values_ must
    // stay unchanged until the step is done.
    int rc = sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    if (rc == SQLITE_OK && it != values_.end()) {
        const StoreValue& v = it->second;
        if (const int* i = std::get_if<int>(&v)) {
            rc = sqlite3_bind_int(st, 2, kKindInt);
            if (rc == SQLITE_OK) rc = sqlite3_bind_int64(st, 3, *i);
        } else if (const float* f = std::get_if<float>(&v)) {
            rc = sqlite3_bind_int(st, 2, kKindFloat);
            if (rc == SQLITE_OK) rc = sqlite3_bind_double(st, 3, static_cast<double>(*f));
        } else {
            // std::get throws for any type but a string, so a type added to StoreValue needs its
            // own branch above.
            const std::string& s = std::get<std::string>(v);
            rc = sqlite3_bind_int(st, 2, kKindString);
            if (rc == SQLITE_OK) {
                // The bind call takes its length as an int; a longer text is refused instead of
                // having its size cut.
                rc = s.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())
                         ? SQLITE_TOOBIG
                         : sqlite3_bind_text(st, 3, s.data(), static_cast<int>(s.size()),
                                             SQLITE_STATIC);
            }
        }
    }
    if (rc == SQLITE_OK) rc = sqlite3_step(st);
    // Resetting ends the statement so that it holds no lock, and clearing drops the pointers bound
    // as static. The result was saved in rc first.
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    if (rc != SQLITE_DONE) lastError_ = sqlite3_errstr(rc);
    return rc == SQLITE_DONE;
}

bool SqliteStore::writeDeleteAll() {
    // sqlite3_exec reports success as SQLITE_OK, unlike the step in writeKey, which ends with
    // SQLITE_DONE.
    int rc = sqlite3_exec(db_, "DELETE FROM prefs", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) lastError_ = sqlite3_errstr(rc);
    return rc == SQLITE_OK;
}

// key is null for a clear of the whole table, which has no single key to record.
void SqliteStore::noteWrite(bool ok, const std::string* key) {
    if (!ok) {
        if (key) pending_.insert(*key);
        // One line when writing starts to fail, not one per write.
        if (!failing_ && log_)
            log_->error("store: cannot write " + path_ + " (" + lastError_ +
                        "); values are kept in memory and written when the file works again");
        failing_ = true;
        return;
    }
    if (key) pending_.erase(*key);
    retryPending();
}

// Writes everything owed in one transaction: a batch that failed once is still all or nothing.
void SqliteStore::retryPending() {
    if (!failing_ && pending_.empty() && !pendingDeleteAll_) return;
    if (!exec("BEGIN IMMEDIATE")) return;
    bool ok = !pendingDeleteAll_ || writeDeleteAll();
    for (auto it = pending_.begin(); ok && it != pending_.end(); ++it) ok = writeKey(*it);
    if (ok) ok = exec("COMMIT");
    if (!ok) {
        const std::string why = lastError_;
        exec("ROLLBACK");
        lastError_ = why;
        return;
    }
    pendingDeleteAll_ = false;
    pending_.clear();
    if (failing_ && log_) log_->info("store: writing to " + path_ + " works again");
    failing_ = false;
}

void SqliteStore::flush() {
    try {
        if (!db_) return;
        if (!pending_.empty() || pendingDeleteAll_) retryPending();
        // A passive checkpoint copies what it can from the WAL without waiting for other
        // connections. What it leaves stays in the WAL, so its result is not needed.
        sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    } catch (...) {
    }
}

}  // namespace tb
