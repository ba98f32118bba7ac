// SDL_mixer playback: one converted chunk per clip, one mixer channel per playing source.
#include "frontends/desktop/sdl_audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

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

}  // namespace

SdlAudio::SdlAudio(Log* log) : log_(log) {}

SdlAudio::~SdlAudio() {
    if (open_) {
        Mix_HaltChannel(-1);
        Mix_CloseAudio();
    }
    for (auto& [clip, e] : clips_)
        if (e->chunk) Mix_FreeChunk(e->chunk);
    for (auto& e : retired_)
        if (e->chunk) Mix_FreeChunk(e->chunk);
    if (tried_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudio::warn(const std::string& text) {
    if (log_)
        log_->warn(text);
    else
        SDL_Log("%s", text.c_str());
}

bool SdlAudio::open() {
    if (tried_) return open_;
    tried_ = true;
    auto openMixer = [] {
        return Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, AUDIO_S16SYS, 2, 1024) == 0;
    };
#if defined(TIPBOX_HAVE_ALSA)
    snd_lib_error_set_handler(&quietAlsa);
#endif
    bool ok = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0 && openMixer();
    if (!ok) {
        std::string why = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        // The game must run without a sound card: the dummy driver swallows the sound.
        SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
        ok = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0 && openMixer();
        dummy_ = ok;
        // One line for the player; the reason is detail for the log file.
        if (log_)
            log_->info("audio: no sound device opened (" + why + ")" +
                       (ok ? "; using SDL's dummy driver" : "; no dummy driver either"));
        warn("no sound device, playing silently");
    } else {
        const char* driver = SDL_GetCurrentAudioDriver();
        dummy_ = driver && std::strcmp(driver, "dummy") == 0;
    }
    if (!ok) return false;
    open_ = true;
    int channels = 0;
    Mix_QuerySpec(&frequency_, &format_, &channels);
    channels_ = channels;
    allocated_ = Mix_AllocateChannels(16);
    return true;
}

Mix_Chunk* SdlAudio::chunkFor(const std::shared_ptr<AudioClip>& clip) {
    auto& slot = clips_[clip.get()];
    if (slot && !slot->ref.expired() && slot->ref.lock() == clip) return slot->chunk;
    // The address was reused by a new clip: the old chunk may still play, keep it till the end.
    if (slot) retired_.push_back(std::move(slot));
    slot = std::make_unique<ClipEntry>();
    slot->ref = clip;
    const AudioClip& c = *clip;
    if (c.samples.empty() || c.channels < 1 || c.channels > 2 || c.sampleRate < 4000 ||
        c.sampleRate > 192000) {
        warn("audio: clip \"" + c.name + "\" has no playable samples");
        return nullptr;
    }
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, static_cast<Uint8>(c.channels), c.sampleRate, format_,
                          static_cast<Uint8>(channels_), frequency_) < 0) {
        warn("audio: cannot convert clip \"" + c.name + "\": " + SDL_GetError());
        return nullptr;
    }
    std::size_t bytes = c.samples.size() * sizeof(std::int16_t);
    cvt.len = static_cast<int>(bytes);
    slot->pcm.resize(bytes * static_cast<std::size_t>(std::max(cvt.len_mult, 1)));
    std::memcpy(slot->pcm.data(), c.samples.data(), bytes);
    if (cvt.needed) {
        cvt.buf = slot->pcm.data();
        if (SDL_ConvertAudio(&cvt) < 0) {
            warn("audio: cannot convert clip \"" + c.name + "\": " + SDL_GetError());
            return nullptr;
        }
        slot->pcm.resize(static_cast<std::size_t>(cvt.len_cvt));
    }
    slot->chunk = Mix_QuickLoad_RAW(slot->pcm.data(), static_cast<Uint32>(slot->pcm.size()));
    return slot->chunk;
}

int SdlAudio::channelFor(const AudioSource& source) {
    auto it = channelOf_.find(&source);
    if (it != channelOf_.end()) return it->second;
    int ch;
    if (!freeChannels_.empty()) {
        ch = freeChannels_.back();
        freeChannels_.pop_back();
    } else {
        ch = static_cast<int>(channelOf_.size());
        if (ch >= allocated_) allocated_ = Mix_AllocateChannels(std::max(16, allocated_ * 2));
        if (ch >= allocated_) return -1;
    }
    channelOf_[&source] = ch;
    return ch;
}

void SdlAudio::releaseChannel(const AudioSource& source) {
    auto it = channelOf_.find(&source);
    if (it == channelOf_.end()) return;
    Mix_HaltChannel(it->second);
    freeChannels_.push_back(it->second);
    channelOf_.erase(it);
}

void SdlAudio::start(AudioSource& source) {
    if (!source.clip) return;
    Mix_Chunk* chunk = chunkFor(source.clip);
    if (!chunk) return;
    int ch = channelFor(source);
    if (ch < 0) return;
    Mix_HaltChannel(ch);
    float v = std::clamp(source.volume, 0.0f, 1.0f);
    Mix_Volume(ch, static_cast<int>(std::lround(v * MIX_MAX_VOLUME)));
    Mix_PlayChannel(ch, chunk, source.loop ? -1 : 0);
}

void SdlAudio::play(AudioSource& source, float delaySeconds) {
    if (!open()) return;
    pending_.erase(std::remove_if(pending_.begin(), pending_.end(),
                                  [&](const Pending& p) { return p.source == &source; }),
                   pending_.end());
    if (delaySeconds > 0 && std::isfinite(delaySeconds)) {
        auto delay = static_cast<std::int64_t>(std::llround(delaySeconds * 1e6));
        pending_.push_back({&source, source.world().timeMicros() + delay});
        return;
    }
    start(source);
}

void SdlAudio::stop(AudioSource& source) {
    pending_.erase(std::remove_if(pending_.begin(), pending_.end(),
                                  [&](const Pending& p) { return p.source == &source; }),
                   pending_.end());
    if (open_) releaseChannel(source);
}

bool SdlAudio::isPlaying(const AudioSource& source) const {
    for (const auto& p : pending_)
        if (p.source == &source) return true;
    if (!open_) return false;
    auto it = channelOf_.find(&source);
    return it != channelOf_.end() && Mix_Playing(it->second) != 0;
}

void SdlAudio::update(AudioSource& source) {
    if (!open_) return;
    auto it = channelOf_.find(&source);
    if (it == channelOf_.end()) return;
    float v = std::clamp(source.volume, 0.0f, 1.0f);
    Mix_Volume(it->second, static_cast<int>(std::lround(v * MIX_MAX_VOLUME)));
}

void SdlAudio::pump() {
    if (pending_.empty()) return;
    // Starting may not touch pending_ (start never re-enters play), so take the due ones first.
    std::vector<AudioSource*> due;
    for (auto it = pending_.begin(); it != pending_.end();) {
        if (it->source->world().timeMicros() >= it->dueMicros) {
            due.push_back(it->source);
            it = pending_.erase(it);
        } else {
            ++it;
        }
    }
    for (AudioSource* s : due) start(*s);
}

std::int64_t SdlAudio::nextDueMicros() const {
    std::int64_t best = -1;
    for (const auto& p : pending_)
        if (best < 0 || p.dueMicros < best) best = p.dueMicros;
    return best;
}

}  // namespace tb
