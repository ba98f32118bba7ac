// Every sixth level: the reward level's stars, the challenge's 20-second clock and its loss
// panel, and the success panel with the IQ bonus and the gifts (free SciBox, a box for a
// video, or a handful of stars).
#include <string>
#include <vector>

#include "core/CubeSet.h"
#include "core/PlayerControl.h"
#include "flow/FlowCommon.h"
#include "flow/Game.h"
#include "flow/shared/GameData.h"
#include "flow/shared/MyData.h"
#include "platform/random.h"
#include "platform/store.h"
#include "platform/tween.h"
#include "platform/ui.h"
#include "services/Ads.h"

using namespace tb;
using namespace flowcommon;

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
    for (GameObject* star : left)
        if (!star->isDestroyed()) world().destroy(*star);
}

void Game::AddStar() {
    PlayClip(GetStarClip, 0.5f);
    RestartPulse(starTweenAni);
    starCount += 1;
    if (StarCount) StarCount->text = std::to_string(starCount);
}

void Game::FlipingGrounds() {
    for (auto* tile : Grounds)
        if (tile) tile->FlipGround();
}

bool Game::GiftTypeAvaliable() {
    for (auto* gift : playerTypeGifts)
        if (gift && !gift->hasGetType) return true;
    return false;
}

Sequence Game::StartTimeCounter() {
    // The challenge clock: one second at a time until time is out, or until the block stands
    // on the hole (the pass has begun), so a pass in the last seconds is never also a loss.
    while (timeLimit > 0 && !IsShown(ChallengeSuccessUI) && !MyData::isPassing) {
        co_await wait(1.0);
        if (MyData::isPassing || IsShown(ChallengeSuccessUI)) co_return;
        timeLimit -= 1;
        if (TimeCountText) TimeCountText->text = std::to_string(timeLimit);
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
    SetShown(GiftBGLightObj, false);
    SetShown(GiftSciBoxFree, false);
    for (TypeId* gift : playerTypeGifts) SetShown(gift, false);
    SetShown(UseSciBoxBtn, false);
    SetShown(VideoGetGiftBtn, false);
    SetShown(NoThanksBtn, false);
    SetShown(OpenGiftBtn, false);
    co_await wait(0.2);

    if (ChallengeSuccessTitleText)
        ChallengeSuccessTitleText->text =
            specialLevelIsReward == 1 ? "Get Rewards!" : "Challenge Success!";
    SetShown(ChallengeSuccessIQShowObj, false);
    SetShown(ChallengeSuccessUI, true);
    ShowEffect(PassLevelFX1);
    PlayClip(BombClip);
    co_await wait(0.3);

    ShowEffect(PassLevelFX2);
    PlayClip(BombClip);
    co_await wait(0.5);

    PlayClip(WinClip);
    if (specialLevelIsReward == 0 && hasIQ == 2) {
        SetShown(ChallengeSuccessIQShowObj, true);
        if (ChallengeSuccessIQCountText)
            ChallengeSuccessIQCountText->text = std::to_string(IQCount);
        startSequence("AddIQInSuccessUI", AddIQInSuccessUI(world().random().range(5, 10)));
    }

    specialLevelIsReward = specialLevelIsReward == 1 ? 0 : 1;
    WriteStored(world().store(), specialLevelIsReward);

    if (hasSciBox == 0 || hasIQ != 0) {
        SetShown(OpenGiftBtn, true);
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
        if (ChallengeSuccessIQCountText) {
            ChallengeSuccessIQCountText->text = std::to_string(IQCount);
            Transform* t = &ChallengeSuccessIQCountText->transform();
            tween::scaleTo(*t, 1.5f, 0.2f).onComplete([t] { tween::scaleTo(*t, 1.0f, 0.1f); });
        }
    }
    WriteStored(world().store(), IQCount);
    PlayClip(WinClip);
}

void Game::OnClickCloseUnlockIQBtn() {
    PlayClip(WinClip);
    unlockIQNotice_->Hide();
    SetShown(OpenGiftBtn, true);
}

void Game::OnClickOpenGiftBtn() {
    PlayClip(GetStarClip, 0.5f);
    SetShown(OpenGiftBtn, false);
    SetShown(GiftBGLightObj, true);
    for (TypeId* gift : playerTypeGifts) SetShown(gift, false);
    SetShown(GiftSciBoxFree, false);
    SetShown(GiftStar, false);

    GameObject& self = gameObject();
    auto showLater = [&self](Button* button, float seconds) {
        if (!button) return;
        GameObject* o = &button->gameObject();
        tween::delayedCall(self, seconds, [o] { o->show(); });
    };
    if (hasSciBox == 0) {
        // The first gift is the SciBox, taken with its one button.
        SetShown(GiftSciBoxFree, true);
        showLater(UseSciBoxBtn, 0.5f);
        return;
    }
    auto starGift = [&] {
        getStarCount = world().random().range(20, 30);
        if (GiftGetStarCountText) GiftGetStarCountText->text = std::to_string(getStarCount);
        SetShown(GiftStar, true);
        showLater(GetStarGiftBtn, 0.5f);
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
    SetShown(playerTypeGifts[index], true);
    showLater(VideoGetGiftBtn, 0.5f);
    showLater(NoThanksBtn, 2.5f);
}

void Game::OnClickUseSciBoxBtn() {
    PlayClip(ButtonClip);
    SetShown(PassLevelFX1, false);
    SetShown(PassLevelFX2, false);
    SetShown(ChallengeSuccessUI, false);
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
    SetShown(PassLevelFX1, false);
    SetShown(PassLevelFX2, false);
    SetShown(ChallengeSuccessUI, false);
    LoadLevel(UIShowLevelCount);
}

void Game::OnClickGetStarGiftBtn() {
    PlayClip(GoldOutClip);
    SetShown(GetStarGiftBtn, false);
    SetShown(GiftStar, false);
    SetShown(GiftBGLightObj, false);

    GameObject* area = GiftStar ? GiftStar->parent() : nullptr;
    if (area && StarObjInUI) {
        Random& random = world().random();
        for (int k = 0; k < getStarCount; ++k) {
            const float d = random.range(0.5f, 1.0f);
            GameObject& star = world().instantiate(StarObjInUI, area);
            Transform* t = &star.transform();
            if (StarBombFromPos) t->setPosition(StarBombFromPos->position());
            const Vec3 burst{static_cast<float>(random.range(-250, 250)),
                             static_cast<float>(random.range(-250, 250)), 0.0f};
            // Out to the burst point, larger, then smaller; then on into the counter.
            tween::moveLocalTo(*t, burst, 0.5f);
            tween::scaleTo(*t, 300.0f, 0.3f).onComplete([t] { tween::scaleTo(*t, 200.0f, 0.2f); });
            if (StarBombEndPos)
                tween::moveTo(*t, StarBombEndPos->position(), 0.5f).setDelay(d).onComplete([this] {
                    AddStar();
                });
            GameObject* self = &star;
            tween::scaleTo(*t, 100.0f, 0.5f).setDelay(d + 0.5f).onComplete([self] {
                // Gone once it has shrunk into the counter, so it is not seen on the next panel.
                self->world().destroy(*self);
            });
        }
    }
    RecordPendingStars(area && StarObjInUI ? getStarCount : 0);  // kept if the app ends now
    tween::delayedCall(gameObject(), 2.0f, [this] {
        LoadLevel(UIShowLevelCount);
        SetShown(ChallengeSuccessUI, false);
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
