// Video surfaces matched to clips each frame: opened on showing, dropped on hiding, one log line
// per file that cannot be played (its panel then shows without video).
#include "frontends/render/video_playback.h"

#include <algorithm>

#include "platform/graphics.h"
#include "platform/log.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace tb {

struct VideoPlayback::Entry {
    Ref<VideoSurface> surface;  // empty once its object is destroyed
    std::string path;
    std::unique_ptr<VideoClip> clip;
    std::shared_ptr<Texture> picture;
    bool failed = false;
};

VideoPlayback::VideoPlayback(VideoDecoder* decoder, Log* log) : decoder_(decoder), log_(log) {}

VideoPlayback::~VideoPlayback() = default;

void VideoPlayback::update(World& world) {
    const std::int64_t now = world.unscaledTimeMicros();
    double dt = lastMicros_ < 0 ? 0.0 : static_cast<double>(now - lastMicros_) / 1e6;
    lastMicros_ = now;
    dt = std::clamp(dt, 0.0, kMaxStepSeconds);

    std::vector<VideoSurface*> shown;
    for (Canvas* canvas : ui::canvasesInDrawOrder(world))
        for (VideoSurface* s : canvas->gameObject().getComponentsInChildren<VideoSurface>())
            if (s->playing && !s->path.empty()) shown.push_back(s);

    // Surfaces no longer shown (or gone) let go of their clips; they start over when shown again.
    std::erase_if(entries_, [&](const std::unique_ptr<Entry>& e) {
        VideoSurface* s = e->surface.get();
        return !s || std::find(shown.begin(), shown.end(), s) == shown.end() || e->path != s->path;
    });

    for (VideoSurface* surface : shown) {
        auto it = std::find_if(entries_.begin(), entries_.end(),
                               [surface](const auto& e) { return e->surface.get() == surface; });
        Entry* entry = nullptr;
        if (it == entries_.end()) {
            auto fresh = std::make_unique<Entry>();
            fresh->surface = surface;
            fresh->path = surface->path;
            surface->picture = nullptr;  // no stale frame from an earlier showing
            std::string why;
            if (decoder_) fresh->clip = decoder_->open(surface->path, &why);
            if (!fresh->clip) {
                fresh->failed = true;
                if (log_ && reported_.insert(surface->path).second)
                    log_->warn("video: cannot play " + surface->path + " (" +
                               (decoder_ ? why : std::string("no decoder")) + ")");
            } else {
                fresh->picture = std::make_shared<Texture>();
                fresh->picture->name = "video";
            }
            entry = fresh.get();
            entries_.push_back(std::move(fresh));
        } else {
            entry = it->get();
        }
        if (entry->failed) continue;
        if (!entry->clip->advance(dt, *entry->picture)) {
            entry->failed = true;
            surface->picture = nullptr;
            if (log_ && reported_.insert(entry->path).second)
                log_->warn("video: " + entry->path + " cannot be decoded; shown without video");
            continue;
        }
        if (entry->picture->width > 0) surface->picture = entry->picture;
    }
}

bool VideoPlayback::active() const {
    for (const auto& e : entries_)
        if (!e->failed) return true;
    return false;
}

}  // namespace tb
