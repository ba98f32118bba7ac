// Audio clips and sources; a backend (SDL's audio device with our own mix, Web Audio, or a recorder
// in tests) plays them.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/scene.h"

namespace tb {

// Mono or stereo 16-bit samples, made by code.
struct AudioClip {
    using Maker = std::function<void(AudioClip&)>;

    std::string name;
    int sampleRate = 44100;
    int channels = 1;
    std::vector<std::int16_t> samples;

    // Made on first play: `maker` fills the samples (`count` of them, zero beforehand) when
    // make() is first called, which AudioSource::play does before the backend sees the clip.
    // Until then the clip holds no samples but has its length.
    void makeOnFirstPlay(std::size_t count, Maker maker) {
        samples.clear();
        owed_ = count;
        maker_ = std::move(maker);
    }
    // Makes the samples if they are still owed; a no-op after that. On the thread that plays.
    void make() {
        if (!maker_) return;
        Maker m = std::move(maker_);
        maker_ = nullptr;
        samples.assign(owed_, 0);
        owed_ = 0;
        m(*this);
    }
    bool made() const { return !maker_; }
    float length() const {
        const std::size_t count = maker_ ? owed_ : samples.size();
        return sampleRate > 0 && channels > 0
                   ? static_cast<float>(count) / static_cast<float>(sampleRate * channels)
                   : 0.0f;
    }

  private:
    Maker maker_;
    std::size_t owed_ = 0;
};

class AudioSource;

// The backend that makes sound. play() after `delay` seconds; stop() silences at once.
class Audio {
  public:
    virtual ~Audio() = default;
    virtual void play(AudioSource& source, float delaySeconds) = 0;
    virtual void stop(AudioSource& source) = 0;
    virtual bool isPlaying(const AudioSource& source) const = 0;
    // A source's volume or 3D position changed while playing.
    virtual void update(AudioSource& source) {}
};

class AudioSource : public Component {
  public:
    std::shared_ptr<AudioClip> clip;
    float volume = 1.0f;
    bool loop = false;
    float spatialBlend = 0.0f;   // 0: 2D, 1: 3D at the object's position
    float minDistance = 1.0f;    // 3D: full volume within this distance
    float maxDistance = 500.0f;  // 3D: no further attenuation beyond this distance
    bool playOnShow = false;

    void play(float delaySeconds = 0);
    void stop();
    bool isPlaying() const;
    void setVolume(float v);

    void onShow() override;
    void onHide() override;
    void onDestroy() override;
};

}  // namespace tb
