// The windowed run: host services plus SDL sound and rumble, the main scene, the desktop loop.
#include "app/tipbox/desktop_run.h"

#include <exception>
#include <iostream>
#include <memory>
#include <string>
#include <thread>

#include "app/tipbox/host.h"
#include "app/tipbox/script.h"
#include "app/tipbox/trace.h"
#include "content/EditorScene.h"
#include "content/GoldScene.h"
#include "content/MainScene.h"
#include "core/PlayerControl.h"
#include "frontends/desktop/desktop.h"
#include "frontends/desktop/ffmpeg_video.h"
#include "frontends/desktop/sdl_audio.h"
#include "frontends/desktop/sdl_haptics.h"
#include "frontends/render/multisampling.h"
#include "goldflow/GameControl.h"
#include "kits/clipboard_share.h"
#include "kits/share_social.h"
#include "kits/sqlite_store.h"
#include "kits/system_device.h"
#include "platform/game_services.h"
#include "platform/scene.h"
#include "platform/ui.h"
#include "services/Ads.h"

namespace tb {

int runWindowed(Host& host, const WindowedOptions& options) {
    if (options.frames && *options.frames == 0) return kDesktopOk;  // nothing asked to run
    SdlAudio audio(&host.log());
    SdlHaptics haptics;
    Services services = host.services();
    services.audio = &audio;
    services.haptics = &haptics;
    ClipboardShareSheet share(copyTextToClipboard);
    services.share = &share;
    // The house ads ask it whether a downloaded file plays before they keep it.
    FfmpegVideoDecoder video;
    services.video = &video;

    // The editor opens its level without touching the player's progress; the gold mode keeps
    // its level under a key of its own.
    if (options.level && !options.editor)
        host.store().setInt(
            options.scene == kGoldSceneName ? GameControl::kLevelKey : "UIShowLevelCount",
            *options.level);

    World world(services, options.seed);
    Tracer tracer(std::cout, options.trace);
    tracer.attach(world);
    // The scene (its art and sounds made on the way) is built on a second thread while SDL
    // starts and makes the window and the GL context, each about half the time before the
    // first frame; the loop waits for it before it opens the sound, reports the screen and
    // draws. Until then nothing else touches the world.
    bool loaded = false;
    const std::string scene = options.editor ? kEditorSceneName : options.scene;
    auto build = [&] {
        try {
            registerScenes(world);
            EditorSceneOptions editorOptions;
            editorOptions.level = options.level.value_or(1);
            editorOptions.levelFile = options.levelFile;
            registerEditorScene(world, editorOptions);
            loaded = world.loadScene(scene);
            // The pictures shown at once are painted here; the rest when first shown.
            if (loaded) ui::paintShownPictures(world);
        } catch (const std::exception& e) {
            host.log().error(std::string("tipbox: the scene could not be built: ") + e.what());
        }
    };
    std::thread builder;  // started right before the window, when the rest is set
    struct Join {
        std::thread& t;
        ~Join() {
            if (t.joinable()) t.join();
        }
    } join{builder};
    auto sceneReady = [&] {
        if (builder.joinable()) builder.join();
        if (!loaded) host.log().error("tipbox: the scene " + scene + " is missing");
        return loaded;
    };
    // The block of the scene on screen, found again after a switch of scenes (the gold mode's
    // way in and back), so nothing holds on to a block that went with its scene. Asked only
    // from the loop, once the scene is built.
    Ref<PlayerControl> block;
    auto currentBlock = [&world, &block]() -> PlayerControl* {
        if (!block)
            if (GameObject* o = world.find("Player")) block = o->getComponent<PlayerControl>();
        return block.get();
    };

    ScriptHooks hooks;
    hooks.takesInput = [currentBlock] {
        PlayerControl* pc = currentBlock();
        return pc && blockTakesInput(*pc);
    };
    hooks.busy = [currentBlock] {
        PlayerControl* pc = currentBlock();
        return pc && blockBusy(*pc);
    };
    ScriptRunner script(world, options.script, hooks, &tracer);
    // A window with a fixed number of frames is what was asked, moves left or not.
    script.setGiveUpOnStall(!options.frames);
    UiWatch ui(world, tracer);
    bool reported = false;

    DesktopOptions o;
    o.width = options.width;
    o.height = options.height;
    o.gles = options.gles;
    o.fullscreen = options.fullscreen;
    // --msaa, else the "msaa" setting (a count or "auto"), else the renderer decides.
    o.msaaSamples =
        options.msaa >= 0 ? options.msaa : parseMsaaChoice(host.settings().getString("msaa"));
    o.title = options.editor ? "Tipbox level editor" : "Tipbox";
    o.moves = options.moves;
    o.movesAsKeys = options.movesAsKeys;
    o.frames = options.frames.value_or(0);
    o.screenshotPath = options.screenshotPath;
    o.startTime = options.startTime;
    // The screen the game measures (a tablet or a phone) is the window on its display.
    if (auto* device = dynamic_cast<SystemDevice*>(services.device))
        o.onScreen = [device](int w, int h, float dpi) { device->setScreen(w, h, dpi); };
    host.social().setCopyText(copyTextToClipboard);
    // The block takes a swipe once the level is loaded (the first frame), while it rests and
    // the game lets touches through: the headless run's rule.
    o.beforeLoop = sceneReady;
    o.takesInput = [&world, currentBlock] {
        PlayerControl* pc = world.frameCount() > 0 ? currentBlock() : nullptr;
        return pc && pc->TakesInput();
    };
    // A look at a kit's screen without playing up to it: --set preview=interstitial or
    // rewarded (with ads: as soon as one has loaded, the way the game flows call them),
    // leaderboard or achievements (the game-services panels), share (the link to the clipboard).
    const std::string preview = host.settings().getString("preview");
    auto previewShown = std::make_shared<bool>(preview.empty());
    auto showPreview = [preview, previewShown, &world](std::uint64_t frame) {
        Ads* ads = Ads::instance;
        if (*previewShown || !ads) return;
        if (preview == "rewarded" && ads->rewardedAd1 && ads->rewardedAd1->isLoaded()) {
            *previewShown = true;
            if (ads->HasRewardedAd()) {
                ads->currentAdPlacement = AdPlacement::Skip;
                ads->ShowRewardedAd();
            }
        } else if (preview == "interstitial" && ads->interstitialAd &&
                   ads->interstitialAd->isLoaded()) {
            *previewShown = true;
            ads->ShowInterstitialAd();
        } else if (preview == "leaderboard" && frame > 0) {
            *previewShown = true;
            world.gameServices().showLeaderboardUI({});
        } else if (preview == "achievements" && frame > 0) {
            *previewShown = true;
            ads->ShowCJUI();
        } else if (preview == "share" && frame > 0) {
            *previewShown = true;
            ads->ShareSocial();
        }
    };
    o.beforeFrame = [&, showPreview](std::uint64_t frame) {
        showPreview(frame);
        if (options.trace) ui.observe();
        script.beforeFrame();
        if (script.failed() && !reported) {
            reported = true;
            host.log().error("tipbox: " + script.error());
        }
    };
    builder = std::thread(build);
    int status = runDesktop(world, o);
    if (builder.joinable()) {  // the window never opened: the scene's end is still awaited
        builder.join();
        if (status == kDesktopOk && !loaded) status = kDesktopFailed;
    }
    if (status == kDesktopOk && script.failed()) status = kDesktopFailed;
    return status;
}

}  // namespace tb
