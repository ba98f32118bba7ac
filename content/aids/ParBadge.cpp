// The pass panel's moves-and-par line, filled from the move counter's record of the pass.
#include "content/aids/ParBadge.h"

#include <string>

#include "content/SceneHelpers.h"
#include "content/aids/MoveCounter.h"

namespace tb::content {

// Writes the moves and par of the latest pass on the pass panel and shows a mark when par was met.
// The counter raises its serial with each recorded pass; Refresh runs when the panel is shown and
// again from onFrame if that serial has moved, so the line is right whichever comes first.
ParBadge& ParBadge::build(World& world, GameObject& passPanel, MoveCounter& counter) {
    GameObject* card = &passPanel;
    for (GameObject* child : passPanel.children())
        if (child->name() == "Card") card = child;
    auto& badge = passPanel.addComponent<ParBadge>();
    badge.counter_ = &counter;
    // Between the stars' caption and the next-level button.
    auto& row = element(world, "ParRow", card, kCentre, {0, -160}, {760, 70});
    badge.line_ = &label(world, "ParText", &row, kCentre, {-60, 0}, {520, 70}, "", 46, kInk, true);
    auto& mark = panel(world, "ParMetMark", &row, kCentre, {270, 0}, {150, 62}, kGreen, 31);
    caption(world, mark.gameObject(), "PAR", 36);
    badge.mark_ = &mark.gameObject();
    badge.mark_->hide();
    return badge;
}

void ParBadge::Refresh() {
    if (!counter_ || !line_) return;
    // Noted before the early return too, so an empty record is not refreshed again every frame.
    shownSerial_ = counter_->passSerial();
    const auto& r = counter_->lastPass();
    if (!r) {
        line_->text.clear();
        mark_->hide();
        return;
    }
    std::string s = std::to_string(r->moves) + (r->moves == 1 ? " move" : " moves");
    // The escaped bytes are a middle dot in UTF-8; with no known par the line ends after the
    // moves.
    if (r->par > 0) s += "  \xC2\xB7  par " + std::to_string(r->par);
    line_->text = s;
    if (mark_->shown() != r->parMet) mark_->setShown(r->parMet);
}

void ParBadge::onFrame() {
    if (counter_ && counter_->passSerial() != shownSerial_) Refresh();
}

}  // namespace tb::content
