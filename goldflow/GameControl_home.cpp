// The gold controller's home screen: the rate, share and skip buttons, the rate prompt's
// buttons, and the settings.
#include <string>

#include "flow/shared/ConstData.h"
#include "flow/shared/MyData.h"
#include "goldflow/GameControl.h"
#include "platform/random.h"
#include "platform/share.h"
#include "presentation/SoundManager.h"

using namespace tb;

void GameControl::HideHomeButtons() {
    home.HideAll();
}

void GameControl::ShowHomeUIRandomBtn() {
    home.ShowRateOrShare(world().random());
}

void GameControl::ShowHomeUIRateBtn() {
    home.ShowOnly(HomeScreen::Which::Rate);
}

void GameControl::ShowHomeUIShareBtn() {
    home.ShowOnly(HomeScreen::Which::Share);
}

void GameControl::ShowHomeUISkipBtn() {
    home.ShowOnly(HomeScreen::Which::Skip);
}

// The gold mode's rate and share taps hide all three buttons and store nothing; the main
// game's hide only the tapped one, and its rate stores "hasClickRate".
void GameControl::OnClickHomeUIRateBtn() {
    PlayBtnSound();
    HomeScreen::OpenStorePage(world());
    HideHomeButtons();
}

void GameControl::OnClickHomeUIShareBtn() {
    PlayBtnSound();
    // Only the clipboard outcome needs the notice; the buttons go whatever the outcome.
    if (world().share().share(ConstData::shareText, ConstData::storeURL) ==
        ShareSheet::Outcome::Copied)
        startSequence("ShowShareTips", ShowShareTips());
    HideHomeButtons();
}

Sequence GameControl::ShowShareTips() {
    hud_->ShowShareNotice(true);
    co_await wait(kShareTipsSeconds);
    hud_->ShowShareNotice(false);
}

void GameControl::OnClickRateBtn() {
    PlayBtnSound();
    HomeScreen::OpenStorePage(world());
    startSequence("ShowPassLevelUI", ShowPassLevelUI());
}

void GameControl::OnClickCloseRateBtn() {
    PlayBtnSound();
    startSequence("ShowPassLevelUI", ShowPassLevelUI());
}

// ---- Settings: the click first, so switching the sound on is silent ----

void GameControl::OnClickSettingBtn() {
    PlayBtnSound();
    home.ShowSettings(MyData::CanHaptic, SoundManager::volume);
    home.panel().ShowSwitches(true);
}

// The switches flip as in the main game; here each change is stored with the rest of the gold
// mode's values in one write.
void GameControl::OnClickShakeBtn() {
    MyData::CanHaptic = home.TapHaptic(MyData::CanHaptic, ButtonClip);
    SaveAllData();
}

void GameControl::OnClickSoundBtn() {
    SoundManager::volume = home.TapSound(SoundManager::volume, ButtonClip);
    SaveAllData();
}

void GameControl::OnClickRankBtn() {
    PlayBtnSound();
}
