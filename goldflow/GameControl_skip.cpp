// The gold controller's rewarded skip. The ad manager is not in this build yet: the skip
// button's timer uses the ad manager's default length and no video is ever ready.
#include "goldflow/GameControl.h"

int GameControl::SkipButtonSeconds() const {
    return 60;
}

void GameControl::ListenToRewards() {}

void GameControl::OnClickHomeUISkipBtn() {
    PlayBtnSound();
}

void GameControl::OnSuccessRewarded() {}
