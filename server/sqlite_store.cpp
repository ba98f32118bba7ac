// SQLite store: prepared statements with bound parameters only, each change in a transaction.
#include "server/sqlite_store.h"

#include <sqlite3.h>

#include <algorithm>
#include <memory>
#include <utility>

#include "server/crypto.h"
#include "server/group_commit.h"
#include "server/migrations.h"

namespace tb::server {

// One prepared statement, finalised when it goes out of scope; or one the store keeps prepared
// (the hot writes'), only reset then.
class SqliteServerStore::Statement {
  public:
    // Prepares a statement that this object owns. Callers hold mutex_, since the error text and
    // the transaction state belong to the shared connection.
    Statement(sqlite3* db, const char* sql) : db_(db) {
        // SQLite leaves stmt_ null when preparing fails, so nothing leaks although the destructor
        // doesn't run after a throwing constructor.
        if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK)
            throw StoreError(std::string("sqlite: ") + sqlite3_errmsg(db));
    }
    // Borrows a statement from kept_. It must have no other user at that moment, because both
    // would share one cursor and one set of bindings.
    Statement(sqlite3* db, sqlite3_stmt* kept) : db_(db), stmt_(kept), kept_(true) {}
    ~Statement() {
        if (!kept_) {
            sqlite3_finalize(stmt_);
            return;
        }
        // The reset ends any read still in progress, such as a COUNT stepped only once, and makes
        // the statement bindable again. Clearing the bindings then drops the copied text, so no
        // value carries over to the next user.
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }
    // A copy would finalise or reset the same statement twice. kept() can still return one by
    // value, because the object is built directly in the caller.
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Parameters count from 1, unlike result columns, which count from 0. SQLITE_TRANSIENT makes
    // SQLite copy the text, so the view need not outlive this call. Returning the statement allows
    // bind(1, a).bind(2, b).step().
    Statement& bind(int i, std::string_view text) {
        check(sqlite3_bind_text(stmt_, i, text.data(), static_cast<int>(text.size()),
                                SQLITE_TRANSIENT));
        return *this;
    }
    Statement& bind(int i, std::int64_t value) {
        check(sqlite3_bind_int64(stmt_, i, value));
        return *this;
    }
    // True while there is a row.
    bool step() {
        // Writes are also carried out here: an INSERT does its work in the first step and gives
        // false. Any result other than a row or the end throws, so callers that ignore the return
        // value still learn of errors.
        int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        fail(rc);
    }
    std::string text(int column) const {
        // The text is fetched before its length, because fetching may convert the value and change
        // its byte count. Using that count keeps embedded NULs; an SQL NULL becomes an empty
        // string.
        const unsigned char* p = sqlite3_column_text(stmt_, column);
        int n = sqlite3_column_bytes(stmt_, column);
        return p ? std::string(reinterpret_cast<const char*>(p), static_cast<std::size_t>(n))
                 : std::string();
    }
    std::int64_t integer(int column) const { return sqlite3_column_int64(stmt_, column); }
    double real(int column) const { return sqlite3_column_double(stmt_, column); }
    // Lets a loop reset the statement between rows, which the destructor does only once at the
    // end.
    sqlite3_stmt* raw() { return stmt_; }

  private:
    void check(int rc) {
        if (rc != SQLITE_OK) fail(rc);
    }
    [[noreturn]] void fail(int rc) {
        // The low byte is the primary result code, so extended codes of the same kind match too. A
        // full database gets its own exception type, which callers can tell from other failures.
        if ((rc & 0xff) == SQLITE_FULL)
            throw StoreFull(std::string("sqlite: ") + sqlite3_errmsg(db_));
        throw StoreError(std::string("sqlite: ") + sqlite3_errmsg(db_));
    }
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
    bool kept_ = false;
};

// The grouped writes run the same few statements thousands of times a second: parsed once.
SqliteServerStore::Statement SqliteServerStore::kept(const char* sql) {
    // Call this with mutex_ held: it may add to kept_, and the statement belongs to the shared
    // connection. The first call for an SQL text prepares it, later ones reuse it until the store
    // is destroyed.
    auto it = kept_.find(sql);
    if (it == kept_.end()) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) !=
            SQLITE_OK)
            throw StoreError(std::string("sqlite: ") + sqlite3_errmsg(db_));
        it = kept_.emplace(sql, stmt).first;
    }
    return Statement(db_, it->second);
}

// Opens or creates the file, brings the schema up to date, then sets up the grouped writes.
// SQLITE_OPEN_FULLMUTEX guards single SQLite calls; mutex_ is still needed to keep sequences
// together, such as an INSERT and its sqlite3_changes, or BEGIN to COMMIT.
SqliteServerStore::SqliteServerStore(const std::string& path) {
    int rc = sqlite3_open_v2(path.c_str(), &db_,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                             nullptr);
    if (rc != SQLITE_OK) {
        // A failed open usually still yields a handle, which holds the error text and must be
        // closed. The text is copied before closing; without a handle, memory ran out.
        std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        db_ = nullptr;
        throw StoreError("cannot open the store '" + path + "': " + why);
    }
    // Another process may hold the write lock: SQLite retries for up to 5000 ms before a call
    // fails as busy.
    sqlite3_busy_timeout(db_, 5000);
    try {
        // With write-ahead logging, readers in other processes don't block the writer, nor the
        // writer them. The mode is stored in the file.
        exec("PRAGMA journal_mode=WAL");
        // Foreign keys are a setting of the connection, not of the file, and can't be switched
        // inside a transaction, so this comes before migrate().
        exec("PRAGMA foreign_keys=ON");
        migrate();
        startGroupCommits();
    } catch (...) {
        // The destructor doesn't run for an object whose constructor throws, so the connection is
        // closed here.
        sqlite3_close(db_);
        db_ = nullptr;
        throw;
    }
}

// Caps the database size in pages for this connection. A write that would need more fails with
// SQLITE_FULL and surfaces as StoreFull. SQLite won't set the cap below the file's present size.
void SqliteServerStore::limitPages(std::int64_t pages) {
    std::lock_guard lock(mutex_);
    const std::string sql = "PRAGMA max_page_count=" + std::to_string(pages);
    exec(sql.c_str());
}

SqliteServerStore::~SqliteServerStore() {
    // Kept statements go first: sqlite3_close refuses to close a connection that still has
    // unfinalised ones.
    for (auto& [sql, stmt] : kept_) sqlite3_finalize(stmt);
    sqlite3_close(db_);
}

// Runs SQL that has no parameters and whose rows nobody needs. The caller holds mutex_, except in
// the constructor, where no other thread has the store yet.
void SqliteServerStore::exec(const char* sql) {
    char* error = nullptr;
    if (int rc = sqlite3_exec(db_, sql, nullptr, nullptr, &error); rc != SQLITE_OK) {
        // SQLite allocated the message, so it is copied and then released before either throw.
        std::string why = error ? error : "unknown error";
        sqlite3_free(error);
        if ((rc & 0xff) == SQLITE_FULL) throw StoreFull("sqlite: " + why);
        throw StoreError("sqlite: " + why);
    }
}

// For callers that already hold mutex_, as migrate() does; schemaVersion() is the locking way in.
// An empty table gives version 0.
int SqliteServerStore::versionLocked() {
    Statement s(db_, "SELECT COALESCE(MAX(version), 0) FROM schema_migrations");
    return s.step() ? static_cast<int>(s.integer(0)) : 0;
}

// Each step gets its own transaction, so a failure undoes that step only and the next start
// resumes there. Steps must be listed by rising version: once 3 is recorded, a step 2 listed after
// it would be skipped.
void SqliteServerStore::migrate() {
    std::lock_guard lock(mutex_);
    exec(
        "CREATE TABLE IF NOT EXISTS schema_migrations (version INTEGER PRIMARY KEY,"
        " applied_at BIGINT NOT NULL)");
    // Two processes opening a fresh file at once: the immediate transaction makes the second
    // wait, and it then sees the steps already applied.
    for (const Migration& m : migrations()) {
        exec("BEGIN IMMEDIATE");
        try {
            // Read again inside each transaction, because another process may have applied the
            // step while this one waited for the lock.
            if (versionLocked() < m.version) {
                for (const char* sql : m.statements) exec(sql);
                Statement s(db_,
                            "INSERT INTO schema_migrations (version, applied_at) VALUES (?, "
                            "CAST(strftime('%s','now') AS INTEGER))");
                s.bind(1, static_cast<std::int64_t>(m.version)).step();
            }
            exec("COMMIT");
        } catch (...) {
            // Called directly, with its result ignored, so that a failing rollback can't replace
            // the exception being passed on.
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
    }
}

int SqliteServerStore::schemaVersion() {
    std::lock_guard lock(mutex_);
    return versionLocked();
}

std::vector<SettingEntry> SqliteServerStore::settings(std::string_view document) {
    std::lock_guard lock(mutex_);
    Statement s(db_, "SELECT key, value FROM setting WHERE document = ? ORDER BY key");
    s.bind(1, document);
    std::vector<SettingEntry> out;
    while (s.step()) out.push_back({s.text(0), s.text(1)});
    return out;
}

// Inserts or overwrites one key and leaves the document's other keys alone. Unlike saveSettings(),
// it adds no row to setting_version.
void SqliteServerStore::putSetting(std::string_view document, const SettingEntry& entry) {
    std::lock_guard lock(mutex_);
    Statement s(db_,
                "INSERT INTO setting (document, key, value) VALUES (?, ?, ?)"
                " ON CONFLICT (document, key) DO UPDATE SET value = excluded.value");
    s.bind(1, document).bind(2, entry.key).bind(3, entry.json).step();
}

std::optional<LevelTextVersion> SqliteServerStore::currentLevelText() {
    std::lock_guard lock(mutex_);
    Statement s(db_,
                "SELECT version, body, sha256, added_at FROM level_text"
                " ORDER BY version DESC LIMIT 1");
    if (!s.step()) return std::nullopt;
    return LevelTextVersion{static_cast<int>(s.integer(0)), s.text(1), s.text(2), s.integer(3)};
}

// Stores the text under the next number and returns it: 1 for an empty table, 5 after 4. Earlier
// versions stay.
int SqliteServerStore::addLevelText(std::string_view body, std::string_view sha256,
                                    std::int64_t now) {
    std::lock_guard lock(mutex_);
    // IMMEDIATE takes the write lock before the maximum is read, so two processes can't pick the
    // same number.
    exec("BEGIN IMMEDIATE");
    try {
        Statement next(db_, "SELECT COALESCE(MAX(version), 0) + 1 FROM level_text");
        next.step();
        std::int64_t version = next.integer(0);
        Statement s(db_,
                    "INSERT INTO level_text (version, body, sha256, added_at) VALUES (?, ?, ?, ?)");
        s.bind(1, version).bind(2, body).bind(3, sha256).bind(4, now).step();
        exec("COMMIT");
        return static_cast<int>(version);
    } catch (...) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

std::optional<VideoInfo> SqliteServerStore::video(std::string_view name) {
    std::lock_guard lock(mutex_);
    Statement s(db_, "SELECT name, sha256, size, added_at FROM video WHERE name = ?");
    s.bind(1, name);
    if (!s.step()) return std::nullopt;
    return VideoInfo{s.text(0), s.text(1), s.integer(2), s.integer(3)};
}

// A repeated name replaces the hash, size and time of the existing row, so each name has one row.
void SqliteServerStore::putVideo(const VideoInfo& info) {
    std::lock_guard lock(mutex_);
    Statement s(db_,
                "INSERT INTO video (name, sha256, size, added_at) VALUES (?, ?, ?, ?)"
                " ON CONFLICT (name) DO UPDATE SET sha256 = excluded.sha256,"
                " size = excluded.size, added_at = excluded.added_at");
    s.bind(1, info.name).bind(2, info.sha256).bind(3, info.size).bind(4, info.addedAt).step();
}

// Runs `body` between BEGIN and COMMIT and passes on its result. The caller holds mutex_ and has
// no transaction open, as SQLite doesn't nest BEGIN. `body` must return a value, which is why some
// callers return 0. A failed COMMIT is rolled back like a failure in `body`.
template <class F>
auto SqliteServerStore::transaction(F&& body) {
    exec("BEGIN IMMEDIATE");
    try {
        auto result = body();
        exec("COMMIT");
        return result;
    } catch (...) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

// The ingest's and the scores' writes: many requests' rows in one transaction, one sync.
void SqliteServerStore::startGroupCommits() {
    // The runner takes mutex_ and opens the transaction itself. Callers of writes_->run therefore
    // hold no lock, and storeSubmission() and storeBatch() must neither lock nor begin one. An
    // exception leaving `body` rolls back everything written in that transaction.
    writes_ =
        std::make_unique<GroupCommit<sqlite3*>>([this](const std::function<void(sqlite3*&)>& body) {
            std::lock_guard lock(mutex_);
            transaction([&] {
                body(db_);
                return 0;
            });
        });
}

std::string SqliteServerStore::serverKey() {
    std::lock_guard lock(mutex_);
    {
        // The inner block finalises this read before the insert below starts.
        Statement s(db_, "SELECT value FROM server_key WHERE name = 'install'");
        if (s.step()) return s.text(0);
    }
    // The first process to ask makes it; the others read that one.
    Statement make(db_,
                   "INSERT INTO server_key (name, value) VALUES ('install', ?)"
                   " ON CONFLICT (name) DO NOTHING");
    // If another process inserted its key since the read above, this insert does nothing and the
    // new random value is dropped. The second read then returns the stored key, so every process
    // ends up with the same one.
    make.bind(1, randomHex(32)).step();
    Statement s(db_, "SELECT value FROM server_key WHERE name = 'install'");
    if (!s.step()) throw StoreError("sqlite: the server key is missing");
    return s.text(0);
}

// True only for a new install. A repeat changes no row and keeps the original first_seen, from
// which installSince() answers.
bool SqliteServerStore::addInstall(std::string_view installId, std::int64_t now) {
    std::lock_guard lock(mutex_);
    Statement s(db_,
                "INSERT INTO install (install_id, first_seen) VALUES (?, ?)"
                " ON CONFLICT (install_id) DO NOTHING");
    s.bind(1, installId).bind(2, now).step();
    return sqlite3_changes(db_) == 1;
}

std::optional<std::int64_t> SqliteServerStore::installSince(std::string_view installId) {
    std::lock_guard lock(mutex_);
    Statement s(db_, "SELECT first_seen FROM install WHERE install_id = ?");
    s.bind(1, installId);
    if (!s.step()) return std::nullopt;
    return s.integer(0);
}

// Returns how many submissions the install had from `since` on, not counting this one. With rows
// at 900, 1000 and 1500 and `since` 1000, the first is deleted, 2 is returned and the new row
// makes three. One transaction keeps the count and the insert together.
int SqliteServerStore::recordSubmission(std::string_view installId, std::int64_t since,
                                        std::int64_t now) {
    std::lock_guard lock(mutex_);
    return transaction([&] {
        Statement prune(db_, "DELETE FROM submission WHERE install_id = ? AND at < ?");
        prune.bind(1, installId).bind(2, since).step();
        Statement count(db_, "SELECT COUNT(*) FROM submission WHERE install_id = ?");
        count.bind(1, installId).step();
        int before = static_cast<int>(count.integer(0));
        Statement add(db_, "INSERT INTO submission (install_id, at) VALUES (?, ?)");
        add.bind(1, installId).bind(2, now).step();
        return before;
    });
}

// Keeps the best score for each board and install. A lower or equal score changes nothing, so an
// equal one keeps its earlier time, which decides ties in topScores().
void SqliteServerStore::putScore(std::string_view board, std::string_view installId,
                                 std::int64_t score, std::int64_t at) {
    std::lock_guard lock(mutex_);
    Statement s(db_,
                "INSERT INTO score (board, install_id, score, at) VALUES (?, ?, ?, ?)"
                " ON CONFLICT (board, install_id) DO UPDATE SET score = excluded.score,"
                " at = excluded.at WHERE excluded.score > score.score");
    s.bind(1, board).bind(2, installId).bind(3, score).bind(4, at).step();
}

// Waits for the grouped transaction through writes_ and returns what storeSubmission() put in
// `out`. mutex_ isn't taken here because the runner takes it.
Store::ScoreTry SqliteServerStore::submitScore(std::string_view board, std::string_view installId,
                                               std::int64_t score, std::int64_t at,
                                               std::int64_t since, std::int64_t now, int limit,
                                               bool allowed) {
    ScoreTry out;
    writes_->run([&](sqlite3*&) {
        out = storeSubmission(board, installId, score, at, since, now, limit, allowed);
    });
    return out;
}

// Runs inside a transaction opened by the group's runner, with mutex_ held. The order matters: old
// attempts are pruned, the rest counted, this one recorded, and only then is it decided whether
// the score counts.
Store::ScoreTry SqliteServerStore::storeSubmission(std::string_view board,
                                                   std::string_view installId, std::int64_t score,
                                                   std::int64_t at, std::int64_t since,
                                                   std::int64_t now, int limit, bool allowed) {
    ScoreTry out;
    Statement prune = kept("DELETE FROM submission WHERE install_id = ? AND at < ?");
    prune.bind(1, installId).bind(2, since).step();
    // Whether the limit is reached needs no more than `limit` rows counted.
    Statement count = kept(
        "SELECT COUNT(*) FROM (SELECT 1 FROM submission WHERE install_id = ?"
        " LIMIT ?)");
    count.bind(1, installId).bind(2, static_cast<std::int64_t>(limit)).step();
    // With a limit of 3, two earlier attempts let this one through and three refuse it; the inner
    // LIMIT stops the count at 3 even when more rows exist.
    const bool tooMany = count.integer(0) >= limit;
    Statement add = kept("INSERT INTO submission (install_id, at) VALUES (?, ?)");
    // Recorded even when refused, so an install that keeps trying stays over the limit until
    // enough attempts are older than `since`.
    add.bind(1, installId).bind(2, now).step();
    if (tooMany) {
        out.result = ScoreResult::TooMany;
        return out;
    }
    // A score that isn't allowed has still used up an attempt; `out` goes back with its default
    // result and no rank.
    if (!allowed) return out;
    Statement put = kept(
        "INSERT INTO score (board, install_id, score, at) VALUES (?, ?, ?, ?)"
        " ON CONFLICT (board, install_id) DO UPDATE SET score = excluded.score,"
        " at = excluded.at WHERE excluded.score > score.score");
    put.bind(1, board).bind(2, installId).bind(3, score).bind(4, at).step();
    // Read after the write, so the rank reflects it. This is the install's best score, which may
    // be higher than the one just sent. The rank is one more than the number of strictly higher
    // scores: 50, 40, 40, 30 rank 1, 2, 2, 4.
    Statement mine = kept(
        "SELECT install_id, score, at, (SELECT COUNT(*) FROM score b"
        " WHERE b.board = a.board AND b.score > a.score) + 1"
        " FROM score a WHERE board = ? AND install_id = ?");
    mine.bind(1, board).bind(2, installId);
    if (mine.step())
        out.mine = RankedScore{mine.text(0), mine.integer(1), mine.integer(2),
                               static_cast<int>(mine.integer(3))};
    out.result = ScoreResult::Taken;
    return out;
}

// Equal scores share a rank, and the earlier one is listed first. `count` limits rows, not ranks,
// so a tie at the end may be cut.
std::vector<RankedScore> SqliteServerStore::topScores(std::string_view board, int count) {
    std::lock_guard lock(mutex_);
    Statement s(db_,
                "SELECT install_id, score, at, (SELECT COUNT(*) FROM score b"
                " WHERE b.board = a.board AND b.score > a.score) + 1"
                " FROM score a WHERE board = ? ORDER BY score DESC, at ASC LIMIT ?");
    s.bind(1, board).bind(2, static_cast<std::int64_t>(count));
    std::vector<RankedScore> out;
    while (s.step())
        out.push_back({s.text(0), s.integer(1), s.integer(2), static_cast<int>(s.integer(3))});
    return out;
}

std::optional<RankedScore> SqliteServerStore::scoreOf(std::string_view board,
                                                      std::string_view installId) {
    std::lock_guard lock(mutex_);
    Statement s(db_,
                "SELECT install_id, score, at, (SELECT COUNT(*) FROM score b"
                " WHERE b.board = a.board AND b.score > a.score) + 1"
                " FROM score a WHERE board = ? AND install_id = ?");
    s.bind(1, board).bind(2, installId);
    if (!s.step()) return std::nullopt;
    return RankedScore{s.text(0), s.integer(1), s.integer(2), static_cast<int>(s.integer(3))};
}

// False means that the key was stored before and nothing was added, so a client may send the same
// batch again after a lost reply.
bool SqliteServerStore::addAnalyticsBatch(std::string_view key, std::string_view installId,
                                          const std::vector<std::string>& lines, std::int64_t now) {
    bool fresh = false;
    writes_->run([&](sqlite3*&) { fresh = storeBatch(key, installId, lines, now); });
    return fresh;
}

// Needs the runner's transaction: the batch row and its lines are then stored together or not at
// all. Otherwise a failure midway could leave the key behind and make a retry look like a
// duplicate.
bool SqliteServerStore::storeBatch(std::string_view key, std::string_view installId,
                                   const std::vector<std::string>& lines, std::int64_t now) {
    Statement batch = kept(
        "INSERT INTO analytics_batch (batch_key, install_id, received_at,"
        " events) VALUES (?, ?, ?, ?) ON CONFLICT (batch_key) DO NOTHING");
    batch.bind(1, key)
        .bind(2, installId)
        .bind(3, now)
        .bind(4, static_cast<std::int64_t>(lines.size()))
        .step();
    // Checked straight after the insert, since the next write would overwrite the connection's
    // change count. Zero means the key was already there.
    if (sqlite3_changes(db_) != 1) return false;
    Statement line = kept("INSERT INTO analytics_event (batch_key, seq, line) VALUES (?, ?, ?)");
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // SQLite refuses new bindings on a statement that has been stepped and not reset. On the
        // first pass this does nothing.
        sqlite3_reset(line.raw());
        // The index becomes seq, which gives the lines back in their sent order.
        line.bind(1, key).bind(2, static_cast<std::int64_t>(i)).bind(3, lines[i]).step();
    }
    return true;
}

std::int64_t SqliteServerStore::analyticsEventCount() {
    std::lock_guard lock(mutex_);
    Statement s(db_, "SELECT COUNT(*) FROM analytics_event");
    s.step();
    return s.integer(0);
}

// Replaces the whole document: keys missing from `entries` are gone afterwards. `body` is stored
// as given as a new history version, whose number is returned. If anything fails, such as a key
// listed twice, the rollback brings back the old settings and adds no version.
int SqliteServerStore::saveSettings(std::string_view document,
                                    const std::vector<SettingEntry>& entries, std::string_view body,
                                    std::string_view who, std::int64_t now) {
    std::lock_guard lock(mutex_);
    return transaction([&] {
        Statement clear(db_, "DELETE FROM setting WHERE document = ?");
        clear.bind(1, document).step();
        Statement put(db_, "INSERT INTO setting (document, key, value) VALUES (?, ?, ?)");
        for (const SettingEntry& e : entries) {
            sqlite3_reset(put.raw());
            put.bind(1, document).bind(2, e.key).bind(3, e.json).step();
        }
        // Versions are counted per document: with one document at 3 and another at 1, their next
        // saves get 4 and 2.
        Statement next(db_,
                       "SELECT COALESCE(MAX(version), 0) + 1 FROM setting_version"
                       " WHERE document = ?");
        next.bind(1, document).step();
        const std::int64_t version = next.integer(0);
        Statement keep(db_,
                       "INSERT INTO setting_version (document, version, body, who, at)"
                       " VALUES (?, ?, ?, ?, ?)");
        keep.bind(1, document).bind(2, version).bind(3, body).bind(4, who).bind(5, now).step();
        return static_cast<int>(version);
    });
}

// Newest versions first, at most `count` of them; an unknown document gives an empty list.
std::vector<SettingsVersion> SqliteServerStore::settingsHistory(std::string_view document,
                                                                int count) {
    std::lock_guard lock(mutex_);
    Statement s(db_,
                "SELECT version, body, who, at FROM setting_version WHERE document = ?"
                " ORDER BY version DESC LIMIT ?");
    s.bind(1, document).bind(2, static_cast<std::int64_t>(count));
    std::vector<SettingsVersion> out;
    while (s.step())
        out.push_back({static_cast<int>(s.integer(0)), s.text(1), s.text(2), s.integer(3)});
    return out;
}

std::optional<SettingsVersion> SqliteServerStore::settingsVersion(std::string_view document,
                                                                  int version) {
    std::lock_guard lock(mutex_);
    Statement s(db_,
                "SELECT version, body, who, at FROM setting_version WHERE document = ?"
                " AND version = ?");
    s.bind(1, document).bind(2, static_cast<std::int64_t>(version));
    if (!s.step()) return std::nullopt;
    return SettingsVersion{static_cast<int>(s.integer(0)), s.text(1), s.text(2), s.integer(3)};
}

// Visits batches by arrival time, then key, and their lines by seq. Rows are streamed rather than
// collected, with mutex_ held throughout, so a slow visitor holds up other users of this store. If
// it throws, the statement and the lock are still released.
void SqliteServerStore::forEachAnalyticsLine(std::int64_t since, const AnalyticsVisitor& visit) {
    std::lock_guard lock(mutex_);
    Statement s(db_,
                "SELECT b.install_id, b.received_at, e.line FROM analytics_batch b"
                " JOIN analytics_event e ON e.batch_key = b.batch_key WHERE b.received_at >= ?"
                " ORDER BY b.received_at, b.batch_key, e.seq");
    s.bind(1, since);
    while (s.step()) visit(s.text(0), s.integer(1), s.text(2));
}

// The table's single row has id 1; nullopt means that no password has been set yet.
std::optional<std::string> SqliteServerStore::adminPasswordHash() {
    std::lock_guard lock(mutex_);
    Statement s(db_, "SELECT password_hash FROM admin WHERE id = 1");
    if (!s.step()) return std::nullopt;
    return s.text(0);
}

void SqliteServerStore::setAdminPasswordHash(std::string_view hash) {
    std::lock_guard lock(mutex_);
    // The new hash and the removal of the sessions commit together, so neither takes effect
    // without the other.
    transaction([&] {
        Statement s(db_,
                    "INSERT INTO admin (id, password_hash) VALUES (1, ?)"
                    " ON CONFLICT (id) DO UPDATE SET password_hash = excluded.password_hash");
        s.bind(1, hash).step();
        // A new password ends every session made under the old one.
        exec("DELETE FROM team_session");
        return 0;
    });
}

// Once expired, the row stays in the table until the next session() call prunes it.
void SqliteServerStore::addSession(std::string_view tokenHash, std::string_view csrf,
                                   std::int64_t expiresAt, std::string_view who) {
    std::lock_guard lock(mutex_);
    Statement s(db_,
                "INSERT INTO team_session (token_hash, csrf, expires_at, who) VALUES (?, ?, ?, ?)");
    s.bind(1, tokenHash).bind(2, csrf).bind(3, expiresAt).bind(4, who).step();
}

std::optional<Store::Session> SqliteServerStore::session(std::string_view tokenHash,
                                                         std::int64_t now) {
    std::lock_guard lock(mutex_);
    // Pruning first means the lookup needs no expiry test. A session with expires_at 1000 is found
    // at 999 and gone at 1000. It also makes this lookup a write, which can fail when the database
    // is locked or full.
    Statement prune(db_, "DELETE FROM team_session WHERE expires_at <= ?");
    prune.bind(1, now).step();
    Statement s(db_, "SELECT csrf, expires_at, who FROM team_session WHERE token_hash = ?");
    s.bind(1, tokenHash);
    if (!s.step()) return std::nullopt;
    return Session{s.text(0), s.integer(1), s.text(2)};
}

// An unknown hash deletes nothing and is no error.
void SqliteServerStore::removeSession(std::string_view tokenHash) {
    std::lock_guard lock(mutex_);
    Statement s(db_, "DELETE FROM team_session WHERE token_hash = ?");
    s.bind(1, tokenHash).step();
}

// Works like recordSubmission(), but with one count for all attempts, whoever made them. It
// returns the attempts from `since` on, without the new one.
int SqliteServerStore::recordLoginAttempt(std::int64_t since, std::int64_t now) {
    std::lock_guard lock(mutex_);
    return transaction([&] {
        Statement prune(db_, "DELETE FROM login_attempt WHERE at < ?");
        prune.bind(1, since).step();
        Statement count(db_, "SELECT COUNT(*) FROM login_attempt");
        count.step();
        int before = static_cast<int>(count.integer(0));
        Statement add(db_, "INSERT INTO login_attempt (at) VALUES (?)");
        add.bind(1, now).step();
        return before;
    });
}

namespace {

// The plots' figures in one statement, each line's JSON read once into `base` (?1 the first
// batch time, ?2 a JSON array of the days); rows tagged p (players of a day), a (ad events of
// a day by action), f (installs whose furthest level it is) and m (a level's median moves). A
// line holding an escaped NUL is passed over, as on PostgreSQL, which cannot read one as text.
constexpr const char* kFigures =
    "WITH raw AS (SELECT b.install_id AS install, b.received_at AS at, e.line AS j,"
    " e.line ->> '$.time' AS time, e.line ->> '$.kind' AS kind"
    " FROM analytics_batch b JOIN analytics_event e ON e.batch_key = b.batch_key"
    " WHERE b.received_at >= ?1 AND instr(e.line, '\\u0000') = 0 AND json_valid(e.line)"
    " AND json_type(e.line) = 'object'),"
    " dated AS (SELECT install, j, kind, CASE WHEN typeof(time) = 'text' AND substr(time, 1, 10)"
    " GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]' THEN substr(time, 1, 10)"
    " ELSE date(at, 'unixepoch') END AS day FROM raw),"
    " base AS MATERIALIZED (SELECT install, day, kind,"
    " CASE WHEN kind = 'ad' THEN CASE WHEN json_type(j, '$.action') = 'text'"
    " THEN substr(j ->> '$.action', 1, 32) ELSE '?' END"
    " WHEN kind = 'level' AND json_type(j, '$.action') = 'text' THEN j ->> '$.action' END"
    " AS action,"
    " CASE WHEN kind = 'level' AND json_type(j, '$.level') = 'integer' THEN j ->> '$.level' END"
    " AS level,"
    " CASE WHEN kind = 'level' AND json_type(j, '$.moves') = 'integer' THEN j ->> '$.moves' END"
    " AS moves"
    " FROM dated WHERE day IN (SELECT value FROM json_each(?2))),"
    " lv AS (SELECT * FROM base WHERE level BETWEEN 1 AND 100000)"
    " SELECT 'p', day, '', COUNT(DISTINCT install), 0, 0 FROM base GROUP BY day"
    " UNION ALL SELECT 'a', day, action, COUNT(*), 0, 0 FROM base WHERE kind = 'ad'"
    " GROUP BY day, action"
    " UNION ALL SELECT 'f', '', '', far, COUNT(*), 0 FROM"
    " (SELECT MAX(level) AS far FROM lv GROUP BY install) GROUP BY far"
    " UNION ALL SELECT 'm', '', '', level, AVG(moves), MAX(c) % 2 FROM"
    " (SELECT level, moves, ROW_NUMBER() OVER (PARTITION BY level ORDER BY moves) AS n,"
    " COUNT(*) OVER (PARTITION BY level) AS c FROM lv"
    " WHERE action = 'pass' AND moves BETWEEN 0 AND 2147483647)"
    " WHERE n IN ((c + 1) / 2, (c + 2) / 2) GROUP BY level";

}  // namespace

// Fills all four lists from one run of kFigures. For the median, rows (c + 1) / 2 and (c + 2) / 2
// of a level are averaged: with 5 passes both are row 3, with 4 they are rows 2 and 3. `since`
// filters by arrival time, `days` by the event's own day.
AnalyticsFigures SqliteServerStore::analyticsFigures(std::int64_t since,
                                                     const std::vector<std::string>& days) {
    std::string dayList = "[";
    // A size above 1 means that a day is already in the list, so a comma is needed. The days must
    // have the form YYYY-MM-DD, which the statement compares them with; an empty list gives "[]",
    // which matches nothing.
    for (const std::string& d : days) dayList += (dayList.size() > 1 ? ",\"" : "\"") + d + "\"";
    dayList += "]";
    std::lock_guard lock(mutex_);
    AnalyticsFigures out;
    Statement s(db_, kFigures);
    s.bind(1, since).bind(2, dayList);
    while (s.step()) {
        // The tag tells which columns count: the number is in column 3 for p and a, while f and m
        // have the level there and their figure in column 4. For m, column 5 is 1 when the number
        // of passes is odd.
        const std::string tag = s.text(0);
        if (tag == "p")
            out.players.push_back({s.text(1), "", s.integer(3)});
        else if (tag == "a")
            out.ads.push_back({s.text(1), s.text(2), s.integer(3)});
        else if (tag == "f")
            out.furthest.push_back({static_cast<int>(s.integer(3)), s.integer(4)});
        else
            out.medianMoves.push_back(
                {static_cast<int>(s.integer(3)), s.real(4), s.integer(5) == 1});
    }
    // The statement has no outer ORDER BY, so the order of its rows can't be relied on.
    out.sortByLevel();
    return out;
}

}  // namespace tb::server
