// The key-value store in one SQLite file (tipbox.db) in the persistent data folder.
#pragma once

#include <map>
#include <set>
#include <string>

#include "platform/log.h"
#include "platform/store.h"

struct sqlite3;
struct sqlite3_stmt;

namespace tb {

// Every set is committed at once (WAL). Reads come from a copy kept in memory, so a failed
// write loses nothing during the run: it is retried with the next write or flush().
// A file that is damaged or not a database is moved aside (tipbox.db.corrupt-<time>) and
// play starts from defaults; a folder that cannot hold the file leaves the store in memory.
// A value read as another kind than it was stored with is converted when that loses nothing;
// otherwise it is moved aside under its key + ".corrupt-<time>", logged with its key, and the
// default is read.
// A write waits up to 100 ms for a lock another process holds; at exit what is still owed is
// retried for Options::exitRetryMs, and anything that still cannot be written is logged as
// an error naming its keys.
class SqliteStore : public Store {
  public:
    static constexpr const char* kFileName = "tipbox.db";

    struct Options {
        // true: each commit waits for the disk (survives a power cut, slower); false: each
        // commit survives the app being killed, and the disk is synced at checkpoints.
        bool syncEachWrite = false;
        // At exit, writes still owed (the file was locked by another process) are retried
        // for this long; what still fails is named in an error line.
        int exitRetryMs = 3000;
    };

    SqliteStore(const std::string& folder, Log* log = nullptr);
    SqliteStore(const std::string& folder, Log* log, Options options);
    ~SqliteStore() override;
    SqliteStore(const SqliteStore&) = delete;
    SqliteStore& operator=(const SqliteStore&) = delete;

    // False when the store fell back to memory (nothing is kept after the run).
    bool persistent() const { return db_ != nullptr; }
    const std::string& path() const { return path_; }
    // Where a damaged file was moved at open; empty when none was.
    const std::string& movedAsidePath() const { return movedAside_; }

    int getInt(std::string_view key, int def = 0) const override;
    float getFloat(std::string_view key, float def = 0.0f) const override;
    std::string getString(std::string_view key, std::string_view def = {}) const override;
    void setInt(std::string_view key, int value) override;
    void setFloat(std::string_view key, float value) override;
    void setString(std::string_view key, std::string_view value) override;
    bool hasKey(std::string_view key) const override;
    void deleteKey(std::string_view key) override;
    void deleteAll() override;
    void flush() override;
    // One transaction: all of the changes reach the file, or (on a failed write) all are owed.
    void apply(const StoreChanges& changes) override;

  private:
    enum class OpenResult { Ok, Damaged, Failed };

    void open(const std::string& folder);
    OpenResult tryOpen(std::string& why);
    bool loadRows(std::string& why);
    void closeDb();
    void moveAside();
    void put(std::string_view key, StoreValue value);
    template <typename T>
    T read(std::string_view key, T def);
    void keepAside(const std::string& key, const char* wanted);
    bool exec(const char* sql);
    bool writeKey(const std::string& key);
    bool writeDeleteAll();
    void noteWrite(bool ok, const std::string* key);
    void retryPending();
    void retryAtExit();

    Log* log_;
    Options options_;
    std::string path_;
    std::string movedAside_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* remove_ = nullptr;
    std::map<std::string, StoreValue, std::less<>> values_;
    // Keys whose last write did not reach the file; their state in values_ is what is owed.
    std::set<std::string, std::less<>> pending_;
    bool pendingDeleteAll_ = false;
    bool failing_ = false;
    std::string lastError_;
};

}  // namespace tb
