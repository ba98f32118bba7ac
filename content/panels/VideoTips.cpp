// The video notice's layout, and its text set as it shows.
#include "content/panels/VideoTips.h"

#include "content/SceneHelpers.h"

namespace tb::content {

VideoTipsView& VideoTipsView::build(World& world, GameObject& canvas) {
    auto& notice =
        panel(world, "VideoTipsUI", &canvas, kCentre, {0, -420}, {700, 130}, kDim, 65).gameObject();
    auto& view = notice.addComponent<VideoTipsView>();
    view.text_ = &label(world, "VideoTipsText", &notice, kCentre, {0, 0}, {680, 120},
                        "Video not ready!", 54, Color::white(), true);
    notice.hide();
    return view;
}

void VideoTipsView::Show(const std::string& text) {
    text_->text = text;
    gameObject().show();
}

}  // namespace tb::content
