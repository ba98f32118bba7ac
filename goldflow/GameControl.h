// The gold-based controller: plays the tile-list levels one after another, pays gold for each
// pass, skips a level for a rewarded video, and keeps its own progress. With it, the two coin
// pieces of the gold scene.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/LevelController.h"
#include "flow/home/HomeScreen.h"
#include "goldflow/panels/GoldHud.h"
#include "goldflow/panels/GoldPassPanel.h"
#include "goldflow/panels/GoldRatePanel.h"
#include "platform/audio.h"
#include "platform/event.h"
#include "platform/scene.h"
#include "platform/sequence.h"
#include "platform/store.h"
#include "platform/ui.h"

class PlayerControl;
class SetLevels;

class GameControl : public LevelController {
  public:
    static inline GameControl* instance = nullptr;  // the first GameControl created

    // Persisted keys. The gold level has a key of its own: "UIShowLevelCount" is the main
    // game's level, and one number for two games would move the other game's progress.
    static constexpr const char* kLevelKey = "GoldUIShowLevelCount";
    static constexpr const char* kGoldKey = "GoldCount";
    static constexpr const char* kHapticKey = "CanHaptic";
    static constexpr const char* kVolumeKey = "volume";  // shared with the main game
    static constexpr const char* kRateKey = "ClickRateBtnTimes";
    static constexpr const char* kPlayTimesKey = "PlayTimes";
    static constexpr const char* kScoresKey = "totalScores";
    // Gold won at a pass and not yet in "GoldCount": written with the level at the pass, paid
    // at the next start if the panel never paid it (goldflow/GameControl_pending.cpp).
    static constexpr const char* kPendingGoldKey = "pendingGoldReward";

    tb::Event<> ResetColorEvent;  // after each board build; the scene binds its listeners
    std::vector<tb::GameObject*> OutGrounds;  // one set of surroundings is shown per level
    int UIShowLevelCount = 1;
    HomeScreen home;  // rate, share and skip, the settings' switches and the rank button
    int playSeconds = 0;
    int CurrentReward = 0;
    std::shared_ptr<tb::AudioClip> ButtonClip, GoldOutClip, GoldInClip, BombClip, WinClip;
    PlayerControl* playerControl = nullptr;  // the block, whose pass this controller hears
    SetLevels* setLevels = nullptr;          // the builder; none: SetLevels::instance
    // How long the notice that the share went to the clipboard stays.
    static constexpr float kShareTipsSeconds = 1.5f;

    static constexpr const char* kSkipTimerName = "ChechIfShouldShowSkipBtn";

    // The scene's panels, handed over by content before creation: the controller calls their
    // methods and listens to their events, and holds none of their widgets.
    void AttachHomePanel(HomePanel& panel);  // the HUD's home buttons and switches
    void AttachHud(GoldHud& hud);
    void AttachPassPanel(GoldPassPanel& panel);
    void AttachRatePanel(GoldRatePanel& panel);

    // Lifecycle.
    void onCreate() override;  // binds the buttons
    void onStart() override;   // progress, captions, the first level
    void onShow() override;    // listens to the block's pass
    void onHide() override;
    void onDestroy() override;

    void LoadAllDate();
    void SaveAllData();
    // The pending gold: its record as one change of a save, the record alone after the draw,
    // and the payout at start of what the last run left owed.
    tb::StoreChange PendingGoldChange() const;
    void RecordPendingGold();
    void PayPendingGold();
    int goldToCome = 0;  // the pass reward drawn (or, before the draw, the least) and not paid
    void LoadLevel();
    tb::Sequence ChechIfShouldShowSkipBtn();
    void OnPassLevel() override;
    tb::Sequence ShowPassLevelUI();
    void CountRewardGold();
    void OnClickNextLevelBtn();
    tb::Sequence ClickNextLevelBtn();
    void ShowHomeUIRandomBtn();
    void ShowHomeUIRateBtn();
    void ShowHomeUIShareBtn();
    void ShowHomeUISkipBtn();
    void OnClickHomeUIRateBtn();
    void OnClickHomeUIShareBtn();
    void OnClickHomeUISkipBtn();
    void OnSuccessRewarded();
    void OnClickRateBtn();
    void OnClickCloseRateBtn();
    void OnClickSettingBtn();
    void OnClickShakeBtn();
    void OnClickSoundBtn();
    void OnClickRankBtn();
    void TryShowTips();
    void HideTips() override;
    void PlayBtnSound();
    void PlayBombSound();

    // What the block asks of the controller of its scene.
    int CurrentLevelNumber() const override { return UIShowLevelCount; }
    bool IsInEditorMode() const override { return false; }
    bool IsChallengeLevel() const override { return false; }
    void StartCountdown() override {}
    void CountStep() override;
    bool MoveHapticsOn() const override;
    void RestartLevel() override;
    void FlipingGrounds() override;
    void ShowUpDownTips() override;
    TypesID WornBoxType() const override;
    void AddStar() override {}

    // The level number of the board on screen (0 before the first load).
    int loadedLevel() const { return loadedLevel_; }

    // The gold total on the counter.
    void SetGoldText();

  private:
    SetLevels* Builder() const;
    void SetLevelText();
    void HideHomeButtons();
    static void Play(const std::shared_ptr<tb::AudioClip>& clip);
    tb::Sequence ShowShareTips();

    int loadedLevel_ = 0;  // UIShowLevelCount of the board on screen; a fall rebuilds it
    TypesID wornBox_ = TypesID::Default;
    tb::Subscription passLevel_;
    tb::Subscription homeSettings_, homeRank_;
    NoGoldHud noHud_;
    GoldHud* hud_ = &noHud_;
    NoGoldPassPanel noPassPanel_;
    GoldPassPanel* passPanel_ = &noPassPanel_;
    tb::Subscription passNext_;
    tb::Subscription rateRate_, rateLater_;
};

// A coin piece that drifts off when it is shown: a random step of -3..2 on x and on z, over 2 s.
class MoveGold : public tb::Component {
  public:
    void onShow() override;
};

// A coin piece that pays one coin's worth when collected, then goes once its sound has played.
class BornGoldMove : public tb::Component {
  public:
    std::shared_ptr<tb::AudioClip> GoldSound;

    void DestroyObj();
};
