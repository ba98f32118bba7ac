// Passes the switch on to the world's gesture recogniser.
#include "presentation/UICompatibility.h"

#include "platform/gestures.h"

void UICompatibility::SetCompatibility(bool value) {
    world().gestures().setUiMode(value);
}
