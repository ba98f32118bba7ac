// Audio sources hand their plays and stops to the world's audio backend.
#include "platform/audio.h"

#include <algorithm>
#include <cmath>

namespace tb {

// Plays, stops and volume changes reach the backend only while the source is attached, and its
// show, hide and destroy events go through the same calls.
void AudioSource::play(float delaySeconds) {
    if (!attached() || !clip) return;
    clip->make();
    // A negative, infinite or NaN delay becomes 0.
    world().audio().play(*this, std::isfinite(delaySeconds) ? std::max(delaySeconds, 0.0f) : 0.0f);
}

void AudioSource::stop() {
    if (attached()) world().audio().stop(*this);
}

bool AudioSource::isPlaying() const {
    return attached() && world().audio().isPlaying(*this);
}

void AudioSource::setVolume(float v) {
    // 1.5 becomes 1, while NaN or infinity keeps the old volume.
    volume = std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : volume;
    if (attached() && isPlaying()) world().audio().update(*this);
}

void AudioSource::onShow() {
    if (playOnShow) play();
}

void AudioSource::onHide() {
    stop();
}

void AudioSource::onDestroy() {
    stop();
}

}  // namespace tb
