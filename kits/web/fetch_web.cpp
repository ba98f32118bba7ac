// emscripten fetch transfers: the callbacks only note what happened; poll() completes requests.
#include "kits/web/fetch_web.h"

#include <emscripten.h>
#include <emscripten/fetch.h>

#include <algorithm>
#include <cstring>

#include "kits/web_common.h"

namespace tb {

namespace {

using webkit::failedAtOnce;
using webkit::kMaxHeaderBytes;
using webkit::trim;

// emscripten_fetch_close only forgets the XMLHttpRequest: one still running would go on to
// write into the freed fetch and call back into it. Aborting it first ends its events.
// clang-format off
EM_JS(void, tb_fetch_abort_xhr, (unsigned id), {
    var x = typeof Fetch !== "undefined" && Fetch.xhrs ? Fetch.xhrs[id - 1] : null;
    if (!x) return;
    x.onload = x.onerror = x.ontimeout = x.onprogress = x.onreadystatechange = null;
    try {
        x.abort();
    } catch (e) {
    }
});
// clang-format on

void closeFetch(emscripten_fetch_t* f) {
    if (!f) return;
    if (f->readyState != 4) tb_fetch_abort_xhr(f->id);
    emscripten_fetch_close(f);
}

// Connected, then no byte for the low-speed span: the desktop kit's two limits in a row.
double noAnswerLimitMs(const WebOptions& o) {
    return static_cast<double>(std::max(1L, o.connectTimeoutMs)) +
           1000.0 * static_cast<double>(std::max(1L, o.lowSpeedSeconds));
}

}  // namespace

struct FetchWeb::Transfer {
    std::shared_ptr<WebRequest> request;
    emscripten_fetch_t* fetch = nullptr;
    WebOptions options;
    double startMs = 0;
    double lastByteMs = 0;
    std::uint64_t bytesSeen = 0;
    long long announcedBytes = -1;  // the answer's announced length; -1 while none
    bool headersSeen = false;
    bool finished = false;     // a callback ended it; `response` holds the result
    bool closing = false;      // we are closing it: the abort's error callback is ours, ignore it
    bool bodyOverCap = false;  // announced or received beyond options.maxBodyBytes
    bool headersOverCap = false;              // beyond kMaxHeaderBytes
    std::vector<std::string> headerTexts;     // name, value, name, value ...
    std::vector<const char*> headerPointers;  // into headerTexts, ending in null
    WebResponse response;

    static Transfer* of(emscripten_fetch_t* f) { return static_cast<Transfer*>(f->userData); }

    void takeHeaders(emscripten_fetch_t* f) {
        std::size_t n = emscripten_fetch_get_response_headers_length(f);
        if (n == 0) return;
        if (n > kMaxHeaderBytes) {
            headersOverCap = true;
            return;
        }
        std::string raw(n + 1, '\0');
        emscripten_fetch_get_response_headers(f, raw.data(), raw.size());
        raw.resize(std::strlen(raw.c_str()));
        std::string_view all(raw);
        while (!all.empty()) {
            std::size_t end = all.find('\n');
            std::string_view line = all.substr(0, end);
            all = end == std::string_view::npos ? std::string_view() : all.substr(end + 1);
            std::size_t colon = line.find(':');
            if (colon == std::string_view::npos || colon == 0) continue;
            // The browser hands names in lower case; values keep a leading space and "\r".
            response.headers.emplace_back(trim(line.substr(0, colon)),
                                          trim(line.substr(colon + 1)));
        }
    }

    static void onSuccess(emscripten_fetch_t* f) {
        Transfer* t = of(f);
        if (!t || t->closing || t->finished) return;
        t->finished = true;
        WebResponse& r = t->response;
        r.status = f->status;
        t->takeHeaders(f);
        if (t->headersOverCap) {
            r.outcome = WebOutcome::DataProcessingError;
            r.error = "headers too large";
            r.headers.clear();
            return;
        }
        if (t->bodyOverCap || f->numBytes > t->options.maxBodyBytes) {
            r.outcome = WebOutcome::DataProcessingError;
            r.error = "body over " + std::to_string(t->options.maxBodyBytes) + " bytes";
            return;
        }
        if (f->status >= 400) {
            r.outcome = WebOutcome::ProtocolError;
            r.error = "HTTP " + std::to_string(f->status);
        } else {
            r.outcome = WebOutcome::Success;
        }
        r.body.assign(f->data, static_cast<std::size_t>(f->numBytes));
    }

    static void onError(emscripten_fetch_t* f) {
        Transfer* t = of(f);
        if (!t || t->closing || t->finished) return;
        t->finished = true;
        WebResponse& r = t->response;
        // 0 is no answer at all: refused, unreachable, blocked by CORS, timed out.
        if (f->status == 0 || f->status > 999) {
            r.outcome = WebOutcome::ConnectionError;
            r.error = f->statusText[0] && f->status != 0 ? f->statusText : "no answer";
            return;
        }
        r.status = f->status;
        t->takeHeaders(f);
        if (f->status >= 400) {
            r.outcome = WebOutcome::ProtocolError;
            r.error = "HTTP " + std::to_string(f->status);
            if (f->numBytes <= t->options.maxBodyBytes)
                r.body.assign(f->data ? f->data : "", f->data ? f->numBytes : 0);
        } else {
            // A redirect the browser did not follow, or an answer it would not hand over.
            r.outcome = WebOutcome::ProtocolError;
            r.error = "HTTP " + std::to_string(f->status);
        }
    }

    static void onProgress(emscripten_fetch_t* f) {
        Transfer* t = of(f);
        if (!t || t->closing || t->finished) return;
        t->headersSeen = true;
        std::uint64_t got = f->dataOffset + f->numBytes;
        if (got > t->bytesSeen) {
            t->bytesSeen = got;
            t->lastByteMs = emscripten_get_now();
        }
        if (f->totalBytes > 0) t->announcedBytes = static_cast<long long>(f->totalBytes);
        // An announced length over the cap ends it at once, as the desktop kit does.
        if (f->totalBytes > t->options.maxBodyBytes || got > t->options.maxBodyBytes)
            t->bodyOverCap = true;
    }

    static void onState(emscripten_fetch_t* f) {
        Transfer* t = of(f);
        if (!t || t->closing || t->finished) return;
        if (f->readyState >= 2 && !t->headersSeen) {
            t->headersSeen = true;
            t->lastByteMs = emscripten_get_now();
        }
    }
};

FetchWeb::FetchWeb(Log* log) : log_(log) {}

FetchWeb::~FetchWeb() {
    for (auto& t : transfers_) {
        t->closing = true;
        closeFetch(t->fetch);
        WebResponse r;
        r.outcome = WebOutcome::ConnectionError;
        r.error = "shut down";
        t->request->complete(std::move(r));
    }
}

std::shared_ptr<WebRequest> FetchWeb::get(std::string url, WebOptions options) {
    if (!isWebAddress(url)) {
        if (log_)
            log_->info("web: refused " + webAddressForLog(url) +
                       ": only http and https addresses are fetched");
        return failedAtOnce(std::move(url), "only http and https addresses are fetched");
    }
    auto t = std::make_unique<Transfer>();
    t->request = std::make_shared<WebRequest>(url);
    t->options = options;
    t->startMs = t->lastByteMs = emscripten_get_now();

    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strcpy(attr.requestMethod, t->options.postBody ? "POST" : "GET");
    // The body and the headers live in the transfer's own options until it ends.
    if (t->options.postBody) {
        attr.requestData = t->options.postBody->data();
        attr.requestDataSize = t->options.postBody->size();
        t->headerTexts.push_back("Content-Type");
        t->headerTexts.push_back(t->options.contentType);
    }
    for (const auto& [name, value] : t->options.headers) {
        if (!webHeaderSendable(name, value)) continue;
        t->headerTexts.push_back(name);
        t->headerTexts.push_back(value);
    }
    for (const std::string& text : t->headerTexts) t->headerPointers.push_back(text.c_str());
    t->headerPointers.push_back(nullptr);
    if (t->headerPointers.size() > 1) attr.requestHeaders = t->headerPointers.data();
    // REPLACE: straight to the network. Without it emscripten first looks in its own IndexedDB
    // cache, a step that outlives a request cancelled meanwhile.
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY | EMSCRIPTEN_FETCH_REPLACE;
    attr.userData = t.get();
    attr.onsuccess = &Transfer::onSuccess;
    attr.onerror = &Transfer::onError;
    attr.onprogress = &Transfer::onProgress;
    attr.onreadystatechange = &Transfer::onState;
    // poll() keeps the deadline (it grows with the announced length) and the connect and
    // low-speed limits; the browser's own limit is only the backstop past the longest one.
    attr.timeoutMSecs = static_cast<unsigned long>(options.deadlineMs()) + 1000UL;
    t->fetch = emscripten_fetch(&attr, url.c_str());
    if (!t->fetch) return failedAtOnce(std::move(url), "the request could not be started");
    auto request = t->request;
    transfers_.push_back(std::move(t));
    return request;
}

void FetchWeb::abort(Transfer& t, WebOutcome outcome, std::string why) {
    // An answer refused for its size still has its status, as the desktop kit reports it.
    long status = 0;
    if (outcome == WebOutcome::DataProcessingError && t.fetch && t.fetch->status < 1000)
        status = t.fetch->status;
    t.closing = true;
    closeFetch(t.fetch);
    t.fetch = nullptr;
    WebResponse r;
    r.outcome = outcome;
    r.status = status;
    r.error = std::move(why);
    report(t, r);
    t.request->complete(std::move(r));
}

void FetchWeb::report(const Transfer& t, const WebResponse& r) {
    if (r.outcome != WebOutcome::Success && log_ && !t.request->cancelled())
        log_->info("web: GET " + webAddressForLog(t.request->url()) + ": " +
                   webOutcomeName(r.outcome) + " (" + r.error + ")");
}

void FetchWeb::poll() {
    if (transfers_.empty()) return;
    const double now = emscripten_get_now();
    for (std::size_t i = transfers_.size(); i-- > 0;) {
        Transfer& t = *transfers_[i];
        bool over = true;
        if (t.request->cancelled()) {
            t.closing = true;
            closeFetch(t.fetch);
        } else if (t.finished) {
            t.closing = true;
            closeFetch(t.fetch);
            report(t, t.response);
            t.request->complete(std::move(t.response));
        } else if (t.bodyOverCap) {
            abort(t, WebOutcome::DataProcessingError,
                  "body over " + std::to_string(t.options.maxBodyBytes) + " bytes");
        } else if (!t.headersSeen && now - t.startMs > noAnswerLimitMs(t.options)) {
            // The browser does not tell a connect from a wait for the answer: both count.
            abort(t, WebOutcome::ConnectionError,
                  "no answer within " +
                      std::to_string(static_cast<long>(noAnswerLimitMs(t.options))) + " ms");
        } else if (t.headersSeen &&
                   now - t.lastByteMs >
                       1000.0 * static_cast<double>(std::max(1L, t.options.lowSpeedSeconds))) {
            abort(t, WebOutcome::ConnectionError,
                  "no data for " + std::to_string(t.options.lowSpeedSeconds) + " s");
        } else if (now - t.startMs > static_cast<double>(t.options.deadlineMs(t.announcedBytes))) {
            abort(t, WebOutcome::ConnectionError,
                  "cancelled: not done within its deadline of " +
                      std::to_string(t.options.deadlineMs(t.announcedBytes)) + " ms");
        } else {
            over = false;
        }
        if (over) transfers_.erase(transfers_.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

}  // namespace tb
