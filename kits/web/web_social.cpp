// Sharing in the browser: navigator.share where present, else navigator.clipboard.writeText.
// The share sheet answers later, through a promise; its answer comes back on the game loop.
#include "kits/web/web_social.h"

#include <emscripten.h>

#include <map>
#include <utility>

#include "platform/scene.h"

namespace {

// clang-format off
EM_JS(int, tb_share_sheet_present, (), {
    return typeof navigator !== "undefined" && typeof navigator.share === "function" ? 1 : 0;
});

// Offers the sheet; its promise reports back as 0 shared, 1 cancelled (the player closed it),
// 2 failed. False when the browser refused at once (no sheet after all).
EM_JS(int, tb_share_sheet, (int request, const char* title, const char* text, const char* url), {
    var data = {};
    var t = UTF8ToString(title), d = UTF8ToString(text), u = UTF8ToString(url);
    if (t) data.title = t;
    if (d) data.text = d;
    if (u) data.url = u;
    try {
        navigator.share(data).then(function() { _tb_web_social_finish(request, 0); },
            function(e) { _tb_web_social_finish(request, e && e.name === "AbortError" ? 1 : 2); });
        return 1;
    } catch (e) {
        return 0;
    }
});

// The clipboard without a sheet: false when the page has no clipboard to write to. The write
// itself finishes later; a refusal then is only logged, the notice has gone up by then.
EM_JS(int, tb_copy_text, (const char* text), {
    try {
        if (!navigator.clipboard || !navigator.clipboard.writeText) return 0;
        navigator.clipboard.writeText(UTF8ToString(text)).catch(function(e) {
            console.warn("share: the clipboard refused the link (" + e + ")");
        });
        return 1;
    } catch (e) {
        return 0;
    }
});
// clang-format on

struct Pending {
    tb::WebSocial* kit;
    tb::World* world;
    std::function<void(const tb::ShareResult&)> done;
};

std::map<int, Pending>& pending() {
    static std::map<int, Pending> calls;
    return calls;
}
int g_nextRequest = 1;

// Only a web address goes to the sheet as its link; anything else is shared as plain text.
bool isWebAddress(const std::string& s) {
    return s.rfind("https://", 0) == 0 || s.rfind("http://", 0) == 0;
}

void forget(tb::WebSocial* kit) {
    auto& calls = pending();
    for (auto it = calls.begin(); it != calls.end();)
        it = it->second.kit == kit ? calls.erase(it) : std::next(it);
}

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void tb_web_social_finish(int request, int outcome) {
    tb::WebSocial::finish(request, outcome);
}

namespace tb {

WebSocial::WebSocial()
    : ClipboardSocial([](const std::string& text) { return tb_copy_text(text.c_str()) != 0; }) {}

WebSocial::~WebSocial() {
    forget(this);
}

void WebSocial::detach() {
    forget(this);
    ClipboardSocial::detach();
}

void WebSocial::shareLink(const std::string& url, const std::string& title,
                          const std::string& description, const std::string& photoUrl,
                          std::function<void(const ShareResult&)> done) {
    if (world_ && tb_share_sheet_present()) {
        const int request = g_nextRequest++;
        const bool link = isWebAddress(url);
        std::string text = description;
        if (!link) text = text.empty() ? url : text + " " + url;
        pending()[request] = Pending{this, world_, std::move(done)};
        if (tb_share_sheet(request, title.c_str(), text.c_str(), link ? url.c_str() : "")) {
            ++sheets_;
            return;
        }
        // Refused on the spot (no activation, bad data): the clipboard instead.
        done = std::move(pending()[request].done);
        pending().erase(request);
    }
    ClipboardSocial::shareLink(url, title, description, photoUrl, std::move(done));
}

void WebSocial::finish(int request, int outcome) {
    auto it = pending().find(request);
    if (it == pending().end()) return;  // its kit has gone
    Pending p = std::move(it->second);
    pending().erase(it);
    ShareResult result;
    if (outcome == 1) result.cancelled = true;
    if (outcome == 2) result.error = "the browser could not share the link";
    if (p.done && p.world) p.world->post([done = std::move(p.done), result] { done(result); });
}

}  // namespace tb
