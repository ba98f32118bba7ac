// The home-and-settings panel of both scenes: the rate, share and skip buttons, the switches with
// their off marks, and the update, more-games, settings and rank buttons a scene has.
#pragma once

#include "flow/panels/HomePanel.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace tb::content {

// On the scene's HUD. Each scene lays its widgets out its own way (content/panels/HomeButtons.cpp
// and the switches of content/Hud.cpp for the main game, content/panels/gold/GoldHud.cpp for the
// gold mode) and hands them to the panel, which keeps them and turns their taps into events.
class HomePanelView final : public Component, public HomePanel {
  public:
    // What a scene has; whatever it lacks stays empty.
    struct Widgets {
        Button* rate = nullptr;
        Button* share = nullptr;
        Button* skip = nullptr;
        Button* shake = nullptr;
        GameObject* shakeOff = nullptr;  // the off mark over the vibration switch
        Button* sound = nullptr;
        GameObject* soundOff = nullptr;  // the off mark over the sound switch
        Button* settings = nullptr;      // opens and closes the switches
        Button* rank = nullptr;
        Button* update = nullptr;
        Button* more = nullptr;
    };
    static HomePanelView& keep(GameObject& hud, const Widgets& widgets);

    void Hide(Which which) override;
    void HideAll() override;
    void ShowOnly(Which which) override;
    bool Shown(Which which) const override;

    void ShowOffMarks(bool hapticOn, bool soundOn) override;
    bool FlipHaptic(bool on) override { return Flip(w_.shakeOff, on); }
    bool FlipSound(bool on) override { return Flip(w_.soundOff, on); }
    void ShowSwitches(bool shown) override;
    bool SwitchesShown() const override;

    void ShowStoreButtons(bool update, bool more) override;

  private:
    Button* Of(Which which) const;
    static bool Flip(GameObject* offMark, bool on);

    Widgets w_;
};

}  // namespace tb::content
