// Game operations that the level load, the block and the button wiring call, kept to the
// least they must do until their own screens are built (completion, special levels, IQ,
// collection, home screen). Each block below moves to its own folder then.
#include <string>

#include "core/CubeSet.h"
#include "flow/Game.h"
#include "flow/shared/MyData.h"
#include "platform/log.h"

using namespace tb;

// ---- Level completion ----
void Game::OnPassLevel() {}
Sequence Game::ShowPassLevel() {
    co_return;
}
void Game::OnClickNextLevelBtn() {}
Sequence Game::ClickNextLevelBtn() {
    co_return;
}

// ---- Special levels, countdown, stars and gifts ----
void Game::TrySettingSepecialLevel() {}

Sequence Game::StartTimeCounter() {
    // The challenge clock: one second at a time until the success panel is up or time is out.
    while (timeLimit > 0 && !(ChallengeSuccessUI && ChallengeSuccessUI->shown())) {
        co_await wait(1.0);
        timeLimit -= 1;
        if (TimeCountText) TimeCountText->text = std::to_string(timeLimit);
        if (timeLimit <= 0) {
            MyData::CanTouch = false;
            startSequence("ShowChallengeLossUI", ShowChallengeLossUI());
        }
    }
}

Sequence Game::ShowChallengeLossUI() {
    co_return;
}
Sequence Game::ShowChallengeSuccess() {
    co_return;
}

void Game::AddStar() {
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

void Game::OnClickReplayBtn() {}
void Game::OnClickVideoSkipBtn() {}
void Game::OnClickCloseUnlockIQBtn() {}
void Game::OnClickOpenGiftBtn() {}
void Game::OnClickUseSciBoxBtn() {}
void Game::OnClickVideoGetGiftBtn() {}
void Game::OnClickNoThanksBtn() {}
void Game::OnClickGetStarGiftBtn() {}

// ---- IQ score and daily tasks ----
void Game::OnClickIQBtn() {}
void Game::UpdateIQUIShow() {}
void Game::OnClickIQTask1ClaimBtn() {}
void Game::OnClickIQTask2ClaimBtn() {}
void Game::OnClickCloseIQUIBtn() {}
void Game::OnClickIQRankBtn() {}
Sequence Game::StartAddIQInIQUI(int count) {
    co_return;
}

// ---- Box collection ----
void Game::OnClickSkinBtn() {}
void Game::UpdateSkinUIShow() {}
void Game::OnClickQuitSkinBtn() {}
void Game::OnClickVideoUnlockBtn() {}
void Game::OnClickSelectThisTypeBtn(int i) {}
void Game::RandomUnlockPlayerType() {}
Sequence Game::RandomGetBox() {
    co_return;
}
void Game::OnSuccessRewarded() {}

// ---- Home screen ----
Sequence Game::ChechIfShouldShowSkipBtn() {
    co_return;
}
void Game::TryShowHomeBtns() {}
void Game::TryShowRateUI() {}
void Game::ShowDelayedHomeBtns() {}
void Game::OnClickHomeUIRateBtn() {}
void Game::OnClickHomeUIShareBtn() {}
void Game::OnClickHomeUISkipBtn() {}
void Game::OnClickRateUIRateBtn() {}
void Game::OnClickRateUICloseRateBtn() {}
void Game::OnClickRankBtn() {}
void Game::OnClickMoreBtn() {}
void Game::OnClickUpdateBtn() {}
