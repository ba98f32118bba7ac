// The windowed run: host services plus SDL sound and rumble, the main scene, the desktop loop.
#include "app/tipbox/desktop_run.h"

#include <memory>
#include <string>

#include "app/tipbox/host.h"
#include "content/MainScene.h"
#include "core/PlayerControl.h"
#include "flow/shared/MyData.h"
#include "frontends/desktop/desktop.h"
#include "frontends/desktop/sdl_audio.h"
#include "frontends/desktop/sdl_haptics.h"
#include "kits/share_social.h"
#include "kits/sqlite_store.h"
#include "kits/system_device.h"
#include "platform/game_services.h"
#include "platform/scene.h"
#include "services/Ads.h"

namespace tb {

int runWindowed(Host& host, const WindowedOptions& options) {
    if (options.frames && *options.frames == 0) return kDesktopOk;  // nothing asked to run
    SdlAudio audio(&host.log());
    SdlHaptics haptics;
    Services services = host.services();
    services.audio = &audio;
    services.haptics = &haptics;

    if (options.level) host.store().setInt("UIShowLevelCount", *options.level);

    World world(services, options.seed);
    registerScenes(world);
    if (!world.loadScene(kMainSceneName)) {
        host.log().error("tipbox: the main scene is missing");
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
    // The screen the game measures (a tablet or a phone) is the window on its display.
    if (auto* device = dynamic_cast<SystemDevice*>(services.device))
        o.onScreen = [device](int w, int h, float dpi) { device->setScreen(w, h, dpi); };
    host.social().setCopyText(copyTextToClipboard);
    // The block takes a swipe once the level is loaded (the first frame), while it rests and
    // the game lets touches through: the headless run's rule.
    o.takesInput = [&world, pc] {
        return world.frameCount() > 0 && pc && !pc->isTurning && MyData::CanTouch;
    };
    // A look at a kit's screen without playing up to it: --set preview=interstitial or
    // rewarded (with ads: as soon as one has loaded, the way the game flows call them),
    // leaderboard or achievements (the game-services panels), share (the link to the clipboard).
    const std::string preview = host.settings().getString("preview");
    if (!preview.empty()) {
        auto shown = std::make_shared<bool>(false);
        o.beforeFrame = [preview, shown, &world](std::uint64_t frame) {
            Ads* ads = Ads::instance;
            if (*shown || !ads) return;
            if (preview == "rewarded" && ads->rewardedAd1 && ads->rewardedAd1->isLoaded()) {
                *shown = true;
                if (ads->HasRewardedAd()) {
                    ads->currentAdPlacement = AdPlacement::Skip;
                    ads->ShowRewardedAd();
                }
            } else if (preview == "interstitial" && ads->interstitialAd &&
                       ads->interstitialAd->isLoaded()) {
                *shown = true;
                ads->ShowInterstitialAd();
            } else if (preview == "leaderboard" && frame > 0) {
                *shown = true;
                world.gameServices().showLeaderboardUI({});
            } else if (preview == "achievements" && frame > 0) {
                *shown = true;
                ads->ShowCJUI();
            } else if (preview == "share" && frame > 0) {
                *shown = true;
                ads->ShareSocial();
            }
        };
    }
    return runDesktop(world, o);
}

}  // namespace tb
