// Small helpers a scene's buttons can call, and a marker component.
#pragma once

#include <string>

#include "platform/scene.h"

// Switches to another scene by name (the gold mode's scene, and back).
class LoadExamples : public tb::Component {
  public:
    void LoadExample(const std::string& level);
};

// The touch-gesture recogniser's UI mode, for a button of the scene to set.
class UICompatibility : public tb::Component {
  public:
    void SetCompatibility(bool value);
};

// A marker on an object; it has no behaviour.
class Ball : public tb::Component {};
