// The desktop loop: window and GL context, events to swipes and taps, pacing, idling, screenshots.
#include "frontends/desktop/desktop.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "frontends/desktop/ffmpeg_video.h"
#include "frontends/desktop/input_mapping.h"
#include "frontends/desktop/screenshot.h"
#include "frontends/desktop/sdl_audio.h"
#include "frontends/desktop/sdl_haptics.h"
#include "frontends/render/multisampling.h"
#include "frontends/render/renderer.h"
#include "frontends/render/video_playback.h"
#include "platform/gestures.h"
#include "platform/log.h"
#include "platform/scene.h"
#include "platform/settings.h"
#include "platform/ui.h"
#include "platform/web.h"

namespace tb {

namespace {

constexpr double kFramePeriod = 1.0 / 60.0;
// After a busy frame, game time moves by at most this much, so a stall does not skip a roll.
constexpr double kMaxBusyStep = 0.1;
// While web requests are in flight a waiting loop looks in on them this often (ms), without
// running or drawing a frame unless one of them has finished.
constexpr int kWebPollMs = 20;
// A world waiting on conditions while requests are in flight still gets a frame this often
// (ms), so a condition about something other than the request is not held up for long.
constexpr int kConditionFrameMs = 1000;

const char* const kNoDisplayMessage =
    "there is no display to open a window on. Run it in a desktop session "
    "(X11 or Wayland), or set SDL_VIDEODRIVER=offscreen for scripted runs "
    "(--frames N --screenshot out.png).";

bool sameName(const char* a, const char* b) {
    return a && b && SDL_strcasecmp(a, b) == 0;
}

// Drivers whose event wait blocks on the system instead of polling every millisecond.
bool driverWaitsForEvents(const char* driver) {
    for (const char* d : {"x11", "wayland", "windows", "cocoa"})
        if (sameName(driver, d)) return true;
    return false;
}

struct GlWindow {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    bool gles = false;
    int samples = 0;
};

// The GL_RENDERER string of the current context ("" when it has none).
std::string currentRenderer() {
    using GetString = const unsigned char* (*)(unsigned);
    constexpr unsigned kGlRenderer = 0x1F01;
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* s = getString ? getString(kGlRenderer) : nullptr;
    return s ? reinterpret_cast<const char*>(s) : "";
}

void setContextAttributes(bool gles, int samples) {
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                        gles ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, gles ? 0 : 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 0 ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples);
}

// Tries the asked-for context first, then without multisampling, then the other kind.
//
// Unless the samples were chosen, the window is first made hidden without multisampling and
// its renderer asked what it is: a software rasteriser keeps that window (shown now), which
// costs nothing; a GPU gets the window made again with multisampling, as the samples belong
// to the window's pixel format and cannot be added to a context afterwards. The second
// making on a GPU is cheap (its driver is loaded by then); a multisampled framebuffer object
// instead would cost every frame a resolve and the renderer a target of its own.
bool openWindow(const DesktopOptions& o, bool offscreen, GlWindow& out, std::string& why,
                Log& log) {
    struct Attempt {
        bool gles;
        int samples;
    };
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    int w = o.width > 0 ? o.width : 540, h = o.height > 0 ? o.height : 960;

    int ms = o.msaaSamples >= 0 ? o.msaaSamples : 0;
    const bool probe = o.msaaSamples < 0 && !offscreen;
    std::vector<Attempt> attempts;
    for (bool gles : {o.gles, !o.gles}) {
        attempts.push_back({gles, ms});
        if (ms > 0) attempts.push_back({gles, 0});
    }
    for (const Attempt& a : attempts) {
        setContextAttributes(a.gles, a.samples);
        SDL_Window* win =
            SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                             flags | (probe ? SDL_WINDOW_HIDDEN : 0));
        if (!win) {
            why = SDL_GetError();
            continue;
        }
        SDL_GLContext ctx = SDL_GL_CreateContext(win);
        if (!ctx) {
            why = SDL_GetError();
            SDL_DestroyWindow(win);
            continue;
        }
        if (a.gles != o.gles)
            log.warn(std::string("desktop: no ") + (o.gles ? "GLES 3.0" : "GL 3.3 core") +
                     " context (" + why + "); using " + (a.gles ? "GLES 3.0" : "GL 3.3 core"));
        if (probe) {
            const std::string renderer = currentRenderer();
            const int samples = multisampleSamples(renderer);
            log.info("desktop: " + renderer + ": " + std::to_string(samples) + " samples a pixel");
            if (samples > 0) {
                SDL_GL_DeleteContext(ctx);
                SDL_DestroyWindow(win);
                DesktopOptions chosen = o;
                chosen.gles = a.gles;
                chosen.msaaSamples = samples;
                // Its attempts end with the same kind of context without the samples.
                return openWindow(chosen, offscreen, out, why, log);
            }
            SDL_ShowWindow(win);
        }
        out = {win, ctx, a.gles, a.samples};
        return true;
    }
    return false;
}

void* glProc(const char* name) {
    return SDL_GL_GetProcAddress(name);
}

std::optional<Key> keyOf(SDL_Scancode sc, bool shift) {
    switch (sc) {
        case SDL_SCANCODE_RIGHT:
        case SDL_SCANCODE_D:
            return Key::Right;
        case SDL_SCANCODE_LEFT:
        case SDL_SCANCODE_A:
            return Key::Left;
        case SDL_SCANCODE_UP:
        case SDL_SCANCODE_W:
            return Key::Up;
        case SDL_SCANCODE_DOWN:
        case SDL_SCANCODE_S:
            return Key::Down;
        case SDL_SCANCODE_RETURN:
        case SDL_SCANCODE_KP_ENTER:
        case SDL_SCANCODE_SPACE:
            return Key::Press;
        case SDL_SCANCODE_ESCAPE:
        case SDL_SCANCODE_AC_BACK:
            return Key::Back;
        case SDL_SCANCODE_TAB:
            return shift ? Key::BackTab : Key::Tab;
        default:
            return std::nullopt;
    }
}

WindowChange windowChangeOf(Uint8 event) {
    switch (event) {
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN:
            return WindowChange::Hidden;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_SHOWN:
            return WindowChange::Shown;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            return WindowChange::FocusLost;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            return WindowChange::FocusGained;
        default:
            return WindowChange::None;
    }
}

std::optional<Key> controllerKey(SDL_GameControllerButton b) {
    switch (b) {
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            return Key::Right;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            return Key::Left;
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            return Key::Up;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            return Key::Down;
        case SDL_CONTROLLER_BUTTON_A:
            return Key::Press;
        case SDL_CONTROLLER_BUTTON_B:
        case SDL_CONTROLLER_BUTTON_BACK:
            return Key::Back;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
            return Key::Tab;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
            return Key::BackTab;
        default:
            return std::nullopt;
    }
}

SDL_Scancode arrowFor(SwipeDirection d) {
    switch (d) {
        case SwipeDirection::Right:
            return SDL_SCANCODE_RIGHT;
        case SwipeDirection::Left:
            return SDL_SCANCODE_LEFT;
        case SwipeDirection::Up:
            return SDL_SCANCODE_UP;
        default:
            return SDL_SCANCODE_DOWN;
    }
}

class Loop {
  public:
    Loop(World& world, const DesktopOptions& o, DesktopStats& stats, GlWindow& w)
        : world_(world), o_(o), stats_(stats), w_(w) {}

    int run(std::vector<SwipeDirection> moves, bool offscreen, bool canBlock);
    bool controllersOpened() const { return controllers_; }

  private:
    void handle(const SDL_Event& e);
    void openAfterFirstFrame();
    void feedScript();
    bool idle() const;
    bool waitingOnTheWeb() const;
    std::int64_t timerWakeMicros() const;
    void waitForWake(bool canBlock, bool conditionsWait);
    std::optional<Vec2> toCanvas(int x, int y) const;
    float threshold() const;

    World& world_;
    const DesktopOptions& o_;
    DesktopStats& stats_;
    GlWindow& w_;
    SdlAudio* audio_ = nullptr;
    SdlHaptics* haptics_ = nullptr;
    bool running_ = true;
    bool controllers_ = false;
    WindowPresence presence_;
    bool resumedFromIdle_ = false;
    std::uint64_t frameNo_ = 0;

    struct Drag {
        bool active = false;
        bool swiped = false;
        int x = 0, y = 0;
    } drag_;
    std::optional<Vec2> pressed_;

    std::vector<SwipeDirection> moves_;
    std::size_t nextMove_ = 0;
    std::uint64_t lastFedFrame_ = ~0ull;
    bool keyInFlight_ = false;

    double sinceStart() const {
        auto d = std::chrono::steady_clock::now() - o_.startTime;
        return std::chrono::duration<double, std::milli>(d).count();
    }
};

std::optional<Vec2> Loop::toCanvas(int x, int y) const {
    int ww = 0, wh = 0, dw = 0, dh = 0;
    SDL_GetWindowSize(w_.window, &ww, &wh);
    SDL_GL_GetDrawableSize(w_.window, &dw, &dh);
    if (ww <= 0 || wh <= 0) return std::nullopt;
    // Window coordinates to drawable pixels (they differ on high-DPI screens).
    float fx = static_cast<float>(dw) / static_cast<float>(ww);
    float fy = static_cast<float>(dh) / static_cast<float>(wh);
    const CanvasShape& shape = world_.canvasShape();
    return canvasPointFromPixel(dw, dh, static_cast<float>(x) * fx, static_cast<float>(y) * fy,
                                shape.width, shape.height);
}

float Loop::threshold() const {
    int ww = 0, wh = 0;
    SDL_GetWindowSize(w_.window, &ww, &wh);
    return swipeThreshold(static_cast<float>(letterbox(ww, wh).width));
}

void Loop::handle(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT:
            running_ = false;
            break;
        case SDL_KEYDOWN: {
            keyInFlight_ = false;
            if (e.key.repeat) break;
            SDL_Scancode sc = e.key.keysym.scancode;
            Uint32 fs = SDL_GetWindowFlags(w_.window) & SDL_WINDOW_FULLSCREEN_DESKTOP;
            if (sc == SDL_SCANCODE_F11) {
                SDL_SetWindowFullscreen(w_.window, fs ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
            } else if (sc == SDL_SCANCODE_ESCAPE && fs) {
                SDL_SetWindowFullscreen(w_.window, 0);
            } else if (auto k = keyOf(sc, (e.key.keysym.mod & KMOD_SHIFT) != 0)) {
                // Arrows tip the block on the board and move the focus ring over a panel; the
                // back key closes the panel on top (its close button).
                world_.input().key(*k);
            }
            break;
        }
        case SDL_WINDOWEVENT:
            if (presence_.apply(windowChangeOf(e.window.event))) {
                world_.setAway(presence_.away());
                if (audio_) audio_->setAway(presence_.away());
                world_.log().info(presence_.away() ? "desktop: the window is away; the game pauses"
                                                   : "desktop: the window is back");
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.button != SDL_BUTTON_LEFT) break;
            drag_ = {true, false, e.button.x, e.button.y};
            pressed_ = toCanvas(e.button.x, e.button.y);
            break;
        case SDL_MOUSEMOTION:
            if (drag_.active && !drag_.swiped) {
                float dx = static_cast<float>(e.motion.x - drag_.x);
                float dy = static_cast<float>(e.motion.y - drag_.y);
                if (std::hypot(dx, dy) >= threshold()) {
                    // The swipe goes as soon as the drag is long enough, not at release.
                    world_.input().swipe(classifyDrag(dx, dy));
                    drag_.swiped = true;
                    pressed_.reset();
                }
            }
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.button != SDL_BUTTON_LEFT || !drag_.active) break;
            if (!drag_.swiped) {
                float dx = static_cast<float>(e.button.x - drag_.x);
                float dy = static_cast<float>(e.button.y - drag_.y);
                if (std::hypot(dx, dy) < threshold()) {
                    if (auto p = toCanvas(drag_.x, drag_.y)) world_.input().tap(*p);
                }
            }
            drag_.active = false;
            pressed_.reset();
            break;
        case SDL_CONTROLLERDEVICEADDED:
            if (haptics_) haptics_->controllerAdded(e.cdevice.which);
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            if (haptics_) haptics_->controllerRemoved(e.cdevice.which);
            break;
        case SDL_CONTROLLERBUTTONDOWN:
            if (auto k = controllerKey(static_cast<SDL_GameControllerButton>(e.cbutton.button)))
                world_.input().key(*k);
            break;
        default:
            break;
    }
}

void Loop::openAfterFirstFrame() {
    if (audio_) {
        audio_->open();
        audio_->pump();  // what the first frame played
    }
    // Controllers already plugged in arrive as added events, as hot-plugged ones do.
    controllers_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
}

void Loop::feedScript() {
    if (nextMove_ >= moves_.size() || keyInFlight_) return;
    // One move at a time: the previous swipe must have been read by a physics step.
    if (!world_.input().empty() || world_.gestures().hasGesture()) return;
    if (lastFedFrame_ == frameNo_) return;
    if (o_.takesInput && !o_.takesInput()) return;
    SwipeDirection d = moves_[nextMove_++];
    lastFedFrame_ = frameNo_;
    if (!o_.movesAsKeys) {
        world_.input().swipe(d);
        return;
    }
    SDL_Event e;
    SDL_zero(e);
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.windowID = SDL_GetWindowID(w_.window);
    e.key.keysym.scancode = arrowFor(d);
    e.key.keysym.sym = SDL_GetKeyFromScancode(arrowFor(d));
    SDL_PushEvent(&e);
    e.type = SDL_KEYUP;
    e.key.state = SDL_RELEASED;
    SDL_PushEvent(&e);
    keyInFlight_ = true;
}

bool Loop::idle() const {
    if (!world_.isIdle() || !world_.input().empty() || world_.gestures().hasGesture()) return false;
    return nextMove_ >= moves_.size() && !keyInFlight_;
}

// Not idle only because sequences wait on conditions (a request's end, typically) while web
// requests are in flight: nothing on screen changes until a transfer ends, so waiting on the
// network is no reason to draw. The engine's isIdle() counts such waits as work; its
// idleButForConditionWaits() does not, and anything else that is busy (input, tweens past
// their delay, frame waits, starts, removals, loads) keeps the frames coming.
bool Loop::waitingOnTheWeb() const {
    if (world_.web().inFlight() == 0) return false;
    if (!world_.input().empty() || world_.gestures().hasGesture()) return false;
    if (nextMove_ < moves_.size() || keyInFlight_) return false;
    return world_.idleButForConditionWaits();
}

// The earliest timed wait, tween start or delayed call; -1 when none.
std::int64_t Loop::timerWakeMicros() const {
    return world_.earliestTimerMicros();
}

// Sleeps until an event, a timer or sound due, or a web transfer ending. conditionsWait: the
// world waits on conditions (waitingOnTheWeb), which get a frame at least every
// kConditionFrameMs.
void Loop::waitForWake(bool canBlock, bool conditionsWait) {
    // nextWakeMicros() counts a condition as due now; while they wait on the web, the wake is
    // the earliest timer instead (waitingOnTheWeb left no other kind of work).
    std::int64_t wake = conditionsWait ? timerWakeMicros() : world_.nextWakeMicros();
    if (audio_) {
        std::int64_t a = audio_->nextDueMicros();
        if (a >= 0 && (wake < 0 || a < wake)) wake = a;
    }
    int timeoutMs = -1;  // until an event
    if (wake >= 0) {
        double ts = world_.timeStopped() ? 0.0 : world_.timeScale();
        if (ts > 0) {
            double us = static_cast<double>(wake - world_.timeMicros()) / ts;
            if (us <= 0) return;
            timeoutMs = static_cast<int>(std::ceil(us / 1000.0));
        }
    }
    // Real-time waits come due whatever the time scale (an ad's countdown over a paused game).
    std::int64_t realWake = world_.nextRealtimeWakeMicros();
    if (realWake >= 0) {
        double us = static_cast<double>(realWake - world_.unscaledTimeMicros());
        if (us <= 0) return;
        int ms = static_cast<int>(std::ceil(us / 1000.0));
        if (timeoutMs < 0 || ms < timeoutMs) timeoutMs = ms;
    }
    if (conditionsWait && (timeoutMs < 0 || timeoutMs > kConditionFrameMs))
        timeoutMs = kConditionFrameMs;
    // Transfers advance when polled: look in on them between events, and wake (for a frame)
    // only when one has finished.
    Web& web = world_.web();
    const std::size_t flying = web.inFlight();
    ++stats_.idleWaits;
    resumedFromIdle_ = true;
    const Uint64 start = SDL_GetTicks64();
    SDL_Event e;
    for (;;) {
        Uint64 spent = SDL_GetTicks64() - start;
        if (timeoutMs >= 0 && spent >= static_cast<Uint64>(timeoutMs)) return;
        int slice = timeoutMs < 0 ? -1 : static_cast<int>(static_cast<Uint64>(timeoutMs) - spent);
        if (flying > 0) slice = slice < 0 ? kWebPollMs : std::min(slice, kWebPollMs);
        if (canBlock) {
            int got = slice < 0 ? SDL_WaitEvent(&e) : SDL_WaitEventTimeout(&e, slice);
            if (got) {
                handle(e);
                return;
            }
        } else {
            // Without a blocking wait (offscreen), sleep in slices and look for events between.
            SDL_PumpEvents();
            if (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
                handle(e);
                return;
            }
            SDL_Delay(static_cast<Uint32>(std::clamp(slice < 0 ? 20 : slice, 1, 20)));
        }
        if (flying > 0) {
            web.poll();
            if (web.inFlight() != flying) return;
        }
    }
}

int Loop::run(std::vector<SwipeDirection> moves, bool offscreen, bool canBlock) {
    moves_ = std::move(moves);
    audio_ = dynamic_cast<SdlAudio*>(world_.services().audio);
    haptics_ = dynamic_cast<SdlHaptics*>(world_.services().haptics);

    Renderer renderer;
    FfmpegVideoDecoder videoDecoder;
    VideoPlayback videos(&videoDecoder, &world_.log());
    RendererOptions ro;
    ro.gles = w_.gles;
    ro.log = &world_.log();
    if (!o_.fontPath.empty()) ro.fontPath = o_.fontPath;
    if (!o_.boldFontPath.empty()) ro.boldFontPath = o_.boldFontPath;
    // The player's text size (the "textScale" setting, 1 to 2).
    ro.textScale = world_.settings().getFloat("textScale", 1.0f);
    ro.highContrast = world_.settings().getInt("highContrast", 0) == 1;
    std::string err;
    if (!renderer.init(glProc, ro, &err)) {
        std::string text = "desktop: the GL context cannot be used: " + err;
        world_.log().error(text);
        return kDesktopFailed;
    }
    stats_.rendererMs = sinceStart();
    stats_.glDescription = renderer.glDescription();
    world_.log().info("desktop: " + stats_.glDescription);
    if (o_.beforeLoop && !o_.beforeLoop()) return kDesktopFailed;
    // The sound device (SDL's audio device, a few ms) and the game controllers open
    // after the first frame is presented, which needs neither: sounds played before then wait
    // for the device and start at the next frame.
    if (audio_) {
        if (!audio_->log()) audio_->setLog(&world_.log());
        audio_->holdUntilOpen();
    }

    const bool scripted = o_.frames > 0;
    // Nobody watches an offscreen scripted run, so it goes as fast as it can.
    const bool pace = !(scripted && offscreen);
    if (!scripted) SDL_GL_SetSwapInterval(1);  // vsync where it exists; the pacing caps anyway
    const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
    auto now = [] { return SDL_GetPerformanceCounter(); };
    Uint64 lastTick = now();
    Uint64 nextAt = lastTick;
    const Uint64 period = static_cast<Uint64>(kFramePeriod * freq);
    int status = kDesktopOk;

    int screenW = -1, screenH = -1;
    auto reportScreen = [&](int dw, int dh) {
        if (dw == screenW && dh == screenH) return;
        // The canvas takes the window's shape: the 3D view and the HUD reach every edge.
        world_.setCanvasShape(ui::canvasShapeFor(dw, dh));
        if (!o_.onScreen) {
            screenW = dw, screenH = dh;
            return;
        }
        screenW = dw, screenH = dh;
        float ddpi = 0, hdpi = 0, vdpi = 0;
        int display = SDL_GetWindowDisplayIndex(w_.window);
        // Drivers without the figure (offscreen) get the common desktop value.
        if (display < 0 || SDL_GetDisplayDPI(display, &ddpi, &hdpi, &vdpi) != 0 || ddpi <= 0)
            ddpi = 96.0f;
        o_.onScreen(dw, dh, ddpi);
    };
    {
        int dw = 0, dh = 0;
        SDL_GL_GetDrawableSize(w_.window, &dw, &dh);
        reportScreen(dw, dh);
    }

    while (running_) {
        Uint64 frameStart = now();
        // The game may ask for a screen that never dims (while it runs).
        if (world_.sleepTimeout() == -1 && SDL_IsScreenSaverEnabled()) SDL_DisableScreenSaver();
        if (o_.beforeFrame) o_.beforeFrame(frameNo_);
        SDL_Event e;
        while (SDL_PollEvent(&e)) handle(e);
        if (!running_) break;
        feedScript();
        {
            int dw = 0, dh = 0;
            SDL_GL_GetDrawableSize(w_.window, &dw, &dh);
            reportScreen(dw, dh);
        }

        double dt = kFramePeriod;
        if (!scripted) {
            Uint64 t = now();
            dt = static_cast<double>(t - lastTick) / freq;
            lastTick = t;
            // After an idle sleep the whole span counts, so waits and timers come due on time.
            if (!resumedFromIdle_) dt = std::min(dt, kMaxBusyStep);
        }
        resumedFromIdle_ = false;
        world_.frame(dt);
        if (audio_) audio_->pump();

        int dw = 0, dh = 0;
        SDL_GL_GetDrawableSize(w_.window, &dw, &dh);
        videos.update(world_);
        reportScreen(dw, dh);
        renderer.setPressedPoint(pressed_);
        renderer.render(world_, dw, dh);
        ++frameNo_;
        bool last = scripted && frameNo_ >= static_cast<std::uint64_t>(o_.frames);
        if (last && !o_.screenshotPath.empty()) {
            std::vector<std::uint8_t> rgba;
            std::string why;
            if (!renderer.readPixels(dw, dh, rgba)) {
                why = "the frame could not be read back";
            } else if (writePng(o_.screenshotPath, dw, dh, rgba, &why)) {
                world_.log().info("desktop: wrote " + o_.screenshotPath);
            }
            if (!why.empty()) {
                std::string text = "desktop: screenshot not written: " + why;
                world_.log().error(text);
                status = kDesktopFailed;
            }
        }
        SDL_GL_SwapWindow(w_.window);
        // An offscreen (pbuffer) swap neither waits for the software rasteriser nor hands it
        // the frame: queued frames would pile up in memory and frame times leave drawing out.
        if (offscreen) renderer.finish();
        Uint64 end = now();
        stats_.frameMs.push_back(static_cast<double>(end - frameStart) * 1000.0 / freq);
        if (frameNo_ == 1) {
            stats_.firstFrameMs = sinceStart();
            char line[160];
            SDL_snprintf(line, sizeof line,
                         "desktop: first frame presented %.1f ms after start (runDesktop at %.1f, "
                         "window %.1f, renderer %.1f)",
                         stats_.firstFrameMs, stats_.enterMs, stats_.windowMs, stats_.rendererMs);
            world_.log().info(line);
            openAfterFirstFrame();
        }
        if (last) break;

        if (pace) {
            nextAt += period;
            Uint64 t = now();
            if (t + period < nextAt || t > nextAt + period) nextAt = t;  // fell behind: resync
            if (t < nextAt)
                SDL_Delay(static_cast<Uint32>(
                    std::ceil(static_cast<double>(nextAt - t) * 1000.0 / freq)));
        }
        if (!scripted && !renderer.animating() && !videos.active()) {
            if (idle()) {
                waitForWake(canBlock, false);
                nextAt = now();
            } else if (waitingOnTheWeb()) {
                ++stats_.webWaits;
                waitForWake(canBlock, true);
                nextAt = now();
            }
        }
    }
    stats_.laterPrograms = renderer.stats().laterPrograms;
    stats_.mergedDraws = renderer.stats().mergedDraws;
    stats_.drawCalls = renderer.stats().drawCalls;
    std::vector<double> sorted = stats_.frameMs;
    std::sort(sorted.begin(), sorted.end());
    char line[200];
    SDL_snprintf(line, sizeof line,
                 "desktop: %llu frames drawn (median %.2f ms, slowest %.2f ms), %d idle waits, "
                 "%d of the last frame's %d draws merged",
                 static_cast<unsigned long long>(frameNo_),
                 sorted.empty() ? 0.0 : sorted[sorted.size() / 2],
                 sorted.empty() ? 0.0 : sorted.back(), stats_.idleWaits, stats_.mergedDraws,
                 renderer.stats().drawCalls);
    world_.log().info(line);
    return status;
}

}  // namespace

bool copyTextToClipboard(const std::string& text) {
    return SDL_WasInit(SDL_INIT_VIDEO) != 0 && SDL_SetClipboardText(text.c_str()) == 0;
}

int runDesktop(World& world, const DesktopOptions& options, DesktopStats* stats) {
    DesktopOptions o = options;
    if (o.startTime == std::chrono::steady_clock::time_point{})
        o.startTime = std::chrono::steady_clock::now();
    DesktopStats local;
    DesktopStats& st = stats ? *stats : local;
    st = DesktopStats{};
    auto sinceStart = [&o] {
        auto d = std::chrono::steady_clock::now() - o.startTime;
        return std::chrono::duration<double, std::milli>(d).count();
    };
    st.enterMs = sinceStart();
    Log& log = world.log();

    std::vector<SwipeDirection> moves;
    std::string err;
    if (!parseMoves(o.moves, moves, &err)) {
        log.error(err);
        return kDesktopFailed;
    }

    // SDL falls back to its offscreen driver when nothing else works; only an explicit
    // SDL_VIDEODRIVER choice of it counts as meant.
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        log.error(kNoDisplayMessage);
        log.info(std::string("desktop: SDL's video start failed: ") + SDL_GetError());
        return kDesktopNoDisplay;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    bool offscreen = sameName(driver, "offscreen") || sameName(driver, "dummy");
    if (offscreen && !sameName(asked, driver)) {
        log.error(kNoDisplayMessage);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return kDesktopNoDisplay;
    }
    bool controllers = false;  // opened by the loop after the first frame
    GlWindow w;
    int status;
    if (!openWindow(o, offscreen, w, err, log)) {
        std::string text = "desktop: no window with a GL 3.3 or GLES 3.0 context: " + err;
        log.error(text);
        status = kDesktopFailed;
    } else {
        st.windowMs = sinceStart();
        Loop loop(world, o, st, w);
        status = loop.run(std::move(moves), offscreen, driverWaitsForEvents(driver));
        controllers = loop.controllersOpened();
        SDL_GL_DeleteContext(w.context);
        SDL_DestroyWindow(w.window);
    }
    if (auto* h = dynamic_cast<SdlHaptics*>(world.services().haptics)) h->closeAll();
    if (controllers) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    return status;
}

}  // namespace tb
