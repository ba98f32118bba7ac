// Small helpers a scene's buttons can call.
#pragma once

#include <string>

#include "platform/scene.h"

// Switches to another scene by name (the gold mode's scene, and back).
class LoadExamples : public tb::Component {
  public:
    void LoadExample(const std::string& level);
};
