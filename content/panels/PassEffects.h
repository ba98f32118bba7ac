// The celebration bursts of the pass and success panels, and the coin-fly layer that carries
// the reward's stars into the star counter.
#pragma once

#include "flow/panels/PassEffects.h"
#include "platform/coinfly.h"
#include "platform/scene.h"

namespace tb::content {

// On the canvas; the bursts ("PassLevelFX1", "PassLevelFX2") and the coin-fly layer
// ("CoinFly") are objects of their own on it, above the panels.
class PassEffectsView final : public Component, public PassEffects {
  public:
    // The effects on the canvas, hidden; the stars fly from the pass panel's reward star to
    // the HUD's star icon when both are on the canvas already.
    static PassEffectsView& build(World& world, GameObject& canvas);

    void Play(Burst burst) override;
    void HideBursts() override;
    void FlyStars(int count) override;

    CoinFly& coinFly() const { return *fly_; }

  private:
    GameObject* first_ = nullptr;
    GameObject* second_ = nullptr;
    CoinFly* fly_ = nullptr;
};

}  // namespace tb::content
