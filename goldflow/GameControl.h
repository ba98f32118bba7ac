// The gold-based controller: plays the tile-list levels one after another, pays gold for each
// pass, skips a level for a rewarded video, and keeps its own progress. With it, the two coin
// pieces of the gold scene.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/LevelController.h"
#include "flow/home/HomeScreen.h"
#include "platform/audio.h"
#include "platform/event.h"
#include "platform/scene.h"
#include "platform/sequence.h"
#include "platform/store.h"
#include "platform/ui.h"

class PlayerControl;
class SetLevels;
namespace tb {
class CoinFly;
}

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
    tb::GameObject* passLevelFX1 = nullptr;
    tb::GameObject* passLevelFX2 = nullptr;
    std::vector<tb::GameObject*> OutGrounds;  // one set of surroundings is shown per level
    tb::GameObject* TipsUI = nullptr;
    tb::GameObject* leftRightTips = nullptr;
    tb::GameObject* upDownTips = nullptr;
    tb::GameObject* PassLevelUI = nullptr;
    tb::GameObject* BlackScreen = nullptr;
    tb::Text* GoldCount = nullptr;
    tb::Text* LevelCount = nullptr;
    tb::Text* RewardGold = nullptr;
    int UIShowLevelCount = 1;
    HomeScreen home;  // rate, share and skip, the settings' switches and the rank button
    tb::Button* NextLevelBtn = nullptr;
    tb::Button* RateBtn = nullptr;
    tb::Button* CloseRateBtn = nullptr;
    int playSeconds = 0;
    int CurrentReward = 0;
    std::shared_ptr<tb::AudioClip> ButtonClip, GoldOutClip, GoldInClip, BombClip, WinClip;
    tb::CoinFly* coinFly = nullptr;          // flies the coins to the gold counter (its end point)
    PlayerControl* playerControl = nullptr;  // the block, whose pass this controller hears
    SetLevels* setLevels = nullptr;          // the builder; none: SetLevels::instance
    // A short notice that the share went to the clipboard (where there is no share sheet).
    tb::GameObject* ShareTipsUI = nullptr;
    static constexpr float kShareTipsSeconds = 1.5f;

    static constexpr const char* kSkipTimerName = "ChechIfShouldShowSkipBtn";

    // The HUD's home-and-settings panel, handed over by content before creation.
    void AttachHomePanel(HomePanel& panel);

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

  private:
    SetLevels* Builder() const;
    void SetGoldText();
    void SetLevelText();
    void HideHomeButtons();
    static void Play(const std::shared_ptr<tb::AudioClip>& clip);
    tb::Sequence ShowShareTips();

    int loadedLevel_ = 0;  // UIShowLevelCount of the board on screen; a fall rebuilds it
    TypesID wornBox_ = TypesID::Default;
    tb::Subscription passLevel_;
    tb::Subscription homeRate_, homeShare_, homeSkip_, homeShake_, homeSound_, homeSettings_,
        homeRank_;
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
