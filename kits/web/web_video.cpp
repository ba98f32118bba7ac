// The page's video clips: one <video> element each, kept in Module.tbVideos by number; a new
// frame of the element is read through a small 2D canvas into the picture's pixels.
#include "kits/web/web_video.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <vector>

#include <emscripten.h>

#include "platform/graphics.h"

namespace {

// clang-format off
// The element for a file: 0 when the file cannot be read. The element is never in the page:
// the game draws its frames where the surface is.
EM_JS(int, tb_video_open, (const char* path, const char* type), {
    var v = Module.tbVideos || (Module.tbVideos = {next: 1, clips: {}, open: 0});
    var bytes;
    try {
        bytes = FS.readFile(UTF8ToString(path));
    } catch (e) {
        return 0;
    }
    var t = UTF8ToString(type);
    var url = URL.createObjectURL(t ? new Blob([bytes], {type: t}) : new Blob([bytes]));
    var el = document.createElement("video");
    el.muted = true;
    el.defaultMuted = true;
    el.loop = true;
    el.playsInline = true;
    el.setAttribute("muted", "");
    el.setAttribute("playsinline", "");
    el.preload = "auto";
    var clip = {el: el, url: url, failed: false, drawnAt: -1, canvas: null, ctx: null};
    el.addEventListener("error", function() { clip.failed = true; });
    el.src = url;
    // Muted inline video may play without a touch; a refusal is retried on the next frame.
    var p = el.play();
    if (p && p.catch) p.catch(function() {});
    var id = v.next++;
    v.clips[id] = clip;
    v.open++;
    return id;
});

// -1 the file cannot be played (or its picture is larger than maxPixels), 0 no new frame, 1 a
// new frame of *w x *h (already scaled).
EM_JS(int, tb_video_poll, (int id, int maxWidth, int maxSide, int maxPixels, int* w, int* h), {
    var clip = Module.tbVideos && Module.tbVideos.clips[id];
    if (!clip) return -1;
    var el = clip.el;
    if (clip.failed || el.error) return -1;
    if (el.videoWidth && el.videoHeight &&
        (el.videoWidth * el.videoHeight > maxPixels || Math.max(el.videoWidth, el.videoHeight) > maxSide)) {
        clip.failed = true;
        try {
            el.pause();
            el.removeAttribute("src");
            el.load();
        } catch (e) {
        }
        return -1;
    }
    if (el.paused) {
        var p = el.play();
        if (p && p.catch) p.catch(function() {});
    }
    if (el.readyState < 2 || !el.videoWidth || !el.videoHeight) return 0;
    if (el.currentTime === clip.drawnAt) return 0;
    var k = Math.min(1, maxWidth / el.videoWidth);
    HEAP32[w >> 2] = Math.max(1, Math.round(el.videoWidth * k));
    HEAP32[h >> 2] = Math.max(1, Math.round(el.videoHeight * k));
    return 1;
});

// Draws the element's frame into the RGBA pixels at `out` (w x h): false when the browser
// would not (a frame that went away between the poll and now).
EM_JS(int, tb_video_read, (int id, int w, int h, unsigned char* out), {
    var clip = Module.tbVideos && Module.tbVideos.clips[id];
    if (!clip) return 0;
    try {
        if (!clip.canvas) {
            clip.canvas = document.createElement("canvas");
            clip.ctx = clip.canvas.getContext("2d", {willReadFrequently: true});
        }
        if (clip.canvas.width !== w || clip.canvas.height !== h) {
            clip.canvas.width = w;
            clip.canvas.height = h;
        }
        clip.ctx.drawImage(clip.el, 0, 0, w, h);
        var data = clip.ctx.getImageData(0, 0, w, h).data;
        HEAPU8.set(data, out);
        clip.drawnAt = clip.el.currentTime;
        return 1;
    } catch (e) {
        return 0;
    }
});

EM_JS(void, tb_video_close, (int id), {
    var v = Module.tbVideos;
    var clip = v && v.clips[id];
    if (!clip) return;
    try {
        clip.el.pause();
        clip.el.removeAttribute("src");
        clip.el.load();
    } catch (e) {
    }
    URL.revokeObjectURL(clip.url);
    delete v.clips[id];
    v.open--;
});

EM_JS(int, tb_video_open_count, (), { return Module.tbVideos ? Module.tbVideos.open : 0; });
// clang-format on

class WebVideoClip : public tb::VideoClip {
  public:
    explicit WebVideoClip(int id) : id_(id) {}
    ~WebVideoClip() override { tb_video_close(id_); }
    int width() const override { return width_; }
    int height() const override { return height_; }

    // The element keeps its own clock (it plays and loops by itself); each call takes the
    // frame it shows now, if that is a new one.
    bool advance(double, tb::Texture& picture) override {
        if (failed_) return false;
        int w = 0, h = 0;
        const int state = tb_video_poll(
            id_, tb::WebVideoDecoder::kMaxPictureWidth, tb::WebVideoDecoder::kMaxDecodedWidth,
            tb::WebVideoDecoder::kMaxDecodedWidth * tb::WebVideoDecoder::kMaxDecodedHeight, &w, &h);
        if (state < 0) {
            failed_ = true;
            return false;
        }
        if (state == 0) return true;
        // Read aside first: the picture keeps its size and pixels together, even when the
        // read fails (the frame then waits for the next call).
        const std::size_t bytes = static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4;
        frame_.resize(bytes);
        if (!tb_video_read(id_, w, h, frame_.data())) return true;
        picture.pixels.swap(frame_);
        picture.width = w;
        picture.height = h;
        width_ = w;
        height_ = h;
        picture.touch();
        return true;
    }

  private:
    int id_;
    std::vector<std::uint8_t> frame_;
    int width_ = 0, height_ = 0;
    bool failed_ = false;
};

}  // namespace

namespace tb {

std::unique_ptr<VideoClip> WebVideoDecoder::open(const std::string& path, std::string* error) {
    const int id = tb_video_open(path.c_str(), mimeType(path).c_str());
    if (id <= 0) {
        if (error) *error = "the file cannot be read";
        return nullptr;
    }
    return std::make_unique<WebVideoClip>(id);
}

std::string WebVideoDecoder::mimeType(const std::string& path) {
    const auto dot = path.find_last_of('.');
    if (dot == std::string::npos || path.find('/', dot) != std::string::npos) return "";
    std::string ext = path.substr(dot + 1);
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (ext == "mp4" || ext == "m4v") return "video/mp4";
    if (ext == "webm") return "video/webm";
    if (ext == "mov") return "video/quicktime";
    if (ext == "ogv") return "video/ogg";
    return "";
}

int WebVideoDecoder::openClips() {
    return tb_video_open_count();
}

}  // namespace tb
