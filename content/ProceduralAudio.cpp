// A few lines of synthesis per clip: swept tones, noise bursts and a short chord loop.
#include "content/ProceduralAudio.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/math.h"

namespace tb::content {

namespace {

constexpr float kTwoPi = 2.0f * kPi;

// Phase of a tone swept linearly from f0 to f1 over `length` seconds, at time t.
float sweepPhase(float f0, float f1, float length, float t) {
    return kTwoPi * (f0 * t + (f1 - f0) * t * t / (2.0f * length));
}

// Repeatable white noise in -1..1 from the time (same clip every run).
float noiseAt(float t) {
    auto n = static_cast<std::uint32_t>(t * kClipSampleRate);
    n = (n ^ 61u) ^ (n >> 16);
    n *= 9u;
    n ^= n >> 4;
    n *= 0x27d4eb2du;
    n ^= n >> 15;
    return static_cast<float>(n & 0xffffu) / 32767.5f - 1.0f;
}

// Short fades at both ends so no clip starts or stops with a click.
float edges(float t, float length, float fade = 0.005f) {
    return std::clamp(std::min(t / fade, (length - t) / fade), 0.0f, 1.0f);
}

float triangle(float phase) {
    float x = std::fmod(phase / kTwoPi, 1.0f);
    return 4.0f * std::fabs(x - 0.5f) - 1.0f;
}

std::shared_ptr<AudioClip> backgroundLoop() {
    // Four bars of arpeggiated chords (C, A minor, F, G), one second each, at low level.
    static const float chords[4][3] = {
        {261.63f, 329.63f, 392.00f},
        {220.00f, 261.63f, 329.63f},
        {174.61f, 220.00f, 261.63f},
        {196.00f, 246.94f, 293.66f},
    };
    const float length = 4.0f, note = 0.125f;
    return synthesize("bgm", length, [&](float t) {
        int bar = std::min(3, static_cast<int>(t));
        int step = static_cast<int>(t / note);
        float local = t - step * note;
        float f = chords[bar][step % 3] * (step % 6 >= 3 ? 2.0f : 1.0f);
        float envelope = std::exp(-local * 18.0f) * std::min(1.0f, (note - local) / 0.01f);
        float bass = std::sin(kTwoPi * chords[bar][0] * 0.5f * t) * 0.5f;
        return 0.12f * (triangle(kTwoPi * f * local) * envelope + bass * 0.6f);
    });
}

std::size_t sampleCount(float seconds) {
    return static_cast<std::size_t>(std::max(1, static_cast<int>(seconds * kClipSampleRate)));
}

void fill(AudioClip& clip, float seconds, const std::function<float(float t)>& fn) {
    for (std::size_t i = 0; i < clip.samples.size(); ++i) {
        float t = static_cast<float>(i) / kClipSampleRate;
        float v = std::clamp(fn(t) * edges(t, seconds), -1.0f, 1.0f);
        clip.samples[i] = static_cast<std::int16_t>(v * 32767.0f);
    }
}

std::shared_ptr<AudioClip> monoClip(std::string name) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = std::move(name);
    clip->sampleRate = kClipSampleRate;
    clip->channels = 1;
    return clip;
}

}  // namespace

std::shared_ptr<AudioClip> synthesize(std::string name, float seconds,
                                      const std::function<float(float t)>& fn) {
    auto clip = monoClip(std::move(name));
    clip->samples.resize(sampleCount(seconds));
    fill(*clip, seconds, fn);
    return clip;
}

std::shared_ptr<AudioClip> synthesizeOnFirstPlay(std::string name, float seconds,
                                                 std::function<float(float t)> fn) {
    auto clip = monoClip(std::move(name));
    clip->makeOnFirstPlay(sampleCount(seconds),
                          [seconds, fn = std::move(fn)](AudioClip& c) { fill(c, seconds, fn); });
    return clip;
}

const Sounds& sounds() {
    static const Sounds made = [] {
        Sounds s;
        // The loop starts with the first frame and the thud with the first roll: made now.
        // The rest are made when first played (a few hundred KiB many runs never play).
        s.move = synthesize("move", 0.16f, [](float t) {
            float body = std::sin(sweepPhase(140, 55, 0.16f, t)) * std::exp(-t * 28);
            return 0.8f * body + 0.25f * noiseAt(t) * std::exp(-t * 90);
        });
        s.warn = synthesizeOnFirstPlay("warn", 0.22f, [](float t) {
            // A few odd harmonics instead of a raw square: a buzz, but not a harsh one.
            float wobble = 0.6f + 0.4f * std::sin(kTwoPi * 30 * t);
            float p = kTwoPi * 150 * t;
            float buzz = std::sin(p) + std::sin(3 * p) / 3 + std::sin(5 * p) / 5;
            return 0.3f * buzz * wobble * std::exp(-t * 6);
        });
        s.jump = synthesizeOnFirstPlay("jump", 0.28f, [](float t) {
            float vibrato = std::sin(kTwoPi * 18 * t) * 0.6f;
            return 0.5f * std::sin(sweepPhase(260, 900, 0.28f, t) + vibrato) * std::exp(-t * 5);
        });
        s.launch = synthesizeOnFirstPlay("launch", 0.6f, [](float t) {
            float swell = std::sin(kPi * t / 0.6f);
            float hiss = noiseAt(t) * 0.6f + std::sin(sweepPhase(200, 1400, 0.6f, t)) * 0.2f;
            return 0.5f * hiss * swell;
        });
        s.die = synthesizeOnFirstPlay("die", 0.7f, [](float t) {
            return 0.5f * triangle(sweepPhase(620, 130, 0.7f, t)) * (1 - t / 0.7f);
        });
        s.button = synthesizeOnFirstPlay("button", 0.04f, [](float t) {
            return 0.6f * std::sin(kTwoPi * 1800 * t) * std::exp(-t * 120);
        });
        s.bgm = backgroundLoop();
        s.star = synthesizeOnFirstPlay("star", 0.25f, [](float t) {
            float f = t < 0.08f ? 1318.5f : 1760.0f;
            return 0.4f * std::sin(kTwoPi * f * t) * std::exp(-t * 10);
        });
        s.getStar = synthesizeOnFirstPlay("get_star", 0.15f, [](float t) {
            return 0.4f * std::sin(kTwoPi * 2093.0f * t) * std::exp(-t * 20);
        });
        s.goldOut = synthesizeOnFirstPlay("gold_out", 0.4f, [](float t) {
            return 0.35f * std::sin(sweepPhase(1500, 600, 0.4f, t)) * std::exp(-t * 4);
        });
        s.goldIn = synthesizeOnFirstPlay("gold_in", 0.4f, [](float t) {
            return 0.35f * std::sin(sweepPhase(600, 1600, 0.4f, t)) * std::exp(-t * 4);
        });
        s.bomb = synthesizeOnFirstPlay("bomb", 0.35f, [](float t) {
            return 0.6f * noiseAt(t) * std::exp(-t * 12) +
                   0.4f * std::sin(kTwoPi * 70 * t) * std::exp(-t * 10);
        });
        s.win = synthesizeOnFirstPlay("win", 0.9f, [](float t) {
            static const float notes[4] = {523.25f, 659.25f, 783.99f, 1046.5f};
            int k = std::min(3, static_cast<int>(t / 0.15f));
            float local = t - k * 0.15f;
            return 0.35f * triangle(kTwoPi * notes[k] * local) *
                   std::exp(-local * (k == 3 ? 3.0f : 9.0f));
        });
        return s;
    }();
    return made;
}

}  // namespace tb::content
