// What both controllers do alike on the home screen.
#include "flow/home/HomeScreen.h"

#include "flow/shared/ConstData.h"
#include "platform/device.h"
#include "platform/settings.h"
#include "presentation/SoundManager.h"
#include "services/Ads.h"

using namespace tb;

// Turns settings into the panel's on and off states and back, draws between rate and share, and
// opens the store page, leaving the storing of a changed setting to the caller.
void HomeScreen::ShowRateOrShare(Random& random) const {
    const bool share = random.range(0.0f, 1.0f) < 0.5f;
    ShowOnly(share ? Which::Share : Which::Rate);
}

void HomeScreen::ShowSettings(int canHaptic, float volume) const {
    panel_->ShowOffMarks(canHaptic == 1, volume != 0.0f);
}

int HomeScreen::TapHaptic(int canHaptic, const std::shared_ptr<AudioClip>& click) const {
    Play(click);
    return panel_->FlipHaptic(canHaptic == 1) ? 1 : 0;
}

float HomeScreen::TapSound(float volume, const std::shared_ptr<AudioClip>& click) const {
    Play(click);  // silent when the sound is off
    // A level such as 0.3 counts as on; the result is either 1 or 0, so it is not kept.
    return panel_->FlipSound(volume != 0.0f) ? 1.0f : 0.0f;
}

int HomeScreen::SkipButtonSeconds() {
    return Ads::instance ? Ads::instance->ShowSkipBtnTime : 60;
}

void HomeScreen::OpenStorePage(World& world) {
    // Loaded only while the address is empty; once it is filled, later calls skip this.
    if (ConstData::storeURL.empty()) ConstData::Load(world.settings());
    world.device().openUrl(ConstData::storeURL);
}

void HomeScreen::Play(const std::shared_ptr<AudioClip>& clip) {
    if (SoundManager::instance && clip) SoundManager::instance->Play2DSound(clip, 1.0f, 0.0f);
}
