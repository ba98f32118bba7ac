// A tipbox-server on 127.0.0.1 (a free port) over a SQLite store in a temp folder, for tests.
#pragma once

#include <httplib.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "server/live_server.h"
#include "server/sqlite_store.h"
#include "tests/support/temp_dir.h"

namespace tb::server {

// The store the suite runs on: a SQLite file in `folder`, or, when TIPBOX_TEST_POSTGRES names
// the throw-away cluster's folder, a database of its own in that PostgreSQL (one per folder,
// so two servers on one folder share it).
std::unique_ptr<Store> openTestStore(const TempDir& folder);
// "sqlite" or "postgresql".
const char* testStoreKind();

// An install id of the form the game sends.
inline constexpr const char* kInstall = "0123456789abcdef0123456789abcdef";

// The session token from a login answer's Set-Cookie, or empty.
std::string tokenOf(const httplib::Result& res);

class RunningServer {
  public:
    // A fresh store with the defaults; `folder` shares one data folder between two servers.
    explicit RunningServer(ServerOptions options = {}, const TempDir* folder = nullptr);
    ~RunningServer();

    httplib::Client client() const;
    const std::string& url() const { return live_->publicUrl(); }
    int port() const { return port_; }
    Store& store() { return *store_; }
    const std::string& dataDir() const { return dataDir_; }
    LiveServer& live() { return *live_; }
    std::atomic<std::int64_t> clock{1798000000};  // 2026-12-23, unix seconds

  private:
    std::unique_ptr<TempDir> own_;
    std::string dataDir_;
    std::unique_ptr<Store> store_;
    std::unique_ptr<LiveServer> live_;
    std::thread thread_;
    int port_ = -1;
};

// Sends raw bytes to 127.0.0.1:port and returns what came back before the close (or 2 s
// without a byte).
std::string rawExchange(int port, const std::string& bytes);

}  // namespace tb::server
