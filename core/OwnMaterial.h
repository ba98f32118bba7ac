// Gives a mesh its own copy of its material, so colouring one object leaves the others alone.
#pragma once

#include <memory>

#include "platform/graphics.h"

inline std::shared_ptr<tb::Material> TakeOwnMaterial(tb::MeshRenderer* renderer) {
    if (!renderer) return nullptr;
    if (renderer->materials.empty() || !renderer->materials.front())
        renderer->materials.insert(renderer->materials.begin(), std::make_shared<tb::Material>());
    auto own = std::make_shared<tb::Material>(*renderer->materials.front());
    renderer->materials.front() = own;
    return own;
}
