// The scene switch by name and the recogniser's UI mode.
#include "presentation/SceneHelpers.h"

#include "platform/gestures.h"
#include "platform/log.h"

using namespace tb;

void LoadExamples::LoadExample(const std::string& level) {
    // The switch happens at the end of the frame when called from a button.
    if (!world().loadScene(level)) world().log().warn("LoadExamples: no scene named " + level);
}

void UICompatibility::SetCompatibility(bool value) {
    world().gestures().setUiMode(value);
}
