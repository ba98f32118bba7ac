// Level completion: the pass, the pass panel with its star reward and interstitial, and the
// next-level button that flies the stars into the counter and loads the next level.
#include <string>

#include "core/PlayerControl.h"
#include "flow/Game.h"
#include "platform/audio.h"
#include "platform/random.h"
#include "platform/store.h"
#include "platform/tween.h"
#include "services/Ads.h"
#include "services/MyAds.h"

using namespace tb;

void Game::HideHomeButtons() {
    home.HideAll();
}

void Game::OnPassLevel() {
    if (!guestLevelLine.empty()) {
        GuestPassEvent.invoke();
        return;
    }
    if (BGAudioSource) BGAudioSource->stop();
    playTimes += 1;
    UIShowLevelCount += 1;
    StorePass();  // with the record of the stars this pass has won
    if (isSpecialLevel)
        startSequence("ShowChallengeSuccess", ShowChallengeSuccess());
    else
        startSequence("ShowPassLevel", ShowPassLevel());
    HideHomeButtons();
    CountDailyTask(1);
}

Sequence Game::ShowPassLevel() {
    co_await wait(0.2);
    currentReward = world().random().range(10, 20);
    RecordPendingStars(currentReward * goldMultiple);
    passPanel_->Show(currentReward * goldMultiple);
    co_await PlayPassCelebration();

    if (Ads::instance && Ads::instance->myAds) Ads::instance->myAds->ShowMyAd();
    // Interstitials only after ordinary levels from the pass of level 7 on, as paced.
    if (UIShowLevelCount > 7 && Ads::instance && Ads::instance->HasInterstitialAd())
        Ads::instance->ShowInterstitialAd();
}

Sequence Game::PlayPassCelebration() {
    passEffects_->Play(PassEffects::Burst::First);
    PlayClip(BombClip);
    co_await wait(0.3);

    passEffects_->Play(PassEffects::Burst::Second);
    PlayClip(BombClip);
    co_await wait(0.5);

    PlayClip(WinClip);
}

void Game::OnClickNextLevelBtn() {
    // A quick Next ends what the pass panel would still show: no late burst, house ad or
    // interstitial over the next level.
    stopSequence("ShowPassLevel");
    startSequence("ClickNextLevelBtn", ClickNextLevelBtn());
    passEffects_->HideBursts();
    if (Ads::instance && Ads::instance->myAds) Ads::instance->myAds->HideMyAd();
}

Sequence Game::ClickNextLevelBtn() {
    PlayClip(GoldOutClip);
    passPanel_->HideNextButton();
    passEffects_->FlyStars(currentReward);
    co_await wait(1.0);

    PlayClip(GoldInClip);
    hud_->PulseStars();
    starCount += goldMultiple * currentReward;
    hud_->ShowStars(starCount);
    StorePaidStars();
    co_await wait(0.5);

    passPanel_->Hide();
    LoadLevel(UIShowLevelCount);
}
