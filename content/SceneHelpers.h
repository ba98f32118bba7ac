// Small scene components of the main scene's own: the black screen's fade and a spinning star.
#pragma once

#include "platform/scene.h"
#include "platform/sequence.h"

namespace tb::content {

// The level load shows the black screen; this fades it out and hides it again, so each load
// starts from black.
class BlackScreenFade : public Component {
  public:
    float hold = 0.1f;   // seconds fully black
    float fade = 0.35f;  // seconds to clear

    void onShow() override;
};

// Turns its object about the world's up axis, for collectibles that should catch the eye.
// The turn runs as a sequence that waits frame by frame, so the world counts as busy and an
// idle desktop loop keeps drawing it instead of sleeping with the stars frozen.
class Spin : public Component {
  public:
    float degreesPerSecond = 90.0f;

    void onStart() override;

  private:
    Sequence turn();
};

}  // namespace tb::content
