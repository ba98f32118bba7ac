// What the controller's files share: null-safe show and hide, and the replay of a celebration
// effect.
#pragma once

#include "platform/scene.h"

namespace flowcommon {

inline void SetShown(tb::GameObject* object, bool shown) {
    if (object) object->setShown(shown);
}
inline void SetShown(tb::Component* component, bool shown) {
    if (component) component->gameObject().setShown(shown);
}
// A celebration effect plays its burst when it is shown; one still shown from an earlier
// panel is shown afresh, so it bursts again.
inline void ShowEffect(tb::GameObject* fx) {
    if (!fx) return;
    fx->hide();
    fx->show();
}

}  // namespace flowcommon
