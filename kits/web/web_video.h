// Video surfaces in the browser: the file (in emscripten's file system, so the IndexedDB cache
// too) handed as a Blob URL to a muted, looping, inline <video> element, whose frames are drawn
// into the surface's picture.
#pragma once

#include <memory>
#include <string>

#include "platform/video.h"

namespace tb {

class WebVideoDecoder : public VideoDecoder {
  public:
    // Pictures wider than this are scaled down as they are read: bounded work each frame.
    static constexpr int kMaxPictureWidth = 720;
    // A larger stream is refused, as on the desktop: the browser would decode every frame of
    // it for a panel that shows far less.
    static constexpr int kMaxDecodedWidth = 1920;
    static constexpr int kMaxDecodedHeight = 1088;

    std::unique_ptr<VideoClip> open(const std::string& path, std::string* error) override;

    // The browser's name for a file's kind, from its ending ("" when unknown: it sniffs).
    static std::string mimeType(const std::string& path);
    // Clips open now, for tools watching the page.
    static int openClips();
};

}  // namespace tb
