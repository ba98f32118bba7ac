// PostgreSQL store: parameters bound by libpq (exec_params), each call one transaction.
#include "server/postgres_store.h"

#include <pqxx/pqxx>

#include <algorithm>
#include <utility>

#include "server/crypto.h"
#include "server/group_commit.h"
#include "server/migrations.h"

namespace tb::server {

// Keeps the server's data in PostgreSQL behind a small pool of connections. A call hands a lambda
// of SQL to run or readAlone, which lease a connection, execute the lambda with or without a
// transaction block, and give the connection back; libpqxx errors leave as StoreError or
// StoreFull. Score submissions and analytics batches go through writes_ instead, which joins
// several of them in one transaction. The constructor applies the schema steps before it sets up
// writes_. poolMutex_ guards idle_ and open_, where open_ counts idle and leased connections
// together and may not pass most_.
struct PostgresServerStore::Connection {
    explicit Connection(const std::string& text) : link(text) {}
    pqxx::connection link;
};

namespace {

// Makes an owned copy to bind as a parameter: a string_view need not end in a NUL, a std::string
// does.
std::string str(std::string_view s) {
    return std::string(s);
}

}  // namespace

// Turns portable placeholders into PostgreSQL's numbered ones, counting from 1 in order of
// appearance: "a = ? AND b = ?" becomes "a = $1 AND b = $2". The scan does not know SQL quoting,
// so a question mark inside a quoted literal is replaced too.
std::string PostgresServerStore::numbered(const char* sql) {
    std::string out;
    int n = 0;
    for (const char* p = sql; *p; ++p) {
        if (*p == '?')
            out += "$" + std::to_string(++n);
        else
            out.push_back(*p);
    }
    return out;
}

// At least one connection is allowed whatever the caller passes; with a most_ of 0, lease would
// wait forever.
PostgresServerStore::PostgresServerStore(const std::string& connection, int connections)
    : text_(connection), most_(std::max(1, connections)) {
    try {
        // The first connection goes straight into the pool and is counted by hand, so that migrate
        // can lease it like any other call.
        idle_.push_back(std::make_unique<Connection>(text_));
        open_ = 1;
        migrate();
    } catch (const StoreError&) {
        // Already a StoreError from lease or runAs: passed on as it is, so the "postgresql: "
        // prefix is not added twice.
        throw;
    } catch (const std::exception& e) {
        throw StoreError(std::string("postgresql: ") + e.what());
    }
    startGroupCommits();
}

// Defined here, where Connection is a complete type, because destroying the pooled unique_ptrs has
// to delete it.
PostgresServerStore::~PostgresServerStore() = default;

// An idle connection, or a new one while fewer than the most are open (`fresh`: always a new
// one, for the try after a broken connection); waits while all are out.
std::unique_ptr<PostgresServerStore::Connection> PostgresServerStore::lease(bool fresh) {
    std::unique_lock lock(poolMutex_);
    if (fresh) {
        // The idle ones most likely broke with the one that did: they go too.
        open_ -= static_cast<int>(idle_.size());
        // These connections close while the lock is held. They were taken off open_ just above, so
        // their places can be filled by new ones.
        idle_.clear();
    }
    // A fresh lease ignores idle connections and needs a free place; an ordinary one takes either.
    // With most_ at 4, three leased and none idle, open_ is 3 and the caller goes on to connect;
    // with four leased it sleeps until giveBack.
    poolFree_.wait(lock, [&] { return (!fresh && !idle_.empty()) || open_ < most_; });
    if (!fresh && !idle_.empty()) {
        // Taken from the back, where giveBack puts them, so the connection used last is used again
        // first.
        std::unique_ptr<Connection> c = std::move(idle_.back());
        idle_.pop_back();
        return c;
    }
    // The place is claimed before the lock is released. Connecting is slow and happens unlocked,
    // and without the claim other threads could pass most_ in the meantime.
    ++open_;
    lock.unlock();
    try {
        return std::make_unique<Connection>(text_);
    } catch (const std::exception& e) {
        // Returns the claimed place and wakes a waiter; otherwise each failed connect would shrink
        // the pool for good.
        giveBack(nullptr);
        throw StoreError(std::string("postgresql: ") + e.what());
    }
}

// Back to the pool; none (a broken one dropped) leaves its place for a new one.
void PostgresServerStore::giveBack(std::unique_ptr<Connection> c) {
    {
        std::lock_guard lock(poolMutex_);
        // A connection that libpqxx reports closed is dropped rather than pooled, and its place is
        // freed just as for a null pointer.
        if (c && c->link.is_open())
            idle_.push_back(std::move(c));
        else
            --open_;
    }
    // One connection or one place became free, so one waiter is woken, after the lock is released
    // so that it need not block on it at once.
    poolFree_.notify_one();
}

namespace {

// A single read needs no BEGIN and COMMIT around it: one round trip instead of three.
template <class Tx>
struct Opened {
    explicit Opened(pqxx::connection& link) : tx(link) {}
    void commit() { tx.commit(); }
    Tx tx;
};
// A nontransaction opens no transaction block, so each statement takes effect by itself and there
// is nothing left to commit. The empty commit lets runAs treat both kinds alike.
template <>
struct Opened<pqxx::nontransaction> {
    explicit Opened(pqxx::connection& link) : tx(link) {}
    void commit() {}
    pqxx::nontransaction tx;
};

}  // namespace

// The usual way to the database: everything the body executes commits together or not at all. The
// body must return a value, since runAs stores its result; bodies with nothing to report return 0.
template <class F>
auto PostgresServerStore::run(F&& body) {
    return runAs<pqxx::work>(std::forward<F>(body));
}

// For bodies with a single read. Several statements here would each see the database at a
// different moment, and a write could not be rolled back by a later failure.
template <class F>
auto PostgresServerStore::readAlone(F&& body) {
    return runAs<pqxx::nontransaction>(std::forward<F>(body));
}

// One transaction on a pooled connection; libpqxx's errors become StoreErrors.
template <class Tx, class F>
auto PostgresServerStore::runAs(F&& body) {
    // Two attempts at most. The second happens only after a broken connection and runs the body
    // again from the start, so a body should assign its captured results rather than add to them.
    for (int attempt = 0;; ++attempt) {
        // Outside the try on purpose: when no connection can be opened there is none to give back,
        // and lease has already thrown a StoreError and settled the count.
        std::unique_ptr<Connection> c = lease(attempt > 0);
        try {
            // The transaction ends before its connection goes back: another request may take
            // the connection the moment it is back.
            auto result = [&] {
                // If the body or the commit throws, leaving this scope destroys the transaction
                // and rolls it back before a catch below returns the connection.
                Opened<Tx> opened(c->link);
                auto r = body(opened.tx);
                opened.commit();
                return r;
            }();
            giveBack(std::move(c));
            return result;
        } catch (const pqxx::broken_connection& e) {
            // The broken connection is not pooled; giving back null only frees its place. On the
            // first attempt the loop then asks for a fresh lease, which also throws out the idle
            // connections.
            giveBack(nullptr);
            // One new connection and one more try: the database may have restarted.
            if (attempt > 0) throw StoreError(std::string("postgresql: ") + e.what());
        } catch (const StoreError&) {
            // The body's own StoreError passes unchanged. The connection itself is still usable,
            // so it returns to the pool.
            giveBack(std::move(c));
            throw;
        } catch (const pqxx::sql_error& e) {
            giveBack(std::move(c));
            // SQLSTATE 53100 is PostgreSQL's disk_full; it gets its own type so that callers can
            // tell a full disk from other failures.
            if (e.sqlstate() == "53100") throw StoreFull(std::string("postgresql: ") + e.what());
            throw StoreError(std::string("postgresql: ") + e.what());
        } catch (const std::exception& e) {
            giveBack(std::move(c));
            throw StoreError(std::string("postgresql: ") + e.what());
        }
    }
}

// The ingest's and the scores' writes: many requests' rows in one transaction.
void PostgresServerStore::startGroupCommits() {
    // Groups commit side by side on all connections but one, which is left for the reads: a
    // group waits on the database's round trips, not on this process.
    writes_ = std::make_unique<GroupCommit<pqxx::transaction_base>>(
        [this](const std::function<void(pqxx::transaction_base&)>& body) {
            // The whole group shares this one transaction, so a failing statement undoes the rows
            // of each request in it, and a retry after a broken connection replays the entire
            // group.
            run([&](pqxx::work& w) {
                body(w);
                return 0;
            });
        },
        std::max(1, most_ - 1));
}

// Brings the database up to the last step. The pending steps and their schema_migrations rows
// share one transaction, and PostgreSQL rolls back table changes as well, so a failing statement
// leaves the schema as it was.
void PostgresServerStore::migrate() {
    run([](pqxx::work& w) {
        // Processes starting together take their turn; the second sees the steps applied.
        w.exec("SELECT pg_advisory_xact_lock(7165022)");
        // This table has to exist before the version can be read, and no numbered step creates it.
        // It is made after the lock, so two starting processes do not create it at once.
        w.exec(
            "CREATE TABLE IF NOT EXISTS schema_migrations (version INTEGER PRIMARY KEY,"
            " applied_at BIGINT NOT NULL)");
        // An empty table gives 0 through COALESCE, so a new database runs the steps from 1 on. The
        // read must follow the lock: a process that waited then sees what the other one committed.
        int at = w.exec("SELECT COALESCE(MAX(version), 0) FROM schema_migrations")[0][0].as<int>();
        for (const Migration& m : migrations()) {
            if (m.version <= at) continue;
            for (const char* sql : m.statements) w.exec(sql);
            // Recorded in the same transaction as the step's statements, so a version is never
            // stored without its tables.
            w.exec_params(
                "INSERT INTO schema_migrations (version, applied_at) VALUES ($1,"
                " EXTRACT(EPOCH FROM now())::BIGINT)",
                m.version);
        }
        return 0;
    });
}

int PostgresServerStore::schemaVersion() {
    return run([](pqxx::work& w) {
        return w.exec("SELECT COALESCE(MAX(version), 0) FROM schema_migrations")[0][0].as<int>();
    });
}

// An unknown document gives an empty list, not an error.
std::vector<SettingEntry> PostgresServerStore::settings(std::string_view document) {
    return readAlone([&](pqxx::transaction_base& w) {
        std::vector<SettingEntry> out;
        for (const auto& row : w.exec_params(
                 "SELECT key, value FROM setting WHERE document = $1 ORDER BY key", str(document)))
            out.push_back({row[0].as<std::string>(), row[1].as<std::string>()});
        return out;
    });
}

// Adds the key or replaces its value, leaving the document's other keys alone. Unlike saveSettings
// it writes no setting_version row.
void PostgresServerStore::putSetting(std::string_view document, const SettingEntry& entry) {
    run([&](pqxx::work& w) {
        w.exec_params(
            "INSERT INTO setting (document, key, value) VALUES ($1, $2, $3)"
            " ON CONFLICT (document, key) DO UPDATE SET value = excluded.value",
            str(document), entry.key, entry.json);
        return 0;
    });
}

// Replaces a document's settings as a whole and files the given body as its next version,
// returning that number. Both happen in one transaction, so the live settings and the history
// cannot part ways if a statement fails.
int PostgresServerStore::saveSettings(std::string_view document,
                                      const std::vector<SettingEntry>& entries,
                                      std::string_view body, std::string_view who,
                                      std::int64_t now) {
    return run([&](pqxx::work& w) {
        // Two team members saving at once: the second waits and takes the next number.
        w.exec_params("SELECT pg_advisory_xact_lock(7165023, hashtext($1))", str(document));
        // Keys absent from entries disappear with this delete. A key listed twice in entries would
        // break the primary key and fail the save, which also brings the deleted rows back.
        w.exec_params("DELETE FROM setting WHERE document = $1", str(document));
        for (const SettingEntry& e : entries)
            w.exec_params("INSERT INTO setting (document, key, value) VALUES ($1, $2, $3)",
                          str(document), e.key, e.json);
        // A document's first save gets version 1; with 1 to 3 stored the next is 4. The lock above
        // keeps two saves from computing the same number.
        int version = w.exec_params(
                           "SELECT COALESCE(MAX(version), 0) + 1 FROM setting_version"
                           " WHERE document = $1",
                           str(document))[0][0]
                          .as<int>();
        w.exec_params(
            "INSERT INTO setting_version (document, version, body, who, at)"
            " VALUES ($1, $2, $3, $4, $5)",
            str(document), version, str(body), str(who), now);
        return version;
    });
}

// Newest version first, at most count of them.
std::vector<SettingsVersion> PostgresServerStore::settingsHistory(std::string_view document,
                                                                  int count) {
    return run([&](pqxx::work& w) {
        std::vector<SettingsVersion> out;
        for (const auto& row :
             w.exec_params("SELECT version, body, who, at FROM setting_version WHERE document = $1"
                           " ORDER BY version DESC LIMIT $2",
                           str(document), count))
            out.push_back({row[0].as<int>(), row[1].as<std::string>(), row[2].as<std::string>(),
                           row[3].as<std::int64_t>()});
        return out;
    });
}

std::optional<SettingsVersion> PostgresServerStore::settingsVersion(std::string_view document,
                                                                    int version) {
    return run([&](pqxx::work& w) -> std::optional<SettingsVersion> {
        pqxx::result r = w.exec_params(
            "SELECT version, body, who, at FROM setting_version WHERE document = $1"
            " AND version = $2",
            str(document), version);
        if (r.empty()) return std::nullopt;
        return SettingsVersion{r[0][0].as<int>(), r[0][1].as<std::string>(),
                               r[0][2].as<std::string>(), r[0][3].as<std::int64_t>()};
    });
}

// The highest version number is the current text; the time it was added plays no part. Empty until
// addLevelText has stored one.
std::optional<LevelTextVersion> PostgresServerStore::currentLevelText() {
    return run([](pqxx::work& w) -> std::optional<LevelTextVersion> {
        pqxx::result r = w.exec(
            "SELECT version, body, sha256, added_at FROM level_text"
            " ORDER BY version DESC LIMIT 1");
        if (r.empty()) return std::nullopt;
        return LevelTextVersion{r[0][0].as<int>(), r[0][1].as<std::string>(),
                                r[0][2].as<std::string>(), r[0][3].as<std::int64_t>()};
    });
}

int PostgresServerStore::addLevelText(std::string_view body, std::string_view sha256,
                                      std::int64_t now) {
    return run([&](pqxx::work& w) {
        // EXCLUSIVE mode holds off other writers but still lets plain reads through, so two
        // uploads cannot both compute the same next version while currentLevelText keeps working.
        w.exec("LOCK TABLE level_text IN EXCLUSIVE MODE");
        int version =
            w.exec("SELECT COALESCE(MAX(version), 0) + 1 FROM level_text")[0][0].as<int>();
        w.exec_params(
            "INSERT INTO level_text (version, body, sha256, added_at)"
            " VALUES ($1, $2, $3, $4)",
            version, str(body), str(sha256), now);
        return version;
    });
}

std::optional<VideoInfo> PostgresServerStore::video(std::string_view name) {
    return run([&](pqxx::work& w) -> std::optional<VideoInfo> {
        pqxx::result r = w.exec_params(
            "SELECT name, sha256, size, added_at FROM video WHERE name = $1", str(name));
        if (r.empty()) return std::nullopt;
        return VideoInfo{r[0][0].as<std::string>(), r[0][1].as<std::string>(),
                         r[0][2].as<std::int64_t>(), r[0][3].as<std::int64_t>()};
    });
}

// Keyed by name: storing a name again overwrites its hash, size and time, and no earlier entry is
// kept.
void PostgresServerStore::putVideo(const VideoInfo& info) {
    run([&](pqxx::work& w) {
        w.exec_params(
            "INSERT INTO video (name, sha256, size, added_at) VALUES ($1, $2, $3, $4)"
            " ON CONFLICT (name) DO UPDATE SET sha256 = excluded.sha256,"
            " size = excluded.size, added_at = excluded.added_at",
            info.name, info.sha256, info.size, info.addedAt);
        return 0;
    });
}

// Returns the one key that processes on this database share, creating it on first use. The usual
// case ends at the first SELECT.
std::string PostgresServerStore::serverKey() {
    return run([](pqxx::work& w) {
        pqxx::result r = w.exec("SELECT value FROM server_key WHERE name = 'install'");
        if (!r.empty()) return r[0][0].as<std::string>();
        // The first process to ask makes it; the others read that one.
        w.exec_params(
            "INSERT INTO server_key (name, value) VALUES ('install', $1)"
            " ON CONFLICT (name) DO NOTHING",
            randomHex(32));
        // Read back rather than returning the value just generated: if another process inserted
        // first, the insert did nothing and the stored key is the other one.
        return w.exec("SELECT value FROM server_key WHERE name = 'install'")[0][0]
            .as<std::string>();
    });
}

// True only the first time an install is seen. A repeat hits the conflict, affects 0 rows and
// leaves the original first_seen in place.
bool PostgresServerStore::addInstall(std::string_view installId, std::int64_t now) {
    return run([&](pqxx::work& w) {
        return w.exec_params(
                    "INSERT INTO install (install_id, first_seen) VALUES ($1, $2)"
                    " ON CONFLICT (install_id) DO NOTHING",
                    str(installId), now)
                   .affected_rows() == 1;
    });
}

std::optional<std::int64_t> PostgresServerStore::installSince(std::string_view installId) {
    return readAlone([&](pqxx::transaction_base& w) -> std::optional<std::int64_t> {
        pqxx::result r =
            w.exec_params("SELECT first_seen FROM install WHERE install_id = $1", str(installId));
        if (r.empty()) return std::nullopt;
        return r[0][0].as<std::int64_t>();
    });
}

// Counts an install's tries in a window and records this one. With tries at 10, 50 and 90, since
// 40 and now 100, the one at 10 is deleted, 2 is returned and 100 is added. The new try is
// recorded whatever the caller decides from the count.
int PostgresServerStore::recordSubmission(std::string_view installId, std::int64_t since,
                                          std::int64_t now) {
    return run([&](pqxx::work& w) {
        // Two processes counting the same install at once must not both see room.
        w.exec_params("SELECT pg_advisory_xact_lock(hashtext($1))", str(installId));
        w.exec_params("DELETE FROM submission WHERE install_id = $1 AND at < $2", str(installId),
                      since);
        int before = w.exec_params("SELECT COUNT(*) FROM submission WHERE install_id = $1",
                                   str(installId))[0][0]
                         .as<int>();
        w.exec_params("INSERT INTO submission (install_id, at) VALUES ($1, $2)", str(installId),
                      now);
        return before;
    });
}

// Keeps the best score per board and install. With 500 stored, 400 or another 500 changes nothing,
// so the time stays that of the first 500; 600 replaces both score and time.
void PostgresServerStore::putScore(std::string_view board, std::string_view installId,
                                   std::int64_t score, std::int64_t at) {
    run([&](pqxx::work& w) {
        w.exec_params(
            "INSERT INTO score (board, install_id, score, at) VALUES ($1, $2, $3, $4)"
            " ON CONFLICT (board, install_id) DO UPDATE SET score = excluded.score,"
            " at = excluded.at WHERE excluded.score > score.score",
            str(board), str(installId), score, at);
        return 0;
    });
}

Store::ScoreTry PostgresServerStore::submitScore(std::string_view board, std::string_view installId,
                                                 std::int64_t score, std::int64_t at,
                                                 std::int64_t since, std::int64_t now, int limit,
                                                 bool allowed) {
    // Filled in by reference from the body below, so writes_->run must not return before the body
    // has finished. The body assigns the whole value, so running it again leaves no trace of the
    // earlier attempt.
    ScoreTry out;
    writes_->run(
        [&](pqxx::transaction_base& w) {
            out = storeSubmission(w, board, installId, score, at, since, now, limit, allowed);
        },
        std::string(installId));
    return out;
}

// Records the try, keeps the score if it may and works out the rank, using the caller's
// transaction. PostgreSQL runs the writing parts of a WITH to the end even when nothing reads
// them, so pruned and added take effect although the final SELECT never names them. All parts
// share one snapshot: counted does not see the row from added, and filters by time itself because
// the deletes are not visible to it.
Store::ScoreTry PostgresServerStore::storeSubmission(pqxx::transaction_base& w,
                                                     std::string_view board,
                                                     std::string_view installId, std::int64_t score,
                                                     std::int64_t at, std::int64_t since,
                                                     std::int64_t now, int limit, bool allowed) {
    ScoreTry out;
    // Two processes counting the same install at once must not both see room: the lock comes
    // before the statement that counts, so that statement's snapshot has the other's rows.
    w.exec_params("SELECT pg_advisory_xact_lock(hashtext($1))", str(installId));
    // The rest in one round trip. Its parts see the rows as they were when it began (the
    // transaction's earlier writes included): the count is of the tries in the window (needing
    // no more than `limit` rows), the score is kept only under the limit, and the best is the
    // one just kept or, when the kept one was higher, the kept one.
    pqxx::result r = w.exec_params(
        "WITH pruned AS (DELETE FROM submission WHERE install_id = $1 AND at < $2),"
        " counted AS (SELECT COUNT(*) AS n FROM (SELECT 1 FROM submission"
        "  WHERE install_id = $1 AND at >= $2 LIMIT $3::bigint) s),"
        " added AS (INSERT INTO submission (install_id, at) VALUES ($1, $4::bigint)),"
        " put AS (INSERT INTO score (board, install_id, score, at)"
        "  SELECT $5::text, $1::text, $6::bigint, $7::bigint"
        "  WHERE $8::boolean AND (SELECT n FROM counted) < $3::bigint"
        "  ON CONFLICT (board, install_id) DO UPDATE SET score = excluded.score,"
        "  at = excluded.at WHERE excluded.score > score.score RETURNING score, at),"
        " best AS (SELECT score, at FROM put UNION ALL SELECT score, at FROM score"
        "  WHERE board = $5 AND install_id = $1 AND NOT EXISTS (SELECT 1 FROM put))"
        " SELECT (SELECT n FROM counted), b.score, b.at, (SELECT COUNT(*) FROM score o"
        "  WHERE o.board = $5 AND o.score > b.score) + 1"
        " FROM (SELECT 1) one LEFT JOIN best b ON true",
        str(installId), since, static_cast<std::int64_t>(limit), now, str(board), score, at,
        allowed);
    // The count excludes this try: with a limit of 3, two earlier tries pass and three do not. The
    // refused try was still recorded by added. This check precedes the one for allowed, so too
    // many tries wins when both apply.
    if (r[0][0].as<std::int64_t>() >= limit) {
        out.result = ScoreResult::TooMany;
        return out;
    }
    // The score was not stored, as put requires allowed, but the try counts towards the window.
    // The result keeps the value ScoreTry starts with.
    if (!allowed) return out;
    // The LEFT JOIN returns a row even when best is empty, with NULL in these columns; mine then
    // stays unset. The rank is one more than the number of strictly higher scores, so the
    // install's own older row is never counted against it.
    if (!r[0][1].is_null())
        out.mine = RankedScore{std::string(installId), r[0][1].as<std::int64_t>(),
                               r[0][2].as<std::int64_t>(), r[0][3].as<int>()};
    out.result = ScoreResult::Taken;
    return out;
}

// Equal scores share a rank and the next rank skips ahead: 900, 700, 700, 500 rank 1, 2, 2, 4.
// Among equals the earlier time is listed first. The rank is counted over the whole board, not
// just the rows returned.
std::vector<RankedScore> PostgresServerStore::topScores(std::string_view board, int count) {
    return run([&](pqxx::work& w) {
        std::vector<RankedScore> out;
        for (const auto& row :
             w.exec_params("SELECT install_id, score, at, (SELECT COUNT(*) FROM score b"
                           " WHERE b.board = a.board AND b.score > a.score) + 1"
                           " FROM score a WHERE board = $1 ORDER BY score DESC, at ASC LIMIT $2",
                           str(board), count))
            out.push_back({row[0].as<std::string>(), row[1].as<std::int64_t>(),
                           row[2].as<std::int64_t>(), row[3].as<int>()});
        return out;
    });
}

// Uses the same rank rule as topScores, so an install sees the same number in both. Empty when it
// has no score on this board.
std::optional<RankedScore> PostgresServerStore::scoreOf(std::string_view board,
                                                        std::string_view installId) {
    return run([&](pqxx::work& w) -> std::optional<RankedScore> {
        pqxx::result r = w.exec_params(
            "SELECT install_id, score, at, (SELECT COUNT(*) FROM score b"
            " WHERE b.board = a.board AND b.score > a.score) + 1"
            " FROM score a WHERE board = $1 AND install_id = $2",
            str(board), str(installId));
        if (r.empty()) return std::nullopt;
        return RankedScore{r[0][0].as<std::string>(), r[0][1].as<std::int64_t>(),
                           r[0][2].as<std::int64_t>(), r[0][3].as<int>()};
    });
}

// Stores a batch once per key and tells whether it was new, so a client may send the same batch
// again without doubling its events.
bool PostgresServerStore::addAnalyticsBatch(std::string_view key, std::string_view installId,
                                            const std::vector<std::string>& lines,
                                            std::int64_t now) {
    bool fresh = false;
    writes_->run(
        [&](pqxx::transaction_base& w) { fresh = storeBatch(w, key, installId, lines, now); },
        std::string(key));
    return fresh;
}

bool PostgresServerStore::storeBatch(pqxx::transaction_base& w, std::string_view key,
                                     std::string_view installId,
                                     const std::vector<std::string>& lines, std::int64_t now) {
    // Claiming the key comes first and decides the rest: one affected row means the batch is new,
    // none means it is already there and its lines are not written again. The claim and the lines
    // share a transaction, so a key cannot stay behind without its events.
    bool fresh = w.exec_params(
                      "INSERT INTO analytics_batch (batch_key, install_id,"
                      " received_at, events) VALUES ($1, $2, $3, $4)"
                      " ON CONFLICT (batch_key) DO NOTHING",
                      str(key), str(installId), now, static_cast<std::int64_t>(lines.size()))
                     .affected_rows() == 1;
    if (!fresh) return false;
    // Every line in one statement (one round trip): the key once, each line a parameter, the
    // numbers written in (they are ours, not the request's).
    std::string sql = "INSERT INTO analytics_event (batch_key, seq, line) VALUES ";
    std::vector<std::string> params;
    params.reserve(lines.size() + 1);
    params.emplace_back(key);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i) sql += ", ";
        // Line i gets seq i and parameter i + 2, because $1 is the key and parameters count from
        // 1. Two lines give ($1, 0, $2), ($1, 1, $3), so the pushes into params must follow the
        // same order.
        sql += "($1, " + std::to_string(i) + ", $" + std::to_string(i + 2) + ")";
        params.push_back(lines[i]);
    }
    w.exec_params(sql, pqxx::prepare::make_dynamic_params(params));
    return true;
}

std::int64_t PostgresServerStore::analyticsEventCount() {
    return run([](pqxx::work& w) {
        return w.exec("SELECT COUNT(*) FROM analytics_event")[0][0].as<std::int64_t>();
    });
}

// Visits the lines of batches received at or after since, by batch time and then in the order they
// were sent within a batch. The visitor runs while this connection is leased, so a store call made
// from it needs a second one from the pool.
void PostgresServerStore::forEachAnalyticsLine(std::int64_t since, const AnalyticsVisitor& visit) {
    run([&](pqxx::work& w) {
        for (const auto& row : w.exec_params(
                 "SELECT b.install_id, b.received_at, e.line FROM analytics_batch b"
                 " JOIN analytics_event e ON e.batch_key = b.batch_key WHERE b.received_at >= $1"
                 " ORDER BY b.received_at, b.batch_key, e.seq",
                 since))
            visit(std::string_view(row[0].c_str(), row[0].size()), row[1].as<std::int64_t>(),
                  std::string_view(row[2].c_str(), row[2].size()));
        return 0;
    });
}

// Empty until a password has been set. The table's CHECK allows only the row with id 1.
std::optional<std::string> PostgresServerStore::adminPasswordHash() {
    return run([](pqxx::work& w) -> std::optional<std::string> {
        pqxx::result r = w.exec("SELECT password_hash FROM admin WHERE id = 1");
        if (r.empty()) return std::nullopt;
        return r[0][0].as<std::string>();
    });
}

void PostgresServerStore::setAdminPasswordHash(std::string_view hash) {
    run([&](pqxx::work& w) {
        w.exec_params(
            "INSERT INTO admin (id, password_hash) VALUES (1, $1)"
            " ON CONFLICT (id) DO UPDATE SET password_hash = excluded.password_hash",
            str(hash));
        // A new password ends every session made under the old one.
        w.exec("DELETE FROM team_session");
        return 0;
    });
}

void PostgresServerStore::addSession(std::string_view tokenHash, std::string_view csrf,
                                     std::int64_t expiresAt, std::string_view who) {
    run([&](pqxx::work& w) {
        w.exec_params(
            "INSERT INTO team_session (token_hash, csrf, expires_at, who) VALUES ($1, $2, $3, $4)",
            str(tokenHash), str(csrf), expiresAt, str(who));
        return 0;
    });
}

// Finds a session that has not expired. It goes through run rather than readAlone because it also
// deletes.
std::optional<Store::Session> PostgresServerStore::session(std::string_view tokenHash,
                                                           std::int64_t now) {
    return run([&](pqxx::work& w) -> std::optional<Session> {
        // Clears out all expired sessions, not just the one asked for, so the SELECT needs no time
        // check. A session with expires_at 100 is found at 99 and gone at 100.
        w.exec_params("DELETE FROM team_session WHERE expires_at <= $1", now);
        pqxx::result r = w.exec_params(
            "SELECT csrf, expires_at, who FROM team_session WHERE token_hash = $1", str(tokenHash));
        if (r.empty()) return std::nullopt;
        return Session{r[0][0].as<std::string>(), r[0][1].as<std::int64_t>(),
                       r[0][2].as<std::string>()};
    });
}

// Removing a token that is not there is no error; the DELETE simply matches nothing.
void PostgresServerStore::removeSession(std::string_view tokenHash) {
    run([&](pqxx::work& w) {
        w.exec_params("DELETE FROM team_session WHERE token_hash = $1", str(tokenHash));
        return 0;
    });
}

// Counts the login attempts since the given time, from all callers together, then adds this one.
// The result leaves the new attempt out: the first in a window gets 0.
int PostgresServerStore::recordLoginAttempt(std::int64_t since, std::int64_t now) {
    return run([&](pqxx::work& w) {
        // The count covers the whole table, so the whole table is locked; otherwise two attempts
        // at once could both read the same number.
        w.exec("LOCK TABLE login_attempt IN EXCLUSIVE MODE");
        w.exec_params("DELETE FROM login_attempt WHERE at < $1", since);
        int before = w.exec("SELECT COUNT(*) FROM login_attempt")[0][0].as<int>();
        w.exec_params("INSERT INTO login_attempt (at) VALUES ($1)", now);
        return before;
    });
}

namespace {

// The plots' figures in one statement ($1 the first batch time, $2 the days joined by commas),
// each line's values taken by one json_to_record and kept as their JSON text (json, not jsonb:
// it reads faster here and converts no number); rows tagged p (players of a day), a (ad events
// of a day by action), f (installs whose furthest level it is) and m (a level's median moves).
// A whole number is told by its text, which a string's quotes or an object's brace never
// match. A line holding an escaped NUL, which PostgreSQL cannot turn into text, is passed over
// before it is read.
constexpr const char* kFigures =
    "WITH raw AS (SELECT b.install_id AS install, b.received_at AS at, e.line::json AS j"
    " FROM analytics_batch b JOIN analytics_event e ON e.batch_key = b.batch_key"
    " WHERE b.received_at >= $1 AND strpos(e.line, '\\u0000') = 0),"
    " fields AS (SELECT r.install, r.at, x.* FROM raw r, json_to_record(r.j) AS"
    " x(\"time\" json, kind json, action json, level json, moves json)"
    " WHERE json_typeof(r.j) = 'object'),"
    " dated AS (SELECT install, kind::text AS kind, action, level, moves,"
    " CASE WHEN json_typeof(\"time\") = 'string' AND \"time\"::text ~ "
    "'^\"[0-9]{4}-[0-9]{2}-[0-9]{2}'"
    " THEN substr(\"time\"::text, 2, 10)"
    " ELSE to_char(to_timestamp(at) AT TIME ZONE 'UTC', 'YYYY-MM-DD') END AS day FROM fields),"
    " base AS MATERIALIZED (SELECT install, day, kind,"
    " CASE WHEN kind = '\"ad\"' THEN CASE WHEN json_typeof(action) = 'string'"
    " THEN substr(action #>> '{}', 1, 32) ELSE '?' END"
    " WHEN kind = '\"level\"' AND json_typeof(action) = 'string' THEN action #>> '{}' END"
    " AS action,"
    " CASE WHEN kind = '\"level\"' AND level::text ~ '^-?[0-9]{1,18}$'"
    " THEN level::text::bigint END AS level,"
    " CASE WHEN kind = '\"level\"' AND moves::text ~ '^-?[0-9]{1,18}$'"
    " THEN moves::text::bigint END AS moves"
    " FROM dated WHERE day = ANY (string_to_array($2, ','))),"
    " lv AS (SELECT * FROM base WHERE level BETWEEN 1 AND 100000)"
    " SELECT 'p', day, '', COUNT(DISTINCT install), 0::float8, 0 FROM base GROUP BY day"
    " UNION ALL SELECT 'a', day, action, COUNT(*), 0::float8, 0 FROM base"
    " WHERE kind = '\"ad\"' GROUP BY day, action"
    " UNION ALL SELECT 'f', '', '', far, COUNT(*)::float8, 0 FROM"
    " (SELECT MAX(level) AS far FROM lv GROUP BY install) f GROUP BY far"
    " UNION ALL SELECT 'm', '', '', level, AVG(moves)::float8, (MAX(c) % 2)::int FROM"
    " (SELECT level, moves, ROW_NUMBER() OVER (PARTITION BY level ORDER BY moves) AS n,"
    " COUNT(*) OVER (PARTITION BY level) AS c FROM lv"
    " WHERE action = 'pass' AND moves BETWEEN 0 AND 2147483647) m"
    " WHERE n IN ((c + 1) / 2, (c + 2) / 2) GROUP BY level";

}  // namespace

// Fetches the figures for the given days with one statement and sorts its tagged rows into four
// lists. An event's day is the date its own time begins with, or else the UTC day its batch
// arrived. Furthest levels and medians also use only events from the listed days, and only levels
// 1 to 100000.
AnalyticsFigures PostgresServerStore::analyticsFigures(std::int64_t since,
                                                       const std::vector<std::string>& days) {
    std::string dayList;
    // Joined by commas for string_to_array to split again in the query, so a day must not contain
    // one. No days at all gives an empty array, which matches no event.
    for (const std::string& d : days) dayList += (dayList.empty() ? "" : ",") + d;
    return run([&](pqxx::work& w) {
        AnalyticsFigures out;
        for (const auto& row : w.exec_params(kFigures, since, dayList)) {
            const std::string tag = row[0].as<std::string>();
            // The columns mean different things per tag, and those a tag does not use hold
            // fillers. Counts sit in the fourth column for p and a; for f the fourth is the level
            // and the count is in the fifth, sent as a float because the UNION's columns must
            // share a type. The last branch takes whatever is left, so a new tag needs its own
            // branch before it.
            if (tag == "p")
                out.players.push_back({row[1].as<std::string>(), "", row[3].as<std::int64_t>()});
            else if (tag == "a")
                out.ads.push_back({row[1].as<std::string>(), row[2].as<std::string>(),
                                   row[3].as<std::int64_t>()});
            else if (tag == "f")
                out.furthest.push_back(
                    {row[3].as<int>(), static_cast<std::int64_t>(row[4].as<double>())});
            else
                out.medianMoves.push_back(
                    {row[3].as<int>(), row[4].as<double>(), row[5].as<int>() == 1});
        }
        // The statement has no final ORDER BY, so PostgreSQL may return the rows in any order; the
        // sort has to wait until the last one is in.
        out.sortByLevel();
        return out;
    });
}

}  // namespace tb::server
