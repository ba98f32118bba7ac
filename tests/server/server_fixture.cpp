// The running-server fixture and a raw socket for requests no client library would send.
#include "tests/server/server_fixture.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <pqxx/pqxx>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "server/content.h"
#include "server/crypto.h"
#include "server/postgres_store.h"

namespace tb::server {

namespace {

std::string postgresFolder() {
    const char* dir = std::getenv("TIPBOX_TEST_POSTGRES");
    return dir && *dir ? dir : "";
}

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::string text(std::istreambuf_iterator<char>(in), {});
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
}

// Without PostgreSQL's programs the suite's PostgreSQL run says why and skips every test.
class PostgresOrSkip : public ::testing::Environment {
  public:
    void SetUp() override {
        const std::string dir = postgresFolder();
        if (dir.empty()) return;
        const std::string skip = readFile(dir + "/skip");
        if (!skip.empty()) {
            // ctest reads this line as a skip (the environment's skip alone prints none).
            std::printf("[  SKIPPED ] PostgreSQL: %s\n", skip.c_str());
            GTEST_SKIP() << "PostgreSQL: " << skip;
        }
        if (readFile(dir + "/connection").empty())
            FAIL() << "PostgreSQL: the fixture left no connection in " << dir;
    }
};
[[maybe_unused]] ::testing::Environment* const kPostgresOrSkip =
    ::testing::AddGlobalTestEnvironment(new PostgresOrSkip);

}  // namespace

const char* testStoreKind() {
    return postgresFolder().empty() ? "sqlite" : "postgresql";
}

std::unique_ptr<Store> openTestStore(const TempDir& folder) {
    const std::string dir = postgresFolder();
    if (dir.empty()) return std::make_unique<SqliteServerStore>(folder.file("store.sqlite"));
    const std::string admin = readFile(dir + "/connection");
    const std::string name = "t" + sha256Hex(folder.path()).substr(0, 20);
    {
        pqxx::connection c(admin);
        pqxx::nontransaction w(c);
        if (w.exec_params("SELECT 1 FROM pg_database WHERE datname = $1", name).empty()) {
            try {
                w.exec("CREATE DATABASE " + name);  // the name is hex digits made here
            } catch (const pqxx::sql_error&) {
                // A second server on the same folder made it at the same moment.
            }
        }
    }
    std::string conn = admin;
    conn.replace(conn.find("dbname=postgres"), 15, "dbname=" + name);
    return std::make_unique<PostgresServerStore>(conn);
}

RunningServer::RunningServer(ServerOptions options, const TempDir* folder) {
    if (!folder) {
        own_ = std::make_unique<TempDir>("tipbox-server");
        folder = own_.get();
    }
    dataDir_ = folder->path();
    store_ = openTestStore(*folder);
    seedDefaults(*store_, folder->file("videos"), clock.load());
    options.dataDir = dataDir_;
    options.logRequests = false;
    if (!options.now) options.now = [this] { return clock.load(); };
    // The suite changes the store under the server and asks again at once: no document cache
    // unless a test asks for one with a time of its own.
    if (options.documentCacheMs == ServerOptions{}.documentCacheMs) options.documentCacheMs = 0;
    live_ = std::make_unique<LiveServer>(*store_, std::move(options));
    port_ = live_->bind("127.0.0.1", 0);
    EXPECT_GT(port_, 0) << live_->error();
    thread_ = std::thread([this] { live_->run(); });
    // The listening socket is open once bound, so a request now waits for the loop.
}

RunningServer::~RunningServer() {
    live_->stop();
    if (thread_.joinable()) thread_.join();
}

httplib::Client RunningServer::client() const {
    httplib::Client c("127.0.0.1", port_);
    c.set_connection_timeout(5, 0);
    c.set_read_timeout(5, 0);
    return c;
}

std::string rawExchange(int port, const std::string& bytes) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return {};
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    timeval tv{2, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    std::string out;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
        // No half-close: the library takes a closed read side for a gone client.
        ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        char buf[4096];
        ssize_t n;
        while ((n = ::recv(fd, buf, sizeof buf, 0)) > 0)
            out.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return out;
}

std::string tokenOf(const httplib::Result& res) {
    if (!res) return {};
    const std::string set = res->get_header_value("Set-Cookie");
    const std::string head = std::string(kSessionCookie) + "=";
    if (set.rfind(head, 0) != 0) return {};
    return set.substr(head.size(), set.find(';') - head.size());
}

}  // namespace tb::server
