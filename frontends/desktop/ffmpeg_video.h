// Video files decoded with FFmpeg's libavformat, libavcodec and libswscale into RGBA pictures.
#pragma once

#include <memory>
#include <string>

#include "platform/video.h"

namespace tb {

class FfmpegVideoDecoder : public VideoDecoder {
  public:
    // Pictures larger than this are scaled down (keeping their shape) before the upload.
    static constexpr int kMaxPictureSide = 1280;
    // The work one advance may do, so a frame of the game never waits on a file.
    static constexpr int kMaxPacketsPerAdvance = 24;
    static constexpr int kMaxFramesPerAdvance = 2;

    std::unique_ptr<VideoClip> open(const std::string& path, std::string* error) override;
};

}  // namespace tb
