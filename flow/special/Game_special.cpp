// Every sixth level: the reward level's stars, the challenge's 20-second clock and its loss
// panel, and the success panel with the IQ bonus and the gifts (free SciBox, a box for a
// video, or a handful of stars).
#include <string>
#include <vector>

#include "core/CubeSet.h"
#include "core/PlayerControl.h"
#include "flow/Game.h"
#include "flow/shared/GameData.h"
#include "flow/shared/MyData.h"
#include "platform/random.h"
#include "platform/store.h"
#include "platform/tween.h"
#include "platform/ui.h"
#include "services/Ads.h"

using namespace tb;

// Runs a special level from its stars or clock to the next load. The clock ends in the loss panel,
// while a win goes through ShowChallengeSuccess, for some players an unlock panel, and then the
// gift draw. The panels pass their state on in members: hasSciBox and hasIQ choose the route, and
// getStarCount carries the drawn number to the button that pays it out. Replay, the free box, a
// refusal and the star gift each lead to LoadLevel; the two video buttons only ask for an ad.
void Game::TrySettingSepecialLevel() {
    if (!StarsRoot) return;
    if (isSpecialLevel && specialLevelIsReward == 1) {
        if (!StarObjInLevel) return;
        for (CubeSet* tile : ShowGrounds) {
            if (!tile || tile->HasPlayerUp()) continue;
            GameObject& star = world().instantiate(StarObjInLevel, &StarsRoot->gameObject());
            star.transform().setPosition(tile->transform().position() + Vec3(0, 1, 0));
        }
        return;
    }
    // Stars left from an earlier reward level go.
    std::vector<GameObject*> left = StarsRoot->gameObject().children();
    // The list is a copy, so destroying stars does not disturb the loop.
    for (GameObject* star : left)
        if (!star->isDestroyed()) world().destroy(*star);
}

void Game::AddStar() {
    PlayClip(GetStarClip, 0.5f);
    hud_->PulseStars();
    starCount += 1;
    hud_->ShowStars(starCount);
}

void Game::FlipingGrounds() {
    for (auto* tile : Grounds)
        if (tile) tile->FlipGround();
}

// Empty slots do not count as gifts. OnClickOpenGiftBtn relies on this answer before its redraw
// loop, which could not end with nothing left to find.
bool Game::GiftTypeAvaliable() {
    for (auto* gift : playerTypeGifts)
        if (gift && !gift->hasGetType) return true;
    return false;
}

Sequence Game::StartTimeCounter() {
    // The challenge clock: one second at a time until time is out, or until the block stands
    // on the hole (the pass has begun), so a pass in the last seconds is never also a loss.
    while (timeLimit > 0 && !successPanel_->Shown() && !MyData::isPassing) {
        co_await wait(1.0);
        if (MyData::isPassing || successPanel_->Shown()) co_return;
        timeLimit -= 1;
        hud_->ShowClock(timeLimit);
        if (timeLimit <= 0) {
            MyData::CanTouch = false;
            startSequence("ShowChallengeLossUI", ShowChallengeLossUI());
        }
    }
}

Sequence Game::ShowChallengeSuccess() {
    // The pass has already stored the next level number, so the next special level's kind is
    // stored with it: an app closed before the panel's fanfare must not keep this kind for it.
    // The kind in memory turns over with the fanfare, as the panel still shows this level's.
    WriteStored(world().store(), specialLevelIsReward, specialLevelIsReward == 1 ? 0 : 1);
    successPanel_->ClearGift();
    co_await wait(0.2);

    successPanel_->Show(specialLevelIsReward == 1);
    co_await PlayPassCelebration();
    if (specialLevelIsReward == 0 && hasIQ == 2) {
        successPanel_->ShowIQ(IQCount);
        startSequence("AddIQInSuccessUI", AddIQInSuccessUI(world().random().range(5, 10)));
    }

    specialLevelIsReward = specialLevelIsReward == 1 ? 0 : 1;
    WriteStored(world().store(), specialLevelIsReward);

    if (hasSciBox == 0 || hasIQ != 0) {
        successPanel_->ShowWay(SuccessPanel::Way::OpenGift);
        unlockIQNotice_->Hide();
    } else {
        unlockIQNotice_->Show();
        hasIQ = 1;
        WriteStored(world().store(), hasIQ);
    }
}

Sequence Game::AddIQInSuccessUI(int count) {
    int n = count;
    while (n > 0) {
        co_await wait(0.3);
        PlayClip(GetStarClip, 0.5f);
        n -= 1;
        IQCount += 1;
        successPanel_->CountIQ(IQCount);
    }
    WriteStored(world().store(), IQCount);
    PlayClip(WinClip);
}

void Game::OnClickCloseUnlockIQBtn() {
    PlayClip(WinClip);
    unlockIQNotice_->Hide();
    successPanel_->ShowWay(SuccessPanel::Way::OpenGift);
}

void Game::OnClickOpenGiftBtn() {
    PlayClip(GetStarClip, 0.5f);
    successPanel_->Unwrap();

    SuccessPanel* panel = successPanel_;
    auto showLater = [this, panel](SuccessPanel::Way way, float seconds) {
        tween::delayedCall(gameObject(), seconds, [panel, way] { panel->ShowWay(way); });
    };
    if (hasSciBox == 0) {
        // The first gift is the SciBox, taken with its one button.
        panel->OfferSciBox();
        showLater(SuccessPanel::Way::UseSciBox, 0.5f);
        return;
    }
    auto starGift = [&] {
        getStarCount = world().random().range(20, 30);
        panel->OfferStars(getStarCount);
        showLater(SuccessPanel::Way::GetStarGift, 0.5f);
    };
    const float draw = world().random().range(0.0f, 1.0f);
    if (draw < 0.01f || !GiftTypeAvaliable()) {
        starGift();
        return;
    }
    const int n = static_cast<int>(playerTypeGifts.size());
    int index = 0;
    do {
        index = world().random().range(0, n);
    } while (!playerTypeGifts[index] || playerTypeGifts[index]->hasGetType);
    currentGiftID = index;
    if (GameData::isRecordPackage) {
        starGift();
        return;
    }
    panel->OfferBox(index);
    showLater(SuccessPanel::Way::VideoGetGift, 0.5f);
    showLater(SuccessPanel::Way::NoThanks, 2.5f);
}

void Game::OnClickUseSciBoxBtn() {
    PlayClip(ButtonClip);
    passEffects_->HideBursts();
    successPanel_->Hide();
    currentPlayerTypeID = TypesID::SciBox;
    Store& store = world().store();
    hasSciBox = 1;
    WriteStored(store, hasSciBox);
    WriteWornBox(store, TypesID::SciBox);
    hasSkin = 1;
    WriteStored(store, hasSkin);
    LoadLevel(UIShowLevelCount);
}

void Game::OnClickVideoGetGiftBtn() {
    if (RewardedVideoReady()) {
        PlayClip(ButtonClip);
        ShowRewardedVideo(AdPlacement::GetGift);
    } else {
        ShowVideoTips("Video not ready!");
    }
}

void Game::OnClickNoThanksBtn() {
    PlayClip(ButtonClip);
    passEffects_->HideBursts();
    successPanel_->Hide();
    LoadLevel(UIShowLevelCount);
}

void Game::OnClickGetStarGiftBtn() {
    PlayClip(GoldOutClip);
    successPanel_->TakeStars();
    const int flying = successPanel_->FlyStars(getStarCount, [this] { AddStar(); });
    RecordPendingStars(flying);  // kept if the app ends now
    tween::delayedCall(gameObject(), 2.0f, [this] {
        LoadLevel(UIShowLevelCount);
        successPanel_->Hide();
    });
}

Sequence Game::ShowChallengeLossUI() {
    lossPanel_->Show();
    co_await wait(1.0);
    if (replayTimes > 0 && RewardedVideoReady()) lossPanel_->ShowSkip();
    HideHomeButtons();
}

void Game::OnClickReplayBtn() {
    PlayClip(ButtonClip);
    lossPanel_->Hide();
    replayTimes += 1;
    LoadLevel(UIShowLevelCount);
}

void Game::OnClickVideoSkipBtn() {
    if (RewardedVideoReady()) {
        PlayClip(ButtonClip);
        ShowRewardedVideo(AdPlacement::Skip);
    } else {
        ShowVideoTips("Video not ready!");
    }
}
