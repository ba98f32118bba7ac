// The home-and-settings panel: what showing, hiding and flipping do to the widgets a scene gave it.
#include "content/panels/HomePanel.h"

namespace tb::content {

namespace {

// A widget the scene lacks is skipped, so its event never fires from a tap. The handler holds the
// event by reference, so the event must outlive the button's listener.
void Raise(HomePanelView& view, Button* button, Event<>& event) {
    if (button) button->onClick.add([&event] { event.invoke(); }, &view);
}

void SetShown(Button* button, bool shown) {
    if (button) button->gameObject().setShown(shown);
}

}  // namespace

HomePanelView& HomePanelView::keep(GameObject& hud, const Widgets& widgets) {
    auto& view = hud.addComponent<HomePanelView>();
    view.w_ = widgets;
    Raise(view, widgets.rate, view.rateTapped);
    Raise(view, widgets.share, view.shareTapped);
    Raise(view, widgets.skip, view.skipTapped);
    Raise(view, widgets.shake, view.shakeTapped);
    Raise(view, widgets.sound, view.soundTapped);
    Raise(view, widgets.settings, view.settingsTapped);
    Raise(view, widgets.rank, view.rankTapped);
    Raise(view, widgets.update, view.updateTapped);
    Raise(view, widgets.more, view.moreTapped);
    return view;
}

// Null when the scene has no such button; callers must allow for that.
Button* HomePanelView::Of(Which which) const {
    switch (which) {
        case Which::Rate:
            return w_.rate;
        case Which::Share:
            return w_.share;
        case Which::Skip:
            return w_.skip;
    }
    return nullptr;
}

void HomePanelView::Hide(Which which) {
    SetShown(Of(which), false);
}

void HomePanelView::HideAll() {
    Hide(Which::Rate);
    Hide(Which::Share);
    Hide(Which::Skip);
}

void HomePanelView::ShowOnly(Which which) {
    // Visits all three even when the wanted one is missing, so the others still get hidden.
    for (Which w : {Which::Rate, Which::Share, Which::Skip}) SetShown(Of(w), w == which);
}

bool HomePanelView::Shown(Which which) const {
    Button* b = Of(which);
    return b && b->gameObject().shown();
}

void HomePanelView::ShowOffMarks(bool hapticOn, bool soundOn) {
    if (w_.shakeOff) w_.shakeOff->setShown(!hapticOn);
    if (w_.soundOff) w_.soundOff->setShown(!soundOn);
}

// Returns the setting after the flip. A mark, when present, outranks `on`: if it is shown the
// setting was off, so the mark is hidden and true comes back. Without a mark, `on` is simply
// negated: true gives false.
bool HomePanelView::Flip(GameObject* offMark, bool on) {
    const bool off = offMark ? offMark->shown() : !on;
    if (offMark) offMark->setShown(!off);
    return off;
}

void HomePanelView::ShowSwitches(bool shown) {
    SetShown(w_.shake, shown);
    SetShown(w_.sound, shown);
}

bool HomePanelView::SwitchesShown() const {
    // Both switches must exist and be shown, so a scene with only one gets false even after
    // ShowSwitches(true).
    return w_.shake && w_.shake->gameObject().shown() && w_.sound && w_.sound->gameObject().shown();
}

void HomePanelView::ShowStoreButtons(bool update, bool more) {
    SetShown(w_.update, update);
    SetShown(w_.more, more);
}

}  // namespace tb::content
