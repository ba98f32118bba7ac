// The default services' few behaviours that are more than one line.
#include "engine/defaults.h"

#include <algorithm>
#include <cmath>

namespace tb {

std::shared_ptr<WebRequest> OfflineWeb::get(std::string url, WebOptions) {
    auto request = std::make_shared<WebRequest>(std::move(url));
    pending_.push_back(request);
    return request;
}

void OfflineWeb::poll() {
    auto pending = std::move(pending_);
    pending_.clear();
    for (auto& r : pending) {
        WebResponse response;
        response.outcome = WebOutcome::ConnectionError;
        response.error = "no network in this build";
        r->complete(std::move(response));
    }
}

bool FixedDevice::openUrl(const std::string& url) {
    if (!isWebAddress(url)) return false;
    opened.push_back(url);
    return true;
}

void SilentAudio::play(AudioSource& source, float delaySeconds) {
    if (!source.clip) return;
    std::int64_t now = clock_ ? clock_() : 0;
    double delay =
        std::isfinite(delaySeconds) && delaySeconds > 0 ? std::min(delaySeconds, 1e6f) : 0.0;
    Playing p;
    p.start = now + static_cast<std::int64_t>(delay * 1e6 + 0.5);
    p.end = source.loop ? -1
                        : p.start + static_cast<std::int64_t>(
                                        static_cast<double>(source.clip->length()) * 1e6 + 0.5);
    playing_[&source] = p;
}

bool SilentAudio::isPlaying(const AudioSource& source) const {
    auto it = playing_.find(&source);
    if (it == playing_.end()) return false;
    std::int64_t now = clock_ ? clock_() : 0;
    // A delayed sound counts as playing from the call, as a scheduled one does.
    return it->second.end < 0 || now < it->second.end;
}

}  // namespace tb
