// What the controller's files share: null-safe show and hide, the star counter's pulse, and
// the replay of a celebration effect.
#pragma once

#include "platform/scene.h"
#include "platform/tween.h"

namespace flowcommon {

inline void SetShown(tb::GameObject* object, bool shown) {
    if (object) object->setShown(shown);
}
inline void SetShown(tb::Component* component, bool shown) {
    if (component) component->gameObject().setShown(shown);
}
inline bool IsShown(const tb::GameObject* object) {
    return object && object->shown();
}

// The star counter's pulse, started over on every change of the count.
inline void RestartPulse(tb::Transform* target) {
    if (!target) return;
    tb::tween::killAll(target->gameObject());
    target->setLocalScale(tb::Vec3::one());
    tb::tween::scaleTo(*target, 1.3f, 0.12f).onComplete([target] {
        tb::tween::scaleTo(*target, 1.0f, 0.18f).setEase(tb::Ease::OutBack);
    });
}

// A celebration effect plays its burst when it is shown; one still shown from an earlier
// panel is shown afresh, so it bursts again.
inline void ShowEffect(tb::GameObject* fx) {
    if (!fx) return;
    fx->hide();
    fx->show();
}

}  // namespace flowcommon
