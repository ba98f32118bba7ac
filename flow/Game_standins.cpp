// Game operations that the level load, the block and the button wiring call, kept to the
// least they must do until their own screens are built (IQ, home screen). Each block below
// moves to its own folder then.
#include <string>

#include "flow/Game.h"
#include "flow/shared/MyData.h"
#include "platform/store.h"

using namespace tb;

// ---- IQ score and daily tasks ----
void Game::OnClickIQBtn() {
    // Until the IQ panel exists the button only ends its introduction: the tip goes and
    // swipes come back, so a player is never left on a board that takes no input.
    hasIQ = 2;
    world().store().setInt("hasIQ", hasIQ);
    if (IQTipsUI) IQTipsUI->hide();
    MyData::CanTouch = true;
}
void Game::UpdateIQUIShow() {}
void Game::OnClickIQTask1ClaimBtn() {}
void Game::OnClickIQTask2ClaimBtn() {}
void Game::OnClickCloseIQUIBtn() {}
void Game::OnClickIQRankBtn() {}
Sequence Game::StartAddIQInIQUI(int count) {
    co_return;
}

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
