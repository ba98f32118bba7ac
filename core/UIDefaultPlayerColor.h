// The default box shown in a menu: takes a new random colour every 2 s while it is shown.
#pragma once

#include <memory>

#include "platform/graphics.h"
#include "platform/scene.h"
#include "platform/sequence.h"

class UIDefaultPlayerColor : public tb::Component {
  public:
    float colorH = 0;
    float colorS = 0;
    float colorV = 0;
    std::shared_ptr<tb::Material> playerMaterial;  // the preview mesh's own material
    bool isShow = false;

    void onStart() override;
    void onShow() override;
    void onHide() override;

    tb::Sequence SettingRandomColor();
};
