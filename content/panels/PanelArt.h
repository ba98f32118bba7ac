// Pictures of the panels (rays, glow, sparkle, padlock, gift, clock, play mark, frame), drawn
// by code once and shared, and the burst that plays the celebration effects.
#pragma once

#include <memory>
#include <vector>

#include "platform/graphics.h"
#include "platform/scene.h"
#include "platform/sequence.h"
#include "platform/ui.h"

namespace tb::content {

struct PanelArt {
    std::shared_ptr<Texture> rays;     // sixteen soft light rays from the centre, white
    std::shared_ptr<Texture> glow;     // a round soft glow, white
    std::shared_ptr<Texture> sparkle;  // a four-pointed twinkle, white
    std::shared_ptr<Texture> padlock;  // white
    std::shared_ptr<Texture> gift;     // a red present with a gold ribbon, in colour
    std::shared_ptr<Texture> clock;    // a stopwatch face, white
    std::shared_ptr<Texture> play;     // a play triangle, white
    std::shared_ptr<Texture> frame;    // a rounded square outline, white
    std::shared_ptr<Texture> check;    // a tick, white
};

const PanelArt& panelArt();

// A celebration effect: plays one burst each time it is shown (like a particle system that
// plays on show) and is invisible once it has played out. Its pieces are children made by
// buildBurst; nothing here draws from the game's random generator.
class BurstEffect : public Component {
  public:
    enum class Kind { Sparkles, Confetti };
    Kind kind = Kind::Sparkles;
    Image* rays = nullptr;     // pops up behind the pieces and fades (optional)
    std::vector<Image*> bits;  // the pieces
    float seconds = 1.6f;      // how long a piece flies

    void onShow() override;

  private:
    int bursts_ = 0;
};

// Turns a UI element slowly about z while it is shown (light rays behind a reward); hidden, it
// rests, so an idle window can sleep.
class TurnWhileShown : public Component {
  public:
    float degreesPerSecond = 20.0f;

    void onShow() override;
    void onHide() override;

  private:
    Sequence turn();
};

// Builds a celebration effect under the canvas, centred `offset` above its middle.
BurstEffect& buildBurst(World& world, const std::string& name, GameObject& canvas,
                        BurstEffect::Kind kind, Vec2 offset);

}  // namespace tb::content
