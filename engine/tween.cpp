// Tweens and delayed calls: the easing functions, the per-frame update and the handles.
#include <algorithm>
#include <cmath>

#include "engine/world_state.h"
#include "platform/graphics.h"
#include "platform/ui.h"

namespace tb {

namespace {

// Sets how far the back curves swing outside 0..1; a larger value swings further.
constexpr float kBack = 1.70158f;

// Four arcs of one parabola, each shifted so that its lowest point sits at t = 0 and raised so
// that it meets its neighbour at 1. At t = 0.5 the second arc applies: 0.5 - 1.5 / 2.75 is about
// -0.045, giving 0.766.
float outBounce(float t) {
    constexpr float n = 7.5625f, d = 2.75f;
    if (t < 1 / d) return n * t * t;
    if (t < 2 / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

std::int64_t secondsToMicros(float seconds) {
    if (!(seconds > 0)) return 0;  // negative and NaN: at once
    // Caps the time at ten million seconds, infinity included, so that rounding and the later sums
    // of start, delay and duration stay far inside 64 bits.
    if (seconds > 1e7f) return 10000000000000LL;
    return std::llround(static_cast<double>(seconds) * 1e6);
}

}  // namespace

// Maps elapsed fraction to progress. The ends are pinned to exactly 0 and 1 before any curve is
// evaluated, but in between the back and elastic curves leave that range.
float applyEase(Ease ease, float t) {
    if (!(t > 0)) return 0;  // NaN too
    if (t >= 1) return 1;
    float u = 1 - t;
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return 1 - u * u;
        case Ease::InOutQuad:
            // Two mirrored halves that meet at 0.5: t = 0.25 gives 0.125 and t = 0.75 gives 0.875.
            return t < 0.5f ? 2 * t * t : 1 - 2 * u * u;
        case Ease::InCubic:
            return t * t * t;
        case Ease::OutCubic:
            return 1 - u * u * u;
        case Ease::InOutCubic:
            return t < 0.5f ? 4 * t * t * t : 1 - 4 * u * u * u;
        case Ease::InSine:
            return 1 - std::cos(t * kPi / 2);
        case Ease::OutSine:
            return std::sin(t * kPi / 2);
        case Ease::InOutSine:
            return (1 - std::cos(kPi * t)) / 2;
        case Ease::InBack:
            // Goes backwards first: at t = 0.5 the result is about -0.088.
            return (kBack + 1) * t * t * t - kBack * t * t;
        case Ease::OutBack:
            // InBack mirrored: u runs from 1 down to 0, so the curve passes the goal and returns,
            // reaching about 1.088 at t = 0.5.
            return 1 + (kBack + 1) * -u * u * u + kBack * u * u;
        case Ease::InOutBack: {
            constexpr float c = kBack * 1.525f;
            if (t < 0.5f) return (2 * t) * (2 * t) * ((c + 1) * 2 * t - c) / 2;
            // The second half runs v from -1 to 0. At v = -1 it yields 0.5, just where the first
            // half ends.
            float v = 2 * t - 2;
            return (v * v * ((c + 1) * v + c) + 2) / 2;
        }
        case Ease::OutBounce:
            return outBounce(t);
        case Ease::OutElastic:
            // A sine with a period of 0.3 whose swing halves every 0.1 of t. At t = 1 it would
            // still be slightly off, which the early return above hides.
            return std::pow(2.0f, -10 * t) * std::sin((t * 10 - 0.75f) * (2 * kPi / 3)) + 1;
    }
    // A value that matches no case behaves as linear.
    return t;
}

// ---------------------------------------------------------------------------------------------
// The update

TweenRecord* World::State::tween(std::uint64_t id) {
    // killTween erases the id at once, so a dead tween is not found here even while its record
    // still waits in the list.
    auto it = tweenById.find(id);
    return it == tweenById.end() ? nullptr : it->second;
}

// Start times are kept on the clock chosen here, so they may only be compared with this value.
std::int64_t World::State::tweenClock(const TweenRecord& t) const {
    return t.unscaled ? world.unscaledMicros_ : world.timeMicros_;
}

namespace {

// Runs on the first step after the delay, not at creation, so the tween starts from wherever the
// target is by then.
void begin(TweenRecord& t) {
    using K = TweenRecord::Kind;
    switch (t.kind) {
        case K::MoveTo:
            t.from = t.transform->position();
            break;
        case K::MoveLocalTo:
            t.from = t.transform->localPosition();
            break;
        case K::ScaleTo:
            t.from = t.transform->localScale();
            break;
        case K::ColorMaterial:
            t.fromColor = t.material->color;
            break;
        case K::ColorImage:
            t.fromColor = t.image->color;
            break;
        case K::ColorText:
            t.fromColor = t.text->color;
            break;
        // The relative, value and delayed-call kinds need no start value read from a target.
        default:
            break;
    }
}

// Applies the eased fraction e (exactly 1 at the end).
void applyValue(World::State& s, TweenRecord& t, float e, bool last) {
    using K = TweenRecord::Kind;
    // e may lie outside 0..1 in mid-flight, so intermediate values can pass either end.
    switch (t.kind) {
        case K::MoveTo:
            // Both ends are world points, so the path holds even if the parent moves meanwhile.
            t.transform->setPosition(lerp(t.from, t.to, e));
            break;
        case K::MoveLocalTo:
            t.transform->setLocalPosition(lerp(t.from, t.to, e));
            break;
        case K::MoveLocalBy: {
            // Add the change of the eased distance; the last step adds exactly what is left.
            double target = last ? static_cast<double>(t.by) : static_cast<double>(t.by) * e;
            // Adding a difference instead of setting a position lets other tweens or code move the
            // same transform at the same time. With by = 2, fractions 0.25 and then 0.6 add 0.5
            // and then 0.7.
            float delta = static_cast<float>(target - t.applied);
            t.applied = target;
            Vec3 p = t.transform->localPosition();
            p[static_cast<int>(t.axis)] += delta;
            t.transform->setLocalPosition(p);
            break;
        }
        case K::RotateLocalBy: {
            // Only the turn since the last step is applied. About one axis the steps add up to
            // byEuler; about several, the small turns are composed one after another, which is not
            // the same as one big turn.
            float de = e - t.lastEased;
            t.lastEased = e;
            t.transform->setLocalRotation(t.transform->localRotation() *
                                          Quat::euler(t.byEuler * de));
            break;
        }
        case K::ScaleTo:
            t.transform->setLocalScale(lerp(t.from, t.to, e));
            break;
        case K::ColorMaterial:
            t.material->color = Color::lerp(t.fromColor, t.toColor, e);
            break;
        case K::ColorImage:
            t.image->color = Color::lerp(t.fromColor, t.toColor, e);
            break;
        case K::ColorText:
            t.text->color = Color::lerp(t.fromColor, t.toColor, e);
            break;
        case K::Value:
            // Without a callback the tween still runs its time and completes.
            if (t.apply) {
                float v = t.fromValue + (t.toValue - t.fromValue) * e;
                s.call("tween value", [&] { t.apply(v); });
            }
            break;
        // Nothing to apply; stepTweens makes the call when the time is up.
        case K::DelayedCall:
            break;
    }
}

}  // namespace

void World::State::stepTweens() {
    // Objects destroyed by a callback stay allocated for the whole pass, so the target pointers in
    // the records remain usable.
    DispatchHold hold(*this);
    ++tweensIterating;
    // Tweens added during this pass (by completions) start with the next frame.
    std::size_t n = tweens.size();
    for (std::size_t i = 0; i < n; ++i) {
        // The record lives on the heap, so this reference survives a callback that grows the list.
        TweenRecord& t = *tweens[i];
        if (t.dead) continue;
        // With start 1000000 and delay 500000, a clock of 1200000 gives -300000: still waiting.
        std::int64_t elapsed = tweenClock(t) - t.startMicros - t.delayMicros;
        if (elapsed < 0) continue;  // still in its delay
        if (!t.begun) {
            t.begun = true;
            begin(t);
        }
        // A zero duration is finished on its first step, which also keeps the division below from
        // ever dividing by zero.
        bool last = elapsed >= t.durationMicros;
        float e =
            last ? 1.0f
                 : applyEase(t.ease, static_cast<float>(static_cast<double>(elapsed) /
                                                        static_cast<double>(t.durationMicros)));
        applyValue(*this, t, e, last);
        if (t.dead || !last) continue;  // killed by its own value callback, or not done yet
        // Retired before its callbacks run, so inside them its handle is no longer alive, countOf
        // leaves it out and killAll passes it by.
        killTween(t);
        // Moved out first: the callbacks may start tweens, which can move the list.
        auto call = std::move(t.call);
        auto done = std::move(t.done);
        // The delayed call comes first, then any completion set on the same handle.
        if (call) this->call("delayed call", call);
        if (done) this->call("tween completion", done);
    }
    --tweensIterating;
}

void World::State::killTween(TweenRecord& t) {
    // The guard keeps deadTweens equal to the number of dead records in the list when a tween is
    // killed twice.
    if (t.dead) return;
    t.dead = true;
    ++deadTweens;
    tweenById.erase(t.id);
    // The callbacks stay until compaction: this may be running inside one of them.
}

// Reads the flag through the stored object pointers, so it has to run before those objects are
// freed; flushRemovals calls it ahead of erasing them.
void World::State::killTweensOfDestroyed() {
    for (std::size_t i = 0; i < tweens.size(); ++i) {
        TweenRecord& t = *tweens[i];
        if (t.dead) continue;
        if ((t.owner && t.owner->isDestroyed()) ||
            (t.targetObject && t.targetObject->isDestroyed()))
            killTween(t);
    }
}

void World::State::compactTweens() {
    // Erasing during a pass would shift the indexes and free the record being stepped.
    if (tweensIterating > 0 || deadTweens == 0) return;
    std::erase_if(tweens, [](const std::unique_ptr<TweenRecord>& t) { return t->dead; });
    deadTweens = 0;
}

// ---------------------------------------------------------------------------------------------
// Handles

TweenHandle& TweenHandle::setDelay(float seconds) {
    // Like the other setters, this does nothing for an empty handle or a tween that has ended. The
    // delay counts from the tween's start time, not from this call, and is fixed once the first
    // step has run.
    if (TweenRecord* t = world_ ? world_->state().tween(id_) : nullptr)
        if (!t->begun) t->delayMicros = secondsToMicros(seconds);
    return *this;
}

TweenHandle& TweenHandle::setEase(Ease ease) {
    // Changing the curve in mid-flight makes the value jump to the new curve at the next step.
    if (TweenRecord* t = world_ ? world_->state().tween(id_) : nullptr) t->ease = ease;
    return *this;
}

TweenHandle& TweenHandle::onComplete(std::function<void()> done) {
    // Replaces an earlier completion; only one is kept.
    if (TweenRecord* t = world_ ? world_->state().tween(id_) : nullptr) t->done = std::move(done);
    return *this;
}

TweenHandle& TweenHandle::setOwner(GameObject& owner) {
    if (TweenRecord* t = world_ ? world_->state().tween(id_) : nullptr) {
        // An owner that is already gone, or lives in another world, could never end the tween
        // through its own destruction, so the tween ends now.
        if (&owner.world() != world_ || owner.isDestroyed())
            world_->state().killTween(*t);
        else
            t->owner = &owner;
    }
    return *this;
}

TweenHandle& TweenHandle::setName(std::string name) {
    if (TweenRecord* t = world_ ? world_->state().tween(id_) : nullptr) t->name = std::move(name);
    return *this;
}

TweenHandle& TweenHandle::setUnscaled(bool unscaled) {
    if (TweenRecord* t = world_ ? world_->state().tween(id_) : nullptr) {
        if (t->unscaled != unscaled) {
            // Keep the time already run, measured on the new clock.
            World::State& s = world_->state();
            // Started at 2 s and now at 5 s on the game clock, it has run 3 s; if the real clock
            // shows 20 s, the new start is 17 s.
            std::int64_t ran = s.tweenClock(*t) - t->startMicros;
            t->unscaled = unscaled;
            t->startMicros = s.tweenClock(*t) - ran;
        }
    }
    return *this;
}

void TweenHandle::kill() {
    // Stops where it is: the target keeps its current value and the completion is not called.
    if (TweenRecord* t = world_ ? world_->state().tween(id_) : nullptr)
        world_->state().killTween(*t);
}

bool TweenHandle::alive() const {
    return world_ && world_->state().tween(id_) != nullptr;
}

// ---------------------------------------------------------------------------------------------
// Makers

namespace tween {

namespace {

TweenHandle make(GameObject& owner, TweenRecord::Kind kind, float seconds, GameObject* targetObject,
                 TweenRecord*& out) {
    // Cleared first because the makers pass an uninitialised pointer and test it to see whether a
    // record was made.
    out = nullptr;
    World& w = owner.world();
    if (owner.isDestroyed() || (targetObject && targetObject->isDestroyed())) return {};
    World::State& s = w.state();
    auto t = std::make_unique<TweenRecord>();
    // Ids count upwards and are not handed out again, so an old handle cannot reach a newer tween.
    t->id = s.nextTweenId++;
    t->kind = kind;
    t->owner = &owner;
    t->targetObject = targetObject;
    // New tweens start on the game clock; setUnscaled moves the start to the other one.
    t->startMicros = w.timeMicros();
    t->durationMicros = secondsToMicros(seconds);
    // Taken before the record is moved into the list; the address stays the same afterwards.
    out = t.get();
    s.tweenById[t->id] = t.get();
    s.tweens.push_back(std::move(t));
    return TweenHandle(&w, out->id);
}

TweenHandle makeTransform(Transform& target, TweenRecord::Kind kind, float seconds,
                          TweenRecord*& out) {
    GameObject& o = target.gameObject();
    // The object is both owner and target, so after setOwner names another owner the tween still
    // ends when the transform's object is destroyed.
    TweenHandle h = make(o, kind, seconds, &o, out);
    if (out) out->transform = &target;
    return h;
}

}  // namespace

TweenHandle moveTo(Transform& target, Vec3 worldPoint, float seconds) {
    TweenRecord* t;
    TweenHandle h = makeTransform(target, TweenRecord::Kind::MoveTo, seconds, t);
    if (t) t->to = worldPoint;
    return h;
}

TweenHandle moveLocalTo(Transform& target, Vec3 localPoint, float seconds) {
    TweenRecord* t;
    TweenHandle h = makeTransform(target, TweenRecord::Kind::MoveLocalTo, seconds, t);
    if (t) t->to = localPoint;
    return h;
}

TweenHandle moveLocalBy(Transform& target, Axis axis, float by, float seconds) {
    TweenRecord* t;
    TweenHandle h = makeTransform(target, TweenRecord::Kind::MoveLocalBy, seconds, t);
    if (t) {
        t->axis = axis;
        // Each step adds to the current position, so one NaN or infinite distance would spoil the
        // coordinate for good.
        t->by = std::isfinite(by) ? by : 0.0f;
    }
    return h;
}

TweenHandle rotateLocalBy(Transform& target, Vec3 eulerDeg, float seconds) {
    TweenRecord* t;
    TweenHandle h = makeTransform(target, TweenRecord::Kind::RotateLocalBy, seconds, t);
    if (t) t->byEuler = eulerDeg;
    return h;
}

TweenHandle scaleTo(Transform& target, float scale, float seconds) {
    return scaleTo(target, Vec3{scale, scale, scale}, seconds);
}

TweenHandle scaleTo(Transform& target, Vec3 scale, float seconds) {
    TweenRecord* t;
    TweenHandle h = makeTransform(target, TweenRecord::Kind::ScaleTo, seconds, t);
    if (t) t->to = scale;
    return h;
}

TweenHandle colorTo(Material& target, GameObject& owner, Color to, float seconds) {
    TweenRecord* t;
    // No target object is recorded here: the tween ends with the owner, so the material has to
    // live at least as long as the tween or its owner.
    TweenHandle h = make(owner, TweenRecord::Kind::ColorMaterial, seconds, nullptr, t);
    if (t) {
        t->material = &target;
        t->toColor = to;
    }
    return h;
}

TweenHandle colorTo(Image& target, Color to, float seconds) {
    // An image not on an object has nothing to own the tween, so the handle comes back empty.
    if (!target.attached()) return {};
    TweenRecord* t;
    TweenHandle h =
        make(target.gameObject(), TweenRecord::Kind::ColorImage, seconds, &target.gameObject(), t);
    if (t) {
        t->image = &target;
        t->toColor = to;
    }
    return h;
}

TweenHandle colorTo(Text& target, Color to, float seconds) {
    // An unattached text gets an empty handle, as an image does.
    if (!target.attached()) return {};
    TweenRecord* t;
    TweenHandle h =
        make(target.gameObject(), TweenRecord::Kind::ColorText, seconds, &target.gameObject(), t);
    if (t) {
        t->text = &target;
        t->toColor = to;
    }
    return h;
}

TweenHandle value(GameObject& owner, float from, float to, float seconds,
                  std::function<void(float)> apply) {
    TweenRecord* t;
    TweenHandle h = make(owner, TweenRecord::Kind::Value, seconds, nullptr, t);
    if (t) {
        t->fromValue = from;
        t->toValue = to;
        // Called once per step with the eased value, the last time with the full fraction of 1.
        t->apply = std::move(apply);
    }
    return h;
}

TweenHandle delayedCall(GameObject& owner, float seconds, std::function<void()> call) {
    TweenRecord* t;
    TweenHandle h = make(owner, TweenRecord::Kind::DelayedCall, seconds, nullptr, t);
    // Kept apart from the completion, so onComplete can still be set on the returned handle.
    if (t) t->call = std::move(call);
    return h;
}

TweenHandle delayedCallRealtime(GameObject& owner, float seconds, std::function<void()> call) {
    // Nothing has run yet, so the switch starts the full wait at the present real time. On an
    // empty handle it does nothing.
    return delayedCall(owner, seconds, std::move(call)).setUnscaled(true);
}

// Matches by owner, not by target. Records are only marked dead, which makes this usable from a
// tween callback in the middle of a pass.
void killAll(GameObject& owner) {
    World::State& s = owner.world().state();
    for (std::size_t i = 0; i < s.tweens.size(); ++i) {
        TweenRecord& t = *s.tweens[i];
        if (!t.dead && t.owner == &owner) s.killTween(t);
    }
}

int countOf(const GameObject& owner) {
    int n = 0;
    for (const auto& t : owner.world().state().tweens)
        if (!t->dead && t->owner == &owner) ++n;
    return n;
}

}  // namespace tween
}  // namespace tb
