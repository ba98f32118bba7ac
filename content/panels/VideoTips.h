// The short notice the video buttons give ("Video not ready!", "No need unlock!").
#pragma once

#include <string>

#include "flow/panels/VideoTips.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace tb::content {

// On the notice's own object, "VideoTipsUI"; it builds its text and keeps it.
class VideoTipsView final : public Component, public VideoTips {
  public:
    // The notice on the canvas, hidden.
    static VideoTipsView& build(World& world, GameObject& canvas);

    void Show(const std::string& text) override;
    void Hide() override { gameObject().hide(); }

  private:
    Text* text_ = nullptr;
};

}  // namespace tb::content
