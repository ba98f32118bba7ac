// The home screen as both controllers (the main game's and the gold mode's) drive it: the one
// panel of its buttons and switches, and what the two games do alike with it.
#pragma once

#include <memory>

#include "flow/panels/HomePanel.h"
#include "platform/audio.h"
#include "platform/event.h"
#include "platform/random.h"
#include "platform/scene.h"

// Content hands the scene's panel over with Attach before the controller is created; until then
// the panel is one that shows nothing. Where the two games differ, each controller keeps its own
// steps, with a comment there: where a setting is stored, which buttons a rate or share tap
// hides, the notice of a skip without a video, and the skip-button timer's count.
class HomeScreen {
  public:
    using Which = HomePanel::Which;

    HomeScreen() = default;
    HomeScreen(const HomeScreen&) = delete;
    HomeScreen& operator=(const HomeScreen&) = delete;

    // The panel, its taps on rate, share, skip and the two switches going to the controller's
    // operations of those names (each controller hears its scene's other buttons itself).
    template <class Controller>
    void Attach(HomePanel& panel, Controller& c) {
        panel_ = &panel;
        rate_ = panel.rateTapped.subscribe([&c] { c.OnClickHomeUIRateBtn(); });
        share_ = panel.shareTapped.subscribe([&c] { c.OnClickHomeUIShareBtn(); });
        skip_ = panel.skipTapped.subscribe([&c] { c.OnClickHomeUISkipBtn(); });
        shake_ = panel.shakeTapped.subscribe([&c] { c.OnClickShakeBtn(); });
        sound_ = panel.soundTapped.subscribe([&c] { c.OnClickSoundBtn(); });
    }
    HomePanel& panel() const { return *panel_; }

    void Hide(Which which) const { panel_->Hide(which); }
    void HideAll() const { panel_->HideAll(); }
    void ShowOnly(Which which) const { panel_->ShowOnly(which); }
    bool Shown(Which which) const { return panel_->Shown(which); }

    // One draw for the home button: share below one half, rate otherwise; skip goes either way.
    void ShowRateOrShare(tb::Random& random) const;

    // The off marks as the settings are (vibration on at 1, sound on above 0).
    void ShowSettings(int canHaptic, float volume) const;
    // A switch's tap: the click first, so switching the sound on is silent; the new setting,
    // which the controller stores its own way.
    int TapHaptic(int canHaptic, const std::shared_ptr<tb::AudioClip>& click) const;
    float TapSound(float volume, const std::shared_ptr<tb::AudioClip>& click) const;

    // The seconds on a level before the skip button may show: the ad manager's, 60 without one.
    static int SkipButtonSeconds();
    // The store's details page of this app.
    static void OpenStorePage(tb::World& world);
    // A one-shot 2D sound at full level, through the sound player if there is one.
    static void Play(const std::shared_ptr<tb::AudioClip>& clip);

  private:
    NoHomePanel none_;
    HomePanel* panel_ = &none_;
    tb::Subscription rate_, share_, skip_, shake_, sound_;
};
