// The IQ notice's layout.
#include "content/panels/UnlockIQNotice.h"

#include "content/SceneHelpers.h"

namespace tb::content {

// Builds the notice as a child of the given card and leaves it hidden, so it appears only once
// Show() is called on the returned view.
UnlockIQNoticeView& UnlockIQNoticeView::build(World& world, GameObject& card) {
    auto& notice =
        panel(world, "UnlockIQUI", &card, kCentre, {0, -20}, {820, 900}, Color::white(), 48)
            .gameObject();
    auto& view = notice.addComponent<UnlockIQNoticeView>();
    auto& badge = panel(world, "Badge", &notice, kTop, {0, -200}, {240, 240}, kPurple, 120);
    caption(world, badge.gameObject(), "IQ", 110);
    label(world, "Title", &notice, kCentre, {0, 20}, {780, 110}, "IQ test unlocked!", 70, kInk,
          true);
    label(world, "Line1", &notice, kCentre, {0, -80}, {780, 70}, "Every challenge you beat", 46,
          kInk);
    label(world, "Line2", &notice, kCentre, {0, -140}, {780, 70}, "now raises your IQ score.", 46,
          kInk);
    Button& close = button(world, "CloseUnlockIQBtn", &notice, kBottom, {0, 130}, {460, 150},
                           kPurple, "Great!", 62);
    // The phone's back key works as this button too, so both ways out end in the same closeTapped.
    close.gameObject().addComponent<BackButton>();
    // The tap is only reported: the notice stays up until Hide() is called, so a listener of
    // closeTapped has to do that.
    close.onClick.add([&view] { view.closeTapped.invoke(); }, &view);
    notice.hide();
    return view;
}

}  // namespace tb::content
