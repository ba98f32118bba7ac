// Plays the world's video surfaces: each shown, playing surface with a path gets a clip from the
// decoder, advanced once per display frame by the real time that passed, into its picture.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/video.h"

namespace tb {

class World;
class Log;
class VideoSurface;
struct Texture;

class VideoPlayback {
  public:
    // A longer gap (a stall, a window in the background) plays on as if this much had passed.
    static constexpr double kMaxStepSeconds = 0.25;

    explicit VideoPlayback(VideoDecoder* decoder, Log* log = nullptr);
    ~VideoPlayback();
    VideoPlayback(const VideoPlayback&) = delete;
    VideoPlayback& operator=(const VideoPlayback&) = delete;

    // Call once per display frame, after the world's frame and before drawing.
    void update(World& world);
    // Some clip is playing: the loop must keep drawing frames.
    bool active() const;

  private:
    struct Entry;
    VideoDecoder* decoder_;
    Log* log_;
    std::vector<std::unique_ptr<Entry>> entries_;
    std::set<std::string> reported_;  // files already logged as unplayable
    std::int64_t lastMicros_ = -1;
};

}  // namespace tb
