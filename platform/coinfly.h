// The coin-fly effect: a burst of icons out of one point, each flying on its own tween to a
// target point and shrinking into it (stars into the star counter).
#pragma once

#include <memory>

#include "platform/event.h"
#include "platform/graphics.h"
#include "platform/math.h"
#include "platform/scene.h"

namespace tb {

class Transform;

// Sits on a UI element (best one that fills the canvas): its icons are made as children of
// that element, so they are drawn with it and destroyed with it, and their tweens die with
// them. Points are canvas points (1080 x 1920, origin at the bottom left).
class CoinFly : public Component {
  public:
    std::shared_ptr<Texture> icon;  // none: a flat square
    Color color = Color::white();
    float iconSize = 84;              // canvas units, at full size
    float spread = 170;               // radius of the burst around the start point
    float burstSeconds = 0.3f;        // out to the burst ring, easing out
    float staggerSeconds = 0.2f;      // the last icon leaves this long after the first
    float flySeconds = 0.45f;         // from the ring to the target, easing in
    float arriveScale = 0.35f;        // icons shrink to this while they fly in
    Transform* startPoint = nullptr;  // where the icons burst out; none: the effect's centre
    Transform* endPoint = nullptr;    // where they fly to; none: the effect's centre
    Event<> onIconArrived;             // once for every icon that reaches the target

    // Bursts `count` icons from the start point and flies them to the end point. The whole
    // flight takes burstSeconds + staggerSeconds + flySeconds.
    void play(int count);
    void play(int count, Vec2 from, Vec2 to);
    // Icons on their way.
    int flyingCount() const;
    // Kills every icon at once (no arrival).
    void clear();

    // The canvas point of a transform: a UI element's centre, else its world x and y.
    static Vec2 canvasPointOf(const Transform& t);
};

}  // namespace tb
