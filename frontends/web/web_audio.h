// Sound in the browser: the Audio backend over Web Audio, silent until the first touch or key.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/audio.h"

namespace tb {

class Log;

// Browsers start an AudioContext only from a player's gesture, so the page unlocks it on the
// first touch, click or key (see pre.js). Until then one-shot sounds are dropped and looping
// ones (the music) are remembered and start at the unlock.
class WebAudio : public Audio {
  public:
    explicit WebAudio(Log* log = nullptr);
    ~WebAudio() override;
    WebAudio(const WebAudio&) = delete;
    WebAudio& operator=(const WebAudio&) = delete;

    void play(AudioSource& source, float delaySeconds) override;
    void stop(AudioSource& source) override;
    bool isPlaying(const AudioSource& source) const override;
    void update(AudioSource& source) override;

    // Starts delayed sounds whose game time has come and the remembered loops once unlocked;
    // the frame loop calls it every frame.
    void pump();
    bool unlocked() const;

  private:
    struct Pending {
        AudioSource* source;
        std::int64_t dueMicros;
    };
    struct ClipEntry {
        std::weak_ptr<AudioClip> ref;
        int id = 0;
    };
    void start(AudioSource& source);
    int clipId(const std::shared_ptr<AudioClip>& clip);
    int sourceId(const AudioSource& source);

    Log* log_;
    bool wasUnlocked_ = false;
    int nextClip_ = 1, nextSource_ = 1;
    std::unordered_map<const AudioClip*, ClipEntry> clips_;
    std::unordered_map<const AudioSource*, int> sources_;
    std::vector<Pending> pending_;
    std::vector<AudioSource*> waitingLoops_;  // asked to loop before the unlock
};

}  // namespace tb
