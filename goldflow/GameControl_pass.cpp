// The gold controller's pass: the panel with its reward roll and effects, the coins flying to
// the counter, and the next level.
#include <string>

#include "flow/shared/GameData.h"
#include "flow/shared/MyData.h"
#include "goldflow/GameControl.h"
#include "platform/random.h"

using namespace tb;

void GameControl::OnPassLevel() {
    // The level is done: its seconds no longer count toward a skip.
    stopSequence(kSkipTimerName);
    ++UIShowLevelCount;
    ++MyData::PlayTimes;
    goldToCome = 10 * MyData::GoldMultiple;  // the least draw, until the panel draws
    SaveAllData();
    startSequence("ShowPassLevelUI", ShowPassLevelUI());
}

void GameControl::CountRewardGold() {
    CurrentReward = world().random().range(10, 20);
    passPanel_->ShowReward(CurrentReward * MyData::GoldMultiple);
    RecordPendingGold();
}

Sequence GameControl::ShowPassLevelUI() {
    co_await wait(0.2);
    CountRewardGold();
    passPanel_->Show();
    passPanel_->ShowFirstEffect();
    PlayBombSound();
    co_await wait(0.3);
    passPanel_->ShowSecondEffect();
    PlayBombSound();
    co_await wait(0.5);
    Play(WinClip);
}

void GameControl::OnClickNextLevelBtn() {
    startSequence("ClickNextLevelBtn", ClickNextLevelBtn());
    passPanel_->HideEffects();
}

Sequence GameControl::ClickNextLevelBtn() {
    Play(GoldOutClip);
    passPanel_->HideNextButton();
    passPanel_->FlyCoins(CurrentReward);

    co_await wait(1.5);
    Play(GoldInClip);
    const int paid = CurrentReward * MyData::GoldMultiple;
    MyData::GoldCount += paid;
    GameData::totalScores += paid;
    goldToCome = 0;  // the save below writes the total and drops the record together
    SetGoldText();

    co_await wait(0.5);
    passPanel_->Hide();
    ShowHomeUIRandomBtn();
    passPanel_->ShowNextButton();
    SetLevelText();
    SetGoldText();
    LoadLevel();
    SaveAllData();
}
