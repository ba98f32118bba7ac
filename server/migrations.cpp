// The schema steps. Append new steps; never edit one that has shipped.
#include "server/migrations.h"

namespace tb::server {

// Supplies the schema as an ordered list of numbered steps, each a version with the SQL statements
// that bring a database up to it. PostgresServerStore::migrate walks the list from the top and
// skips versions at or below the highest one recorded, so a database at 2 runs steps 3 and 4.
// Versions must therefore rise down the list, and a step may rely on tables from earlier ones, as
// step 4 alters the team_session table that step 3 creates.
const std::vector<Migration>& migrations() {
    // Built once, on the first call, and kept until the program ends, so the returned reference
    // stays good for callers. Adjacent literals join into a single statement; the space that opens
    // a continuation keeps the words apart.
    static const std::vector<Migration> all = {
        {1,
         {
             "CREATE TABLE setting (document TEXT NOT NULL, key TEXT NOT NULL, value TEXT NOT NULL,"
             " PRIMARY KEY (document, key))",
             "CREATE TABLE level_text (version INTEGER PRIMARY KEY, body TEXT NOT NULL,"
             " sha256 TEXT NOT NULL, added_at BIGINT NOT NULL)",
             "CREATE TABLE video (name TEXT PRIMARY KEY, sha256 TEXT NOT NULL,"
             " size BIGINT NOT NULL, added_at BIGINT NOT NULL)",
         }},
        {2,
         {
             "CREATE TABLE server_key (name TEXT PRIMARY KEY, value TEXT NOT NULL)",
             "CREATE TABLE install (install_id TEXT PRIMARY KEY, first_seen BIGINT NOT NULL)",
             "CREATE TABLE submission (install_id TEXT NOT NULL, at BIGINT NOT NULL)",
             "CREATE INDEX submission_by_install ON submission (install_id, at)",
             "CREATE TABLE score (board TEXT NOT NULL, install_id TEXT NOT NULL,"
             " score BIGINT NOT NULL, at BIGINT NOT NULL, PRIMARY KEY (board, install_id))",
             "CREATE INDEX score_by_rank ON score (board, score)",
             "CREATE TABLE analytics_batch (batch_key TEXT PRIMARY KEY, install_id TEXT NOT NULL,"
             " received_at BIGINT NOT NULL, events INTEGER NOT NULL)",
             "CREATE TABLE analytics_event (batch_key TEXT NOT NULL, seq INTEGER NOT NULL,"
             " line TEXT NOT NULL, PRIMARY KEY (batch_key, seq))",
         }},
        {3,
         {
             "CREATE TABLE admin (id INTEGER PRIMARY KEY CHECK (id = 1),"
             " password_hash TEXT NOT NULL)",
             "CREATE TABLE team_session (token_hash TEXT PRIMARY KEY, csrf TEXT NOT NULL,"
             " expires_at BIGINT NOT NULL)",
             "CREATE TABLE login_attempt (at BIGINT NOT NULL)",
         }},
        {4,
         {
             "ALTER TABLE team_session ADD COLUMN who TEXT NOT NULL DEFAULT ''",
             "CREATE TABLE setting_version (document TEXT NOT NULL, version INTEGER NOT NULL,"
             " body TEXT NOT NULL, who TEXT NOT NULL, at BIGINT NOT NULL,"
             " PRIMARY KEY (document, version))",
         }},
    };
    return all;
}

}  // namespace tb::server
