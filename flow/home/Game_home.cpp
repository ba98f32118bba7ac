// The home screen's extra buttons: rate, share and the skip-by-video button with its timer, the
// rate panel, the review prompt on levels 8 and 18, and the update and more-games buttons.
#include <string>

#include "flow/Game.h"
#include "flow/shared/GameData.h"
#include "flow/shared/MyData.h"
#include "platform/random.h"
#include "platform/store.h"
#include "platform/tween.h"
#include "presentation/SoundManager.h"
#include "services/Ads.h"
#include "services/MyAds.h"
#include "services/MyMoreGames.h"
#include "services/MyReviewManager.h"

using namespace tb;

void Game::OpenStorePage() {
    HomeScreen::OpenStorePage(world());
}

// Not the gold mode's timer (goldflow/GameControl.cpp): here the count goes on across reloads of
// a level and the button waits for a video.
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
    if (playSeconds >= HomeScreen::SkipButtonSeconds() && RewardedVideoReady()) {
        home.ShowOnly(HomeScreen::Which::Skip);
        co_return;
    }
    while (!home.Shown(HomeScreen::Which::Skip)) {
        co_await wait(1.0);
        if (run != skipTimerRun) co_return;
        playSeconds += 1;
        // At or past the time: a count carried over a reload may already be past it.
        if (playSeconds >= HomeScreen::SkipButtonSeconds()) {
            if (RewardedVideoReady()) {
                home.ShowOnly(HomeScreen::Which::Skip);
            } else {
                playSeconds -= 10;  // the same check again in 10 seconds
            }
        }
    }
}

void Game::TryShowHomeBtns() {
    if (GameData::isRecordPackage || UIShowLevelCount <= 7) return;
    home.ShowRateOrShare(world().random());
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
        home.panel().ShowStoreButtons(myAds && myAds->ShouldShowUpdateBtn(),
                                      myAds && myAds->showMore);
    }).setName("ShowDelayedHomeBtns");
}

void Game::OnClickMoreBtn() {
    // Swipes wait while the more-games panel is up (its close allows them again); a panel that
    // did not open (the remote settings turned it off since) leaves them as they were.
    MyMoreGames* more = Ads::instance ? Ads::instance->myMoreGames : nullptr;
    if (!more) return;
    more->ShowMoreGamesUI();
    if (more->PanelShown()) MyData::CanTouch = false;
}

void Game::OnClickHomeUIRateBtn() {
    PlayClip(ButtonClip);
    OpenStorePage();
    // Only the tapped button goes here; the gold mode's taps hide all three.
    home.Hide(HomeScreen::Which::Rate);
    hasClickRate = 1;
    WriteStored(world().store(), hasClickRate);
}

void Game::OnClickHomeUIShareBtn() {
    PlayClip(ButtonClip);
    if (Ads::instance) Ads::instance->ShareSocial();
    home.Hide(HomeScreen::Which::Share);
}

// Only the main game tells of a skip without a video ready ("Video not ready!").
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
