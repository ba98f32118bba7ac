// The notice on the success panel that the IQ feature is now open, closed by its button.
#pragma once

#include "flow/panels/UnlockIQNotice.h"
#include "platform/scene.h"

namespace tb::content {

// On the notice's own object, "UnlockIQUI"; it builds the widgets below it.
class UnlockIQNoticeView final : public Component, public UnlockIQNotice {
  public:
    // The notice on the success panel's card, hidden.
    static UnlockIQNoticeView& build(World& world, GameObject& card);

    void Show() override { gameObject().show(); }
    void Hide() override { gameObject().hide(); }
};

}  // namespace tb::content
