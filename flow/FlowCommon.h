// What the controllers' files share: null-safe show and hide.
#pragma once

#include "platform/scene.h"

namespace flowcommon {

inline void SetShown(tb::GameObject* object, bool shown) {
    if (object) object->setShown(shown);
}
inline void SetShown(tb::Component* component, bool shown) {
    if (component) component->gameObject().setShown(shown);
}
}  // namespace flowcommon
