// The scene switch by name.
#include "presentation/SceneHelpers.h"

#include "platform/log.h"

using namespace tb;

void LoadExamples::LoadExample(const std::string& level) {
    // The switch happens at the end of the frame when called from a button.
    if (!world().loadScene(level)) world().log().warn("LoadExamples: no scene named " + level);
}
