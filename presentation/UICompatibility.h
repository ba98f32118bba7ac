// The touch-gesture recogniser's UI mode, for a button of a scene to set.
#pragma once

#include "platform/scene.h"

class UICompatibility : public tb::Component {
  public:
    // Whether the recogniser takes the UI's own elements into account when it reports touches.
    void SetCompatibility(bool value);
};
