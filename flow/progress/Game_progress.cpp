// Progress and settings: the creation-time set-up of Game, its store keys, button wiring and
// the sound and haptic toggles.
#include <cmath>

#include "core/PlayerControl.h"
#include "core/TypeId.h"
#include "flow/Game.h"
#include "flow/shared/ConstData.h"
#include "platform/files.h"
#include "platform/settings.h"
#include "platform/store.h"
#include "presentation/SoundManager.h"

using namespace tb;

void Game::PlayClip(const std::shared_ptr<AudioClip>& clip, float vol, float delay) {
    if (SoundManager::instance) SoundManager::instance->Play2DSound(clip, vol, delay);
}

void Game::onCreate() {
    if (!instance) instance = this;
    ConstData::Load(world().settings());
    fileName = world().files().dataFolder() + "/Resources/LevelData.txt";
    ReadLevelsData();

    Store& store = world().store();
    // Every stored value, the day's task counts too, so that they go on after a restart.
    ReadStored(store);
    ReadWornBox(store);
    PayPendingStars();
    if (UIShowLevelCount < 1) UIShowLevelCount = 1;  // a damaged value starts at level 1
    float volume = store.getFloat("volume", SoundManager::volume);
    if (!std::isfinite(volume)) volume = 1.0f;
    SoundManager::volume = volume < 0.0f ? 0.0f : (volume > 1.0f ? 1.0f : volume);

    if (auto* own = gameObject().getComponent<AudioSource>()) BGAudioSource = own;
    if (BGAudioSource) BGAudioSource->setVolume(SoundManager::volume * 0.5f);

    // The box data of the skin panel and the success panel's gifts, and the owned boxes.
    Page1BoxTypes.clear();
    for (int i = 0; i < skinPanel_->BoxCount(); ++i) Page1BoxTypes.push_back(skinPanel_->Box(i));
    const int owned[kTypesIDCount] = {hasDefault,  hasSciBox,  hasSpeakerBox,
                                      hasColorBox, hasIronBox, hasMoneyBox,
                                      hasStoneBox, hasWoodBox, hasGrassBox};
    playerTypeGifts.clear();
    for (int i = 0; i < successPanel_->GiftCount(); ++i)
        playerTypeGifts.push_back(successPanel_->Gift(i));
    for (auto* gift : playerTypeGifts) {
        if (!gift) continue;
        const int t = static_cast<int>(gift->typeID);
        if (t >= static_cast<int>(TypesID::SpeakerBox) && t <= static_cast<int>(TypesID::GrassBox))
            gift->hasGetType = owned[t] > 0;
    }

    home.ShowSettings(canHaptic, SoundManager::volume);
}

void Game::onShow() {
    // The subscription is held in passLevel_ and lasts from show to hide, so a passed level
    // reaches OnPassLevel only during that time. Without a playerControl nothing is subscribed.
    if (playerControl)
        passLevel_ = playerControl->PassLevelEvent.subscribe([this] { OnPassLevel(); });
}

void Game::onHide() {
    // Ends the listener; harmless when the block has already gone with its event.
    passLevel_.reset();
}

void Game::onDestroy() {
    // A Game that never held the slot must not clear it for the one that does.
    if (instance == this) instance = nullptr;
}

void Game::AttachHud(Hud& hud) {
    hud_ = &hud;
    hudSkin_ = hud.skinTapped.subscribe([this] { OnClickSkinBtn(); });
    hudIQ_ = hud.iqTapped.subscribe([this] { OnClickIQBtn(); });
}

void Game::AttachPassPanel(PassPanel& panel) {
    passPanel_ = &panel;
    passNext_ = panel.nextTapped.subscribe([this] { OnClickNextLevelBtn(); });
}

void Game::AttachPassEffects(PassEffects& effects) {
    passEffects_ = &effects;
}

void Game::AttachLossPanel(LossPanel& panel) {
    lossPanel_ = &panel;
    lossReplay_ = panel.replayTapped.subscribe([this] { OnClickReplayBtn(); });
    lossSkip_ = panel.skipTapped.subscribe([this] { OnClickVideoSkipBtn(); });
}

void Game::AttachUnlockIQNotice(UnlockIQNotice& notice) {
    unlockIQNotice_ = &notice;
    unlockIQClose_ = notice.closeTapped.subscribe([this] { OnClickCloseUnlockIQBtn(); });
}

void Game::AttachVideoTips(VideoTips& tips) {
    videoTips_ = &tips;
}

void Game::AttachRatePanel(RatePanel& panel) {
    ratePanel_ = &panel;
    rateRate_ = panel.rateTapped.subscribe([this] { OnClickRateUIRateBtn(); });
    rateLater_ = panel.laterTapped.subscribe([this] { OnClickRateUICloseRateBtn(); });
}

void Game::AttachSkinPanel(SkinPanel& panel) {
    skinPanel_ = &panel;
    skinBox_ = panel.boxTapped.subscribe([this](int i) { OnClickSelectThisTypeBtn(i); });
    skinUnlock_ = panel.unlockTapped.subscribe([this] { OnClickVideoUnlockBtn(); });
    skinQuit_ = panel.quitTapped.subscribe([this] { OnClickQuitSkinBtn(); });
}

void Game::AttachIQPanel(IQPanel& panel) {
    iqPanel_ = &panel;
    iqClose_ = panel.closeTapped.subscribe([this] { OnClickCloseIQUIBtn(); });
    iqRank_ = panel.rankTapped.subscribe([this] { OnClickIQRankBtn(); });
    iqClaim_ = panel.claimTapped.subscribe([this](int task) {
        if (task == 1)
            OnClickIQTask1ClaimBtn();
        else
            OnClickIQTask2ClaimBtn();
    });
}

void Game::AttachSuccessPanel(SuccessPanel& panel) {
    successPanel_ = &panel;
    successOpen_ = panel.openTapped.subscribe([this] { OnClickOpenGiftBtn(); });
    successUse_ = panel.useSciBoxTapped.subscribe([this] { OnClickUseSciBoxBtn(); });
    successVideo_ = panel.videoGetGiftTapped.subscribe([this] { OnClickVideoGetGiftBtn(); });
    successNoThanks_ = panel.noThanksTapped.subscribe([this] { OnClickNoThanksBtn(); });
    successStars_ = panel.getStarGiftTapped.subscribe([this] { OnClickGetStarGiftBtn(); });
}

void Game::AttachHomePanel(HomePanel& panel) {
    home.Attach(panel, *this);
    homeMore_ = panel.moreTapped.subscribe([this] { OnClickMoreBtn(); });
    homeUpdate_ = panel.updateTapped.subscribe([this] { OnClickUpdateBtn(); });
}


// The switches flip alike in both games; the main game stores each at once under its own key,
// the gold mode with the rest of its values in one write.
void Game::OnClickShakeBtn() {
    canHaptic = home.TapHaptic(canHaptic, ButtonClip);
    WriteStored(world().store(), canHaptic);
}

void Game::OnClickSoundBtn() {
    SoundManager::volume = home.TapSound(SoundManager::volume, ButtonClip);
    // The music keeps its start-up level until the next start of the app.
    world().store().setFloat("volume", SoundManager::volume);
}
