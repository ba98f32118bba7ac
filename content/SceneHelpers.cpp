// The black screen's fade-out and the spin of a star.
#include "content/SceneHelpers.h"

#include "platform/math.h"
#include "platform/tween.h"
#include "platform/ui.h"

namespace tb::content {

void BlackScreenFade::onShow() {
    auto* image = gameObject().getComponent<Image>();
    if (!image) return;
    // A show during a fade starts it over from black.
    tween::killAll(gameObject());
    image->color.a = 1.0f;
    Color clear = image->color;
    clear.a = 0.0f;
    GameObject* self = &gameObject();
    tween::colorTo(*image, clear, fade).setDelay(hold).onComplete([self] { self->hide(); });
}

void Spin::onStart() {
    startSequence("Spin", turn());
}

Sequence Spin::turn() {
    for (;;) {
        const float step = degreesPerSecond * static_cast<float>(world().deltaTime());
        transform().setRotation(Quat::angleAxis(step, Vec3::up()) * transform().rotation());
        co_await nextFrame();
    }
}

}  // namespace tb::content
