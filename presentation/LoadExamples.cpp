// The scene switch by name; an unknown name is logged and changes nothing.
#include "presentation/LoadExamples.h"

#include "platform/log.h"

void LoadExamples::LoadExample(const std::string& level) {
    if (!world().loadScene(level)) world().log().warn("LoadExamples: no scene named " + level);
}
