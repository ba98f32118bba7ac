// The main controller: level text and loading, progress and settings, and the game's panels.
// Its operations live in files by concern under flow/ (levels/, progress/, ...).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/LevelController.h"
#include "core/TypeId.h"
#include "flow/home/HomeScreen.h"
#include "flow/panels/Hud.h"
#include "flow/panels/IQPanel.h"
#include "flow/panels/LossPanel.h"
#include "flow/panels/PassEffects.h"
#include "flow/panels/PassPanel.h"
#include "flow/panels/RatePanel.h"
#include "flow/panels/SkinPanel.h"
#include "flow/panels/SuccessPanel.h"
#include "flow/panels/UnlockIQNotice.h"
#include "flow/panels/VideoTips.h"
#include "flow/progress/Progress.h"
#include "platform/audio.h"
#include "platform/event.h"
#include "platform/graphics.h"
#include "platform/math.h"
#include "platform/scene.h"
#include "platform/sequence.h"
#include "platform/tween.h"
#include "platform/ui.h"
#include "services/LevelSourcesLink.h"
#include "tools/board.h"

class PlayerControl;
class CubeSet;
enum class AdPlacement : std::int32_t;

class Game : public LevelController, public LevelSourcesLink, public Progress {
  public:
    using TypesID = ::TypesID;

    static inline Game* instance = nullptr;  // the first Game created

    // ---- Progress and settings: the stored values are the Progress record's ----
    int goldMultiple = 1;

    // ---- Level list and board ----
    int maxLevelCount = 0;
    int CurrentloadLevelCount = 0;  // line number the latest load used
    std::vector<std::string> Levels;
    bool isSpecialLevel = false;
    PlayerControl* playerControl = nullptr;
    tb::Transform* passLevelTriggerObj = nullptr;  // the hole marker
    std::vector<std::string> GroundIDs = std::vector<std::string>(tb::levels::kCells);
    tb::Transform* GroundRoot = nullptr;  // parent of the tiles; its parent is the board
    std::vector<CubeSet*> Grounds;        // all tiles, in level-text order
    std::vector<tb::GameObject*> OutGrounds;
    std::vector<CubeSet*> ShowGrounds;  // the tiles shown by the latest load

    // ---- HUD: its widgets are the HUD component's (AttachHud) ----
    int timeLimit = 20;  // seconds left in a challenge level
    tb::AudioSource* BGAudioSource = nullptr;  // background music, on Game's own object
    std::shared_ptr<tb::AudioClip> ButtonClip;

    // ---- Level completion ----
    int currentReward = 0;
    std::shared_ptr<tb::AudioClip> GoldOutClip, GoldInClip, BombClip, WinClip, GetStarClip;

    // ---- Special levels, countdown, stars and gifts ----
    std::vector<TypeId*> playerTypeGifts;  // the success panel's gift boxes, taken at creation
    int currentGiftID = 0;
    int getStarCount = 0;
    int replayTimes = 0;
    tb::Template StarObjInLevel;
    tb::Transform* StarsRoot = nullptr;

    // ---- IQ score and daily tasks ----

    // ---- Box collection ----
    std::vector<TypeId*> Page1BoxTypes;  // the skin panel's box data, taken at creation
    int notUnlockTpyeCount = 0;

    // ---- Level sources and editor ----
    // The level file of the app's resources, relative to the data folder; empty: use the text
    // already in LocalLevelDataText (a scene or a test may set it directly).
    std::string LocalLevelDataPath = "Resources/LevelData.txt";
    std::string LocalLevelDataText;  // the resource's text as last read
    std::string LevelConfigString;   // the text the level list is split from
    bool hasDownloadLevelConfig = false;
    bool isNewLevelConfig = false;
    std::string configCachedPathURL;  // empty: no cache path yet
    std::string LevelConfigURL;
    bool isInEditorMode = false;
    std::string fileName;  // the project's level file, for the editor save
    // A fetched level text is checked on a worker thread; the page has none, so there it is
    // checked a few lines at a time across frames. Tests may choose either.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    bool levelCheckOnWorker = false;
#else
    bool levelCheckOnWorker = true;
#endif
    // Deployment setting: the fetch of the level text is given up after this long in all.
    static constexpr const char* kLevelConfigDeadlineKey = "levelConfigDeadlineMs";
    static constexpr long kDefaultLevelConfigDeadlineMs = 10000;

    // ---- Home screen ----
    HomeScreen home;  // rate, share and skip, the switches, update and more games
    int playSeconds = 0;
    // The skip-button timer: only the latest started counts, and playSeconds goes on across
    // reloads of the level it counts for.
    int skipTimerRun = 0;
    int skipTimerLevel = 0;

    // ---- Panels: content builds each and hands it over before creation; the controller calls
    // its methods and listens to its events, and holds none of its widgets ----
    void AttachHud(Hud& hud);
    void AttachPassPanel(PassPanel& panel);
    void AttachPassEffects(PassEffects& effects);
    void AttachLossPanel(LossPanel& panel);
    void AttachUnlockIQNotice(UnlockIQNotice& notice);
    void AttachVideoTips(VideoTips& tips);
    void AttachRatePanel(RatePanel& panel);
    void AttachSkinPanel(SkinPanel& panel);
    void AttachIQPanel(IQPanel& panel);
    void AttachSuccessPanel(SuccessPanel& panel);
    void AttachHomePanel(HomePanel& panel);

    // ---- Hooks for the play aids (content/aids) ----
    tb::Event<> StepCountedEvent;  // a legal move made (the daily step counter's count)
    tb::Event<> LevelLoadedEvent;  // a level put on the board, a restart's too
    // A level played outside the player's progress (a shared link): while set, loads put this
    // line on the board as an ordinary level, and its pass raises GuestPassEvent instead of
    // the pass flow (nothing stored, nothing paid).
    std::string guestLevelLine;
    tb::Event<> GuestPassEvent;

    // ---- Lifecycle ----
    void onCreate() override;  // creation-time set-up: progress, level list, buttons
    void onStart() override;   // the first level load
    void onShow() override;    // listens to the block's pass
    void onHide() override;
    void onDestroy() override;

    // ---- Level text and loading (flow/levels) ----
    void ReadLevelsData();
    void LoadLevel(int level);
    void ShowRandomOutGround();
    void SettingLevelConfigString();
    // The kind of the special level of that number (reward or challenge), once per number.
    void DecideSpecialLevelKind(int level);

    // ---- Progress and settings (flow/progress) ----
    void OnClickShakeBtn();
    void OnClickSoundBtn();

    // ---- The controller of the block's scene (flow/Game_controller.cpp) ----
    int CurrentLevelNumber() const override;
    bool IsInEditorMode() const override;
    bool IsChallengeLevel() const override;
    void StartCountdown() override;
    bool MayPass() const override;
    void CountStep() override;
    bool MoveHapticsOn() const override;
    void RestartLevel() override;
    void HideTips() override;
    void ShowUpDownTips() override;
    TypesID WornBoxType() const override;

    // ---- Level completion ----
    void OnPassLevel() override;
    tb::Sequence ShowPassLevel();
    // The bursts and sounds of a pass, on the pass panel and the success panel alike: the
    // first burst, the second 0.3 s later, the fanfare 0.5 s after that.
    tb::Sequence PlayPassCelebration();
    void OnClickNextLevelBtn();
    tb::Sequence ClickNextLevelBtn();

    // ---- Stars won but not yet in "starCount" (flow/progress/Game_pending.cpp) ----
    // The record lives under a key of its own, so that quitting on a panel loses nothing: it is
    // written with the level at the pass, and the next start pays what no panel paid.
    static constexpr const char* kPendingStarsKey = "pendingStarReward";
    void StorePass();                     // the pass's level writes and the record, as one
    void RecordPendingStars(int toCome);  // the record once more stars are on their way
    void StorePaidStars();                // "starCount" written and the record gone, as one
    void PayPendingStars();               // at start: what the last run left owed

    // ---- Special levels ----
    void TrySettingSepecialLevel();
    tb::Sequence StartTimeCounter();
    tb::Sequence ShowChallengeLossUI();
    tb::Sequence ShowChallengeSuccess();
    void AddStar() override;
    void FlipingGrounds() override;
    bool GiftTypeAvaliable();
    void OnClickReplayBtn();
    void OnClickVideoSkipBtn();
    void OnClickCloseUnlockIQBtn();
    void OnClickOpenGiftBtn();
    void OnClickUseSciBoxBtn();
    void OnClickVideoGetGiftBtn();
    void OnClickNoThanksBtn();
    void OnClickGetStarGiftBtn();
    tb::Sequence AddIQInSuccessUI(int count);  // the success panel's IQ count-up

    // ---- IQ and daily tasks ----
    void OnClickIQBtn();
    void UpdateIQUIShow();
    void OnClickIQTask1ClaimBtn();
    void OnClickIQTask2ClaimBtn();
    void OnClickCloseIQUIBtn();
    void OnClickIQRankBtn();
    tb::Sequence StartAddIQInIQUI(int count);
    // Helpers of the panel: the stored task counters and claims, today's strip entry (-1 while
    // the streak day is unknown), a claim's worth, one claim, the streak day a claim records.
    // One pass (task 1) or one legal move (task 2) counted for the day it is made on: a count
    // on a day later than the last reset resets the tasks first. Offline counts wait for the
    // day to be known and then belong to it.
    void CountDailyTask(int which);
    void UncountStep();  // an undone move: the step task's count taken back
    void SettleTaskDay();
    int TodayStripIndex() const;
    int ClaimReward() const;
    void ClaimTask(int which);
    void RecordStreakDay();
    std::string LeaderboardId() const;

    // ---- Box collection ----
    void OnClickSkinBtn();
    void UpdateSkinUIShow();
    void OnClickQuitSkinBtn();
    void OnClickVideoUnlockBtn();
    void OnClickSelectThisTypeBtn(int i);
    void RandomUnlockPlayerType();
    tb::Sequence RandomGetBox();
    void OnSuccessRewarded();

    // ---- Level sources and editor save ----
    void SetLevelConfigURL(const std::string& url) override {
        LevelConfigURL = url;
    }
    void DownloadLevelConfigTxt() override;
    tb::Sequence DownloadTxt(std::string url);
    tb::Sequence LoadLocalTxt(std::string url, std::string str);
    void SaveLevelData(int level);
    // The cache file of a fetched level text: the persistent data folder +
    // "/Config/LevelConfig.txt".
    std::string LevelConfigCachePath();
    // Beside the cache: the length and digest of the text as it passed its check, so a later
    // start takes that text in without checking it again.
    std::string LevelConfigMarkPath();

    // ---- Home screen ----
    tb::Sequence ChechIfShouldShowSkipBtn();
    void TryShowHomeBtns();
    void TryShowRateUI();
    void ShowDelayedHomeBtns();  // start-up: the update and more-games buttons after 3 s
    void OnClickHomeUIRateBtn();
    void OnClickHomeUIShareBtn();
    void OnClickHomeUISkipBtn();
    void OnClickRateUIRateBtn();
    void OnClickRateUICloseRateBtn();
    void OnClickRankBtn();
    void OnClickMoreBtn();
    void OnClickUpdateBtn();
    void OpenStorePage();  // the store's details page of this app

    // Plays a clip through the sound player (level, delay), if there is one.
    static void PlayClip(const std::shared_ptr<tb::AudioClip>& clip, float vol = 1.0f,
                         float delay = 0.0f);

  private:
    NoHud noHud_;
    Hud* hud_ = &noHud_;
    tb::Subscription hudSkin_, hudIQ_;
    NoPassEffects noPassEffects_;
    PassEffects* passEffects_ = &noPassEffects_;
    NoPassPanel noPassPanel_;
    PassPanel* passPanel_ = &noPassPanel_;
    tb::Subscription passNext_;
    tb::Subscription homeMore_, homeUpdate_;
    NoLossPanel noLossPanel_;
    LossPanel* lossPanel_ = &noLossPanel_;
    tb::Subscription lossReplay_, lossSkip_;
    NoUnlockIQNotice noUnlockIQNotice_;
    UnlockIQNotice* unlockIQNotice_ = &noUnlockIQNotice_;
    tb::Subscription unlockIQClose_;
    NoVideoTips noVideoTips_;
    VideoTips* videoTips_ = &noVideoTips_;
    NoRatePanel noRatePanel_;
    RatePanel* ratePanel_ = &noRatePanel_;
    tb::Subscription rateRate_, rateLater_;
    NoSkinPanel noSkinPanel_;
    SkinPanel* skinPanel_ = &noSkinPanel_;
    tb::Subscription skinBox_, skinUnlock_, skinQuit_;
    NoIQPanel noIQPanel_;
    IQPanel* iqPanel_ = &noIQPanel_;
    tb::Subscription iqClose_, iqRank_, iqClaim_;
    NoSuccessPanel noSuccessPanel_;
    SuccessPanel* successPanel_ = &noSuccessPanel_;
    tb::Subscription successOpen_, successUse_, successVideo_, successNoThanks_, successStars_;

    // Shared by the video buttons and the gift and unlock grants.
    bool RewardedVideoReady();
    void ShowRewardedVideo(AdPlacement placement);
    void ShowVideoTips(const std::string& text);
    void PutSelectMark(int i);
    void MarkGiftOwned(TypesID type);
    void GrantBox(TypesID type);
    void HideHomeButtons();
    tb::TweenHandle videoTipsHide_;
    void ApplyTileCode(CubeSet& tile, const std::string& code);

    bool levelFileWarned_ = false;  // a missing level file is logged once
    tb::Subscription passLevel_;    // on the block's PassLevelEvent while shown

    // Level sources (flow/sources): a checked fetched text waits here until the level number
    // changes; the cache is looked at once, at the first rebuild.
    tb::Sequence CheckCachedLevelText(std::string text);
    // The checked text's number of levels, or a reason to refuse it (empty when it is taken).
    std::string RefusalOfCheckedText(int levels) const;
    bool levelConfigFetchStarted_ = false;
    bool levelCacheLooked_ = false;
    bool levelCacheInUse_ = false;
    std::string levelCacheText_;
    std::string pendingLevelConfig_;
    bool hasPendingLevelConfig_ = false;
    std::string fetchedChecked_;       // the fetched text that passed, until its read-back
    int loadedLevel_ = 0;              // the level number of the latest load
    bool mayTakeFetchedText_ = false;  // set by a load that changes the level number
};
