// The short notice the video buttons give ("Video not ready!", "No need unlock!").
#include "content/SceneHelpers.h"
#include "content/panels/Panels.h"
#include "flow/Game.h"

namespace tb::content {

void buildVideoTips(World& world, GameObject& canvas, Game& game) {
    auto& notice =
        panel(world, "VideoTipsUI", &canvas, kCentre, {0, -420}, {700, 130}, kDim, 65).gameObject();
    game.VideoTipsText = &label(world, "VideoTipsText", &notice, kCentre, {0, 0}, {680, 120},
                                "Video not ready!", 54, Color::white(), true);
    game.VideoTipsUI = &notice;
    notice.hide();
}

}  // namespace tb::content
