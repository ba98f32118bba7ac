// The schema steps. Append new steps; never edit one that has shipped.
#include "server/migrations.h"

namespace tb::server {

const std::vector<Migration>& migrations() {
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
    };
    return all;
}

}  // namespace tb::server
