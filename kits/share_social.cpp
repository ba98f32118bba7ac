// Sharing by clipboard, with the kit's own notice on a kept root.
#include "kits/share_social.h"

#include "kits/kit_ui.h"
#include "platform/scene.h"
#include "platform/tween.h"

namespace tb {

using namespace kitui;

void ClipboardSocial::detach() {
    notice_ = nullptr;
    initialized_ = false;
    Social::detach();
}

void ClipboardSocial::init(std::function<void()> onInit, std::function<void(bool)>) {
    // Nothing to sign in to: the kit is ready at once, its screen never covers the game.
    initialized_ = true;
    if (onInit && world_) world_->post(std::move(onInit));
}

void ClipboardSocial::shareLink(const std::string& url, const std::string&, const std::string&,
                                const std::string&, std::function<void(const ShareResult&)> done) {
    ShareResult result;
    if (!copy_) {
        result.cancelled = true;
        result.error = "sharing is not available here";
    } else if (!copy_(url)) {
        result.error = "the link could not be put on the clipboard";
    } else {
        lastShared_ = url;
        showNotice();
    }
    if (done && world_) world_->post([done, result] { done(result); });
}

void ClipboardSocial::showNotice() {
    if (!world_) return;
    World& w = *world_;
    if (notice_ && !notice_->isDestroyed()) w.destroy(*notice_);
    GameObject& root = hostRoot(w, overlayHost_, "SocialKit");
    GameObject& c = canvas(w, root, "LinkCopiedNotice", kPanelSortOrder + 10);
    auto& box = panel(w, "Box", &c, kCentre, {0, -360}, {620, 110}, kDim, 55).gameObject();
    label(w, "Text", &box, kCentre, {0, 0}, {600, 100}, "Link copied", 48, Color::white(), true);
    c.show();
    notice_ = &c;
    // Real time: the notice goes also while the game is paused.
    tween::delayedCallRealtime(c, kNoticeSeconds, [this, &c] {
        if (notice_ == &c) notice_ = nullptr;
        c.world().destroy(c);
    });
}

}  // namespace tb
