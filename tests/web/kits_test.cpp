// The web kits in a real browser: fetch outcomes, caps and timeouts against the test server,
// the localStorage store read back by a second instance, IndexedDB files across a reload.
#include <emscripten.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kits/web/fetch_web.h"
#include "kits/web/idb_files.h"
#include "kits/web/local_store.h"
#include "platform/log.h"

namespace {

using namespace tb;

// clang-format off
EM_JS(void, tb_kit_result, (const char* name, int ok, const char* detail), {
    var r = window.kitTest || (window.kitTest = {done: false, results: []});
    r.results.push({name: UTF8ToString(name), ok: !!ok, detail: UTF8ToString(detail)});
});
EM_JS(void, tb_kit_done, (), {
    var r = window.kitTest || (window.kitTest = {done: false, results: []});
    r.done = true;
});
EM_JS(char*, tb_kit_param, (const char* name), {
    var v = new URLSearchParams(window.location.search).get(UTF8ToString(name)) || "";
    var n = lengthBytesUTF8(v) + 1;
    var m = _malloc(n);
    stringToUTF8(v, m, n);
    return m;
});
EM_JS(int, tb_kit_synced, (), {
    var st = Module["tbIdbSync"];
    return st && st.mounted && !st.dirty && !st.running && !st.timer ? 1 : 0;
});
// clang-format on

std::string param(const char* name) {
    char* p = tb_kit_param(name);
    std::string s = p ? p : "";
    std::free(p);
    return s;
}

void report(const std::string& name, bool ok, const std::string& detail = {}) {
    tb_kit_result(name.c_str(), ok ? 1 : 0, detail.c_str());
}

std::string describe(const WebResponse& r) {
    return std::string(webOutcomeName(r.outcome)) + ", status " + std::to_string(r.status) + ", " +
           std::to_string(r.body.size()) + " bytes, error '" + r.error + "'";
}

struct FetchCase {
    std::string name;
    std::string url;
    WebOptions options;
    WebOutcome want;
    long wantStatus;
    std::string wantBody;  // checked when not empty
};

Log g_log;
FetchWeb* g_web = nullptr;
std::vector<FetchCase> g_cases;
std::vector<std::shared_ptr<WebRequest>> g_requests;  // one per case
std::function<void()> g_after;

void runStore() {
    const std::string prefix = "kit-test:";
    {
        LocalStore a(&g_log, prefix);
        a.deleteAll();
        a.setInt("level", 7);
        a.setFloat("volume", 0.25f);
        a.setString("name", "Bo\xc3\xabl: a=b; \"q\"");
        a.setString("empty", "");
        a.setInt("gone", 1);
        a.deleteKey("gone");
    }
    LocalStore b(&g_log, prefix);
    bool ok = b.getInt("level") == 7 && b.getFloat("volume") == 0.25f &&
              b.getString("name") == "Bo\xc3\xabl: a=b; \"q\"" && b.hasKey("empty") &&
              b.getString("empty", "x").empty() && !b.hasKey("gone");
    report("store: a second store reads back every value with its type", ok);
    // A value of another type gives the default, as on the desktop.
    report("store: a key read as another type gives the default",
           b.getInt("volume", -1) == -1 && b.getString("level", "d") == "d");
    EM_ASM({ localStorage.setItem("kit-test:bad", "i:12abc"); });
    LocalStore c(&g_log, prefix);
    report("store: a garbled value is skipped, the rest read",
           !c.hasKey("bad") && c.getInt("level") == 7);
    c.deleteAll();
    LocalStore d(&g_log, prefix);
    report("store: deleteAll clears its own keys", !d.hasKey("level") && !d.hasKey("name"));

    StoreValue v;
    struct Row {
        const char* text;
        bool ok;
    } rows[] = {{"i:-2147483648", true},
                {"i:2147483648", false},
                {"i:", false},
                {"i:1.5", false},
                {"f:1e39", false},
                {"f:inf", false},
                {"f:-0.5", true},
                {"s:", true},
                {"x:1", false},
                {"", false},
                {"i", false}};
    std::string bad;
    for (const Row& r : rows)
        if (LocalStore::decode(r.text, v) != r.ok) bad += std::string(" '") + r.text + "'";
    report("store: the tagged form reads only what it wrote", bad.empty(), bad);
}

void runFiles(const std::string& phase) {
    IdbFiles files("/content", "/save", &g_log);
    const std::string path = "/save/kit/cache.txt";
    if (phase == "write") {
        files.remove(path);
        bool ok = files.createFolders("/save/kit") && files.writeAtomic(path, "kept\n") &&
                  files.readText(path).value_or("") == "kept\n";
        report("files: written in the persistent folder",
               ok && IdbFiles::persistentFolderMounted());
    } else {
        auto text = files.readText(path);
        report("files: still there after a reload", text && *text == "kept\n",
               text ? *text : "missing");
        files.remove(path);
    }
}

void pollFetches() {
    g_web->poll();
    for (const auto& request : g_requests)
        if (!request->done()) return;
    for (std::size_t i = 0; i < g_cases.size(); ++i) {
        const FetchCase& c = g_cases[i];
        const WebResponse& r = g_requests[i]->response();
        bool ok = r.outcome == c.want && r.status == c.wantStatus &&
                  (c.wantBody.empty() || r.body == c.wantBody);
        report("web: " + c.name, ok, describe(r));
    }
    emscripten_cancel_main_loop();
    if (g_after) g_after();
}

}  // namespace

int main() {
    const std::string phase = param("phase");
    const std::string base = param("base");
    const std::string refused = param("refused");
    if (phase == "read") {
        runFiles(phase);
        tb_kit_done();
        return 0;
    }
    runStore();
    runFiles(phase);

    g_web = new FetchWeb(&g_log);
    WebOptions small;
    small.maxBodyBytes = 1000;
    WebOptions quick;
    quick.connectTimeoutMs = 300;
    quick.lowSpeedSeconds = 1;
    WebOptions total;
    total.totalTimeoutMs = 400;
    g_cases = {
        {"an answer with its body", base + "kit/ok", {}, WebOutcome::Success, 200, "hello"},
        {"404 is a protocol error with the status",
         base + "kit/missing",
         {},
         WebOutcome::ProtocolError,
         404,
         ""},
        {"500 is a protocol error", base + "kit/fail", {}, WebOutcome::ProtocolError, 500, ""},
        {"an announced body over the cap", base + "kit/big", small, WebOutcome::DataProcessingError,
         200, ""},
        {"a streamed body over the cap", base + "kit/stream", small,
         WebOutcome::DataProcessingError, 200, ""},
        {"a refused port is a connection error", refused, {}, WebOutcome::ConnectionError, 0, ""},
        {"no answer: the connect and low-speed limits", base + "kit/silent", quick,
         WebOutcome::ConnectionError, 0, ""},
        {"headers then silence: the low-speed limit", base + "kit/stall", quick,
         WebOutcome::ConnectionError, 0, ""},
        {"the overall limit", base + "kit/silent", total, WebOutcome::ConnectionError, 0, ""},
        {"not an http address", "file:///etc/passwd", {}, WebOutcome::ConnectionError, 0, ""},
    };
    for (const FetchCase& c : g_cases) g_requests.push_back(g_web->get(c.url, c.options));
    // The header is read case-blind, and the server's Date reaches a same-origin caller.
    g_after = [] {
        const WebResponse& r = g_requests[0]->response();
        report("web: headers by name, any case",
               r.header("x-kit").value_or("") == "yes" && r.header("DATE").has_value(),
               r.header("X-Kit").value_or("none"));
        auto cancelled = g_web->get(g_cases[0].url);
        cancelled->cancel();
        g_web->poll();
        report("web: a cancelled request ends at once and lets go",
               cancelled->done() && g_web->inFlight() == 0 &&
                   cancelled->response().error == "cancelled");
        // Wait for the files to reach IndexedDB before the page is reloaded.
        emscripten_set_main_loop(
            [] {
                if (!tb_kit_synced()) return;
                emscripten_cancel_main_loop();
                tb_kit_done();
            },
            0, 0);
    };
    emscripten_set_main_loop(pollFetches, 0, 0);
    return 0;
}
