// SDL audio playback: one voice per playing source, mixed into the device's stream.
#include "frontends/desktop/sdl_audio.h"

#include <SDL.h>

#if defined(TIPBOX_HAVE_ALSA)
#include <alsa/asoundlib.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "platform/log.h"
#include "platform/scene.h"

namespace tb {

namespace {

#if defined(TIPBOX_HAVE_ALSA)
// alsa-lib's errors while SDL looks for a card are not the player's business: SDL reports
// the failure itself, and that goes to the log.
void quietAlsa(const char*, int, const char*, int, const char*, ...) {}
#endif

constexpr int kVoices = 16;  // voices made at the start; more when more sources play at once

// The device lock, held for the scope: the mixing thread reads the voices.
struct DeviceLock {
    SDL_AudioDeviceID id;
    explicit DeviceLock(SDL_AudioDeviceID d) : id(d) { SDL_LockAudioDevice(id); }
    ~DeviceLock() { SDL_UnlockAudioDevice(id); }
    // A copy would unlock the device a second time when it went out of scope.
    DeviceLock(const DeviceLock&) = delete;
    DeviceLock& operator=(const DeviceLock&) = delete;
};

}  // namespace

SdlAudio::SdlAudio(Log* log) : log_(log) {}

SdlAudio::~SdlAudio() {
    if (device_) SDL_CloseAudioDevice(device_);  // the mixing thread stops before the clips go
    if (tried_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudio::warn(const std::string& text) {
    if (log_)
        log_->warn(text);
    else
        SDL_Log("%s", text.c_str());
}

// Adds to what is already in `out`, so the caller clears the buffer first. `at` and `playing` are
// the voice's own fields, updated here so that the next buffer carries on where this one ended.
// Clip data must be mono or have exactly the device's channel count, because the read stride is
// either 1 or `channels`.
void SdlAudio::mixVoice(const std::int16_t* data, std::size_t frames, int clipChannels,
                        std::size_t& at, bool loop, bool& playing, int volume, std::int16_t* out,
                        std::size_t outFrames, int outChannels) {
    const auto channels = static_cast<std::size_t>(outChannels);
    const bool mono = clipChannels == 1;
    std::size_t f = 0;
    while (playing && f < outFrames) {
        // The end is checked before each run, so a loop wraps inside one buffer: 100 frames with
        // `at` 90 and 30 wanted copies 10, then 20 from the start. An empty clip stops even when
        // looping, as it would otherwise never fill the buffer.
        if (at >= frames) {
            if (!loop || frames == 0) {
                playing = false;
                break;
            }
            at = 0;
        }
        const std::size_t n = std::min(outFrames - f, frames - at);
        for (std::size_t k = 0; k < n; ++k) {
            const std::int16_t* in = data + (at + k) * (mono ? 1 : channels);
            std::int16_t* o = out + (f + k) * channels;
            for (std::size_t ch = 0; ch < channels; ++ch) {
                // The sum is made in int and clamped after each voice: 30000 + 10000 becomes 32767
                // instead of wrapping to a negative sample.
                int s = in[mono ? 0 : ch] * volume / kMaxVolume + o[ch];
                o[ch] = static_cast<std::int16_t>(std::clamp(s, -32768, 32767));
            }
        }
        f += n;
        at += n;
    }
}

// Adds every playing voice into the stream, one after the other.
void SdlAudio::mixInto(void* self, std::uint8_t* stream, int bytes) {
    // SDL calls this on its audio thread with the device lock held, which is why the other methods
    // take DeviceLock before touching voices_ once the device runs.
    auto& a = *static_cast<SdlAudio*>(self);
    // Voices are added to the stream, so it must start as silence; with nothing playing, the zeros
    // are the output.
    std::memset(stream, 0, static_cast<std::size_t>(bytes));
    auto* out = reinterpret_cast<std::int16_t*>(stream);
    // A frame is one sample for each channel: 4096 bytes in stereo are 1024 frames.
    const std::size_t frames = static_cast<std::size_t>(bytes) /
                               (sizeof(std::int16_t) * static_cast<std::size_t>(a.channels_));
    for (Voice& v : a.voices_) {
        if (!v.playing || !v.clip) continue;
        mixVoice(v.clip->data, v.clip->frames, v.clip->channels, v.at, v.loop, v.playing, v.volume,
                 out, frames, a.channels_);
    }
}

bool SdlAudio::open() {
    if (tried_) return open_;
    // Set before the attempt, so a failed open is not repeated by each later play; those calls get
    // the first result back.
    tried_ = true;
    // From here on pump may start the sounds that play queued while held.
    held_ = false;
    SDL_AudioSpec have{};
    auto openDevice = [this, &have] {
        SDL_AudioSpec want{};
        want.freq = 44100;
        want.format = AUDIO_S16SYS;
        want.channels = 2;
        want.samples = 1024;
        want.callback = &SdlAudio::mixInto;
        want.userdata = this;
        // The format stays 16-bit (SDL converts if the card wants another); the rate and the
        // channel count may be the card's own.
        device_ =
            SDL_OpenAudioDevice(nullptr, 0, &want, &have,
                                SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
        return device_ != 0;
    };
#if defined(TIPBOX_HAVE_ALSA)
    snd_lib_error_set_handler(&quietAlsa);
#endif
    bool ok = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0 && openDevice();
    if (!ok) {
        // Copied now, because the calls that follow can replace SDL's error text.
        std::string why = SDL_GetError();
        // SDL picks its driver when the subsystem starts, so it is shut down before the variable
        // is set and started again afterwards.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        // The game must run without a sound card: the dummy driver swallows the sound.
        SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
        ok = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0 && openDevice();
        dummy_ = ok;
        // One line for the player; the reason is detail for the log file.
        if (log_)
            log_->info("audio: no sound device opened (" + why + ")" +
                       (ok ? "; using SDL's dummy driver" : "; no dummy driver either"));
        warn("no sound device, playing silently");
    } else {
        // The first attempt can also succeed on the dummy driver, for instance when the
        // environment already selects it.
        const char* driver = SDL_GetCurrentAudioDriver();
        dummy_ = driver && std::strcmp(driver, "dummy") == 0;
    }
    if (!ok) {
        pending_.clear();  // held sounds have nowhere to play
        return false;
    }
    open_ = true;
    frequency_ = have.freq;
    channels_ = std::max<int>(1, have.channels);
    // No lock is needed yet: SDL opens a device paused, so the callback does not run before the
    // unpause below. The channel count and the voices must be in place by then.
    voices_.resize(kVoices);
    // An away state set before the device opened is applied here.
    SDL_PauseAudioDevice(device_, away_ ? 1 : 0);
    return true;
}

void SdlAudio::setAway(bool away) {
    away_ = away;
    // A paused device asks for no samples, so each voice keeps its position and goes on from there
    // afterwards.
    if (open_ && device_) SDL_PauseAudioDevice(device_, away ? 1 : 0);
}

const SdlAudio::ClipEntry* SdlAudio::entryFor(const std::shared_ptr<AudioClip>& clip) {
    // The entry holds the clip, so its address names it for as long as the entry lives.
    auto& slot = clips_[clip.get()];
    // Failures are remembered as well: a clip that was refused keeps its unplayable entry, so it
    // is warned about once and not converted again.
    if (slot) return slot->playable ? slot.get() : nullptr;
    slot = std::make_unique<ClipEntry>();
    slot->clip = clip;
    const AudioClip& c = *clip;
    if (c.samples.empty() || c.channels < 1 || c.channels > 2 || c.sampleRate < 4000 ||
        c.sampleRate > 192000) {
        warn("audio: clip \"" + c.name + "\" has no playable samples");
        return nullptr;
    }
    const auto frames = c.samples.size() / static_cast<std::size_t>(c.channels);
    // Fewer samples than channels make no whole frame: one sample in a stereo clip gives 0.
    if (frames == 0) {
        warn("audio: clip \"" + c.name + "\" has no playable samples");
        return nullptr;
    }
    // Only a matching rate can skip conversion. Mono passes on mono and stereo devices, where
    // mixVoice repeats the sample; with more channels SDL does the spreading.
    if (c.sampleRate == frequency_ &&
        (c.channels == channels_ || (c.channels == 1 && channels_ <= 2))) {
        slot->data = c.samples.data();  // played as it is: mono goes to every channel
        slot->frames = frames;
        slot->channels = c.channels;
        slot->playable = true;
        return slot.get();
    }
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, static_cast<Uint8>(c.channels), c.sampleRate,
                          AUDIO_S16SYS, static_cast<Uint8>(channels_), frequency_) < 0) {
        warn("audio: cannot convert clip \"" + c.name + "\": " + SDL_GetError());
        return nullptr;
    }
    const std::size_t bytes = frames * static_cast<std::size_t>(c.channels) * sizeof(std::int16_t);
    // SDL converts in place and intermediate steps can outgrow the source, so the buffer is
    // len_mult times the clip's size.
    std::vector<std::uint8_t> buffer(bytes * static_cast<std::size_t>(std::max(cvt.len_mult, 1)));
    std::memcpy(buffer.data(), c.samples.data(), bytes);
    cvt.len = static_cast<int>(bytes);
    // Stands when SDL finds nothing to convert; otherwise len_cvt gives the real size.
    std::size_t outBytes = bytes;
    if (cvt.needed) {
        cvt.buf = buffer.data();
        if (SDL_ConvertAudio(&cvt) < 0) {
            warn("audio: cannot convert clip \"" + c.name + "\": " + SDL_GetError());
            return nullptr;
        }
        outBytes = static_cast<std::size_t>(cvt.len_cvt);
    }
    const std::size_t frameBytes = sizeof(std::int16_t) * static_cast<std::size_t>(channels_);
    slot->converted.resize(outBytes / sizeof(std::int16_t));
    std::memcpy(slot->converted.data(), buffer.data(),
                slot->converted.size() * sizeof(std::int16_t));
    slot->data = slot->converted.data();
    slot->frames = outBytes / frameBytes;
    slot->channels = channels_;
    slot->clip.reset();  // the copy is what plays
    slot->playable = slot->frames > 0;
    return slot->playable ? slot.get() : nullptr;
}

int SdlAudio::channelFor(const AudioSource& source) {
    auto it = channelOf_.find(&source);
    if (it != channelOf_.end()) return it->second;
    int ch;
    if (!freeChannels_.empty()) {
        ch = freeChannels_.back();
        freeChannels_.pop_back();
    } else {
        // With no free number, the ones in use are exactly 0 to size - 1, so the size is the next:
        // three sources hold 0, 1 and 2, and the fourth gets 3.
        ch = static_cast<int>(channelOf_.size());
        if (ch >= static_cast<int>(voices_.size())) {
            // Growing can move the voices in memory while the mixing thread walks them. The
            // seventeenth source takes 16 voices to 32.
            DeviceLock lock(device_);
            voices_.resize(std::max<std::size_t>(kVoices, voices_.size() * 2));
        }
    }
    channelOf_[&source] = ch;
    return ch;
}

void SdlAudio::releaseChannel(const AudioSource& source) {
    auto it = channelOf_.find(&source);
    if (it == channelOf_.end()) return;
    {
        // Only the voice needs the lock; the mixing thread does not read the channel map or the
        // free list.
        DeviceLock lock(device_);
        voices_[static_cast<std::size_t>(it->second)].playing = false;
    }
    freeChannels_.push_back(it->second);
    channelOf_.erase(it);
}

void SdlAudio::start(AudioSource& source) {
    if (!source.clip) return;
    // Looked up, and converted if need be, before the lock is taken, so a long conversion does not
    // hold up the mixing.
    const ClipEntry* entry = entryFor(source.clip);
    if (!entry) return;
    int ch = channelFor(source);
    float v = std::clamp(source.volume, 0.0f, 1.0f);
    // The fields change under one lock, so the mixer cannot pair the new clip with the old
    // position. A source that is already playing keeps its voice and restarts from the beginning.
    DeviceLock lock(device_);
    Voice& voice = voices_[static_cast<std::size_t>(ch)];
    voice.clip = entry;
    voice.at = 0;
    voice.loop = source.loop;
    voice.volume = static_cast<int>(std::lround(v * kMaxVolume));
    voice.playing = true;
}

void SdlAudio::play(AudioSource& source, float delaySeconds) {
    if (!held_ && !open()) return;
    // A source has at most one pending start: a new play replaces the waiting one. A voice already
    // sounding goes on until the delayed start takes it over.
    pending_.erase(std::remove_if(pending_.begin(), pending_.end(),
                                  [&](const Pending& p) { return p.source == &source; }),
                   pending_.end());
    std::int64_t delay = 0;
    // Negative, NaN and infinite delays count as none; 0.25 s becomes 250000 microseconds.
    if (delaySeconds > 0 && std::isfinite(delaySeconds))
        delay = static_cast<std::int64_t>(std::llround(delaySeconds * 1e6));
    // Held: due now, started by the first pump after the device opens.
    if (delay > 0 || held_) {
        pending_.push_back({&source, source.world().timeMicros() + delay});
        return;
    }
    start(source);
}

void SdlAudio::stop(AudioSource& source) {
    // Dropping the pending start works without an open device, so a held sound can be cancelled
    // before it is ever heard.
    pending_.erase(std::remove_if(pending_.begin(), pending_.end(),
                                  [&](const Pending& p) { return p.source == &source; }),
                   pending_.end());
    if (open_) releaseChannel(source);
}

bool SdlAudio::isPlaying(const AudioSource& source) const {
    // A delayed or held sound counts as playing although nothing is heard yet.
    for (const auto& p : pending_)
        if (p.source == &source) return true;
    if (!open_) return false;
    auto it = channelOf_.find(&source);
    if (it == channelOf_.end()) return false;
    // The mixing thread clears this flag when a clip runs out.
    DeviceLock lock(device_);
    return voices_[static_cast<std::size_t>(it->second)].playing;
}

// Carries over the volume alone; a changed loop flag or clip is picked up at the next start.
void SdlAudio::update(AudioSource& source) {
    if (!open_) return;
    auto it = channelOf_.find(&source);
    if (it == channelOf_.end()) return;
    float v = std::clamp(source.volume, 0.0f, 1.0f);
    DeviceLock lock(device_);
    voices_[static_cast<std::size_t>(it->second)].volume =
        static_cast<int>(std::lround(v * kMaxVolume));
}

void SdlAudio::pump() {
    if (held_ || !open_ || pending_.empty()) return;
    // Starting may not touch pending_ (start never re-enters play), so take the due ones first.
    std::vector<AudioSource*> due;
    for (auto it = pending_.begin(); it != pending_.end();) {
        // Each start is timed by its own source's world clock, the one play used to compute the
        // due time.
        if (it->source->world().timeMicros() >= it->dueMicros) {
            due.push_back(it->source);
            it = pending_.erase(it);
        } else {
            ++it;
        }
    }
    // Sounds due in the same pump start in the order they were queued, not by due time.
    for (AudioSource* s : due) start(*s);
}

std::int64_t SdlAudio::nextDueMicros() const {
    // -1 means nothing is pending. The result may already lie in the past, when a start is due but
    // not yet pumped.
    std::int64_t best = -1;
    for (const auto& p : pending_)
        if (best < 0 || p.dueMicros < best) best = p.dueMicros;
    return best;
}

}  // namespace tb
