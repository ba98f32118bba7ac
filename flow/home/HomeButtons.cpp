// The home buttons' showing and hiding, and their taps as events.
#include "flow/home/HomeButtons.h"

// Attach stores the three buttons and turns their clicks into the tapped events; the showing and
// hiding methods all find their button through Of and pass over one that is missing.
void HomeButtons::Attach(tb::Button* rate, tb::Button* share, tb::Button* skip) {
    HomeUIRateBtn = rate;
    HomeUIShareBtn = share;
    HomeUISkipBtn = skip;
    if (rate) rate->onClick.add([this] { rateTapped.invoke(); }, this);
    if (share) share->onClick.add([this] { shareTapped.invoke(); }, this);
    if (skip) skip->onClick.add([this] { skipTapped.invoke(); }, this);
}

tb::Button* HomeButtons::Of(Which which) const {
    switch (which) {
        case Which::Rate:
            return HomeUIRateBtn;
        case Which::Share:
            return HomeUIShareBtn;
        case Which::Skip:
            return HomeUISkipBtn;
    }
    return nullptr;
}

void HomeButtons::Hide(Which which) const {
    if (tb::Button* b = Of(which)) b->gameObject().hide();
}

void HomeButtons::HideAll() const {
    Hide(Which::Rate);
    Hide(Which::Share);
    Hide(Which::Skip);
}

void HomeButtons::ShowOnly(Which which) const {
    // Goes through all three, so the other two are hidden even when the requested button is
    // missing, which leaves none shown.
    for (Which w : {Which::Rate, Which::Share, Which::Skip})
        if (tb::Button* b = Of(w)) b->gameObject().setShown(w == which);
}

bool HomeButtons::Shown(Which which) const {
    tb::Button* b = Of(which);
    // A missing button counts as not shown.
    return b && b->gameObject().shown();
}
