// The scene switch by name that a scene's buttons can call (the gold mode's scene, and back).
#pragma once

#include <string>

#include "platform/scene.h"

class LoadExamples : public tb::Component {
  public:
    // Loads the scene named `level`, replacing the current one (at the end of the frame when
    // called from a button).
    void LoadExample(const std::string& level);
};
