// The language switch: shows the scene objects of the build's language and hides the other's.
#pragma once

#include <vector>

#include "platform/scene.h"

class Language : public tb::Component {
  public:
    // Texts, images or whole panels of each language, assigned in the scene; entries may be
    // empty.
    std::vector<tb::GameObject*> English;
    std::vector<tb::GameObject*> ChineseSimplified;

    void onCreate() override;  // the first time the component is active
    void SettingLanguages();
};
