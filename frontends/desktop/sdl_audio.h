// Sound on the desktop: the Audio backend over an SDL audio device, with the dummy driver as
// fallback.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/audio.h"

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

    // The player is away: the device stops where it is (music and sounds alike) and goes on
    // from there when they are back.
    void setAway(bool away);
    bool away() const { return away_; }

    // Starts delayed sounds whose game time has come; the frame loop calls it every frame.
    void pump();
    // Earliest game time (microseconds) a delayed sound is due; -1 when none waits.
    std::int64_t nextDueMicros() const;

    static constexpr int kMaxVolume = 128;  // a voice's full volume
    // Adds a voice's samples (mono, or interleaved in the stream's channel count) from frame
    // `at` into a 16-bit stream of outFrames frames, each sample times volume / kMaxVolume and
    // each sum clamped, as SDL_MixAudioFormat does; mono goes to every channel. A looping voice
    // wraps; another stops (playing = false) at its end.
    static void mixVoice(const std::int16_t* data, std::size_t frames, int clipChannels,
                         std::size_t& at, bool loop, bool& playing, int volume, std::int16_t* out,
                         std::size_t outFrames, int outChannels);

  private:
    // A clip as the device plays it: its own samples when they are at the device's rate, mono
    // or in the device's channel count (the generated sounds are: no second copy of them),
    // otherwise a copy converted to the device's format.
    struct ClipEntry {
        std::shared_ptr<AudioClip> clip;  // held while the entry may play its samples
        std::vector<std::int16_t> converted;
        const std::int16_t* data = nullptr;
        std::size_t frames = 0;
        int channels = 0;  // 1, or the device's count
        bool playable = false;
    };
    // One channel of the mix: what it plays and where it is. The device's thread reads these
    // under the device lock.
    struct Voice {
        const ClipEntry* clip = nullptr;
        std::size_t at = 0;  // frames played
        bool loop = false, playing = false;
        int volume = kMaxVolume;
    };
    static void mixInto(void* self, std::uint8_t* stream, int bytes);
    struct Pending {
        AudioSource* source;
        std::int64_t dueMicros;
    };
    void start(AudioSource& source);
    const ClipEntry* entryFor(const std::shared_ptr<AudioClip>& clip);
    int channelFor(const AudioSource& source);
    void releaseChannel(const AudioSource& source);
    void warn(const std::string& text);

    Log* log_;
    bool tried_ = false, open_ = false, dummy_ = false, held_ = false, away_ = false;
    std::uint32_t device_ = 0;
    int frequency_ = 0, channels_ = 0;
    std::vector<Voice> voices_;
    std::unordered_map<const AudioClip*, std::unique_ptr<ClipEntry>> clips_;
    std::unordered_map<const AudioSource*, int> channelOf_;
    std::vector<int> freeChannels_;
    std::vector<Pending> pending_;
};

}  // namespace tb
