// The gold controller's home screen: the rate, share and skip buttons, the rate prompt's
// buttons, and the settings.
#include <string>

#include "flow/FlowCommon.h"
#include "flow/shared/ConstData.h"
#include "flow/shared/MyData.h"
#include "goldflow/GameControl.h"
#include "platform/device.h"
#include "platform/random.h"
#include "platform/share.h"
#include "presentation/SoundManager.h"

using namespace tb;
using flowcommon::SetShown;

void GameControl::HideHomeButtons() {
    home.HideAll();
}

void GameControl::ShowHomeUIRandomBtn() {
    const float v = world().random().range(0.0f, 1.0f);
    if (v < 0.5f)
        ShowHomeUIShareBtn();
    else
        ShowHomeUIRateBtn();
}

void GameControl::ShowHomeUIRateBtn() {
    home.ShowOnly(HomeButtons::Which::Rate);
}

void GameControl::ShowHomeUIShareBtn() {
    home.ShowOnly(HomeButtons::Which::Share);
}

void GameControl::ShowHomeUISkipBtn() {
    home.ShowOnly(HomeButtons::Which::Skip);
}

// The gold mode's rate and share taps hide all three buttons and store nothing; the main
// game's hide only the tapped one, and its rate stores "hasClickRate".
void GameControl::OnClickHomeUIRateBtn() {
    PlayBtnSound();
    world().device().openUrl(ConstData::storeURL);
    HideHomeButtons();
}

void GameControl::OnClickHomeUIShareBtn() {
    PlayBtnSound();
    if (world().share().share(ConstData::shareText, ConstData::storeURL) ==
        ShareSheet::Outcome::Copied)
        startSequence("ShowShareTips", ShowShareTips());
    HideHomeButtons();
}

Sequence GameControl::ShowShareTips() {
    SetShown(ShareTipsUI, true);
    co_await wait(kShareTipsSeconds);
    SetShown(ShareTipsUI, false);
}

void GameControl::OnClickRateBtn() {
    PlayBtnSound();
    world().device().openUrl(ConstData::storeURL);
    startSequence("ShowPassLevelUI", ShowPassLevelUI());
}

void GameControl::OnClickCloseRateBtn() {
    PlayBtnSound();
    startSequence("ShowPassLevelUI", ShowPassLevelUI());
}

// ---- Settings: the click first, so switching the sound on is silent ----

void GameControl::OnClickSettingBtn() {
    PlayBtnSound();
    settings.Show(MyData::CanHaptic == 1, SoundManager::volume != 0.0f);
    SetShown(ShakeBtn, true);
    SetShown(SoundBtn, true);
}

void GameControl::OnClickShakeBtn() {
    PlayBtnSound();
    MyData::CanHaptic = settings.FlipHaptic(MyData::CanHaptic == 1) ? 1 : 0;
    SaveAllData();
}

void GameControl::OnClickSoundBtn() {
    PlayBtnSound();
    SoundManager::volume = settings.FlipSound(SoundManager::volume != 0.0f) ? 1.0f : 0.0f;
    SaveAllData();
}

void GameControl::OnClickRankBtn() {
    PlayBtnSound();
}
