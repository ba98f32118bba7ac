// The box collection: the skin panel, choosing a box, the random unlock by video, the grants
// of gift boxes, and the dispatch of every earned video reward by its placement.
#include <string>

#include "core/PlayerControl.h"
#include "core/TypeId.h"
#include "flow/Game.h"
#include "flow/shared/MyData.h"
#include "platform/random.h"
#include "platform/store.h"
#include "platform/tween.h"
#include "platform/ui.h"
#include "services/Ads.h"

using namespace tb;

// Keeps the skin panel, the worn box and the stored ownership in step. Opening the panel reads
// ownership from the store and derives from it the entries' hasGetType flags and
// notUnlockTpyeCount, which choosing a box and the video unlock then rely on. A video is asked for
// under a placement, and OnSuccessRewarded later reads that placement back to decide between
// skipping a level, starting the random draw and granting the current gift. Closing the panel
// applies the chosen box to the player and gives touch and music back.
bool Game::RewardedVideoReady() {
    return Ads::instance && Ads::instance->HasRewardedAd();
}

void Game::ShowRewardedVideo(AdPlacement placement) {
    if (!Ads::instance) return;
    // Set before the ad is shown, because OnSuccessRewarded chooses the reward by this field
    // alone.
    Ads::instance->currentAdPlacement = placement;
    Ads::instance->ShowRewardedAd();
}

void Game::ShowVideoTips(const std::string& text) {
    videoTips_->Show(text);
    // A second notice within the second keeps it up for a full second again.
    videoTipsHide_.kill();
    VideoTips* tips = videoTips_;
    videoTipsHide_ = tween::delayedCall(gameObject(), 1.0f, [tips] { tips->Hide(); });
}

void Game::PutSelectMark(int i) {
    skinPanel_->Mark(i);
}

void Game::MarkGiftOwned(TypesID type) {
    for (TypeId* gift : playerTypeGifts)
        if (gift && gift->typeID == type) gift->hasGetType = true;
}

// Writes the store and the gift list only; the owned fields that UpdateSkinUIShow uses follow at
// the next ReadStored of Group::Boxes.
void Game::GrantBox(TypesID type) {
    world().store().setInt(TypesIDOwnershipKey(type), 1);
    // Owned now: the gift list must not offer it again in this run.
    MarkGiftOwned(type);
}

void Game::OnClickSkinBtn() {
    PlayClip(ButtonClip);
    UpdateSkinUIShow();
    skinPanel_->Show();
    if (hud_->FeatureTipShown(Hud::Feature::Skin)) hud_->ShowFeatureTip(Hud::Feature::Skin, false);
    MyData::CanTouch = false;
    hasSkin = 2;
    WriteStored(world().store(), hasSkin);
    if (BGAudioSource) BGAudioSource->stop();
}

void Game::UpdateSkinUIShow() {
    ReadStored(world().store(), Group::Boxes);
    // Counted afresh, or each opening of the panel would add the locked boxes again.
    notUnlockTpyeCount = 0;
    // Indexed by the numeric value of TypesID, so the order here must follow that enum.
    const int owned[kTypesIDCount] = {hasDefault,  hasSciBox,  hasSpeakerBox,
                                      hasColorBox, hasIronBox, hasMoneyBox,
                                      hasStoneBox, hasWoodBox, hasGrassBox};
    for (int i = 0; i < static_cast<int>(Page1BoxTypes.size()); ++i) {
        TypeId* entry = Page1BoxTypes[i];
        if (!entry) continue;
        const int t = static_cast<int>(entry->typeID);
        if (entry->typeID == TypesID::Default) {
            entry->hasGetType = true;
            skinPanel_->SetLocked(i, false);
            if (currentPlayerTypeID == TypesID::Default) PutSelectMark(i);
            continue;
        }
        // The range test comes before the lookup, so a type outside the table counts as locked
        // instead of reading past its end.
        const bool has = t >= 0 && t < kTypesIDCount && owned[t] > 0;
        if (!has) {
            skinPanel_->SetLocked(i, true);
            entry->hasGetType = false;
            notUnlockTpyeCount += 1;
        } else {
            if (currentPlayerTypeID == entry->typeID) PutSelectMark(i);
            skinPanel_->SetLocked(i, false);
            entry->hasGetType = true;
        }
    }
    if (notUnlockTpyeCount == 0) skinPanel_->HideUnlockButton();
}

void Game::OnClickSelectThisTypeBtn(int i) {
    if (i < 0 || i >= static_cast<int>(Page1BoxTypes.size())) return;
    TypeId* entry = Page1BoxTypes[i];
    if (!entry || !entry->hasGetType) return;  // a locked box: not even a click
    PlayClip(ButtonClip);
    PutSelectMark(i);
    currentPlayerTypeID = entry->typeID;
    WriteWornBox(world().store(), entry->typeID);
}

void Game::OnClickQuitSkinBtn() {
    PlayClip(ButtonClip);
    if (playerControl) playerControl->UpdatePlayerType();
    skinPanel_->Hide();
    MyData::ReleaseTouch();
    if (BGAudioSource) BGAudioSource->play();
}

void Game::OnClickVideoUnlockBtn() {
    if (notUnlockTpyeCount != 0 && RewardedVideoReady()) {
        PlayClip(ButtonClip);
        ShowRewardedVideo(AdPlacement::Unlock);
        return;
    }
    ShowVideoTips(notUnlockTpyeCount != 0 ? "Video not ready!" : "No need unlock!");
}

void Game::RandomUnlockPlayerType() {
    if (notUnlockTpyeCount != 0) startSequence("RandomGetBox", RandomGetBox());
}

// Ten rounds 0.2 s apart, about 2 s in all: t falls from 5.0 by 0.5 a round and the loop ends at
// 0. The mark jumps to a random locked box each round, and the box of the last round is the one
// won.
Sequence Game::RandomGetBox() {
    const int n = static_cast<int>(Page1BoxTypes.size() < 9 ? Page1BoxTypes.size() : 9);
    auto open = [this](int a) { return Page1BoxTypes[a] && !Page1BoxTypes[a]->hasGetType; };
    float t = 5.0f;
    int a = -1;
    do {
        co_await wait(0.2);
        bool any = false;
        for (int k = 0; k < n; ++k) any = any || open(k);
        // A second unlock running beside this one may have taken the last box: nothing to
        // pick, so this one ends (drawing on would never stop).
        if (!any) co_return;
        do {
            // A draw past the page, on an empty entry or on an owned box is thrown away: with n at
            // 6, a draw of 7 is repeated. The check above has made sure that an open box exists.
            a = world().random().range(0, 9);
        } while (a >= n || !open(a));
        PlayClip(ButtonClip);
        PutSelectMark(a);
        t -= 0.5f;
    } while (t > 0);

    // No wait lies between the last draw and the grant, so another RandomGetBox cannot take this
    // box in between.
    TypeId* winner = Page1BoxTypes[a];
    winner->hasGetType = true;
    skinPanel_->SetLocked(a, false);
    GrantBox(winner->typeID);
    currentPlayerTypeID = winner->typeID;
    WriteWornBox(world().store(), winner->typeID);
    const int before = notUnlockTpyeCount;
    notUnlockTpyeCount -= 1;
    if (before == 1) skinPanel_->HideUnlockButton();
}

void Game::OnSuccessRewarded() {
    if (!Ads::instance) return;
    Store& store = world().store();
    switch (Ads::instance->currentAdPlacement) {
        case AdPlacement::Skip:
            playTimes += 1;
            UIShowLevelCount += 1;
            WriteStored(store, playTimes);
            WriteStored(store, UIShowLevelCount);
            LoadLevel(UIShowLevelCount);
            // Skipped from the loss panel: the level it leads to is played without it.
            lossPanel_->Hide();
            break;
        case AdPlacement::Unlock:
            RandomUnlockPlayerType();
            break;
        case AdPlacement::GetGift: {
            // A gift index outside the list, or an empty slot, ends the case with nothing granted
            // and no level loaded.
            if (currentGiftID < 0 || currentGiftID >= static_cast<int>(playerTypeGifts.size()) ||
                !playerTypeGifts[currentGiftID])
                break;
            TypeId* gift = playerTypeGifts[currentGiftID];
            GrantBox(gift->typeID);
            // Refreshes the owned fields from the store that GrantBox has just written.
            ReadStored(world().store(), Group::Boxes);
            currentPlayerTypeID = gift->typeID;
            WriteWornBox(store, gift->typeID);
            if (playerControl) playerControl->UpdatePlayerType();
            passEffects_->HideBursts();
            successPanel_->Hide();
            LoadLevel(UIShowLevelCount);
            break;
        }
        default:
            break;
    }
}
