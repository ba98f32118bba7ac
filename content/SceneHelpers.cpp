// The black screen's fade-out, the spin of a star, and the UI kit of the HUD and panels.
#include "content/SceneHelpers.h"

#include <algorithm>

#include "content/ProceduralArt.h"
#include "platform/coinfly.h"
#include "platform/math.h"
#include "platform/tween.h"
#include "platform/ui.h"
#include "presentation/Accessibility.h"

namespace tb::content {

// Without an Image on the object nothing is started, so the screen stays as shown and is not
// hidden from here.
void BlackScreenFade::onShow() {
    auto* image = gameObject().getComponent<Image>();
    if (!image) return;
    // A show during a fade starts it over from black.
    tween::killAll(gameObject());
    image->color.a = 1.0f;
    // Only alpha differs between the two ends, so the image keeps its own tint; with the defaults
    // the object hides about 0.45 seconds after it is shown.
    Color clear = image->color;
    clear.a = 0.0f;
    GameObject* self = &gameObject();
    tween::colorTo(*image, clear, fade).setDelay(hold).onComplete([self] { self->hide(); });
}

void Spin::onStart() {
    // The setting is read once, at start: changing it later neither stops a running turn nor
    // starts a resting one.
    if (restsWithReducedMotion && access::reducedMotion(world())) return;
    startSequence("Spin", turn());
}

Sequence Spin::turn() {
    for (;;) {
        // Scaled by frame time, so speed doesn't depend on frame rate: 90 degrees per second over
        // a 0.02 second frame is 1.8 degrees.
        const float step = degreesPerSecond * static_cast<float>(world().deltaTime());
        // The step multiplies from the left to turn about the world's axis; on the right it would
        // turn about the object's own, perhaps tilted, one.
        transform().setRotation(Quat::angleAxis(step, Vec3::up()) * transform().rotation());
        // Without this wait the endless loop would never hand control back.
        co_await nextFrame();
    }
}

// Scales the values in place, so a second call on the same flight would leave a ninth.
void shortenFlight(CoinFly& fly) {
    constexpr float k = 1.0f / 3.0f;
    fly.spread *= k;
    fly.burstSeconds *= k;
    fly.staggerSeconds *= k;
    fly.flySeconds *= k;
}

Button& button(World& world, const std::string& name, GameObject* parent, Vec2 anchor,
               Vec2 position, Vec2 size, Color color, const std::string& text, float fontSize) {
    auto& o = element(world, name, parent, anchor, position, size);
    // Half the shorter side rounds the ends fully: 300 by 100 gets a radius of 50.
    image(o, color, std::min(size.x, size.y) * 0.5f);
    auto& b = o.addComponent<Button>();
    b.minTapSize = kMinThumbTarget;  // a slim pill still takes a thumb's tap
    caption(world, o, text, fontSize);
    return b;
}

Button& iconButton(World& world, const std::string& name, GameObject* parent, Vec2 anchor,
                   Vec2 position, float diameter, Color color,
                   const std::shared_ptr<Texture>& icon) {
    auto& o = element(world, name, parent, anchor, position, {diameter, diameter});
    image(o, color, diameter * 0.5f);
    auto& b = o.addComponent<Button>();
    // A disc of 100 units gets a 144 target, while one of 200 keeps 200.
    b.minTapSize = std::max(diameter, kMinThumbTarget);
    auto& glyph = element(world, "Icon", &o, kCentre, {0, 0}, {diameter * 0.72f, diameter * 0.72f});
    image(glyph, Color::white()).texture = icon;
    return b;
}

GameObject& lockMark(World& world, const std::string& name, GameObject& over, float diameter) {
    auto& o = element(world, name, &over, kCentre, {0, 0}, {diameter, diameter});
    image(o, Color::white()).texture = art().offMark;
    return o;
}

// The star is sized from the argument, not from the disc, so pass the disc's diameter: 100 gives a
// star 80 across.
void starBadge(World& world, GameObject& disc, float size) {
    auto& star = element(world, "Star", &disc, kCentre, {0, 2}, {size * 0.8f, size * 0.8f});
    image(star, Color::white()).texture = art().starIcon;
}

Image& picture(World& world, const std::string& name, GameObject* parent, Vec2 anchor,
               Vec2 position, Vec2 size, const std::shared_ptr<Texture>& texture, Color color) {
    auto& i = image(element(world, name, parent, anchor, position, size), color);
    i.texture = texture;
    return i;
}

}  // namespace tb::content
