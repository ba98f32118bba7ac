// Audio clips and sources; a backend (SDL's audio device with our own mix, Web Audio, or a recorder in tests) plays them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/scene.h"

namespace tb {

// Mono or stereo 16-bit samples, made by code at start-up.
struct AudioClip {
    std::string name;
    int sampleRate = 44100;
    int channels = 1;
    std::vector<std::int16_t> samples;
    float length() const {
        return sampleRate > 0 && channels > 0
                   ? static_cast<float>(samples.size()) / static_cast<float>(sampleRate * channels)
                   : 0.0f;
    }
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
