// The pass panel's line of moves and par, with a mark when par is met: a small component of
// its own on the pass panel's object.
#pragma once

#include "platform/scene.h"
#include "platform/ui.h"

namespace tb::content {

class MoveCounter;

class ParBadge : public Component {
  public:
    // Adds the line to the panel's card ("Card" under the panel, or the panel itself).
    static ParBadge& build(World& world, GameObject& passPanel, MoveCounter& counter);

    const Text& line() const { return *line_; }
    bool markShown() const { return mark_ && mark_->shown(); }

    void onShow() override { Refresh(); }
    void onFrame() override;

  private:
    void Refresh();

    MoveCounter* counter_ = nullptr;
    Text* line_ = nullptr;
    GameObject* mark_ = nullptr;
    int shownSerial_ = -1;
};

}  // namespace tb::content
