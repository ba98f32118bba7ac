// The gold controller's start-up, progress, level load and skip-button timer, and what the
// block asks of it.
#include "goldflow/GameControl.h"

#include <string>
#include <vector>

#include "core/CubeSet.h"
#include "core/PlayerControl.h"
#include "flow/shared/ConstData.h"
#include "flow/shared/GameData.h"
#include "flow/shared/MyData.h"
#include "goldflow/SetLevels.h"
#include "platform/random.h"
#include "platform/store.h"
#include "presentation/SoundManager.h"

using namespace tb;

void GameControl::onCreate() {
    if (!instance) instance = this;
    // The store address and the share text this world's settings give.
    ConstData::Load(world().settings());
    // The box the player wears in the main game is worn here too (read only).
    if (auto type = TypesIDFromName(world().store().getString("currentPlayerTypeID", "Default")))
        wornBox_ = *type;
}

void GameControl::AttachHomePanel(HomePanel& panel) {
    home.Attach(panel, *this);
    homeRank_ = panel.rankTapped.subscribe([this] { OnClickRankBtn(); });
    // The settings button opens the switches, and closes them when they are open.
    homeSettings_ = panel.settingsTapped.subscribe([this] {
        if (home.panel().SwitchesShown()) {
            PlayBtnSound();
            home.panel().ShowSwitches(false);
        } else {
            OnClickSettingBtn();
        }
    });
}

void GameControl::AttachHud(GoldHud& hud) {
    hud_ = &hud;
}

void GameControl::AttachPassPanel(GoldPassPanel& panel) {
    passPanel_ = &panel;
    passNext_ = panel.nextTapped.subscribe([this] { OnClickNextLevelBtn(); });
}

void GameControl::AttachRatePanel(GoldRatePanel& panel) {
    rateRate_ = panel.rateTapped.subscribe([this] { OnClickRateBtn(); });
    rateLater_ = panel.laterTapped.subscribe([this] { OnClickCloseRateBtn(); });
}

void GameControl::onStart() {
    LoadAllDate();
    SetLevelText();
    SetGoldText();
    LoadLevel();
}

void GameControl::onShow() {
    if (playerControl)
        passLevel_ = playerControl->PassLevelEvent.subscribe([this] { OnPassLevel(); });
}

void GameControl::onHide() {
    passLevel_.reset();
}

void GameControl::onDestroy() {
    if (instance == this) instance = nullptr;
}

SetLevels* GameControl::Builder() const {
    return setLevels ? setLevels : SetLevels::instance;
}

// ---- Progress ----

namespace {

// One stored value of the gold mode: its key and where it lives (a whole number or the sound
// level). Its default is the value it holds before the first read.
struct GoldRow {
    const char* key;
    int* whole;
    float* real;
};

// The gold mode's stored values, in the order of their reads and of their one write.
std::vector<GoldRow> GoldRows(int& level) {
    return {{GameControl::kLevelKey, &level, nullptr},
            {GameControl::kGoldKey, &MyData::GoldCount, nullptr},
            {GameControl::kHapticKey, &MyData::CanHaptic, nullptr},
            {GameControl::kVolumeKey, nullptr, &SoundManager::volume},
            {GameControl::kRateKey, &MyData::ClickRateBtnTimes, nullptr},
            {GameControl::kPlayTimesKey, &MyData::PlayTimes, nullptr},
            {GameControl::kScoresKey, &GameData::totalScores, nullptr}};
}

}  // namespace

void GameControl::LoadAllDate() {
    Store& store = world().store();
    for (const GoldRow& row : GoldRows(UIShowLevelCount)) {
        if (row.whole)
            *row.whole = store.getInt(row.key, *row.whole);
        else
            *row.real = store.getFloat(row.key, *row.real);
    }
    // A stored level below 1 (a damaged store) starts the player at the first level.
    if (UIShowLevelCount < 1) UIShowLevelCount = 1;
    PayPendingGold();
    home.ShowSettings(MyData::CanHaptic, SoundManager::volume);
}

void GameControl::SaveAllData() {
    // One write: the gold paid and the record of gold still owed never both, or neither, stay.
    StoreChanges changes;
    for (const GoldRow& row : GoldRows(UIShowLevelCount)) {
        if (row.whole)
            changes.push_back({row.key, *row.whole});
        else
            changes.push_back({row.key, *row.real});
    }
    changes.push_back(PendingGoldChange());
    world().store().apply(changes);
}

// ---- Level load ----

void GameControl::LoadLevel() {
    if (!OutGrounds.empty()) {
        const int r = world().random().range(0, static_cast<int>(OutGrounds.size()));
        for (int i = 0; i < static_cast<int>(OutGrounds.size()); ++i)
            OutGrounds[static_cast<std::size_t>(i)]->setShown(i == r);
    }

    // A fall brings back the board it fell from: the same line (a replayed level too) and the
    // timer that already counts this level's seconds.
    const bool sameLevel = loadedLevel_ == UIShowLevelCount;
    const int all = MyData::AllLevelsCount;
    if (!sameLevel) {
        if (UIShowLevelCount <= all) {
            MyData::CurrentLevelCount = UIShowLevelCount;
        } else if (all > 10) {
            // After the last level: random levels from line 10 on.
            MyData::CurrentLevelCount = world().random().range(10, all);
        } else {
            // Too few levels for that: any level from the first to the last.
            MyData::CurrentLevelCount = world().random().range(1, all + 1);
        }
    }

    hud_->CoverBoard();
    if (SetLevels* builder = Builder()) builder->SettingLevels();
    ResetColorEvent.invoke();
    MyData::CanTouch = true;

    if (!sameLevel) {
        // One timer at a time, counting the seconds spent on this level.
        stopSequence(kSkipTimerName);
        playSeconds = 0;
        if (UIShowLevelCount < all) startSequence(kSkipTimerName, ChechIfShouldShowSkipBtn());
    }
    loadedLevel_ = UIShowLevelCount;
    TryShowTips();
}

void GameControl::TryShowTips() {
    if (UIShowLevelCount != 1 && UIShowLevelCount != 2) return;
    hud_->ShowLeftRightTip();
}

void GameControl::HideTips() {
    hud_->HideTips();
}

// Not the main game's timer (flow/home/Game_home.cpp) on purpose: here every load starts the
// count again from 0 and all running timers add to it, the button needs no video ready to show,
// and its showing ends every timer.
Sequence GameControl::ChechIfShouldShowSkipBtn() {
    playSeconds = 0;
    while (!home.Shown(HomeScreen::Which::Skip)) {
        co_await wait(1.0);
        ++playSeconds;
        if (playSeconds >= HomeScreen::SkipButtonSeconds()) {
            ShowHomeUISkipBtn();
            stopSequence(kSkipTimerName);
            co_return;
        }
    }
}

// ---- What the block asks ----

void GameControl::CountStep() {
    // The daily step task is the player's, whichever game the moves are made in.
    Store& store = world().store();
    store.setInt("task2CompleteStepCount", store.getInt("task2CompleteStepCount", 0) + 1);
}

bool GameControl::MoveHapticsOn() const {
    return MyData::CanHaptic == 1;
}

void GameControl::RestartLevel() {
    LoadLevel();
}

void GameControl::FlipingGrounds() {
    SetLevels* builder = Builder();
    if (!builder) return;
    for (std::size_t i = 1; i < builder->Grounds.size(); ++i)
        if (auto* tile = builder->Grounds[i]->gameObject().getComponent<CubeSet>())
            if (tile->gameObject().shown()) tile->FlipGround();
}

void GameControl::ShowUpDownTips() {
    hud_->ShowUpDownTip();
}

TypesID GameControl::WornBoxType() const {
    return wornBox_;
}

// ---- Small helpers ----

void GameControl::SetGoldText() {
    hud_->ShowGold(MyData::GoldCount);
}

void GameControl::SetLevelText() {
    hud_->ShowLevel(UIShowLevelCount);
}

void GameControl::Play(const std::shared_ptr<AudioClip>& clip) {
    HomeScreen::Play(clip);
}

void GameControl::PlayBtnSound() {
    Play(ButtonClip);
}

void GameControl::PlayBombSound() {
    Play(BombClip);
}
