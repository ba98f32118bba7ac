// The gold controller's pass: the panel with its reward roll and effects, the coins flying to
// the counter, and the next level.
#include <string>

#include "flow/FlowCommon.h"
#include "flow/shared/GameData.h"
#include "flow/shared/MyData.h"
#include "goldflow/GameControl.h"
#include "platform/coinfly.h"
#include "platform/random.h"

using namespace tb;
using flowcommon::SetShown;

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
    if (RewardGold) RewardGold->text = std::to_string(CurrentReward * MyData::GoldMultiple);
    RecordPendingGold();
}

Sequence GameControl::ShowPassLevelUI() {
    co_await wait(0.2);
    CountRewardGold();
    SetShown(PassLevelUI, true);
    SetShown(passLevelFX1, true);
    PlayBombSound();
    co_await wait(0.3);
    SetShown(passLevelFX2, true);
    PlayBombSound();
    co_await wait(0.5);
    Play(WinClip);
}

void GameControl::OnClickNextLevelBtn() {
    startSequence("ClickNextLevelBtn", ClickNextLevelBtn());
    SetShown(passLevelFX1, false);
    SetShown(passLevelFX2, false);
}

Sequence GameControl::ClickNextLevelBtn() {
    Play(GoldOutClip);
    SetShown(NextLevelBtn, false);
    if (coinFly) coinFly->play(CurrentReward);

    co_await wait(1.5);
    Play(GoldInClip);
    const int paid = CurrentReward * MyData::GoldMultiple;
    MyData::GoldCount += paid;
    GameData::totalScores += paid;
    goldToCome = 0;  // the save below writes the total and drops the record together
    SetGoldText();

    co_await wait(0.5);
    SetShown(PassLevelUI, false);
    ShowHomeUIRandomBtn();
    SetShown(NextLevelBtn, true);
    SetLevelText();
    SetGoldText();
    LoadLevel();
    SaveAllData();
}
