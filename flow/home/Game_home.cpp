// The home screen's extra buttons: rate, share and the skip-by-video button with its timer, the
// rate panel, the review prompt on levels 8 and 18, and the update and more-games buttons.
#include <string>

#include "flow/FlowCommon.h"
#include "flow/Game.h"
#include "flow/shared/ConstData.h"
#include "flow/shared/GameData.h"
#include "flow/shared/MyData.h"
#include "platform/device.h"
#include "platform/random.h"
#include "platform/settings.h"
#include "platform/store.h"
#include "platform/tween.h"
#include "presentation/SoundManager.h"
#include "services/Ads.h"
#include "services/MyAds.h"
#include "services/MyMoreGames.h"
#include "services/MyReviewManager.h"

using namespace tb;
using flowcommon::SetShown;

namespace {

int ShowSkipBtnTime() {
    return Ads::instance ? Ads::instance->ShowSkipBtnTime : 60;
}

}  // namespace

void Game::OpenStorePage() {
    if (ConstData::storeURL.empty()) ConstData::Load(world().settings());
    world().device().openUrl(ConstData::storeURL);
}

Sequence Game::ChechIfShouldShowSkipBtn() {
    // One timer at a time: a later load's timer takes over, and this one ends at its next
    // second. The count goes on across reloads of the same level (a fall, a replay), so a player
    // stuck on a level is offered the skip after ShowSkipBtnTime seconds on it.
    const int run = ++skipTimerRun;
    if (skipTimerLevel != UIShowLevelCount) {
        skipTimerLevel = UIShowLevelCount;
        playSeconds = 0;
    }
    // A reload of a level whose time is already up (a fall while the button was shown) puts
    // the button straight back.
    if (playSeconds >= ShowSkipBtnTime() && RewardedVideoReady()) {
        home.ShowOnly(HomeButtons::Which::Skip);
        co_return;
    }
    while (!home.Shown(HomeButtons::Which::Skip)) {
        co_await wait(1.0);
        if (run != skipTimerRun) co_return;
        playSeconds += 1;
        // At or past the time: a count carried over a reload may already be past it.
        if (playSeconds >= ShowSkipBtnTime()) {
            if (RewardedVideoReady()) {
                home.ShowOnly(HomeButtons::Which::Skip);
            } else {
                playSeconds -= 10;  // the same check again in 10 seconds
            }
        }
    }
}

void Game::TryShowHomeBtns() {
    if (GameData::isRecordPackage || UIShowLevelCount <= 7) return;
    const bool share = world().random().range(0.0f, 1.0f) < 0.5f;
    home.ShowOnly(share ? HomeButtons::Which::Share : HomeButtons::Which::Rate);
}

void Game::TryShowRateUI() {
    // Every load of these levels asks, a replay or a fall included.
    if (UIShowLevelCount != 8 && UIShowLevelCount != 18) return;
    if (Ads::instance && Ads::instance->myReviewManager)
        Ads::instance->myReviewManager->RequestReviews();
}

void Game::ShowDelayedHomeBtns() {
    if (GameData::isRecordPackage) return;
    // Read once, 3 s after start: later remote values change these buttons at the next start.
    tween::delayedCall(gameObject(), 3.0f, [this] {
        MyAds* myAds = Ads::instance ? Ads::instance->myAds : nullptr;
        SetShown(UpdateBtn, myAds && myAds->ShouldShowUpdateBtn());
        SetShown(MoreBtn, myAds && myAds->showMore);
    }).setName("ShowDelayedHomeBtns");
}

void Game::OnClickMoreBtn() {
    // Swipes wait while the more-games panel is up (its close allows them again); a panel that
    // did not open (the remote settings turned it off since) leaves them as they were.
    MyMoreGames* more = Ads::instance ? Ads::instance->myMoreGames : nullptr;
    if (!more) return;
    more->ShowMoreGamesUI();
    if (more->myMoreGamesUI && more->myMoreGamesUI->shown()) MyData::CanTouch = false;
}

void Game::OnClickHomeUIRateBtn() {
    PlayClip(ButtonClip);
    OpenStorePage();
    // Only the tapped button goes here; the gold mode's taps hide all three.
    home.Hide(HomeButtons::Which::Rate);
    hasClickRate = 1;
    WriteStored(world().store(), hasClickRate);
}

void Game::OnClickHomeUIShareBtn() {
    PlayClip(ButtonClip);
    if (Ads::instance) Ads::instance->ShareSocial();
    home.Hide(HomeButtons::Which::Share);
}

void Game::OnClickHomeUISkipBtn() {
    PlayClip(ButtonClip);
    if (RewardedVideoReady())
        ShowRewardedVideo(AdPlacement::Skip);
    else
        ShowVideoTips("Video not ready!");
}

void Game::OnClickRateUIRateBtn() {
    PlayClip(ButtonClip);
    OpenStorePage();
    ratePanel_->Hide();
    hasClickRate = 1;
    WriteStored(world().store(), hasClickRate);
}

void Game::OnClickRateUICloseRateBtn() {
    PlayClip(ButtonClip);
    ratePanel_->Hide();
}

void Game::OnClickRankBtn() {
    PlayClip(ButtonClip);
}

void Game::OnClickUpdateBtn() {
    if (SoundManager::instance) SoundManager::instance->PlayBtnSound();
    OpenStorePage();
}
