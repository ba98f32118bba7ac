// Web GET requests that complete on the frame loop: outcome, status, body and headers.
//
//   auto request = web().get(url);
//   co_await until([&] { return request->done(); });
//   if (request->response().outcome == WebOutcome::Success) ...
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tb {

enum class WebOutcome {
    InProgress,
    Success,
    // No answer: refused, unreachable, timed out, dropped, cancelled, or not an http(s) address.
    ConnectionError,
    ProtocolError,        // an answer with an HTTP error status (>= 400), or too many redirects
    DataProcessingError,  // an answer that could not be taken: body over the cap, bad encoding
};

inline const char* webOutcomeName(WebOutcome outcome) {
    switch (outcome) {
        case WebOutcome::InProgress:
            return "in progress";
        case WebOutcome::Success:
            return "success";
        case WebOutcome::ConnectionError:
            return "connection error";
        case WebOutcome::ProtocolError:
            return "protocol error";
        case WebOutcome::DataProcessingError:
            return "data processing error";
    }
    return "unknown";
}

inline bool webAsciiEqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// True for an absolute http or https address with a host and no spaces or control
// characters. Only such addresses are fetched or opened.
inline bool isWebAddress(std::string_view url) {
    if (url.size() > 8192) return false;
    std::size_t schemeEnd = url.find("://");
    if (schemeEnd == std::string_view::npos) return false;
    std::string_view scheme = url.substr(0, schemeEnd);
    if (!webAsciiEqualNoCase(scheme, "http") && !webAsciiEqualNoCase(scheme, "https")) return false;
    for (char c : url)
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) return false;
    std::string_view rest = url.substr(schemeEnd + 3);
    std::size_t hostEnd = rest.find_first_of("/?#");
    std::string_view authority = rest.substr(0, hostEnd);
    std::size_t at = authority.rfind('@');
    std::string_view host = at == std::string_view::npos ? authority : authority.substr(at + 1);
    return !host.empty() && host[0] != ':';
}

// The address without user info, query or fragment: safe to write into a log.
inline std::string webAddressForLog(std::string_view url) {
    std::size_t cut = url.find_first_of("?#");
    std::string_view base = url.substr(0, cut);
    std::size_t schemeEnd = base.find("://");
    std::string out;
    if (schemeEnd != std::string_view::npos) {
        std::size_t authorityStart = schemeEnd + 3;
        std::size_t pathStart = base.find('/', authorityStart);
        std::string_view authority = base.substr(authorityStart, pathStart == std::string_view::npos
                                                                     ? std::string_view::npos
                                                                     : pathStart - authorityStart);
        std::size_t at = authority.rfind('@');
        out.append(base.substr(0, authorityStart));
        out.append(at == std::string_view::npos ? authority : authority.substr(at + 1));
        if (pathStart != std::string_view::npos) out.append(base.substr(pathStart));
    } else {
        out.append(base);
    }
    if (cut != std::string_view::npos) out.append("?...");
    if (out.size() > 300) out = out.substr(0, 300) + "...";
    return out;
}

struct WebResponse {
    WebOutcome outcome = WebOutcome::InProgress;
    long status = 0;  // the HTTP status of the final answer; 0 when there was none
    std::string body;
    // The final answer's headers in arrival order (after redirects, only the last answer's).
    std::vector<std::pair<std::string, std::string>> headers;
    std::string error;  // what went wrong, for the log; empty on success

    // The first header of that name; names are compared without regard to case.
    std::optional<std::string> header(std::string_view name) const {
        for (const auto& h : headers)
            if (webAsciiEqualNoCase(h.first, name)) return h.second;
        return std::nullopt;
    }
};

// Bounds that keep every request finite.
struct WebOptions {
    static constexpr long kDefaultTotalTimeoutMs = 30000;

    long connectTimeoutMs = 10000;
    // Given up when slower than lowSpeedBytesPerSecond for lowSpeedSeconds in a row.
    long lowSpeedBytesPerSecond = 1;
    long lowSpeedSeconds = 15;
    // The whole request, from get() to its last byte; past it the request is cancelled (a
    // connection error) and logged. Every request has one: 0 or less stands for the default.
    long totalTimeoutMs = kDefaultTotalTimeoutMs;
    // More time for a larger answer: this many ms per MiB of the length the answer announces
    // (of maxBodyBytes while none is announced), added to totalTimeoutMs.
    long totalTimeoutMsPerMiB = 0;
    std::size_t maxBodyBytes = 8u * 1024u * 1024u;
    long maxRedirects = 5;

    // The overall deadline in ms for an answer that announces `announcedBytes` (negative: none
    // announced yet, so the cap is allowed for).
    long deadlineMs(long long announcedBytes = -1) const {
        long long total = totalTimeoutMs > 0 ? totalTimeoutMs : kDefaultTotalTimeoutMs;
        if (totalTimeoutMsPerMiB > 0) {
            long long cap = static_cast<long long>(maxBodyBytes);
            long long bytes = announcedBytes < 0 || announcedBytes > cap ? cap : announcedBytes;
            const long long mib = 1024 * 1024;
            total += static_cast<long long>(totalTimeoutMsPerMiB) * ((bytes + mib - 1) / mib);
        }
        return total > 0x7fffffffLL ? 0x7fffffffL : static_cast<long>(total);
    }
    // Set: a POST of this body instead of a GET (uploads to the game's own server).
    std::optional<std::string> postBody;
    std::string contentType = "application/json";
    // Extra request headers; one holding a line break or a colon in its name is not sent.
    std::vector<std::pair<std::string, std::string>> headers;
};

// A header that can go on a request as it stands.
inline bool webHeaderSendable(const std::string& name, const std::string& value) {
    if (name.empty() || name.find_first_of(":\r\n") != std::string::npos) return false;
    return value.find_first_of("\r\n") == std::string::npos;
}

// One GET. Shared by the caller and the web kit; either may let go first.
class WebRequest {
  public:
    explicit WebRequest(std::string url) : url_(std::move(url)) {}
    virtual ~WebRequest() = default;
    WebRequest(const WebRequest&) = delete;
    WebRequest& operator=(const WebRequest&) = delete;

    const std::string& url() const { return url_; }
    bool done() const { return response_.outcome != WebOutcome::InProgress; }
    bool cancelled() const { return cancelled_; }
    const WebResponse& response() const { return response_; }

    // Ends the request now as a connection error ("cancelled"); the kit lets go of the
    // transfer at its next poll. Harmless when already done.
    void cancel() {
        if (done()) return;
        cancelled_ = true;
        WebResponse r;
        r.outcome = WebOutcome::ConnectionError;
        r.error = "cancelled";
        response_ = std::move(r);
    }

    // For web kits: the one completion. Ignored once done (cancelled requests stay cancelled).
    void complete(WebResponse response) {
        if (done()) return;
        if (response.outcome == WebOutcome::InProgress)
            response.outcome = WebOutcome::ConnectionError;
        response_ = std::move(response);
    }

  private:
    std::string url_;
    WebResponse response_;
    bool cancelled_ = false;
};

// Requests run in the background of the frame loop: poll() is called once per frame, never
// blocks, and completes the requests that have finished.
class Web {
  public:
    virtual ~Web() = default;
    // Never throws; an address that is not http or https ends at once as a connection error.
    virtual std::shared_ptr<WebRequest> get(std::string url, WebOptions options = {}) = 0;
    virtual void poll() = 0;
    virtual std::size_t inFlight() const = 0;
};

}  // namespace tb
