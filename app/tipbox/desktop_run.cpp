// The windowed run: host services plus SDL sound and rumble, the main scene, the desktop loop.
#include "app/tipbox/desktop_run.h"

#include "app/tipbox/host.h"
#include "content/GoldScene.h"
#include "content/MainScene.h"
#include "core/PlayerControl.h"
#include "flow/shared/MyData.h"
#include "frontends/desktop/desktop.h"
#include "frontends/desktop/sdl_audio.h"
#include "frontends/desktop/sdl_clipboard.h"
#include "frontends/desktop/sdl_haptics.h"
#include "goldflow/GameControl.h"
#include "kits/clipboard_share.h"
#include "kits/sqlite_store.h"
#include "platform/scene.h"

namespace tb {

int runWindowed(Host& host, const WindowedOptions& options) {
    if (options.frames && *options.frames == 0) return kDesktopOk;  // nothing asked to run
    SdlAudio audio(&host.log());
    SdlHaptics haptics;
    Services services = host.services();
    services.audio = &audio;
    services.haptics = &haptics;
    ClipboardShareSheet share(copyToSdlClipboard);
    services.share = &share;

    if (options.level)
        host.store().setInt(
            options.scene == kGoldSceneName ? GameControl::kLevelKey : "UIShowLevelCount",
            *options.level);

    World world(services, options.seed);
    registerScenes(world);
    if (!world.loadScene(options.scene)) {
        host.log().error("tipbox: the scene " + options.scene + " is missing");
        return kDesktopFailed;
    }
    PlayerControl* pc = nullptr;
    if (GameObject* block = world.findAny("Player")) pc = block->getComponent<PlayerControl>();

    DesktopOptions o;
    o.width = options.width;
    o.height = options.height;
    o.gles = options.gles;
    o.fullscreen = options.fullscreen;
    o.moves = options.moves;
    o.movesAsKeys = options.movesAsKeys;
    o.frames = options.frames.value_or(0);
    o.screenshotPath = options.screenshotPath;
    o.startTime = options.startTime;
    // The block takes a swipe once the level is loaded (the first frame), while it rests and
    // the game lets touches through: the headless run's rule.
    o.takesInput = [&world, pc] {
        return world.frameCount() > 0 && pc && !pc->isTurning && MyData::CanTouch;
    };
    return runDesktop(world, o);
}

}  // namespace tb
