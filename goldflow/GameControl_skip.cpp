// The gold controller's rewarded skip, through the ad manager: the skip button's timer length,
// the video, and the earned reward that moves the player on a level.
#include <string>

#include "flow/shared/MyData.h"
#include "goldflow/GameControl.h"
#include "services/Ads.h"

using namespace tb;

// Without a video ready nothing shows here; the main game gives its "Video not ready!" notice.
void GameControl::OnClickHomeUISkipBtn() {
    PlayBtnSound();
    if (!Ads::instance) return;
    Ads::instance->currentAdPlacement = AdPlacement::Skip;
    if (!Ads::instance->HasRewardedAd()) return;  // no video ready: nothing happens
    Ads::instance->ShowRewardedAd();
    HideHomeButtons();
}

void GameControl::OnSuccessRewarded() {
    if (!Ads::instance || Ads::instance->currentAdPlacement != AdPlacement::Skip) return;
    // A skipped level pays no gold.
    ++UIShowLevelCount;
    SetLevelText();
    SetGoldText();
    ++MyData::PlayTimes;
    ShowHomeUIRandomBtn();
    LoadLevel();
    SaveAllData();
}
