// A scriptable HTTP server on 127.0.0.1 for tests, on its own threads, stopped when destroyed.
//
//   LoopbackServer server;
//   server.on("/time", LoopbackReply::answer("ok").withHeader("Date", "Fri, 18 Dec 2026 00:49:28
//   GMT")); web.get(server.url("/time"));
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace httplib {
class Server;
}

namespace tb {

struct LoopbackReply {
    enum class Mode {
        Answer,  // status, headers, body
        Stall,   // status and headers (announcing the body's length, 1024 when empty), then nothing
        Drop,    // the connection is closed without an answer
        Cut,     // status and headers announcing the whole body, half of it, then the close
        Trickle,  // status and headers announcing the whole body, then one byte per `every`
    };
    int status = 200;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    std::chrono::milliseconds delay{0};  // before answering
    std::chrono::milliseconds every{0};  // Trickle: the wait before each byte
    Mode mode = Mode::Answer;
    bool chunked = false;  // send the body chunked, without a Content-Length
    std::string contentType = "application/octet-stream";

    static LoopbackReply answer(std::string body = {}, int status = 200) {
        LoopbackReply r;
        r.body = std::move(body);
        r.status = status;
        return r;
    }
    static LoopbackReply stall(std::string body = {}) {
        LoopbackReply r = answer(std::move(body));
        r.mode = Mode::Stall;
        return r;
    }
    static LoopbackReply cut(std::string body) {
        LoopbackReply r = answer(std::move(body));
        r.mode = Mode::Cut;
        return r;
    }
    // A server that never stops sending and never finishes: a byte per `every`.
    static LoopbackReply trickle(std::string body, std::chrono::milliseconds every) {
        LoopbackReply r = answer(std::move(body));
        r.mode = Mode::Trickle;
        r.every = every;
        return r;
    }
    static LoopbackReply drop() {
        LoopbackReply r;
        r.mode = Mode::Drop;
        return r;
    }
    LoopbackReply withHeader(std::string name, std::string value) const {
        LoopbackReply r = *this;
        r.headers.emplace_back(std::move(name), std::move(value));
        return r;
    }
    LoopbackReply withDelay(std::chrono::milliseconds d) const {
        LoopbackReply r = *this;
        r.delay = d;
        return r;
    }
    LoopbackReply asChunked() const {
        LoopbackReply r = *this;
        r.chunked = true;
        return r;
    }
};

struct LoopbackRequest {
    std::string method;
    std::string path;
    std::vector<std::pair<std::string, std::string>> headers;
    std::optional<std::string> header(std::string_view name) const;
};

class LoopbackServer {
  public:
    LoopbackServer();
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    // The reply for a path (without query). Paths without a reply get 404. Set a Drop reply
    // before asking for its url(): dropped connections are served on a port of their own.
    void on(const std::string& path, LoopbackReply reply);
    std::string url(std::string_view path) const;
    int port() const { return port_; }

    std::vector<LoopbackRequest> requests() const;
    std::size_t requestCount(std::string_view path) const;

    // An address on 127.0.0.1 where nothing listens.
    static std::string closedPortUrl(std::string_view path = "/");

  private:
    std::optional<LoopbackReply> replyFor(const std::string& path) const;
    void record(LoopbackRequest request);
    void runDropListener();
    // Sleeps up to `d`; returns early (false) when the server is stopping.
    bool sleepUnlessStopping(std::chrono::milliseconds d);

    std::unique_ptr<httplib::Server> server_;
    std::thread serverThread_;
    int port_ = -1;

    int dropSocket_ = -1;
    int dropPort_ = -1;
    std::thread dropThread_;

    mutable std::mutex mutex_;
    std::condition_variable stoppingCv_;
    std::atomic<bool> stopping_{false};
    std::map<std::string, LoopbackReply, std::less<>> replies_;
    std::vector<LoopbackRequest> requests_;
};

}  // namespace tb
