// Tweens and delayed calls: owned by an object, eased, with a delay and a completion call.
//
//   tween::moveLocalBy(transform(), Axis::Y, 2.0f, 0.3f).onComplete([this] { Drop(); });
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/math.h"

namespace tb {

class World;
class GameObject;
class Transform;
struct Material;
class Image;
class Text;

enum class Ease {
    Linear,
    InQuad,
    OutQuad,  // the default: 1 - (1 - t)^2
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InSine,
    OutSine,
    InOutSine,
    InBack,
    OutBack,
    InOutBack,
    OutBounce,
    OutElastic,
};

// The eased fraction for t in [0, 1] (pure; tested alone).
float applyEase(Ease ease, float t);

enum class Axis { X, Y, Z };

// A handle to a running tween; setters return the handle so they chain. Harmless once the
// tween has ended.
class TweenHandle {
  public:
    TweenHandle() = default;
    TweenHandle(World* world, std::uint64_t id) : world_(world), id_(id) {}

    TweenHandle& setDelay(float seconds);
    TweenHandle& setEase(Ease ease);
    TweenHandle& onComplete(std::function<void()> done);
    // The tween dies silently with its owner (by default the target's object).
    TweenHandle& setOwner(GameObject& owner);
    TweenHandle& setName(std::string name);
    // Runs in unscaled time (for panels that animate while the game is paused).
    TweenHandle& setUnscaled(bool unscaled = true);
    void kill();
    bool alive() const;
    std::uint64_t id() const { return id_; }

  private:
    World* world_ = nullptr;
    std::uint64_t id_ = 0;
};

namespace tween {

// Moves to a world point (from where the object is when the tween begins, after its delay).
TweenHandle moveTo(Transform& target, Vec3 worldPoint, float seconds);
TweenHandle moveLocalTo(Transform& target, Vec3 localPoint, float seconds);
// Relative move of one local axis; several on the same axis add up.
TweenHandle moveLocalBy(Transform& target, Axis axis, float by, float seconds);
// Relative local rotation by Euler angles in degrees; several add up.
TweenHandle rotateLocalBy(Transform& target, Vec3 eulerDeg, float seconds);
// Uniform scale to a value.
TweenHandle scaleTo(Transform& target, float scale, float seconds);
TweenHandle scaleTo(Transform& target, Vec3 scale, float seconds);
// Colour fades.
TweenHandle colorTo(Material& target, GameObject& owner, Color to, float seconds);
TweenHandle colorTo(Image& target, Color to, float seconds);
TweenHandle colorTo(Text& target, Color to, float seconds);
// A value from `from` to `to`, handed to apply on every update.
TweenHandle value(GameObject& owner, float from, float to, float seconds,
                  std::function<void(float)> apply);
// A call after a number of seconds of game time.
TweenHandle delayedCall(GameObject& owner, float seconds, std::function<void()> call);
// A call after a number of seconds of real time (runs while the game is paused).
TweenHandle delayedCallRealtime(GameObject& owner, float seconds, std::function<void()> call);

// Kills every tween and delayed call owned by the object, without completion.
void killAll(GameObject& owner);
int countOf(const GameObject& owner);

}  // namespace tween
}  // namespace tb
