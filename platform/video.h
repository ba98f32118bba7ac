// Video files decoded into pictures: the frontend's player opens a file by path and advances
// it by the time that has passed, a bounded amount of decoding per call, so a frame never
// waits for a whole file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace tb {

struct Texture;

// One open file, played from its start. Muted: only the picture is decoded.
class VideoClip {
  public:
    virtual ~VideoClip() = default;
    virtual int width() const = 0;
    virtual int height() const = 0;
    // Moves the clip on by `seconds` (looping at its end) and writes the picture due then into
    // `picture` (RGBA, resized as needed, its version bumped when it changed). False once the
    // file turned out to be undecodable; the picture is then left as it was.
    virtual bool advance(double seconds, Texture& picture) = 0;
};

class VideoDecoder {
  public:
    virtual ~VideoDecoder() = default;
    // Null with a reason when the file cannot be opened or holds no video it can decode.
    virtual std::unique_ptr<VideoClip> open(const std::string& path, std::string* error) = 0;
};

}  // namespace tb
