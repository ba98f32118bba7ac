// Sound on the desktop: the Audio backend over SDL_mixer, with SDL's dummy driver as fallback.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/audio.h"

struct Mix_Chunk;

namespace tb {

class Log;

class SdlAudio : public Audio {
  public:
    explicit SdlAudio(Log* log = nullptr);
    ~SdlAudio() override;
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    // Opens the sound device once (the first play does it too, unless held). Where no device
    // opens, SDL's dummy driver takes the sound, with one log line; true when either opened.
    bool open();
    // Until open() is called, sounds played are kept waiting instead of opening the device (the
    // window's loop opens it after the first frame, which no sound is needed for); open() then
    // starts them on the next pump(). isPlaying() counts them as playing meanwhile.
    void holdUntilOpen() {
        if (!tried_) held_ = true;
    }
    bool usingDummyDriver() const { return dummy_; }
    Log* log() const { return log_; }
    void setLog(Log* log) { log_ = log; }

    void play(AudioSource& source, float delaySeconds) override;
    void stop(AudioSource& source) override;
    bool isPlaying(const AudioSource& source) const override;
    void update(AudioSource& source) override;

    // Starts delayed sounds whose game time has come; the frame loop calls it every frame.
    void pump();
    // Earliest game time (microseconds) a delayed sound is due; -1 when none waits.
    std::int64_t nextDueMicros() const;

  private:
    struct ClipEntry {
        std::weak_ptr<AudioClip> ref;
        std::vector<std::uint8_t> pcm;  // converted to the device format; the chunk points here
        Mix_Chunk* chunk = nullptr;
    };
    struct Pending {
        AudioSource* source;
        std::int64_t dueMicros;
    };
    void start(AudioSource& source);
    Mix_Chunk* chunkFor(const std::shared_ptr<AudioClip>& clip);
    int channelFor(const AudioSource& source);
    void releaseChannel(const AudioSource& source);
    void warn(const std::string& text);

    Log* log_;
    bool tried_ = false, open_ = false, dummy_ = false, held_ = false;
    int frequency_ = 0, channels_ = 0;
    std::uint16_t format_ = 0;
    int allocated_ = 0;
    std::unordered_map<const AudioClip*, std::unique_ptr<ClipEntry>> clips_;
    std::vector<std::unique_ptr<ClipEntry>> retired_;  // replaced while possibly playing
    std::unordered_map<const AudioSource*, int> channelOf_;
    std::vector<int> freeChannels_;
    std::vector<Pending> pending_;
};

}  // namespace tb
