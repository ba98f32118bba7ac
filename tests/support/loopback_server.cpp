// Loopback HTTP server: cpp-httplib for answers, delays and stalls; a bare socket for drops.
#include "tests/support/loopback_server.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace tb {

namespace {

// Plays scripted HTTP replies on two loopback ports and logs the requests it sees. The httplib
// handler records a request, looks its reply up by path and acts out the reply's mode, while a
// second thread with a bare socket reads a request head, logs it and closes. url() is what sends a
// client to one port or the other. The test and the server threads share the replies and the log
// under one mutex, and a stop flag with a condition variable cuts waits short so that the
// destructor can join.
bool equalNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Only binds; the constructor calls listen() on the descriptor it gets back. Port 0 lets the
// kernel choose a free port, which getsockname() then reads back. On failure it returns -1, with
// `port` untouched and no descriptor left open.
int listenOnLoopback(int& port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        ::close(fd);
        return -1;
    }
    port = ntohs(addr.sin_port);
    return fd;
}

}  // namespace

// A repeated header gives the first one stored; nullopt tells an absent header from one sent
// empty.
std::optional<std::string> LoopbackRequest::header(std::string_view name) const {
    for (const auto& h : headers)
        if (equalNoCase(h.first, name)) return h.second;
    return std::nullopt;
}

LoopbackServer::LoopbackServer() : server_(std::make_unique<httplib::Server>()) {
    // Bounds how long an idle kept-alive connection can occupy a worker thread.
    server_->set_keep_alive_timeout(1);
    server_->Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
        LoopbackRequest seen;
        seen.method = req.method;
        seen.path = req.path;
        for (const auto& h : req.headers) seen.headers.emplace_back(h.first, h.second);
        // Logged before the lookup and the delay, so a request that ends in 404, 503 or a stall
        // still counts.
        record(std::move(seen));

        auto reply = replyFor(req.path);
        if (!reply) {
            res.status = 404;
            res.set_content("no reply set for " + req.path, "text/plain");
            return;
        }
        // A stop during the delay ends it with 503; a zero delay skips the wait and this check.
        if (reply->delay.count() > 0 && !sleepUnlessStopping(reply->delay)) {
            res.status = 503;
            return;
        }
        res.status = reply->status;
        for (const auto& h : reply->headers) res.set_header(h.first, h.second);
        if (reply->mode == LoopbackReply::Mode::Stall) {
            // An empty body would announce length 0 and the client would take the answer as
            // complete, so 1024 bytes are promised instead.
            std::size_t length = reply->body.empty() ? 1024 : reply->body.size();
            res.set_content_provider(length, reply->contentType,
                                     [this](std::size_t, std::size_t, httplib::DataSink&) {
                                         // Headers are out; send nothing until the server stops.
                                         sleepUnlessStopping(std::chrono::seconds(60));
                                         // Reached when the server stops or after 60 seconds,
                                         // whichever comes first; false makes httplib give up the
                                         // response.
                                         return false;
                                     });
        } else if (reply->mode == LoopbackReply::Mode::Trickle) {
            // httplib calls the provider after this handler has returned and `reply` is gone, so
            // the body lives in a shared pointer the lambda holds.
            auto body = std::make_shared<std::string>(reply->body);
            const auto every = reply->every;
            res.set_content_provider(
                body->size(), reply->contentType,
                [this, body, every](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                    // Waits before each byte, and httplib calls again with the next offset: 5
                    // bytes at 100 ms take about half a second.
                    if (offset >= body->size() || !sleepUnlessStopping(every)) return false;
                    sink.write(body->data() + offset, 1);
                    return true;
                });
        } else if (reply->mode == LoopbackReply::Mode::Cut) {
            auto body = std::make_shared<std::string>(reply->body);
            res.set_content_provider(
                body->size(), reply->contentType,
                [body](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                    // With 10 bytes, the call at offset 0 sends 5 and returns true, and the call
                    // at offset 5 sends nothing and returns false. A body of one byte has half 0,
                    // so none of it is sent.
                    std::size_t half = body->size() / 2;
                    if (offset < half) sink.write(body->data() + offset, half - offset);
                    return offset < half;  // false closes the connection
                });
        } else if (reply->chunked) {
            auto body = std::make_shared<std::string>(reply->body);
            res.set_chunked_content_provider(
                reply->contentType, [body](std::size_t offset, httplib::DataSink& sink) {
                    if (offset < body->size()) {
                        std::size_t n = std::min<std::size_t>(16384, body->size() - offset);
                        sink.write(body->data() + offset, n);
                    }
                    // For 40000 bytes the calls come at 0, 16384 and 32768; the last writes 7232
                    // and ends the body. An empty body ends on the first call.
                    if (offset + 16384 >= body->size()) sink.done();
                    return true;
                });
        } else {
            res.set_content(reply->body, reply->contentType);
        }
    });

    // Binding here, before the thread starts, makes the port known by the time the constructor
    // returns.
    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("loopback server: cannot bind 127.0.0.1");
    serverThread_ = std::thread([this] { server_->listen_after_bind(); });
    // Waits about two seconds at most, since httplib's stop() acts only on a running server and an
    // earlier call would leave join() hanging.
    for (int i = 0; i < 2000 && !server_->is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));

    dropSocket_ = listenOnLoopback(dropPort_);
    if (dropSocket_ < 0 || ::listen(dropSocket_, 16) != 0) {
        // A throwing constructor runs no destructor, and destroying a joinable thread terminates
        // the process, so the server thread is ended here.
        stopping_ = true;
        server_->stop();
        serverThread_.join();
        throw std::runtime_error("loopback server: cannot listen on 127.0.0.1");
    }
    // Started in the constructor body because the loop uses mutex_, stopping_ and requests_, which
    // are declared after the thread member.
    dropThread_ = std::thread([this] { runDropListener(); });
}

LoopbackServer::~LoopbackServer() {
    {
        // Setting the flag under the mutex keeps a waiter from testing it, missing the notify and
        // then sleeping its full time.
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    // Must come before the joins: a stalled handler could otherwise hold its worker for up to 60
    // seconds.
    stoppingCv_.notify_all();
    server_->stop();
    if (serverThread_.joinable()) serverThread_.join();
    if (dropThread_.joinable()) dropThread_.join();
    // Closed only after the drop thread has ended, since that thread polls this descriptor.
    if (dropSocket_ >= 0) ::close(dropSocket_);
}

bool LoopbackServer::sleepUnlessStopping(std::chrono::milliseconds d) {
    std::unique_lock<std::mutex> lock(mutex_);
    // The wait releases the mutex, so other handlers go on meanwhile. If the stop flag is already
    // set it returns false at once, even for a zero wait.
    return !stoppingCv_.wait_for(lock, d, [this] { return stopping_.load(); });
}

void LoopbackServer::on(const std::string& path, LoopbackReply reply) {
    std::lock_guard<std::mutex> lock(mutex_);
    replies_[path] = std::move(reply);
}

std::optional<LoopbackReply> LoopbackServer::replyFor(const std::string& path) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = replies_.find(path);
    if (it == replies_.end()) return std::nullopt;
    // A copy, so the handler can wait and stream without the mutex, which sleepUnlessStopping()
    // locks again, and a later on() cannot change a reply in progress.
    return it->second;
}

std::string LoopbackServer::url(std::string_view path) const {
    std::string p(path);
    // Replies are keyed without the query: "/a?x=1" is looked up as "/a", but the returned address
    // keeps "?x=1".
    std::string bare = p.substr(0, p.find('?'));
    int port = port_;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = replies_.find(bare);
        if (it != replies_.end() && it->second.mode == LoopbackReply::Mode::Drop) port = dropPort_;
    }
    return "http://127.0.0.1:" + std::to_string(port) + p;
}

void LoopbackServer::record(LoopbackRequest request) {
    std::lock_guard<std::mutex> lock(mutex_);
    requests_.push_back(std::move(request));
}

std::vector<LoopbackRequest> LoopbackServer::requests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

std::size_t LoopbackServer::requestCount(std::string_view path) const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::size_t n = 0;
    for (const auto& r : requests_)
        if (r.path == path) ++n;
    return n;
}

void LoopbackServer::runDropListener() {
    while (!stopping_) {
        pollfd p{dropSocket_, POLLIN, 0};
        // The 20 ms limit lets the loop notice stopping_. Connections are handled one at a time;
        // others wait in the listen backlog.
        if (::poll(&p, 1, 20) <= 0) continue;
        int c = ::accept4(dropSocket_, nullptr, nullptr, SOCK_CLOEXEC);
        if (c < 0) continue;
        // Read the request (for the log), then close without a word.
        std::string head;
        char buf[4096];
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        // Ends at the blank line after the headers, at the size limit, after two seconds or on
        // stop, so a silent client cannot block the thread for long.
        while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536 &&
               std::chrono::steady_clock::now() < deadline && !stopping_) {
            pollfd q{c, POLLIN, 0};
            if (::poll(&q, 1, 20) <= 0) continue;
            ssize_t n = ::recv(c, buf, sizeof buf, 0);
            if (n <= 0) break;
            head.append(buf, static_cast<std::size_t>(n));
        }
        LoopbackRequest seen;
        std::size_t lineEnd = head.find("\r\n");
        std::string line = head.substr(0, lineEnd);
        std::size_t sp1 = line.find(' ');
        std::size_t sp2 = sp1 == std::string::npos ? sp1 : line.find(' ', sp1 + 1);
        // "GET /a?x=1 HTTP/1.1" has spaces at 3 and 10, giving target "/a?x=1" and path "/a". A
        // malformed line leaves method and path empty, yet is still logged.
        if (sp2 != std::string::npos) {
            seen.method = line.substr(0, sp1);
            std::string target = line.substr(sp1 + 1, sp2 - sp1 - 1);
            seen.path = target.substr(0, target.find('?'));
        }
        std::size_t pos = lineEnd == std::string::npos ? head.size() : lineEnd + 2;
        while (pos < head.size()) {
            std::size_t end = head.find("\r\n", pos);
            // Stops at the blank line, or at a last line cut off before its line end, which is
            // dropped.
            if (end == std::string::npos || end == pos) break;
            std::string h = head.substr(pos, end - pos);
            std::size_t colon = h.find(':');
            if (colon != std::string::npos) {
                std::size_t v = h.find_first_not_of(' ', colon + 1);
                seen.headers.emplace_back(h.substr(0, colon),
                                          v == std::string::npos ? "" : h.substr(v));
            }
            pos = end + 2;
        }
        // Logged before the close, so a client that sees the drop can already find its request in
        // requests().
        record(std::move(seen));
        ::close(c);
    }
}

std::string LoopbackServer::closedPortUrl(std::string_view path) {
    // A port bound and never listened on refuses connections. The socket is kept for the rest
    // of the process (and bound without SO_REUSEADDR), so no other test, in this process or
    // beside it, can be handed that port while a request still counts on its refusal.
    int port = 0;
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd >= 0) {
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0) {
            // If the socket cannot be made or bound, the port in the returned address stays 0.
            port = ntohs(addr.sin_port);
            static std::mutex held;
            static std::vector<int> kept;
            std::lock_guard<std::mutex> lock(held);
            kept.push_back(fd);
        } else {
            ::close(fd);
        }
    }
    return "http://127.0.0.1:" + std::to_string(port) + std::string(path);
}

}  // namespace tb
