// tipbox in the browser: web kits, the main scene and one frame per animation frame, drawn with
// WebGL2 by the shared renderer; touch, mouse and keys become the desktop's swipes and taps.
#include <emscripten.h>
#include <emscripten/html5.h>
#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "content/GameFacing.h"
#include "frontends/desktop/input_mapping.h"
#include "frontends/render/multisampling.h"
#include "frontends/render/renderer.h"
#include "frontends/render/video_playback.h"
#include "frontends/web/web_audio.h"
#include "kits/service_kits.h"
#include "kits/settings_loader.h"
#include "kits/web/browser_device.h"
#include "kits/web/console_log.h"
#include "kits/web/fetch_web.h"
#include "kits/web/idb_files.h"
#include "kits/web/local_store.h"
#include "kits/web/vibrate_haptics.h"
#include "kits/web/web_social.h"
#include "kits/web/web_video.h"
#include "platform/gestures.h"
#include "platform/log.h"
#include "platform/scene.h"
#include "platform/settings.h"
#include "platform/share.h"
#include "platform/tween.h"
#include "platform/ui.h"

#ifndef TIPBOX_VERSION
#define TIPBOX_VERSION "0"
#endif

namespace {

using namespace tb;

constexpr const char* kCanvas = "#canvas";
constexpr const char* kContentFolder = "/content";
constexpr const char* kSaveFolder = "/save";
// After a busy frame game time moves by at most this much (the desktop's rule).
constexpr double kMaxBusyStep = 0.1;
// Mouse events this soon after a touch are the browser's copies of it (ms).
constexpr double kTouchMouseQuietMs = 800;

// ?test-level=N in the page address: the desktop's --level, for tests and links made to show a
// level; it is stored as the current level, so it overwrites the player's progress. A plain
// ?level=N (a shared link) is ignored: no ordinary address may lose a player's progress.
// 0: none.
// clang-format off
EM_JS(int, tb_query_level, (), {
    try {
        var q = new URLSearchParams(window.location.search);
        if (q.get("level") !== null)
            console.warn("?level is ignored (it would overwrite the saved level); use ?test-level");
        var v = q.get("test-level");
        if (v === null || v.length < 1 || v.length > 7) return 0;
        for (var i = 0; i < v.length; i++)
            if (v.charCodeAt(i) < 48 || v.charCodeAt(i) > 57) return 0;
        var n = parseInt(v, 10);
        return n >= 1 && n <= 1000000 ? n : 0;
    } catch (e) {
        return 0;
    }
});
// clang-format on

// #level=CODE in the page address: a shared level's link (the desktop's --play CODE). Only a
// short word of letters, digits and dashes is passed on; the game checks the code itself and
// refuses what is no winnable level, so a link never touches the player's progress. The
// caller frees the text; null when there is none.
// clang-format off
EM_JS(char*, tb_fragment_level_code, (), {
    try {
        var h = window.location.hash.replace(/^#/, "");
        var v = null;
        h.split("&").forEach(function(part) {
            if (part.indexOf("level=") === 0) v = part.substring(6);
        });
        if (v === null || !/^[A-Za-z0-9-]{1,32}$/.test(v)) return 0;
        return Module["tbNewString"](v);
    } catch (e) {
        return 0;
    }
});
// clang-format on

// ?seed=N: the desktop's --seed, the random generator's seed (1, as there, when not given).
// clang-format off
EM_JS(double, tb_query_seed, (), {
    try {
        var v = new URLSearchParams(window.location.search).get("seed");
        if (v === null || !/^[0-9]{1,15}$/.test(v)) return 1;
        return parseInt(v, 10);
    } catch (e) {
        return 1;
    }
});
// clang-format on

// ?language=NAME: the desktop's --set language=NAME (ChineseSimplified, English, Default...).
// Only a short word of letters, digits and dashes is taken; anything else is left out and the
// setting keeps its default. The caller frees the text; null when there is none.
// clang-format off
EM_JS(char*, tb_query_language, (), {
    try {
        var v = new URLSearchParams(window.location.search).get("language");
        if (v === null || !/^[A-Za-z0-9-]{1,32}$/.test(v)) return 0;
        return Module["tbNewString"](v);
    } catch (e) {
        return 0;
    }
});
// clang-format on

// The page's own address without query or fragment: the time source on the web, as only a
// same-origin answer lets the game read its Date header. The query keeps it out of the
// offline cache, so the time is always fresh.
// clang-format off
// What the game took of them, for tools watching the page.
EM_JS(void, tb_publish_access, (int reducedMotion, int highContrast), {
    var s = window.tipbox;
    if (!s) s = window.tipbox = {frameMs: [], rollFrameMs: [], rollIntervalMs: []};
    s.reducedMotion = !!reducedMotion;
    s.highContrast = !!highContrast;
});

// The browser's text size against its usual 16 px (a reader's larger default font).
EM_JS(double, tb_browser_text_scale, (), {
    var px = parseFloat(getComputedStyle(document.documentElement).fontSize);
    return px > 0 && isFinite(px) ? px / 16 : 1;
});

// The system's accessibility wishes the page can read: 1 reduced motion, 2 more contrast.
EM_JS(int, tb_media_wishes, (), {
    var m = function(q) { return !!(window.matchMedia && window.matchMedia(q).matches); };
    return (m("(prefers-reduced-motion: reduce)") ? 1 : 0) | (m("(prefers-contrast: more)") ? 2 : 0);
});

EM_JS(char*, tb_page_time_address, (), {
    var u = window.location.origin + window.location.pathname + "?now";
    return Module["tbNewString"](u);
});
// clang-format on

// The renderer behind WebGL, asked of a throwaway canvas (a canvas keeps the attributes of its
// first context, so the game's own cannot be asked first): the unmasked name where the
// browser tells it, else RENDERER. The caller frees the text; null when there is none.
// clang-format off
EM_JS(char*, tb_webgl_renderer, (), {
    try {
        var c = document.createElement("canvas");
        c.width = c.height = 1;
        var gl = c.getContext("webgl2", {antialias: false, depth: false, alpha: false});
        if (!gl) return 0;
        var info = gl.getExtension("WEBGL_debug_renderer_info");
        var v = String(gl.getParameter(info ? info.UNMASKED_RENDERER_WEBGL : gl.RENDERER) || "");
        var lose = gl.getExtension("WEBGL_lose_context");
        if (lose) lose.loseContext();
        return Module["tbNewString"](v);
    } catch (e) {
        return 0;
    }
});
// clang-format on

// ?server: the page came from a tipbox-server, which answers the live addresses on the page's
// own origin (the desktop's --server with that origin). The caller frees the text; null when
// the query does not ask for it.
// clang-format off
EM_JS(char*, tb_query_server_origin, (), {
    try {
        if (!new URLSearchParams(window.location.search).has("server")) return 0;
        var u = window.location.origin;
        return Module["tbNewString"](u);
    } catch (e) {
        return 0;
    }
});
// clang-format on

// clang-format off
EM_JS(double, tb_device_pixel_ratio, (), { return window.devicePixelRatio || 1; });

// The safe area's insets in CSS pixels (top, right, bottom, left), as the page's #safe-area
// element is padded by them (env(safe-area-inset-*), or --tb-safe-* where a test sets them).
EM_JS(void, tb_safe_area, (double* out), {
    var t = 0, r = 0, b = 0, l = 0;
    try {
        var e = document.getElementById("safe-area");
        if (e) {
            var cs = getComputedStyle(e);
            t = parseFloat(cs.paddingTop) || 0;
            r = parseFloat(cs.paddingRight) || 0;
            b = parseFloat(cs.paddingBottom) || 0;
            l = parseFloat(cs.paddingLeft) || 0;
        }
    } catch (e) {
    }
    HEAPF64[out >> 3] = t;
    HEAPF64[(out >> 3) + 1] = r;
    HEAPF64[(out >> 3) + 2] = b;
    HEAPF64[(out >> 3) + 3] = l;
});
// clang-format on

// At most this many device pixels per CSS pixel and this many pixels a frame: a 3x phone would
// otherwise shade about 3 million multisampled pixels a frame for edges a 2x buffer already
// draws sharp.
constexpr double kMaxPixelRatio = 2.0;
constexpr double kMaxDrawPixels = 2.5e6;

// Shows a message over the page when the game cannot run (no WebGL2).
// clang-format off
EM_JS(void, tb_page_error, (const char* text), {
    var d = document.getElementById("message");
    if (d) {
        d.textContent = UTF8ToString(text);
        d.hidden = false;
    }
});
// clang-format on

// What the page shows to people and tools about the running game.
// clang-format off
EM_JS(void, tb_publish, (int frames, int level, int passes, int rolls, double volume, int rolling,
                         int takesInput, double workMs, double heapBytes, double usedBytes,
                         double canvasWidth, double canvasHeight, double gameTime, int paused), {
    var s = window.tipbox;
    if (!s) s = window.tipbox = {frameMs: [], rollFrameMs: [], rollIntervalMs: []};
    if (frames === 1) {
        s.firstFrameMs = performance.now();
        var l = document.getElementById("loading");
        if (l) l.remove();
        // The offline copy is made only now, from what the page has already loaded.
        if (window.tbAfterFirstFrame) setTimeout(window.tbAfterFirstFrame, 0);
    }
    s.frames = frames;
    s.level = level;
    s.passes = passes;
    s.rolls = rolls;
    s.volume = volume;
    s.rolling = !!rolling;
    s.takesInput = !!takesInput;
    s.heapBytes = heapBytes;
    s.usedHeapBytes = usedBytes;
    s.canvas = {width: canvasWidth, height: canvasHeight};
    s.gameTime = gameTime;
    s.paused = !!paused;
    s.frameMs.push(workMs);
    if (s.frameMs.length > 600) s.frameMs.shift();
    // The span between presented frames as well: the browser's drawing is not in workMs.
    var now = performance.now();
    if (rolling && s.lastFrameAt !== undefined) {
        s.rollFrameMs.push(workMs);
        s.rollIntervalMs.push(now - s.lastFrameAt);
        if (s.rollFrameMs.length > 600) s.rollFrameMs.shift();
        if (s.rollIntervalMs.length > 600) s.rollIntervalMs.shift();
    }
    s.lastFrameAt = now;
});
// clang-format on

// The page hidden (another app, the screen off) and shown again: the game hears of it at once,
// and the audio context is suspended meanwhile (pre.js). The phone's back (a browser's back):
// while the game has something open that a back press closes, one history entry stands for
// it; a back then closes it (popstate) instead of leaving the page.
// clang-format off
EM_JS(void, tb_install_page_habits, (), {
    var h = Module["tbHistory"] = {open: false, dropping: 0};
    document.addEventListener("visibilitychange", function() {
        _tb_web_visibility(document.visibilityState === "hidden" ? 1 : 0);
    });
    window.addEventListener("popstate", function() {
        if (h.dropping > 0) {  // our own step back after the game closed it by a tap
            h.dropping--;
            return;
        }
        if (!h.open) return;
        h.open = false;
        _tb_web_back();
    });
});

// For screen readers: an off-screen region that reads out what the screen is ("Level 7",
// "Level complete! 14 stars collected", "Time's up!") whenever it changes, and the open
// panel's buttons as real buttons with their labels; one pressed taps its button in the game.
// `buttons` is one label a line; `generation` names the list the indexes belong to.
EM_JS(void, tb_a11y_update, (const char* summary, const char* buttons, int generation), {
    var root = document.getElementById("a11y");
    if (!root) {
        root = document.createElement("div");
        root.id = "a11y";
        root.style.cssText = "position:fixed;left:-10000px;top:0;width:1px;height:1px;overflow:hidden";
        var live = document.createElement("div");
        live.id = "a11y-live";
        live.setAttribute("role", "status");
        live.setAttribute("aria-live", "polite");
        root.appendChild(live);
        var list = document.createElement("div");
        list.id = "a11y-buttons";
        root.appendChild(list);
        document.body.appendChild(root);
    }
    var live = document.getElementById("a11y-live");
    var text = UTF8ToString(summary);
    if (live.textContent !== text) live.textContent = text;
    var list = document.getElementById("a11y-buttons");
    while (list.firstChild) list.removeChild(list.firstChild);
    var labels = UTF8ToString(buttons);
    if (!labels) return;
    labels.split("\n").forEach(function(label, i) {
        var b = document.createElement("button");
        b.textContent = label;
        b.addEventListener("click", function() { _tb_web_press_listed(generation, i); });
        list.appendChild(b);
    });
});

// A screen reader's own buttons have the keyboard's focus: its keys are the browser's then.
EM_JS(int, tb_reader_has_focus, (), {
    var a = document.activeElement;
    return a && a.closest && a.closest("#a11y") ? 1 : 0;
});

// The game's pause as tools see it, at once (an idle page draws no frame to publish it).
EM_JS(void, tb_publish_paused, (int paused), {
    if (window.tipbox) window.tipbox.paused = !!paused;
});

// Each drawn frame: whether something is open that the back closes.
EM_JS(void, tb_history_open, (int open), {
    var h = Module["tbHistory"];
    if (!h || !!open === h.open) return;
    try {
        if (open) {
            history.pushState({tipboxPanel: true}, "");
            h.open = true;
        } else if (history.state && history.state.tipboxPanel) {
            // Closed by a tap: the entry that stood for it goes, so a back then leaves as usual.
            h.open = false;
            h.dropping++;
            history.back();
        } else {
            h.open = false;
        }
    } catch (e) {
        h.open = !!open;
    }
});
// clang-format on

// clang-format off
EM_JS(double, tb_heap_bytes, (), { return HEAP8.length; });

// The browser's share sheet where it has one (phones), else the clipboard: 1 offered, 2 copied,
// 0 neither. Called from a tap's frame, while the page still counts the tap as the player's.
EM_JS(int, tb_share, (const char* text, const char* link), {
    const t = UTF8ToString(text), l = UTF8ToString(link);
    try {
        if (navigator.share) {
            navigator.share({text : t, url : l}).catch(function() {});
            return 1;
        }
        if (navigator.clipboard && navigator.clipboard.writeText) {
            navigator.clipboard.writeText(t + " " + l).catch(function() {});
            return 2;
        }
    } catch (e) {
    }
    return 0;
});

class WebShareSheet : public ShareSheet {
  public:
    Outcome share(const std::string& text, const std::string& link) override {
        switch (tb_share(text.c_str(), link.c_str())) {
            case 1:
                return Outcome::Offered;
            case 2:
                return Outcome::Copied;
            default:
                return Outcome::Unavailable;
        }
    }
};
// clang-format on

// For tools watching the page (the browser tests): window.tipbox.button(name) gives the centre of
// the shown button of that name in canvas units, y from the top, or null (also when something
// covers it there); a test then taps there as a finger would.
// clang-format off
EM_JS(void, tb_install_tools, (), {
    var s = window.tipbox;
    if (!s) s = window.tipbox = {frameMs: [], rollFrameMs: [], rollIntervalMs: []};
    s.button = function(name) {
        var n = lengthBytesUTF8(name) + 1;
        var text = _malloc(n), out = _malloc(8);
        if (!text || !out) return null;
        stringToUTF8(name, text, n);
        var found = _tb_web_button_centre(text, out);
        var at = found ? {x: HEAPF32[out >> 2], yFromTop: HEAPF32[(out >> 2) + 1]} : null;
        _free(text);
        _free(out);
        return at;
    };
    // The shown texts under the shown object of that name, in draw order (null: none shown).
    s.texts = function(name) {
        var n = lengthBytesUTF8(name) + 1;
        var text = _malloc(n);
        if (!text) return null;
        stringToUTF8(name, text, n);
        var got = _tb_web_texts(text);
        _free(text);
        if (!got) return null;
        var all = UTF8ToString(got);
        _free(got);
        return all.length ? all.split("\n") : [];
    };
});
// clang-format on

GameObject* findShownButton(GameObject& object, const std::string& name) {
    if (!object.shownInTree()) return nullptr;
    if (object.name() == name && object.getComponent<Button>() &&
        object.getComponent<RectTransform>())
        return &object;
    for (GameObject* child : object.children())
        if (GameObject* found = findShownButton(*child, name)) return found;
    return nullptr;
}

class WebGame {
  public:
    bool start();
    void frame();

    // Input, from the html5 callbacks.
    bool onTouch(int type, const EmscriptenTouchEvent& e);
    bool onMouse(int type, const EmscriptenMouseEvent& e);
    bool onKey(const EmscriptenKeyboardEvent& e);
    void onResize() { resizeAsked_ = true; }
    // The page hidden or shown again: game time stops while hidden.
    void onVisibility(bool hidden);
    // The phone's back: the open panel closes (true), or nothing of the game's is open.
    bool onBack();

    // The centre of the shown button `name` (canvas units, y from the top) when a tap there
    // reaches it; false otherwise.
    bool buttonCentre(const std::string& name, float out[2]);
    // The shown texts under the shown object `name`, one a line; false when none is shown.
    bool shownTexts(const std::string& name, std::string& out);
    // A button of the screen-reader list pressed: taps it, if the list is still the one shown.
    void pressListed(int generation, int index);

  private:
    // Fits the drawable to the canvas element's size; true when it changed (the browser then
    // clears the canvas, so the frame must be drawn).
    bool resize();
    std::optional<Vec2> toCanvas(double cssX, double cssY) const;
    float threshold() const;
    void press(double x, double y);
    // Keeps the screen-reader region up to date (a few times a second).
    void updateReaderRegion(int level);
    std::string readerSummary_, readerButtons_;
    std::vector<std::uint64_t> readerIds_;
    int readerGeneration_ = 0;
    void move(double x, double y);
    void release(double x, double y);
    bool idle() const;
    // The block takes a swipe: it rests and the game lets touches through (the desktop's rule).
    bool takesInput() const {
        PlayerControl* pc = pc_.get();
        return pc && game::takesInput(*pc);
    }
    // The block of the scene on screen, found again after a switch of scenes (into the gold
    // mode and back), so nothing holds on to a block that went with its scene.
    PlayerControl* block() {
        if (!pc_ && world_)
            if (GameObject* o = world_->find("Player")) {
                pc_ = game::blockOn(o);
                if (pc_) game::onLevelPassed(*pc_, [this] { ++passes_; });
            }
        return pc_.get();
    }

    Log log_;
    Settings settings_;
    std::unique_ptr<IdbFiles> files_;
    std::unique_ptr<LocalStore> store_;
    std::unique_ptr<FetchWeb> web_;
    std::unique_ptr<BrowserDevice> device_;
    std::unique_ptr<WebAudio> audio_;
    VibrateHaptics haptics_;
    WebSocial social_;
    WebShareSheet share_;
    // The service kits the desktop serves too (kits/service_kits.h).
    std::unique_ptr<ServiceKits> kits_;
    std::unique_ptr<World> world_;
    Ref<PlayerControl> pc_;
    Renderer renderer_;
    WebVideoDecoder videoDecoder_;
    std::unique_ptr<VideoPlayback> videos_;
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE gl_ = 0;

    int width_ = 0, height_ = 0;  // drawable pixels
    CanvasShape pendingShape_;    // the screen's canvas, measured before the world exists
    double cssWidth_ = 0, cssHeight_ = 0, ratio_ = 1;
    bool resizeAsked_ = true;
    int framesSinceResizeCheck_ = 0;
    double lastTick_ = 0;
    bool resumed_ = false;
    bool hidden_ = false;
    int frames_ = 0;
    int passes_ = 0;
    double lastTouchMs_ = -1e9;
    int rolls_ = 0;  // rolls started, for tools watching the page
    bool wasTurning_ = false;

    struct Drag {
        bool active = false;
        bool swiped = false;
        long id = -1;
        double x = 0, y = 0;
    } drag_;
    std::optional<Vec2> pressed_;
};

bool WebGame::start() {
    addConsoleSink(log_, LogLevel::Info);

    applySettingsFile(settings_, std::string(kContentFolder) + "/settings.json", log_, true);
    if (char* address = tb_page_time_address()) {
        settings_.set("netTimeURL", address);
        std::free(address);
    }

    if (char* origin = tb_query_server_origin()) {
        std::vector<std::string> live = serverSettingOverrides(origin, nullptr);
        std::free(origin);
        applySettingsOverrides(settings_, live, log_);
        // The time then comes from the server's time address, on the same origin too.
    }

    // The system's reduced motion (and more contrast), unless the settings say otherwise.
    const int wishes = tb_media_wishes();
    if ((wishes & 1) && !settings_.has(game::kReducedMotionSetting))
        settings_.set(game::kReducedMotionSetting, "1");
    if ((wishes & 2) && !settings_.has(game::kHighContrastSetting))
        settings_.set(game::kHighContrastSetting, "1");
    tb_publish_access(settings_.getInt(game::kReducedMotionSetting, 0) == 1 ? 1 : 0,
                      settings_.getInt(game::kHighContrastSetting, 0) == 1 ? 1 : 0);

    if (char* language = tb_query_language()) {
        settings_.set("language", language);
        std::free(language);
    }

    files_ = std::make_unique<IdbFiles>(kContentFolder, kSaveFolder, &log_);
    store_ = std::make_unique<LocalStore>(&log_);
    web_ = std::make_unique<FetchWeb>(&log_);
    device_ = std::make_unique<BrowserDevice>(&log_, TIPBOX_VERSION);
    audio_ = std::make_unique<WebAudio>(&log_);

    EmscriptenWebGLContextAttributes attrs;
    emscripten_webgl_init_context_attributes(&attrs);
    attrs.majorVersion = 2;
    attrs.minorVersion = 0;
    attrs.alpha = EM_FALSE;
    attrs.depth = EM_TRUE;
    // Multisampling by what the renderer affords (none on SwiftShader and other software GL),
    // unless the "msaa" setting chose.
    std::string rendererName;
    if (char* name = tb_webgl_renderer()) {
        rendererName = name;
        std::free(name);
    }
    const int samples =
        multisampleSamples(rendererName, parseMsaaChoice(settings_.getString("msaa")));
    log_.info("web: " + rendererName + ": " + (samples > 0 ? "antialias" : "no antialias"));
    attrs.antialias = samples > 0 ? EM_TRUE : EM_FALSE;
    attrs.powerPreference = EM_WEBGL_POWER_PREFERENCE_DEFAULT;
    gl_ = emscripten_webgl_create_context(kCanvas, &attrs);
    if (gl_ <= 0 && attrs.antialias) {
        attrs.antialias = EM_FALSE;
        gl_ = emscripten_webgl_create_context(kCanvas, &attrs);
    }
    if (gl_ <= 0 || emscripten_webgl_make_context_current(gl_) != EMSCRIPTEN_RESULT_SUCCESS) {
        const char* text = "Tipbox needs WebGL 2, which this browser does not offer.";
        log_.error(std::string("web: ") + text);
        tb_page_error(text);
        return false;
    }
    resize();

    RendererOptions ro;
    ro.gles = true;
    ro.log = &log_;
    ro.fontPath = "/fonts/DejaVuSans.ttf";
    ro.boldFontPath = "/fonts/DejaVuSans-Bold.ttf";
    // The browser's text size (its default font size over the usual 16 px), unless the
    // settings say otherwise.
    ro.textScale = settings_.getFloat("textScale", static_cast<float>(tb_browser_text_scale()));
    ro.highContrast = settings_.getInt(game::kHighContrastSetting, 0) == 1;
    std::string err;
    if (!renderer_.init(nullptr, ro, &err)) {
        log_.error("web: WebGL2 cannot be used: " + err);
        tb_page_error("Tipbox could not start its drawing (WebGL 2 failed).");
        return false;
    }
    log_.info("web: " + renderer_.glDescription());

    videos_ = std::make_unique<VideoPlayback>(&videoDecoder_, &log_);

    if (int level = tb_query_level()) store_->setInt("UIShowLevelCount", level);

    kits_ = std::make_unique<ServiceKits>(settings_);
    PlatformParts p;
    p.store = store_.get();
    p.files = files_.get();
    p.web = web_.get();
    p.device = device_.get();
    p.log = &log_;
    p.settings = &settings_;
    p.audio = audio_.get();
    p.haptics = &haptics_;
    p.video = &videoDecoder_;
    p.social = &social_;
    p.share = &share_;
    world_ =
        std::make_unique<World>(kits_->services(p), static_cast<std::uint64_t>(tb_query_seed()));
    World& world = *world_;
    // The scene is laid out for this screen from its first frame.
    world.setCanvasShape(pendingShape_);
    world.beginBuild();
    const bool built = game::loadMainScene(world);
    pc_ = game::blockOn(world.findAny("Player"));
    if (pc_) game::onLevelPassed(*pc_, [this] { ++passes_; });
    world.endBuild();
    if (!built || !pc_) {
        log_.error("web: the main scene did not build a block");
        tb_page_error("Tipbox could not build its board.");
        return false;
    }
    tb_install_tools();
    tb_install_page_habits();
    lastTick_ = emscripten_get_now();
    return true;
}

void WebGame::onVisibility(bool hidden) {
    if (!world_ || hidden == hidden_) return;
    hidden_ = hidden;
    // Away rather than paused: an ad's or the review card's own pause stays as it is when the
    // page comes back.
    world_->setAway(hidden);
    tb_publish_paused(world_->timeStopped() ? 1 : 0);
    // The time away is not played through: the clock goes on from where it stopped.
    lastTick_ = emscripten_get_now();
    resumed_ = false;
    log_.info(hidden ? "web: the page is hidden; the game pauses" : "web: the page is back");
}

void WebGame::updateReaderRegion(int level) {
    // What the screen is: the open panel's own words (its texts outside its buttons, in
    // drawing order), or on the board the level.
    World& w = *world_;
    GameObject* panel = nullptr;
    ui::walk(w, [&](const ui::Element& e) {
        for (Image* image : e.object->getComponents<Image>())
            if (image->blocksInput) panel = e.object;
    });
    std::string summary;
    if (panel) {
        ui::walk(w, [&](const ui::Element& e) {
            const Text* t = e.object->getComponent<Text>();
            if (!t || t->text.empty() || t->color.a <= 0) return;
            bool under = false, inButton = false;
            for (const GameObject* up = e.object; up; up = up->parent()) {
                under = under || up == panel;
                inButton = inButton || up->getComponent<Button>();
            }
            if (!under || inButton) return;
            if (!summary.empty()) summary += ' ';
            summary += t->text;
        });
    } else if (level > 0) {
        summary = "Level " + std::to_string(level);
    }
    std::string labels;
    std::vector<std::uint64_t> ids;
    if (panel || ui::keysOnButtons(w)) {
        for (Button* b : ui::focusOrder(w)) {
            std::string label;
            if (const Text* t = b->gameObject().getComponentInChildren<Text>()) label = t->text;
            if (label.empty()) label = b->gameObject().name();
            for (char& c : label)
                if (c == '\n') c = ' ';
            if (!labels.empty()) labels += '\n';
            labels += label;
            ids.push_back(b->gameObject().id());
        }
    }
    if (summary == readerSummary_ && labels == readerButtons_) return;
    readerSummary_ = summary;
    readerButtons_ = labels;
    readerIds_ = std::move(ids);
    tb_a11y_update(summary.c_str(), labels.c_str(), ++readerGeneration_);
}

void WebGame::pressListed(int generation, int index) {
    if (!world_ || generation != readerGeneration_ || index < 0 ||
        index >= static_cast<int>(readerIds_.size()))
        return;
    for (Button* b : ui::focusOrder(*world_))
        if (b->gameObject().id() == readerIds_[static_cast<std::size_t>(index)]) {
            world_->input().tap(
                b->gameObject().getComponent<RectTransform>()->screenRect().center());
            return;
        }
}

bool WebGame::onBack() {
    return world_ && ui::pressBack(*world_);
}

bool WebGame::shownTexts(const std::string& name, std::string& out) {
    if (!world_) return false;
    GameObject* root = world_->find(name);
    if (!root || !root->shownInTree()) return false;
    ui::walk(*world_, [&](const ui::Element& e) {
        for (const GameObject* o = e.object; o; o = o->parent())
            if (o == root) {
                if (const Text* t = e.object->getComponent<Text>(); t && !t->text.empty()) {
                    if (!out.empty()) out += '\n';
                    out += t->text;
                }
                break;
            }
    });
    return true;
}

bool WebGame::buttonCentre(const std::string& name, float out[2]) {
    if (!world_) return false;
    for (Canvas* canvas : ui::canvasesInDrawOrder(*world_))
        if (GameObject* found = findShownButton(canvas->gameObject(), name)) {
            const Vec2 at = found->getComponent<RectTransform>()->screenRect().center();
            // Only a button a tap there would reach: not one under a panel or a card.
            const ui::HitResult hit = ui::hitTest(*world_, at);
            if (!hit.button || &hit.button->gameObject() != found) return false;
            out[0] = at.x;
            out[1] = world_->canvasShape().height - at.y;
            return true;
        }
    return false;
}

bool WebGame::resize() {
    resizeAsked_ = false;
    framesSinceResizeCheck_ = 0;
    double w = 0, h = 0;
    emscripten_get_element_css_size(kCanvas, &w, &h);
    if (w <= 0 || h <= 0) return false;
    double ratio = std::min(tb_device_pixel_ratio(), kMaxPixelRatio);
    ratio = std::min(ratio, std::sqrt(kMaxDrawPixels / (w * h)));
    if (!(ratio > 0.25)) ratio = 0.25;
    int pw = std::max(1, static_cast<int>(std::lround(w * ratio)));
    int ph = std::max(1, static_cast<int>(std::lround(h * ratio)));
    double inset[4] = {0, 0, 0, 0};  // CSS pixels: top, right, bottom, left
    tb_safe_area(inset);
    cssWidth_ = w;
    cssHeight_ = h;
    // What the drawable really holds per CSS pixel, so touches land where they are drawn.
    ratio_ = static_cast<double>(pw) / w;
    auto px = [&](double v) { return static_cast<float>(v * ratio_); };
    const CanvasShape shape =
        ui::canvasShapeFor(pw, ph, px(inset[3]), px(inset[1]), px(inset[0]), px(inset[2]));
    const CanvasShape& was = world_ ? world_->canvasShape() : shape;
    const bool insetsChanged = was.safeLeft != shape.safeLeft || was.safeRight != shape.safeRight ||
                               was.safeTop != shape.safeTop || was.safeBottom != shape.safeBottom;
    if (world_) world_->setCanvasShape(shape);
    pendingShape_ = shape;
    if (pw == width_ && ph == height_) return insetsChanged;
    width_ = pw;
    height_ = ph;
    emscripten_set_canvas_element_size(kCanvas, pw, ph);
    if (device_) device_->setScreen(pw, ph, static_cast<float>(96.0 * ratio_));
    return true;
}

std::optional<Vec2> WebGame::toCanvas(double cssX, double cssY) const {
    const CanvasShape& shape = world_->canvasShape();
    return canvasPointFromPixel(width_, height_, static_cast<float>(cssX * ratio_),
                                static_cast<float>(cssY * ratio_), shape.width, shape.height);
}

// The desktop's rule in CSS pixels, which is what the player's finger travels.
float WebGame::threshold() const {
    int w = static_cast<int>(std::lround(cssWidth_)), h = static_cast<int>(std::lround(cssHeight_));
    return swipeThreshold(static_cast<float>(letterbox(w, h).width));
}

void WebGame::press(double x, double y) {
    drag_.active = true;
    drag_.swiped = false;
    drag_.x = x;
    drag_.y = y;
    pressed_ = toCanvas(x, y);
}

void WebGame::move(double x, double y) {
    if (!drag_.active || drag_.swiped) return;
    float dx = static_cast<float>(x - drag_.x), dy = static_cast<float>(y - drag_.y);
    if (std::hypot(dx, dy) >= threshold()) {
        // The swipe goes as soon as the drag is long enough, not at release.
        world_->input().swipe(classifyDrag(dx, dy));
        drag_.swiped = true;
        pressed_.reset();
    }
}

void WebGame::release(double x, double y) {
    if (!drag_.active) return;
    if (!drag_.swiped) {
        float dx = static_cast<float>(x - drag_.x), dy = static_cast<float>(y - drag_.y);
        if (std::hypot(dx, dy) < threshold()) {
            if (auto p = toCanvas(drag_.x, drag_.y)) world_->input().tap(*p);
        }
    }
    drag_.active = false;
    drag_.id = -1;
    pressed_.reset();
}

bool WebGame::onTouch(int type, const EmscriptenTouchEvent& e) {
    if (!world_) return true;
    for (int i = 0; i < e.numTouches; ++i) {
        const EmscriptenTouchPoint& t = e.touches[i];
        if (!t.isChanged) continue;
        double x = static_cast<double>(t.targetX), y = static_cast<double>(t.targetY);
        switch (type) {
            case EMSCRIPTEN_EVENT_TOUCHSTART:
                // One finger drives the game; further fingers are ignored until it lifts.
                if (!drag_.active) {
                    press(x, y);
                    drag_.id = t.identifier;
                }
                break;
            case EMSCRIPTEN_EVENT_TOUCHMOVE:
                if (drag_.active && t.identifier == drag_.id) move(x, y);
                break;
            case EMSCRIPTEN_EVENT_TOUCHEND:
                if (drag_.active && t.identifier == drag_.id) release(x, y);
                break;
            default:  // cancelled: no tap
                if (drag_.active && t.identifier == drag_.id) {
                    drag_.active = false;
                    drag_.id = -1;
                    pressed_.reset();
                }
                break;
        }
    }
    lastTouchMs_ = emscripten_get_now();
    // The page's CSS (touch-action: none) already keeps it from scrolling and zooming; a
    // preventDefault here would be refused, with a console error, whenever the browser has
    // made the event uncancelable. The mouse events it makes up from the touch are dropped.
    return false;
}

bool WebGame::onMouse(int type, const EmscriptenMouseEvent& e) {
    if (!world_) return true;
    // Browsers follow a touch with made-up mouse events: the touch has been handled already.
    if (emscripten_get_now() - lastTouchMs_ < kTouchMouseQuietMs) return true;
    double x = static_cast<double>(e.targetX), y = static_cast<double>(e.targetY);
    switch (type) {
        case EMSCRIPTEN_EVENT_MOUSEDOWN:
            if (e.button == 0) press(x, y);
            break;
        case EMSCRIPTEN_EVENT_MOUSEMOVE:
            move(x, y);
            break;
        case EMSCRIPTEN_EVENT_MOUSEUP:
            if (e.button == 0) release(x, y);
            break;
        case EMSCRIPTEN_EVENT_MOUSELEAVE:
            drag_.active = false;
            pressed_.reset();
            break;
        default:
            break;
    }
    return true;
}

bool WebGame::onKey(const EmscriptenKeyboardEvent& e) {
    if (!world_) return false;
    std::string code = e.code;
    std::optional<Key> k;
    if (code == "ArrowRight" || code == "KeyD") k = Key::Right;
    if (code == "ArrowLeft" || code == "KeyA") k = Key::Left;
    if (code == "ArrowUp" || code == "KeyW") k = Key::Up;
    if (code == "ArrowDown" || code == "KeyS") k = Key::Down;
    if (code == "Enter" || code == "NumpadEnter" || code == "Space") k = Key::Press;
    if (code == "Escape") k = Key::Back;
    if (code == "Tab") k = e.shiftKey ? Key::BackTab : Key::Tab;
    if (!k) return false;                     // every other key keeps its browser meaning
    if (tb_reader_has_focus()) return false;  // Tab and Enter among the reader's buttons
    if (!e.repeat) world_->input().key(*k);
    return true;  // arrows would scroll the page, Space too
}

bool WebGame::idle() const {
    World& w = *world_;
    return frames_ > 0 && w.isIdle() && w.input().empty() && !w.gestures().hasGesture() &&
           !renderer_.animating() && !videos_->active() && w.web().inFlight() == 0 && !drag_.active;
}

void WebGame::frame() {
    const bool resized = (resizeAsked_ || ++framesSinceResizeCheck_ >= 30) && resize();
    const double now = emscripten_get_now();
    // Nothing moves and nothing is due: keep the last picture (the canvas holds it) and let
    // the phone rest. The whole span counts when the game goes on, as after a desktop idle.
    if (idle()) {
        std::int64_t wake = world_->nextWakeMicros();
        double ts = world_->timeScale();
        bool due = false;
        if (wake >= 0 && ts > 0) {
            double us = static_cast<double>(wake - world_->timeMicros()) / ts;
            due = (now - lastTick_) * 1000.0 >= us;
        }
        if (!due && !resized) {
            resumed_ = true;
            audio_->pump();
            return;
        }
    }
    double dt = (now - lastTick_) / 1000.0;
    lastTick_ = now;
    if (!resumed_) dt = std::min(dt, kMaxBusyStep);
    resumed_ = false;
    dt = std::max(dt, 0.0);

    world_->frame(dt);
    // A shared level's link: played once the player's own level is on the board.
    if (frames_ == 0)
        if (char* code = tb_fragment_level_code()) {
            std::string refusal;
            if (!game::playSharedLevel(*world_, code, &refusal))
                log_.warn("web: the link's level is refused: " + refusal);
            std::free(code);
        }
    // The first picture the player sees is the game itself: the level's black cover (it
    // fades each load in) stays off for the very first one, so the page does not go from
    // its loading note to black.
    if (frames_ == 0)
        if (GameObject* cover = world_->find("BlackScreen")) {
            tween::killAll(*cover);
            cover->hide();
        }
    PlayerControl* pc = block();
    const bool turning = pc && game::rolling(*pc);
    if (turning && !wasTurning_) ++rolls_;
    wasTurning_ = turning;
    audio_->pump();
    videos_->update(*world_);
    renderer_.setPressedPoint(pressed_);
    renderer_.render(*world_, width_, height_);
    ++frames_;
    tb_history_open(ui::backTarget(*world_) ? 1 : 0);
    if (frames_ % 6 == 1) updateReaderRegion(pc ? game::levelShown(*pc) : 0);

    const double work = emscripten_get_now() - now;
    struct mallinfo mi = mallinfo();
    // The level of whichever game is on screen (the main game or the gold mode).
    tb_publish(frames_, pc ? game::levelShown(*pc) : 0, passes_, rolls_, game::soundLevel(),
               turning ? 1 : 0, takesInput() ? 1 : 0, work, tb_heap_bytes(),
               static_cast<double>(mi.uordblks), world_->canvasShape().width,
               world_->canvasShape().height, world_->time(), world_->timeStopped() ? 1 : 0);
}

WebGame* g_game = nullptr;

EM_BOOL touchCallback(int type, const EmscriptenTouchEvent* e, void*) {
    return g_game && g_game->onTouch(type, *e);
}
EM_BOOL mouseCallback(int type, const EmscriptenMouseEvent* e, void*) {
    return g_game && g_game->onMouse(type, *e);
}
EM_BOOL keyCallback(int, const EmscriptenKeyboardEvent* e, void*) {
    return g_game && g_game->onKey(*e);
}
EM_BOOL resizeCallback(int, const EmscriptenUiEvent*, void*) {
    if (g_game) g_game->onResize();
    return EM_FALSE;
}

}  // namespace

// The texts for window.tipbox.texts: joined by newlines, malloc'd for the caller; null when
// no object of that name is shown.
extern "C" EMSCRIPTEN_KEEPALIVE char* tb_web_texts(const char* name) {
    if (!g_game || !name) return nullptr;
    std::string all;
    if (!g_game->shownTexts(name, all)) return nullptr;
    char* out = static_cast<char*>(std::malloc(all.size() + 1));
    if (out) std::memcpy(out, all.c_str(), all.size() + 1);
    return out;
}

extern "C" EMSCRIPTEN_KEEPALIVE void tb_web_visibility(int hidden) {
    if (g_game) g_game->onVisibility(hidden != 0);
}

extern "C" EMSCRIPTEN_KEEPALIVE void tb_web_press_listed(int generation, int index) {
    if (g_game) g_game->pressListed(generation, index);
}

extern "C" EMSCRIPTEN_KEEPALIVE int tb_web_back() {
    return g_game && g_game->onBack() ? 1 : 0;
}

extern "C" EMSCRIPTEN_KEEPALIVE int tb_web_button_centre(const char* name, float* out) {
    return g_game && name && out && g_game->buttonCentre(name, out) ? 1 : 0;
}

namespace {

void frameCallback() {
    g_game->frame();
}

}  // namespace

int main() {
    // Lives for the page's lifetime: the main loop below returns at once.
    g_game = new WebGame();
    if (!g_game->start()) return 1;

    emscripten_set_touchstart_callback(kCanvas, nullptr, EM_TRUE, touchCallback);
    emscripten_set_touchmove_callback(kCanvas, nullptr, EM_TRUE, touchCallback);
    emscripten_set_touchend_callback(kCanvas, nullptr, EM_TRUE, touchCallback);
    emscripten_set_touchcancel_callback(kCanvas, nullptr, EM_TRUE, touchCallback);
    emscripten_set_mousedown_callback(kCanvas, nullptr, EM_TRUE, mouseCallback);
    emscripten_set_mousemove_callback(kCanvas, nullptr, EM_TRUE, mouseCallback);
    emscripten_set_mouseup_callback(kCanvas, nullptr, EM_TRUE, mouseCallback);
    emscripten_set_mouseleave_callback(kCanvas, nullptr, EM_TRUE, mouseCallback);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, keyCallback);
    emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_FALSE,
                                   resizeCallback);

    emscripten_set_main_loop(frameCallback, 0, EM_FALSE);
    return 0;
}
