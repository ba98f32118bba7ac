// What both web kits (curl on the desktop, fetch in the browser) share: header limits and
// trimming, and a request that has failed before it started.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "platform/web.h"

namespace tb::webkit {

// Headers beyond this are not an answer a game needs.
inline constexpr std::size_t kMaxHeaderBytes = 256 * 1024;

inline std::string trim(std::string_view s) {
    std::size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r' || s[b] == '\n')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r' || s[e - 1] == '\n'))
        --e;
    return std::string(s.substr(b, e - b));
}

// A connection error, already complete, for a request that could not be started.
inline std::shared_ptr<WebRequest> failedAtOnce(std::string url, std::string why) {
    auto request = std::make_shared<WebRequest>(std::move(url));
    WebResponse r;
    r.outcome = WebOutcome::ConnectionError;
    r.error = std::move(why);
    request->complete(std::move(r));
    return request;
}

}  // namespace tb::webkit
