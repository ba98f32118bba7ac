// Web Audio playback: one AudioBuffer per clip, one buffer source and gain per playing source.
#include "frontends/web/web_audio.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/log.h"
#include "platform/scene.h"

namespace {

// clang-format off
EM_JS(int, tb_audio_unlocked, (), {
    var a = Module["tbAudio"];
    return a && a.ctx && a.ctx.state === "running" ? 1 : 0;
});
// clang-format on

// Copies 16-bit interleaved samples into an AudioBuffer under `id`.
// clang-format off
EM_JS(int, tb_audio_clip, (int id, const short* samples, int count, int channels, int rate), {
    var a = Module["tbAudio"];
    if (!a || !a.ctx) return 0;
    try {
        // The count covers all channels together, so 7 samples in 2 channels give 3 whole frames
        // and the odd last sample is dropped.
        var frames = Math.floor(count / channels);
        // createBuffer throws for a length of zero, so a clip shorter than one frame gets a single
        // silent frame.
        var buf = a.ctx.createBuffer(channels, Math.max(frames, 1), rate);
        // The pointer is a byte address while HEAP16 is indexed in 2-byte units: address 1000 is
        // element 500.
        var base = samples >> 1;
        for (var c = 0; c < channels; c++) {
            var out = buf.getChannelData(c);
            // Splits the interleaved samples by channel and scales them to floats: in stereo,
            // frame 3 of channel 1 is element base + 7, and -16384 becomes -0.5.
            for (var i = 0; i < frames; i++) out[i] = HEAP16[base + i * channels + c] / 32768;
        }
        a.clips[id] = buf;
        return 1;
    } catch (e) {
        return 0;
    }
});
// clang-format on

// clang-format off
EM_JS(void, tb_audio_forget_clip, (int id), {
    var a = Module["tbAudio"];
    if (a) delete a.clips[id];
});
// clang-format on

// clang-format off
EM_JS(void, tb_audio_start, (int source, int clip, double volume, int loop), {
    var a = Module["tbAudio"];
    if (!a || !a.ctx || !a.clips[clip]) return;
    var old = a.voices[source];
    if (old) {
        try {
            // A source has at most one voice here, so a restart silences the old one first. stop()
            // may throw, and that must not keep the new voice from starting.
            old.node.onended = null;
            old.node.stop();
        } catch (e) {
        }
    }
    var node = a.ctx.createBufferSource();
    node.buffer = a.clips[clip];
    node.loop = !!loop;
    var gain = a.ctx.createGain();
    gain.gain.value = volume;
    node.connect(gain);
    gain.connect(a.ctx.destination);
    var voice = {node : node, gain : gain};
    node.onended = function() {
        // The end event arrives later, when a restart may already have put another voice under
        // this source, so only the voice's own entry is removed.
        if (a.voices[source] === voice) delete a.voices[source];
    };
    a.voices[source] = voice;
    node.start();
});
// clang-format on

// clang-format off
EM_JS(void, tb_audio_stop, (int source), {
    var a = Module["tbAudio"];
    var v = a && a.voices[source];
    if (!v) return;
    delete a.voices[source];
    try {
        v.node.onended = null;
        v.node.stop();
        v.gain.disconnect();
    } catch (e) {
    }
});
// clang-format on

// clang-format off
EM_JS(int, tb_audio_playing, (int source), {
    var a = Module["tbAudio"];
    return a && a.voices[source] ? 1 : 0;
});
// clang-format on

// clang-format off
EM_JS(void, tb_audio_volume, (int source, double volume), {
    var a = Module["tbAudio"];
    var v = a && a.voices[source];
    if (v) v.gain.gain.value = volume;
});
// clang-format on

}  // namespace

namespace tb {

WebAudio::WebAudio(Log* log) : log_(log) {}

WebAudio::~WebAudio() {
    // Sources that finished by themselves still have an id here; stopping those does nothing.
    for (auto& [source, id] : sources_) tb_audio_stop(id);
    for (auto& [clip, e] : clips_) tb_audio_forget_clip(e.id);
}

bool WebAudio::unlocked() const {
    return tb_audio_unlocked() != 0;
}

// Returns the browser buffer's id, uploading the clip on first use, or 0 on failure; real ids
// start at 1.
int WebAudio::clipId(const std::shared_ptr<AudioClip>& clip) {
    auto it = clips_.find(clip.get());
    // The map is keyed by address but holds only a weak reference, so a match also needs the same
    // living clip.
    if (it != clips_.end() && it->second.ref.lock() == clip) return it->second.id;
    // A new clip (or a new one at a freed address): give it its own buffer.
    if (it != clips_.end()) tb_audio_forget_clip(it->second.id);
    const AudioClip& c = *clip;
    // These are the sample rates Web Audio requires every browser to accept.
    if (c.samples.empty() || c.channels < 1 || c.channels > 2 || c.sampleRate < 8000 ||
        c.sampleRate > 96000) {
        if (log_) log_->warn("audio: clip \"" + c.name + "\" has no playable samples");
        return 0;
    }
    int id = nextClip_++;
    if (!tb_audio_clip(id, c.samples.data(), static_cast<int>(c.samples.size()), c.channels,
                       c.sampleRate)) {
        if (log_) log_->warn("audio: the browser would not take clip \"" + c.name + "\"");
        return 0;
    }
    clips_[clip.get()] = ClipEntry{clip, id};
    return id;
}

// The id lasts until stop(), so playing a source again reuses it and replaces its voice.
int WebAudio::sourceId(const AudioSource& source) {
    auto it = sources_.find(&source);
    if (it != sources_.end()) return it->second;
    int id = nextSource_++;
    sources_[&source] = id;
    return id;
}

void WebAudio::start(AudioSource& source) {
    if (!source.clip) return;
    if (!unlocked()) {
        if (source.loop &&
            std::find(waitingLoops_.begin(), waitingLoops_.end(), &source) == waitingLoops_.end())
            waitingLoops_.push_back(&source);
        return;
    }
    int clip = clipId(source.clip);
    if (!clip) return;
    double v = std::clamp(source.volume, 0.0f, 1.0f);
    tb_audio_start(sourceId(source), clip, v, source.loop ? 1 : 0);
}

// A new play replaces the source's earlier delayed one, whether it starts now or later.
void WebAudio::play(AudioSource& source, float delaySeconds) {
    pending_.erase(std::remove_if(pending_.begin(), pending_.end(),
                                  [&](const Pending& p) { return p.source == &source; }),
                   pending_.end());
    // Zero, negative, NaN and infinite delays all start at once; 0.25 s becomes 250000
    // microseconds of the world's clock.
    if (delaySeconds > 0 && std::isfinite(delaySeconds)) {
        auto delay = static_cast<std::int64_t>(std::llround(delaySeconds * 1e6));
        pending_.push_back({&source, source.world().timeMicros() + delay});
        return;
    }
    start(source);
}

// The source may be delayed, waiting for the unlock or sounding, so it is taken out of all three.
// The lists hold raw pointers that pump() follows, so a source must be stopped before it is
// destroyed.
void WebAudio::stop(AudioSource& source) {
    pending_.erase(std::remove_if(pending_.begin(), pending_.end(),
                                  [&](const Pending& p) { return p.source == &source; }),
                   pending_.end());
    waitingLoops_.erase(std::remove(waitingLoops_.begin(), waitingLoops_.end(), &source),
                        waitingLoops_.end());
    auto it = sources_.find(&source);
    if (it == sources_.end()) return;
    tb_audio_stop(it->second);
    sources_.erase(it);
}

// Delayed sounds and remembered loops count as playing although nothing is heard yet.
bool WebAudio::isPlaying(const AudioSource& source) const {
    for (const auto& p : pending_)
        if (p.source == &source) return true;
    if (std::find(waitingLoops_.begin(), waitingLoops_.end(), &source) != waitingLoops_.end())
        return true;
    auto it = sources_.find(&source);
    return it != sources_.end() && tb_audio_playing(it->second) != 0;
}

// Only a source that has an id is touched; a delayed or waiting one takes its volume when it
// starts.
void WebAudio::update(AudioSource& source) {
    auto it = sources_.find(&source);
    if (it == sources_.end()) return;
    tb_audio_volume(it->second, std::clamp(source.volume, 0.0f, 1.0f));
}

void WebAudio::pump() {
    if (!wasUnlocked_ && unlocked()) {
        wasUnlocked_ = true;
        std::vector<AudioSource*> loops;
        // Emptied before starting, since start() can append to waitingLoops_ and would upset a
        // loop running over it.
        loops.swap(waitingLoops_);
        for (AudioSource* s : loops) start(*s);
    }
    if (pending_.empty()) return;
    std::vector<AudioSource*> due;
    for (auto it = pending_.begin(); it != pending_.end();) {
        if (it->source->world().timeMicros() >= it->dueMicros) {
            due.push_back(it->source);
            it = pending_.erase(it);
        } else {
            ++it;
        }
    }
    // Goes through start(), so a delay that ends before the unlock drops a one-shot and remembers
    // a loop.
    for (AudioSource* s : due) start(*s);
}

}  // namespace tb
