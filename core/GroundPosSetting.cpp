// Board framing: every empty edge line moves the board half a tile toward that edge.
#include "core/GroundPosSetting.h"

#include <initializer_list>

using namespace tb;

namespace {
// Number of empty lines counted from the outermost inward, stopping at the first used one.
int EmptyLinesFromEdge(std::initializer_list<const std::vector<GameObject*>*> lines) {
    int empty = 0;
    for (const auto* line : lines) {
        if (GroundPosSetting::linesHasObjShow(*line)) break;
        ++empty;
    }
    return empty;
}
}  // namespace

void GroundPosSetting::onCreate() {
    m_transform = &transform();
}

void GroundPosSetting::onShow() {
    transform().setLocalPosition(Vec3::zero());
    offsetX = 0;
    offsetZ = 0;
    SettingGroundRootPos();
}

void GroundPosSetting::onHide() {
    transform().setPosition(Vec3::zero());
}

void GroundPosSetting::SettingGroundRootPos() {
    offsetZ += 0.5f * EmptyLinesFromEdge({&TopLines1, &TopLines2, &TopLines3, &TopLines4});
    offsetZ -= 0.5f * EmptyLinesFromEdge({&DownLines1, &DownLines2, &DownLines3, &DownLines4});
    offsetX -= 0.5f * EmptyLinesFromEdge({&LeftLines1, &LeftLines2, &LeftLines3});
    offsetX += 0.5f * EmptyLinesFromEdge({&RightLines1, &RightLines2, &RightLines3});
    transform().setLocalPosition(transform().localPosition() + Vec3(offsetX, 0, offsetZ));
}

bool GroundPosSetting::linesHasObjShow(const std::vector<GameObject*>& lines) {
    for (auto* obj : lines)
        if (obj && obj->shown()) return true;
    return false;
}
