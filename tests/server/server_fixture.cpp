// The running-server fixture and a raw socket for requests no client library would send.
#include "tests/server/server_fixture.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "server/content.h"

namespace tb::server {

RunningServer::RunningServer(ServerOptions options, const TempDir* folder) {
    if (!folder) {
        own_ = std::make_unique<TempDir>("tipbox-server");
        folder = own_.get();
    }
    dataDir_ = folder->path();
    store_ = std::make_unique<SqliteServerStore>(folder->file("store.sqlite"));
    seedDefaults(*store_, folder->file("videos"), clock.load());
    options.dataDir = dataDir_;
    options.logRequests = false;
    if (!options.now) options.now = [this] { return clock.load(); };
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

}  // namespace tb::server
