// Game as the controller of the block's scene: what the block asks of the level it plays.
#include "flow/Game.h"
#include "platform/store.h"

using namespace tb;

int Game::CurrentLevelNumber() const {
    return guestLevelLine.empty() ? UIShowLevelCount : 0;  // a guest level has no number
}

bool Game::IsInEditorMode() const {
    return isInEditorMode;
}

bool Game::IsChallengeLevel() const {
    return isSpecialLevel && specialLevelIsReward != 1;
}

void Game::StartCountdown() {
    // Run here, not on the block: the countdown is the controller's to stop.
    startSequence("StartTimeCounter", StartTimeCounter());
}

bool Game::MayPass() const {
    // A challenge whose clock reached 0 is lost; the loss panel is the way on.
    return !(IsChallengeLevel() && timeLimit <= 0);
}

void Game::CountStep() {
    CountDailyTask(2);
    StepCountedEvent.invoke();
}

bool Game::MoveHapticsOn() const {
    return canHaptic == 1;
}

void Game::RestartLevel() {
    if (isSpecialLevel && specialLevelIsReward == 1) {
        // A fall ends a reward level: on to the next level (stored with the next pass), and the
        // next special level is a challenge.
        ++UIShowLevelCount;
        specialLevelIsReward = 0;
        WriteStored(world().store(), specialLevelIsReward);
    }
    LoadLevel(UIShowLevelCount);
}

void Game::HideTips() {
    hud_->HideTips();
}

void Game::ShowUpDownTips() {
    hud_->ShowSecondTip();
}

TypesID Game::WornBoxType() const {
    return currentPlayerTypeID;
}
