// The web kits in a real browser: fetch outcomes, caps and timeouts against the test server,
// the localStorage store read back by a second instance, IndexedDB files across a reload,
// video files played into pictures, links shared through the share sheet or the clipboard.
#include <emscripten.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kits/hmac_sha256.h"
#include "kits/web/fetch_web.h"
#include "kits/web/idb_files.h"
#include "kits/web/local_store.h"
#include "kits/web/web_social.h"
#include "kits/web/web_video.h"
#include "platform/graphics.h"
#include "platform/log.h"
#include "platform/scene.h"

namespace {

using namespace tb;

// clang-format off
EM_JS(void, tb_kit_result, (const char* name, int ok, const char* detail), {
    var r = window.kitTest || (window.kitTest = {done: false, results: []});
    r.results.push({name: UTF8ToString(name), ok: !!ok, detail: UTF8ToString(detail)});
});
// Creates the record when no result came before it, so either function may be the first to run.
// Setting done is the last act of a run; results pushed later would come after the flag.
EM_JS(void, tb_kit_done, (), {
    var r = window.kitTest || (window.kitTest = {done: false, results: []});
    r.done = true;
});
// Gives back a heap copy that the caller must free. A parameter missing from the query gives an
// empty string, and the extra byte is for the terminator, which lengthBytesUTF8 does not count.
EM_JS(char*, tb_kit_param, (const char* name), {
    var v = new URLSearchParams(window.location.search).get(UTF8ToString(name)) || "";
    var n = lengthBytesUTF8(v) + 1;
    var m = _malloc(n);
    stringToUTF8(v, m, n);
    return m;
});
// Gives 1 only when the sync state exists, its folder is mounted, and no change is waiting, being
// written or held back by a timer. A missing state counts as not synced.
EM_JS(int, tb_kit_synced, (), {
    var st = Module["tbIdbSync"];
    return st && st.mounted && !st.dirty && !st.running && !st.timer ? 1 : 0;
});
// clang-format on

std::string param(const char* name) {
    // The text is copied into the string before the heap block is freed; a null pointer reads as
    // an empty parameter.
    char* p = tb_kit_param(name);
    std::string s = p ? p : "";
    std::free(p);
    return s;
}

void report(const std::string& name, bool ok, const std::string& detail = {}) {
    tb_kit_result(name.c_str(), ok ? 1 : 0, detail.c_str());
}

// Used as the detail of each fetch row, passed or failed, so a wrong outcome shows next to the
// status, body size and error that came with it.
std::string describe(const WebResponse& r) {
    return std::string(webOutcomeName(r.outcome)) + ", status " + std::to_string(r.status) + ", " +
           std::to_string(r.body.size()) + " bytes, error '" + r.error + "'";
}

// A row of the fetch table: what to ask for and what must come back. Its place in g_cases is also
// the place of its request in g_requests.
struct FetchCase {
    std::string name;
    std::string url;
    WebOptions options;
    WebOutcome want;
    long wantStatus;
    std::string wantBody;  // checked when not empty
};

Log g_log;
// Made in main and kept for the life of the page, because the main loop callbacks go on using it
// after main has returned.
FetchWeb* g_web = nullptr;
std::vector<FetchCase> g_cases;
std::vector<std::shared_ptr<WebRequest>> g_requests;  // one per case
// Called once by pollFetches when every row is reported and its loop is cancelled, so it may start
// a main loop of its own.
std::function<void()> g_after;

void runStore() {
    const std::string prefix = "kit-test:";
    {
        // The block ends this store's life before the second one is built, so what the second
        // knows must have come through localStorage. deleteAll first drops what an earlier run
        // left under the prefix.
        LocalStore a(&g_log, prefix);
        a.deleteAll();
        a.setInt("level", 7);
        a.setFloat("volume", 0.25f);
        // A two-byte UTF-8 letter, separators and quotes, which must all come back unchanged. The
        // escape \xab ends by itself before the l, since l is no hex digit.
        a.setString("name", "Bo\xc3\xabl: a=b; \"q\"");
        // An empty value must still count as present: below, hasKey has to be true and the default
        // "x" must not be used.
        a.setString("empty", "");
        a.setInt("gone", 1);
        a.deleteKey("gone");
        // Two floats for the conversion checks: 500 reads as a whole number without loss, 12.5
        // does not.
        a.setFloat("stars", 500.0f);
        a.setFloat("half", 12.5f);
    }
    LocalStore b(&g_log, prefix);
    // 0.25 is exact in binary, so comparing the float with == is sound.
    bool ok = b.getInt("level") == 7 && b.getFloat("volume") == 0.25f &&
              b.getString("name") == "Bo\xc3\xabl: a=b; \"q\"" && b.hasKey("empty") &&
              b.getString("empty", "x").empty() && !b.hasKey("gone");
    report("store: a second store reads back every value with its type", ok);
    // As on the desktop: a value of another kind is taken when it converts without loss, else it
    // is kept aside under another key and the default is read.
    report("store: a whole float read as a whole number is taken",
           b.getInt("stars", -1) == 500 && b.getString("level", "d") == "7");
    // The order matters: the failed getInt is what takes the value away from its own key, so
    // hasKey is asked after it.
    const bool defaulted = b.getInt("half", -1) == -1 && !b.hasKey("half");
    // Looks into localStorage directly, because the end of the new key is not known here. Only the
    // start of the key is compared, while the value must still be the whole tagged text f:12.5.
    const int keptAside = EM_ASM_INT({
        for (var i = 0; i < localStorage.length; i++) {
            var k = localStorage.key(i);
            if (k && k.indexOf("kit-test:half.corrupt-") === 0 && localStorage.getItem(k) === "f:12.5")
                return 1;
        }
        return 0;
    });
    report("store: a value that does not convert is kept aside, the default read",
           defaulted && keptAside == 1);
    // Written past the stores, with an int tag and a text that is only partly a number. It has to
    // be there before the next store is built, which then meets it while reading.
    EM_ASM({ localStorage.setItem("kit-test:bad", "i:12abc"); });
    LocalStore c(&g_log, prefix);
    report("store: a garbled value is skipped, the rest read",
           !c.hasKey("bad") && c.getInt("level") == 7);
    c.deleteAll();
    // A fresh store is asked, so the check covers what is left in localStorage and not just what
    // the clearing store remembers.
    LocalStore d(&g_log, prefix);
    report("store: deleteAll clears its own keys", !d.hasKey("level") && !d.hasKey("name"));

    // The rows sit on the edges: -2147483648 is the smallest 32-bit int and 2147483648 is one past
    // the largest, 1e39 is beyond a float's range of about 3.4e38, "s:" is a valid empty string,
    // and "i" has a tag but no colon.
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
    // Collects the texts whose result differs from the row, in either direction. Empty means all
    // agreed; otherwise the list becomes the report's detail.
    std::string bad;
    for (const Row& r : rows)
        if (LocalStore::decode(r.text, v) != r.ok) bad += std::string(" '") + r.text + "'";
    report("store: the tagged form reads only what it wrote", bad.empty(), bad);
}

// Runs in two page loads: the "write" phase leaves the file behind, and the read phase of a later
// load looks for it and then removes it.
void runFiles(const std::string& phase) {
    IdbFiles files("/content", "/save", &g_log);
    const std::string path = "/save/kit/cache.txt";
    if (phase == "write") {
        // Drops a file left by an earlier run, so the text read below can only come from this
        // write.
        files.remove(path);
        // The chain stops at the first failure: the folder must exist before the write, and the
        // write must succeed before the read.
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

// Video: each file opened from the file system and advanced once per frame until it shows
// what its row wants, or the time runs out.
struct VideoCase {
    // Lets emplace_back build a row from its five fixed values; the fields that change while
    // polling keep their defaults.
    VideoCase(std::string n, std::string p, bool pl, int w, int h)
        : name(std::move(n)), path(std::move(p)), plays(pl), wantWidth(w), wantHeight(h) {}
    std::string name;
    std::string path;
    bool plays;                 // pictures arrive (else: advance turns false)
    int wantWidth, wantHeight;  // the picture's size when it plays
    // Stays null when the file could not be opened. Such a row is marked finished at once, so
    // pollVideos does not touch the pointer.
    std::unique_ptr<VideoClip> clip;
    Texture picture;
    std::uint64_t firstVersion = 0;  // the version of the first picture; 0 before it
    bool finished = false;
    bool ok = false;
    std::string detail;
};
std::vector<VideoCase> g_videos;
std::function<void()> g_afterVideos;
double g_videoStart = 0;
// One limit for all clips together, counted from g_videoStart, not a limit for each clip.
constexpr double kVideoWaitMs = 8000;

// Not a single flat colour: the test picture's bars and its moving counter.
bool looksLikeAPicture(const Texture& t) {
    // Four bytes per pixel are required before any are read. An empty 0x0 texture passes this
    // test, but then the loop has nothing to compare and the answer is false.
    if (t.pixels.size() != static_cast<std::size_t>(t.width) * t.height * 4) return false;
    int differing = 0;
    // Compares every seventh pixel with the first, by its first two channels. A 160x90 picture has
    // 57600 bytes, which gives 2057 samples, and more than 100 of them must differ.
    for (std::size_t i = 4; i < t.pixels.size(); i += 4 * 7)
        if (t.pixels[i] != t.pixels[0] || t.pixels[i + 1] != t.pixels[1]) ++differing;
    return differing > 100;
}

// Runs once per browser frame and moves each unfinished clip on by a fixed 1/60 s, whatever time
// really passed. Nothing is reported until every row is finished.
void pollVideos() {
    const bool late = emscripten_get_now() - g_videoStart > kVideoWaitMs;
    bool pending = false;
    for (VideoCase& c : g_videos) {
        if (c.finished) continue;
        const bool going = c.clip->advance(1.0 / 60, c.picture);
        if (!c.plays) {
            // Here advance turning false is the success. If the clip is still going when the time
            // is up, the row ends with ok false.
            c.finished = !going || late;
            c.ok = !going;
            c.detail = going ? "still taken for a video" : "";
        } else if (!going) {
            c.finished = true;
            c.detail = "could not be played";
        } else if (c.picture.width > 0 && c.firstVersion == 0) {
            // Only half of the proof: ok stays false until a higher version arrives. The detail is
            // written now so that it is already right if the time runs out before a second
            // picture.
            c.firstVersion = c.picture.version;
            c.detail = "one picture of " + std::to_string(c.picture.width) + "x" +
                       std::to_string(c.picture.height) + ", then none";
            // A wrong size or a flat picture fails the row at once; later frames could not mend
            // it.
            if (c.picture.width != c.wantWidth || c.picture.height != c.wantHeight ||
                !looksLikeAPicture(c.picture)) {
                c.finished = true;
                c.detail = "the first picture is " + std::to_string(c.picture.width) + "x" +
                           std::to_string(c.picture.height) +
                           (looksLikeAPicture(c.picture) ? "" : ", flat");
            }
        } else if (c.firstVersion != 0 && c.picture.version > c.firstVersion) {
            // A later frame came: the clip plays on, not only its first picture.
            c.finished = c.ok = true;
        } else if (late) {
            // Reached with no picture at all or with just the first one. In the second case the
            // detail set earlier is kept.
            c.finished = true;
            if (c.firstVersion == 0) c.detail = "no picture in time";
        }
        pending = pending || !c.finished;
    }
    if (pending) return;
    // Must come before g_afterVideos, which starts the loop for the shares: Emscripten runs one
    // main loop at a time.
    emscripten_cancel_main_loop();
    for (VideoCase& c : g_videos) report("video: " + c.name, c.ok, c.detail);
    g_videos.clear();  // every clip closed: its element and Blob URL go
    report("video: closed clips let go of their elements", WebVideoDecoder::openClips() == 0,
           std::to_string(WebVideoDecoder::openClips()) + " still open");
    if (g_afterVideos) g_afterVideos();
}

// Checks that need no waiting come first, then all clips are opened and left to pollVideos. The
// decoder is a local and is gone before the first poll, so the clips must work without it.
void runVideos() {
    WebVideoDecoder decoder;
    std::string why;
    report("video: a missing file is refused with a reason",
           !decoder.open("/save/no-such-clip.mp4", &why) && !why.empty(), why);
    // The ending is read without regard to case, a dot in a folder name is no ending, and a name
    // that stops at its dot has none.
    struct {
        const char* path;
        const char* want;
    } types[] = {{"/a/b.MP4", "video/mp4"},
                 {"c.webm", "video/webm"},
                 {"d.mov", "video/quicktime"},
                 {"/e.x/clip", ""},
                 {"noext", ""},
                 {"f.", ""}};
    std::string wrong;
    for (const auto& t : types)
        if (WebVideoDecoder::mimeType(t.path) != t.want) wrong += std::string(" ") + t.path;
    report("video: a file's kind from its ending", wrong.empty(), wrong);

    g_videos.emplace_back("a WebM (VP9) file plays, its pictures moving on", "/clips/clip.webm",
                          true, 160, 90);
    g_videos.emplace_back("an MP4 (H.264) file plays, its pictures moving on", "/clips/clip.mp4",
                          true, 160, 90);
    g_videos.emplace_back("a WebM file under an .mp4 name plays (the browser looks inside)",
                          "/clips/webm-named.mp4", true, 160, 90);
    // The width follows the cap but the height is written out, so a change of the cap needs a new
    // height here.
    g_videos.emplace_back("a wide file is read scaled down to the width cap", "/clips/wide.webm",
                          true, WebVideoDecoder::kMaxPictureWidth, 405);
    g_videos.emplace_back("a file that is no video turns out so, and stops", "/clips/garbled.mp4",
                          false, 0, 0);
    g_videos.emplace_back("a small file of a huge (8192x8192) picture is refused", "/clips/huge.mp4",
                          false, 0, 0);
    // A row that does not open is a failure even where the file is not meant to play: the garbled
    // and the huge file must open here and be turned down later by advance.
    for (VideoCase& c : g_videos) {
        c.clip = decoder.open(c.path, &why);
        if (!c.clip) {
            c.finished = true;
            c.detail = "not opened: " + why;
        }
    }
    // Taken after all the opens, so the time they need does not count against the wait.
    g_videoStart = emscripten_get_now();
    // A rate of 0 runs the callback with the browser's own frames; the last 0 makes this call
    // return instead of stopping the function here.
    emscripten_set_main_loop(pollVideos, 0, 0);
}

// Sharing: the page's navigator.share and clipboard replaced by recorders, one row per way the
// browser can answer; each share runs in a world of its own, stepped until its answer arrives.
// clang-format off
EM_JS(void, tb_kit_share_setup, (int sheet, int clipboard), {
    window.kitShared = [];
    window.kitCopied = [];
    var nav = Object.getPrototypeOf(navigator);
    if (sheet === 0) {
        navigator.share = undefined;
    } else {
        navigator.share = function(data) {
            // Recorded before the answer is chosen, so a closed or refused sheet still shows what
            // it was given.
            window.kitShared.push(data);
            // AbortError is how navigator.share tells that the user closed the sheet; any other
            // rejection has to come out as an error.
            if (sheet === 2) return Promise.reject(new DOMException("closed", "AbortError"));
            if (sheet === 3) return Promise.reject(new DOMException("no", "NotAllowedError"));
            return Promise.resolve();
        };
    }
    Object.defineProperty(navigator, "clipboard", {configurable: true, value: clipboard ? {
        writeText: function(t) { window.kitCopied.push(t); return Promise.resolve(); }
    } : undefined});
});
// The result is compared as exact text, so the order of the keys counts and a url key that is
// absent must not appear at all. The caller frees the copy.
EM_JS(char*, tb_kit_share_record, (), {
    var s = JSON.stringify({shared: window.kitShared, copied: window.kitCopied});
    var n = lengthBytesUTF8(s) + 1;
    var m = _malloc(n);
    stringToUTF8(s, m, n);
    return m;
});
// clang-format on

struct ShareCase {
    const char* name;
    int sheet;      // 0 none, 1 shares, 2 the player closes it, 3 refused
    int clipboard;  // 1 present
    const char* url;
    // Done is wanted in every row: a cancel or an error must reach the callback too, not leave it
    // waiting.
    bool wantDone, wantCancelled, wantError, wantNotice;
    const char* wantRecord;  // what the page's recorders saw, as JSON
};
const ShareCase kShares[] = {
    {"the share sheet gets the link, title and text", 1, 1, "https://example.com/app", true, false,
     false, false,
     R"j({"shared":[{"title":"Tipbox","text":"Tip the box","url":"https://example.com/app"}],"copied":[]})j"},
    {"a closed share sheet is a cancel", 2, 1, "https://example.com/app", true, true, false, false,
     R"j({"shared":[{"title":"Tipbox","text":"Tip the box","url":"https://example.com/app"}],"copied":[]})j"},
    {"a refused share sheet is an error", 3, 1, "https://example.com/app", true, false, true, false,
     R"j({"shared":[{"title":"Tipbox","text":"Tip the box","url":"https://example.com/app"}],"copied":[]})j"},
    {"no sheet: the link on the clipboard, with the notice", 0, 1, "https://example.com/app", true,
     false, false, true, R"j({"shared":[],"copied":["https://example.com/app"]})j"},
    {"no sheet and no clipboard: an error with its reason", 0, 0, "https://example.com/app", true,
     false, true, false, R"j({"shared":[],"copied":[]})j"},
    {"a link that is no web address goes to the sheet as text only", 1, 1, "javascript:alert(1)",
     true, false, false, false,
     R"j({"shared":[{"title":"Tipbox","text":"Tip the box javascript:alert(1)"}],"copied":[]})j"},
};

// One share at a time, each in a world of its own stepped once a frame until its answer
// arrives (the sheet's promise settles in a later task) or a second has gone.
struct ShareRun {
    std::size_t next = 0;
    // Declared before the world, which holds a pointer to it through its services; members go in
    // reverse order, so the world is destroyed first.
    std::unique_ptr<WebSocial> social;
    std::unique_ptr<World> world;
    bool done = false;
    bool notice = false;
    ShareResult result;
    int frames = 0;
};
ShareRun g_share;
std::function<void()> g_afterShares;

void startShare() {
    const ShareCase& c = kShares[g_share.next];
    tb_kit_share_setup(c.sheet, c.clipboard);
    // The old world goes before its WebSocial is replaced on the next line, or it would be left
    // pointing at a destroyed object.
    g_share.world.reset();
    g_share.social = std::make_unique<WebSocial>();
    Services services;
    services.social = g_share.social.get();
    services.log = &g_log;
    g_share.world = std::make_unique<World>(services, 1);
    // Cleared before shareLink, because an answer given during the call itself would otherwise be
    // wiped out.
    g_share.done = false;
    g_share.result = {};
    g_share.frames = 0;
    // The callback writes to the global, not to locals, since it may run many frames after this
    // function has returned.
    g_share.world->social().shareLink(c.url, "Tipbox", "Tip the box", "", [](const ShareResult& r) {
        g_share.done = true;
        g_share.result = r;
    });
    // Read straight after the call, before the world is stepped, so a notice that is shown only
    // for a while is still seen.
    g_share.notice = g_share.social->notice() != nullptr;
}

void pollShares() {
    g_share.world->frame(0.016);
    // Counts only frames without an answer. At the 60th the row is reported anyway, with done
    // still false, which fails it.
    if (!g_share.done && ++g_share.frames < 60) return;
    const ShareCase& c = kShares[g_share.next];
    char* recorded = tb_kit_share_record();
    const std::string record = recorded ? recorded : "";
    std::free(recorded);
    const ShareResult& r = g_share.result;
    // The error test compares opposites: with wantError true, error.empty() must be false, and the
    // other way round. The text of the error is not checked, only shown in the detail.
    const bool ok = g_share.done == c.wantDone && r.cancelled == c.wantCancelled &&
                    r.error.empty() != c.wantError && g_share.notice == c.wantNotice &&
                    record == c.wantRecord;
    report(std::string("share: ") + c.name, ok,
           "done " + std::to_string(g_share.done) + ", cancelled " + std::to_string(r.cancelled) +
               ", error '" + r.error + "', notice " + std::to_string(g_share.notice) + ", " +
               record);
    // Starting the next share overwrites g_share.result, which r refers to, so the report has to
    // be made before this.
    if (++g_share.next < std::size(kShares)) {
        startShare();
        return;
    }
    emscripten_cancel_main_loop();
    g_share.world.reset();
    g_share.social.reset();
    if (g_afterShares) g_afterShares();
}

void runShares() {
    startShare();
    emscripten_set_main_loop(pollShares, 0, 0);
}

// Returns until every request is done, so the rows are reported together and in table order,
// whichever answer came first.
void pollFetches() {
    g_web->poll();
    for (const auto& request : g_requests)
        if (!request->done()) return;
    for (std::size_t i = 0; i < g_cases.size(); ++i) {
        const FetchCase& c = g_cases[i];
        const WebResponse& r = g_requests[i]->response();
        // Outcome and status are checked separately: a body over the cap fails with
        // DataProcessingError but keeps the status 200 that came with its headers.
        bool ok = r.outcome == c.want && r.status == c.wantStatus &&
                  (c.wantBody.empty() || r.body == c.wantBody);
        report("web: " + c.name, ok, describe(r));
    }
    // The loop is cancelled first because g_after goes on to start the one for the videos.
    emscripten_cancel_main_loop();
    if (g_after) g_after();
}

}  // namespace

// The scores kit's signature in the browser: the portable HMAC on RFC 4231's vectors (the
// desktop suite checks it against libsodium too).
void runHmac() {
    // 131 bytes, more than SHA-256's block of 64, so the HMAC has to hash the key before using it.
    const std::string key131(131, '\xaa');
    report("hmac: RFC 4231 case 2",
           hmacSha256Hex("Jefe", "what do ya want for nothing?") ==
               "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
    report("hmac: RFC 4231 case 6 (a key longer than a block)",
           hmacSha256Hex(key131, "Test Using Larger Than Block-Size Key - Hash Key First") ==
               "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54");
}

// Returns early while the work goes on in main loop callbacks: fetches, then g_after, videos,
// shares and the wait for IndexedDB, each stage starting the next. The "read" phase does the file
// check alone.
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
    runHmac();
    runFiles(phase);

    g_web = new FetchWeb(&g_log);
    WebOptions small;
    small.maxBodyBytes = 1000;
    WebOptions quick;
    quick.connectTimeoutMs = 300;
    quick.lowSpeedSeconds = 1;
    WebOptions total;
    // Only the overall limit is set, so this row ends by a different rule than the quick one on
    // the same silent address.
    total.totalTimeoutMs = 400;
    // 600 ms and 600 more for the (first) MiB announced: cancelled at 1.2 s, however it trickles.
    WebOptions bySize;
    bySize.totalTimeoutMs = 600;
    bySize.totalTimeoutMsPerMiB = 600;
    // The first row must stay the plain successful answer: g_after reads its headers and asks for
    // its address again.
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
        {"a trickled answer: the deadline by its announced size", base + "kit/trickle", bySize,
         WebOutcome::ConnectionError, 0, ""},
        {"not an http address", "file:///etc/passwd", {}, WebOutcome::ConnectionError, 0, ""},
    };
    // All requests are started at once, and pushing them in table order keeps the indexes of both
    // lists in step.
    for (const FetchCase& c : g_cases) g_requests.push_back(g_web->get(c.url, c.options));
    // The header is read case-blind, and the server's Date reaches a same-origin caller.
    g_after = [] {
        const WebResponse& r = g_requests[0]->response();
        report("web: headers by name, any case",
               r.header("x-kit").value_or("") == "yes" && r.header("DATE").has_value(),
               r.header("X-Kit").value_or("none"));
        // Cancelled right after it is asked for. One poll must be enough to end it, and an
        // inFlight of 0 also shows that no request of the table is still held.
        auto cancelled = g_web->get(g_cases[0].url);
        cancelled->cancel();
        g_web->poll();
        report("web: a cancelled request ends at once and lets go",
               cancelled->done() && g_web->inFlight() == 0 &&
                   cancelled->response().error == "cancelled");
        // Then the videos, the shares; then wait for the files to reach IndexedDB before the
        // reload.
        g_afterVideos = runShares;
        g_afterShares = [] {
            emscripten_set_main_loop(
                [] {
                    // Done is set only after the sync, since the next page load reads the file
                    // back from IndexedDB.
                    if (!tb_kit_synced()) return;
                    emscripten_cancel_main_loop();
                    tb_kit_done();
                },
                0, 0);
        };
        // Called last, when both hooks are in place for the stages that follow.
        runVideos();
    };
    emscripten_set_main_loop(pollFetches, 0, 0);
    return 0;
}
