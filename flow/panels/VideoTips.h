// The short notice the video buttons give, as the controller drives it.
#pragma once

#include <string>

// Built by content (content/panels/VideoTips.h); how long it stays is the controller's.
class VideoTips {
  public:
    virtual ~VideoTips() = default;

    // The notice with this text ("Video not ready!", "No need unlock!").
    virtual void Show(const std::string& text) = 0;
    virtual void Hide() = 0;
};

// The notice of a scene that has none: shows nothing.
class NoVideoTips final : public VideoTips {
  public:
    void Show(const std::string&) override {}
    void Hide() override {}
};
