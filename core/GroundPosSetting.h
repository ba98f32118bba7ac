// Board framing: shifts the board by half tiles so the shown tiles sit centred on the screen.
#pragma once

#include <vector>

#include "platform/scene.h"

class GroundPosSetting : public tb::Component {
  public:
    // Tile objects of the edge rows (outermost first) and columns, filled by the scene.
    std::vector<tb::GameObject*> TopLines1, TopLines2, TopLines3, TopLines4;
    std::vector<tb::GameObject*> DownLines1, DownLines2, DownLines3, DownLines4;
    std::vector<tb::GameObject*> LeftLines1, LeftLines2, LeftLines3;
    std::vector<tb::GameObject*> RightLines1, RightLines2, RightLines3;
    float offsetX = 0;
    float offsetZ = 0;
    tb::Transform* m_transform = nullptr;  // the board object's own transform

    void onCreate() override;
    void onShow() override;
    void onHide() override;

    void SettingGroundRootPos();
    // True when at least one entry is itself shown (its own flag, whatever its parents).
    static bool linesHasObjShow(const std::vector<tb::GameObject*>& lines);
};
