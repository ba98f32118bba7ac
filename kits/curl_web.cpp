// libcurl multi transfers: bounded in time and size, http(s) only, certificates checked.
#include "kits/curl_web.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <mutex>

#include "kits/web_common.h"

#ifndef TIPBOX_VERSION
// Runs web requests through one libcurl multi handle on the caller's thread: get() sets up an easy
// handle and queues it as a Transfer, and poll() lets libcurl move whatever bytes are ready.
// During that, libcurl calls back into onHeader and onBody, which fill the Transfer's response and
// raise a flag when a cap is passed. A transfer that ends goes through finish(), which turns
// curl's code and those flags into an outcome, logs it and completes the request, and then through
// release(), which drops the handle. Cancelled requests skip finish(). Nothing advances between
// calls to poll().
#define TIPBOX_VERSION "0"
#endif

namespace tb {

namespace {

using webkit::failedAtOnce;
using webkit::kMaxHeaderBytes;
using webkit::trim;

// libcurl's global setup has to come before its other calls; call_once keeps it to one run per
// process, however many CurlWeb objects are made and on whichever threads.
void globalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

// libcurl holds raw pointers to this object, its error buffer and its header list while the
// request runs. It therefore lives behind a unique_ptr, so its address stays the same when
// transfers_ grows or loses an element.
struct CurlWeb::Transfer {
    std::shared_ptr<WebRequest> request;
    CURL* easy = nullptr;
    WebOptions options;
    WebResponse response;
    std::size_t headerBytes = 0;
    // The deadline counts from here, when get() makes the transfer, so time spent resolving and
    // connecting is part of it.
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    long long announcedBytes = -1;  // the final answer's Content-Length; -1 while none
    // The two cap flags tell finish() which callback stopped the transfer; libcurl itself reports
    // the same write error for both.
    bool bodyOverCap = false;
    bool headersOverCap = false;
    long deadlinePassed = 0;  // set when poll() gave it up: the deadline in ms
    curl_slist* requestHeaders = nullptr;  // freed with the transfer
    char errorText[CURL_ERROR_SIZE] = {};

    // Frees the header list alone. The easy handle has to be cleaned up before this runs, because
    // libcurl uses the list without copying it.
    ~Transfer() { curl_slist_free_all(requestHeaders); }

    // The cap is tested before appending, so the body never grows past it: with a cap of 1000 and
    // 900 bytes held, a chunk of 100 is taken and one of 101 is refused whole.
    static size_t onBody(char* data, size_t size, size_t count, void* user) {
        auto* t = static_cast<Transfer*>(user);
        size_t len = size * count;
        if (t->response.body.size() + len > t->options.maxBodyBytes) {
            t->bodyOverCap = true;
            return 0;  // ends the transfer with a write error
        }
        try {
            t->response.body.append(data, len);
        } catch (...) {
            // An exception must not unwind through libcurl's C frames, so a failed append ends the
            // transfer through the return value.
            t->bodyOverCap = true;
            return 0;
        }
        return len;
    }

    // libcurl passes one complete header line per call, including status lines and the blank line
    // at the end. Any return other than len aborts the transfer, so lines that are merely skipped
    // still return len.
    static size_t onHeader(char* data, size_t size, size_t count, void* user) {
        auto* t = static_cast<Transfer*>(user);
        size_t len = size * count;
        t->headerBytes += len;
        if (t->headerBytes > kMaxHeaderBytes) {
            t->headersOverCap = true;
            return 0;
        }
        try {
            std::string_view line(data, len);
            if (line.size() >= 5 && line.substr(0, 5) == "HTTP/") {
                // A new answer (after a redirect or an interim 1xx): only the last one counts.
                t->response.headers.clear();
                // The new answer gets a full header allowance of its own, counted from its status
                // line, and the length announced by the answer it replaces is forgotten.
                t->headerBytes = len;
                t->announcedBytes = -1;
                return len;
            }
            if (!line.empty() && (line[0] == ' ' || line[0] == '\t')) {
                // An old-style folded continuation of the previous header.
                if (!t->response.headers.empty()) {
                    // "X-A: one" followed by a line "  two" is kept as the single value "one two".
                    std::string more = trim(line);
                    if (!more.empty()) t->response.headers.back().second += " " + more;
                }
                return len;
            }
            std::size_t colon = line.find(':');
            if (colon == std::string_view::npos || colon == 0)
                return len;  // blank line ends a block
            t->response.headers.emplace_back(trim(line.substr(0, colon)),
                                             trim(line.substr(colon + 1)));
            if (webAsciiEqualNoCase(t->response.headers.back().first, "content-length")) {
                const std::string& v = t->response.headers.back().second;
                // Only a whole, non-negative number counts: "120" gives 120, while "12a" leaves
                // end on the "a" and is ignored. An empty value also leaves end on the terminator,
                // hence the separate test for it.
                char* end = nullptr;
                long long n = std::strtoll(v.c_str(), &end, 10);
                if (end && *end == '\0' && !v.empty() && n >= 0) t->announcedBytes = n;
            }
        } catch (...) {
            t->headersOverCap = true;
            return 0;
        }
        return len;
    }
};

CurlWeb::CurlWeb(Log* log, std::string userAgent)
    : log_(log),
      userAgent_(userAgent.empty() ? std::string("Tipbox/") + TIPBOX_VERSION
                                   : std::move(userAgent)) {
    globalInit();
    // A null multi_ is a state the object can stay in: get() then fails each request at once and
    // poll() returns without doing anything.
    multi_ = curl_multi_init();
    if (!multi_ && log_) log_->error("web: libcurl could not start; every request will fail");
}

// Each easy handle leaves the multi handle before it is cleaned up, and the multi handle goes
// last, as libcurl requires. Completing the requests matters because callers share ownership of
// them and may still be waiting for an outcome.
CurlWeb::~CurlWeb() {
    for (auto& t : transfers_) {
        curl_multi_remove_handle(static_cast<CURLM*>(multi_), t->easy);
        curl_easy_cleanup(t->easy);
        WebResponse r;
        r.outcome = WebOutcome::ConnectionError;
        r.error = "shut down";
        t->request->complete(std::move(r));
    }
    transfers_.clear();
    if (multi_) curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

// Problems are reported through the returned request, by way of failedAtOnce, instead of an
// exception. Until the handle has joined multi_, each failure return after curl_easy_init has to
// clean it up itself.
std::shared_ptr<WebRequest> CurlWeb::get(std::string url, WebOptions options) {
    try {
        if (!isWebAddress(url)) {
            if (log_)
                log_->info("web: refused " + webAddressForLog(url) +
                           ": only http and https addresses are fetched");
            return failedAtOnce(std::move(url), "only http and https addresses are fetched");
        }
        if (!multi_) return failedAtOnce(std::move(url), "web is not available");

        auto t = std::make_unique<Transfer>();
        // Takes a copy of url, because the failure returns further down still move from it.
        t->request = std::make_shared<WebRequest>(url);
        t->options = options;
        CURL* e = curl_easy_init();
        if (!e) return failedAtOnce(std::move(url), "out of transfer handles");
        t->easy = e;

        // Only the address and the protocol limits decide ok: if one of these were not applied,
        // the request could go somewhere it must not, so it is not started.
        bool ok = curl_easy_setopt(e, CURLOPT_URL, url.c_str()) == CURLE_OK;
        // Only http and https, also where a redirect points.
#if LIBCURL_VERSION_NUM >= 0x075500
        ok = ok && curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK;
        ok = ok && curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https") == CURLE_OK;
#else
        // Older libcurl has only this bit-mask form of the two limits; newer versions deprecate it
        // in favour of the strings.
        ok = ok && curl_easy_setopt(e, CURLOPT_PROTOCOLS, long(CURLPROTO_HTTP | CURLPROTO_HTTPS)) ==
                       CURLE_OK;
        ok = ok && curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS,
                                    long(CURLPROTO_HTTP | CURLPROTO_HTTPS)) == CURLE_OK;
#endif
        curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
        curl_easy_setopt(e, CURLOPT_PRIVATE, t.get());
        // Keeps libcurl from using signals for its timeouts, which would interfere with the rest
        // of the process.
        curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorText);
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Transfer::onBody);
        curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
        curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &Transfer::onHeader);
        curl_easy_setopt(e, CURLOPT_HEADERDATA, t.get());
        curl_easy_setopt(e, CURLOPT_USERAGENT, userAgent_.c_str());
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
        // 2 makes libcurl check that the certificate names the host asked for; VERIFYPEER alone
        // checks only the chain of trust.
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
        curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, options.maxRedirects > 0 ? 1L : 0L);
        // A negative count is raised to 0, since libcurl reads -1 as no limit at all.
        curl_easy_setopt(e, CURLOPT_MAXREDIRS, std::max(0L, options.maxRedirects));
        // These three are kept at 1 or more because 0 has a meaning of its own in libcurl: the
        // default connect timeout here, and no low-speed check for the next two.
        curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, std::max(1L, options.connectTimeoutMs));
        curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, std::max(1L, options.lowSpeedBytesPerSecond));
        curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, std::max(1L, options.lowSpeedSeconds));
        // The deadline itself is kept by poll() (it grows with the announced length); curl's
        // own limit is only the backstop, past the longest deadline the request can have.
        curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, options.deadlineMs() + 1000L);
        // Refuses at once when the announced length is over the cap; the body callback
        // catches answers that do not announce one.
        curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE,
                         static_cast<curl_off_t>(options.maxBodyBytes));
        curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
        if (options.postBody) {
            curl_easy_setopt(e, CURLOPT_POST, 1L);
            // The size must be set before COPYPOSTFIELDS, which copies that many bytes at once.
            // Without it libcurl would measure the text up to its first zero byte and cut a binary
            // body short.
            curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE,
                             static_cast<curl_off_t>(options.postBody->size()));
            curl_easy_setopt(e, CURLOPT_COPYPOSTFIELDS, options.postBody->c_str());
            t->requestHeaders = curl_slist_append(t->requestHeaders,
                                                  ("Content-Type: " + options.contentType).c_str());
            // No wait for a 100 Continue before a larger body.
            t->requestHeaders = curl_slist_append(t->requestHeaders, "Expect:");
        }
        // A header that webHeaderSendable refuses is left out silently and the request still goes.
        for (const auto& [name, value] : options.headers)
            if (webHeaderSendable(name, value))
                t->requestHeaders =
                    curl_slist_append(t->requestHeaders, (name + ": " + value).c_str());
        if (t->requestHeaders) curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->requestHeaders);
        if (!ok) {
            curl_easy_cleanup(e);
            return failedAtOnce(std::move(url), "the address was not accepted");
        }
        if (curl_multi_add_handle(static_cast<CURLM*>(multi_), e) != CURLM_OK) {
            curl_easy_cleanup(e);
            return failedAtOnce(std::move(url), "the request could not be started");
        }
        auto request = t->request;
        transfers_.push_back(std::move(t));
        return request;
    } catch (...) {
        return failedAtOnce(std::string(), "out of memory");
    }
}

// Destroys the Transfer, so references to it are dead afterwards, and moves later transfers down
// one index. Callers therefore loop backwards or leave their loop after the call.
void CurlWeb::release(std::size_t index) {
    Transfer& t = *transfers_[index];
    curl_multi_remove_handle(static_cast<CURLM*>(multi_), t.easy);
    curl_easy_cleanup(t.easy);
    transfers_.erase(transfers_.begin() + static_cast<std::ptrdiff_t>(index));
}

// Cancelled requests go first, so no more work is spent on them; then libcurl runs, finished
// transfers are settled, and only what is left is measured against its deadline. An answer that
// completes in this call thus counts even when it is late.
void CurlWeb::poll() {
    if (transfers_.empty() || !multi_) return;
    try {
        for (std::size_t i = transfers_.size(); i-- > 0;)
            if (transfers_[i]->request->cancelled()) release(i);
        if (transfers_.empty()) return;

        int running = 0;
        curl_multi_perform(static_cast<CURLM*>(multi_), &running);
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(static_cast<CURLM*>(multi_), &left)) {
            if (msg->msg != CURLMSG_DONE) continue;
            // Copied out before release(), because msg is no longer valid once its handle is
            // removed from the multi handle.
            CURL* easy = msg->easy_handle;
            int code = static_cast<int>(msg->data.result);
            for (std::size_t i = 0; i < transfers_.size(); ++i) {
                if (transfers_[i]->easy != easy) continue;
                finish(*transfers_[i], code);
                release(i);
                break;
            }
        }
        // Past its deadline a request is given up, however slowly its bytes still come.
        const auto now = std::chrono::steady_clock::now();
        for (std::size_t i = transfers_.size(); i-- > 0;) {
            Transfer& t = *transfers_[i];
            // Worked out anew on each poll, as announcedBytes may have arrived or been reset by a
            // redirect since the last one.
            const long limit = t.options.deadlineMs(t.announcedBytes);
            const auto spent =
                std::chrono::duration_cast<std::chrono::milliseconds>(now - t.start).count();
            if (spent <= limit) continue;
            // Set before finish(), which uses it to tell this case from libcurl's own timeouts;
            // those arrive with the same code and keep curl's text.
            t.deadlinePassed = limit;
            finish(t, CURLE_OPERATION_TIMEDOUT);
            release(i);
        }
    } catch (...) {
        if (log_) log_->error("web: poll failed");
    }
}

// The order of the branches matters: the cap flags are looked at before the general failures,
// which would otherwise report them as connection errors. The response is moved into the request
// at the end, so the transfer must be released next.
void CurlWeb::finish(Transfer& t, int curlCode) {
    auto code = static_cast<CURLcode>(curlCode);
    WebResponse& r = t.response;
    long status = 0;
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
    r.status = status;
    if (code == CURLE_OK) {
        if (status >= 400) {
            r.outcome = WebOutcome::ProtocolError;
            r.error = "HTTP " + std::to_string(status);
        } else {
            // Any status under 400 lands here, so with redirects turned off a 302 is a success
            // whose headers the caller can read.
            r.outcome = WebOutcome::Success;
        }
    } else if ((code == CURLE_WRITE_ERROR && t.bodyOverCap) || code == CURLE_FILESIZE_EXCEEDED) {
        r.outcome = WebOutcome::DataProcessingError;
        r.error = "body over " + std::to_string(t.options.maxBodyBytes) + " bytes";
        r.body.clear();
        r.body.shrink_to_fit();
    } else if (t.headersOverCap) {
        r.outcome = WebOutcome::DataProcessingError;
        r.error = "headers too large";
        r.body.clear();
    } else if (code == CURLE_BAD_CONTENT_ENCODING) {
        r.outcome = WebOutcome::DataProcessingError;
        r.error = t.errorText[0] ? t.errorText : curl_easy_strerror(code);
        r.body.clear();
    } else if (code == CURLE_TOO_MANY_REDIRECTS) {
        r.outcome = WebOutcome::ProtocolError;
        r.error = "more than " + std::to_string(t.options.maxRedirects) + " redirects";
    } else if (t.deadlinePassed > 0) {
        r.outcome = WebOutcome::ConnectionError;
        r.error = "cancelled: not done within its deadline of " + std::to_string(t.deadlinePassed) +
                  " ms";
        r.body.clear();
        r.headers.clear();
        r.status = 0;
    } else {
        r.outcome = WebOutcome::ConnectionError;
        r.error = t.errorText[0] ? t.errorText : curl_easy_strerror(code);
        r.body.clear();
        r.headers.clear();
        r.status = 0;
    }
    if (log_) {
        std::string where = webAddressForLog(t.request->url());
        const std::string method = t.options.postBody ? "POST" : "GET";
        if (r.outcome == WebOutcome::Success) {
            // erase gives 1 only when a failure was on record, so ordinary successes write nothing
            // to the log.
            if (lastFailure_.erase(where) > 0)
                log_->info("web: " + method + " " + where + " works again");
        } else {
            // The same kind of failure counts as a repeat; curl's text varies (it has times).
            std::string kind = webOutcomeName(r.outcome);
            std::string what = kind + " (" + r.error + ")";
            auto it = lastFailure_.find(where);
            bool repeat = it != lastFailure_.end() && it->second == kind;
            // The first failure goes to the log; the same failure again is only debug detail.
            log_->write(repeat ? LogLevel::Debug : LogLevel::Info,
                        "web: " + method + " " + where + ": " + what + (repeat ? " (again)" : ""));
            // Bounded: a game asks a handful of addresses.
            if (!repeat && (it != lastFailure_.end() || lastFailure_.size() < 64))
                lastFailure_[where] = kind;
        }
    }
    t.request->complete(std::move(r));
}

}  // namespace tb
