// Level list and level loading: the one way a level gets onto the board.
#include <string>

#include "core/CubeSet.h"
#include "core/PlayerControl.h"
#include "flow/FlowCommon.h"
#include "flow/Game.h"
#include "flow/levels/LevelText.h"
#include "flow/shared/GameData.h"
#include "flow/shared/MyData.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/store.h"

using namespace tb;
using flowcommon::SetShown;

namespace {
// The special level whose kind was last decided, and that kind (1 reward, 0 challenge).
constexpr const char* kSpecialKindLevelKey = "specialLevelKindLevel";
constexpr const char* kSpecialKindKey = "specialLevelKind";

}  // namespace

void Game::onStart() {
    LoadLevel(UIShowLevelCount);
    ShowDelayedHomeBtns();
}

void Game::ReadLevelsData() {
    SettingLevelConfigString();
    Levels = LevelText::SplitAt(LevelConfigString, '\n');
    maxLevelCount = LevelText::LevelCountOf(Levels);
    hud_->ShowLevelTotal(maxLevelCount);
}

void Game::ShowRandomOutGround() {
    if (OutGrounds.empty()) return;
    const int k = world().random().range(0, static_cast<int>(OutGrounds.size()));
    for (int i = 0; i < static_cast<int>(OutGrounds.size()); ++i) SetShown(OutGrounds[i], i == k);
}

void Game::ApplyTileCode(CubeSet& tile, const std::string& code) {
    if (code == "0") {
        tile.gameObject().hide();
    } else if (code == "1") {
        tile.gameObject().show();
    } else if (code == "2") {
        tile.gameObject().show();
        if (playerControl)
            playerControl->SettingPlayerPosAndState(tile.transform().position() + Vec3(0, 1.5f, 0));
    } else if (code == "3") {
        tile.gameObject().hide();
        if (passLevelTriggerObj) {
            passLevelTriggerObj->setPosition(tile.transform().position());
            passLevelTriggerObj->gameObject().show();
        }
    }
    // Any other code leaves the tile as the previous level left it.
}

void Game::DecideSpecialLevelKind(int level) {
    // Decided at the first load of that level number and kept for every later load of it, a
    // start of the app included: a fall on the reward level, which makes the next special level
    // a challenge, must not turn this one into it when the app starts again on it.
    Store& store = world().store();
    if (store.getInt(kSpecialKindLevelKey, 0) == level) {
        const int kind = store.getInt(kSpecialKindKey, specialLevelIsReward) == 1 ? 1 : 0;
        if (kind != specialLevelIsReward) {
            specialLevelIsReward = kind;
            WriteStored(store, specialLevelIsReward);
        }
        return;
    }
    store.setInt(kSpecialKindLevelKey, level);
    store.setInt(kSpecialKindKey, specialLevelIsReward);
}

void Game::LoadLevel(int level) {
    // A fetched level text comes in only where the level number changes: a restart after a
    // fall or a replay puts the same board back.
    mayTakeFetchedText_ = level != loadedLevel_;
    loadedLevel_ = level;
    if (!isNewLevelConfig) ReadLevelsData();
    mayTakeFetchedText_ = false;
    if (BGAudioSource) BGAudioSource->play();

    GameObject* board =
        GroundRoot && GroundRoot->parent() ? &GroundRoot->parent()->gameObject() : nullptr;
    SetShown(board, false);

    const int line = LevelText::ChooseLevelLine(level, maxLevelCount, world().random());
    // The cover: shown afresh by every load, so its fade starts over from black.
    hud_->CoverLoad();
    const bool guest = !guestLevelLine.empty();
    if (guest || (line >= 1 && line <= static_cast<int>(Levels.size()))) {
        if (!guest) CurrentloadLevelCount = line;
        GroundIDs = LevelText::SplitAt(guest ? guestLevelLine : Levels[line - 1], ',');
        const std::size_t codes = GroundIDs.size();
        for (std::size_t i = 0; i < codes && i < Grounds.size(); ++i) {
            if (!Grounds[i]) continue;
            ApplyTileCode(*Grounds[i], LevelText::EffectiveCode(GroundIDs[i], i + 1 == codes));
        }
    } else {
        world().log().warn("Game: no level text to load; the board is left as it was");
    }

    // Showing the board runs the tiles' and the framing's on-show work on the new layout.
    SetShown(board, true);
    ShowGrounds = GroundRoot ? GroundRoot->gameObject().getComponentsInChildren<CubeSet>()
                             : std::vector<CubeSet*>{};

    hud_->ShowLevelCaption("Level " + std::to_string(level));
    hud_->ShowStars(starCount);
    ShowRandomOutGround();

    if ((UIShowLevelCount == 1 || UIShowLevelCount == 2) && !guest) {
        hud_->ShowFirstTip();
    }

    if (level % 6 == 0 && !guest) DecideSpecialLevelKind(level);
    const bool reward = specialLevelIsReward == 1;
    hud_->ShowSpecialKind(reward);
    // One challenge, one clock: a countdown still running from before this load (a fall, a
    // replay) stops here, and the first move after the load starts the new one.
    stopSequence("StartTimeCounter");
    if (!reward) {
        // Armed at every load; the clock itself starts with the first move on a challenge.
        timeLimit = 20;
        if (playerControl) playerControl->isFirstTurn = true;
        hud_->ArmClock(timeLimit);
    }

    const int r = level % 6;
    if (r != 0 || guest) {
        isSpecialLevel = false;
        hud_->ShowProgressRow(r);
    } else {
        isSpecialLevel = true;
        hud_->ShowSpecialBanner();
    }

    TrySettingSepecialLevel();
    // The skip button goes first and the timer then starts: a button still up from before
    // (a skip by video, a fall) would end the new timer at once and then be hidden.
    home.Hide(HomeScreen::Which::Skip);
    TryShowHomeBtns();
    if (UIShowLevelCount > 3 && !GameData::isRecordPackage)
        startSequence("ChechIfShouldShowSkipBtn", ChechIfShouldShowSkipBtn());
    TryShowRateUI();

    if (GameData::isRecordPackage) {
        // A bare board for recording.
        hasSkin = 1;
        hasIQ = 1;
        hud_->HideButtonsAndStars();
        home.HideAll();
        hud_->HideLevelAndRows();
        return;
    }
    // Feature introductions: 0 locked, 1 tip waiting for its button, 2 introduced.
    Hud& hud = *hud_;
    auto feature = [&hud](int state, Hud::Feature which) {
        if (state == 0) {
            hud.ShowFeatureButton(which, false);
            hud.ShowFeatureTip(which, false);
        } else if (state == 1) {
            hud.ShowFeatureTip(which, true);
            hud.ShowFeatureButton(which, true);
            MyData::CanTouch = false;
        } else {
            hud.ShowFeatureTip(which, false);
            hud.ShowFeatureButton(which, true);
        }
    };
    feature(hasSkin, Hud::Feature::Skin);
    feature(hasIQ, Hud::Feature::IQ);
    LevelLoadedEvent.invoke();
}
