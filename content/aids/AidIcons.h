// The play aids' button icons, painted by code once and shared.
#pragma once

#include <memory>

#include "platform/graphics.h"

namespace tb::content {

struct AidIcons {
    std::shared_ptr<Texture> undo;     // an arrow turning back to the left
    std::shared_ptr<Texture> restart;  // a circling arrow
    std::shared_ptr<Texture> map;      // a grid of cards
    std::shared_ptr<Texture> share;    // a box with an arrow out of it
};
const AidIcons& aidIcons();

}  // namespace tb::content
