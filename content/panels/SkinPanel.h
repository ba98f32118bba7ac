// The skin panel: the nine boxes in a grid, each in its own skin, locks over the boxes not yet
// owned, a frame on the chosen one, the random unlock by video, and the way back.
#pragma once

#include <vector>

#include "flow/panels/SkinPanel.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace tb::content {

// On the panel's own object, "SkinUI"; it builds the widgets below it and keeps them.
class SkinPanelView final : public Component, public SkinPanel {
  public:
    // The panel on the canvas, hidden.
    static SkinPanelView& build(World& world, GameObject& canvas);

    void Show() override { gameObject().show(); }
    void Hide() override { gameObject().hide(); }
    int BoxCount() const override { return static_cast<int>(boxes_.size()); }
    TypeId* Box(int i) const override;
    void SetLocked(int i, bool locked) override;
    void Mark(int i) override;
    void HideUnlockButton() override { unlock_->gameObject().hide(); }

  private:
    std::vector<Button*> boxes_;
    std::vector<GameObject*> locks_;
    Transform* mark_ = nullptr;
    Button* unlock_ = nullptr;
};

}  // namespace tb::content
