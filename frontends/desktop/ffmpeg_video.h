// Video files decoded with FFmpeg's libavformat, libavcodec and libswscale into RGBA pictures.
#pragma once

#include <algorithm>
#include <cstddef>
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
    // And the time one advance may take; a clip that runs over it this many advances in a row
    // cannot be played at the frame rate and is given up.
    static constexpr int kAdvanceBudgetMicros = 4000;
    static constexpr int kMaxSlowAdvances = 30;
    // The largest picture decoded at all (either way round): the panels show far less, and a
    // larger one costs more to decode than a frame has.
    static constexpr int kMaxDecodedWidth = 1920;
    static constexpr int kMaxDecodedHeight = 1088;
    static bool decodableSize(int w, int h) {
        return w > 0 && h > 0 &&
               static_cast<long long>(w) * h <=
                   static_cast<long long>(kMaxDecodedWidth) * kMaxDecodedHeight &&
               std::max(w, h) <= kMaxDecodedWidth;
    }
    // No house-ad video is larger than this.
    static constexpr std::size_t kMaxFileBytes = 64u * 1024u * 1024u;

    std::unique_ptr<VideoClip> open(const std::string& path, std::string* error) override;
};

}  // namespace tb
