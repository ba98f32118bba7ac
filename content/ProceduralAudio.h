// Sound effects and the background loop of the main scene, synthesised by code.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/audio.h"

namespace tb::content {

// The rate the desktop's sound device opens at: there the clips play from their own samples,
// with no resampled or widened copy.
constexpr int kClipSampleRate = 44100;

// A mono clip of `seconds`, each sample from fn(time in seconds), clipped to -1..1.
std::shared_ptr<AudioClip> synthesize(std::string name, float seconds,
                                      const std::function<float(float t)>& fn);
// The same clip, its samples made when it is first played (AudioClip::make).
std::shared_ptr<AudioClip> synthesizeOnFirstPlay(std::string name, float seconds,
                                                 std::function<float(float t)> fn);

// The clips by use. Their names are stable: traces and tests refer to them.
struct Sounds {
    std::shared_ptr<AudioClip> move;     // "move": the thud of a landing roll
    std::shared_ptr<AudioClip> warn;     // "warn": the buzz of a refused move
    std::shared_ptr<AudioClip> jump;     // "jump": the spring before the launch
    std::shared_ptr<AudioClip> launch;   // "launch": the whoosh of the launch
    std::shared_ptr<AudioClip> die;      // "die": the falling tone
    std::shared_ptr<AudioClip> button;   // "button": a click
    std::shared_ptr<AudioClip> bgm;      // "bgm": the background loop
    std::shared_ptr<AudioClip> star;     // "star": a star picked up on the board
    std::shared_ptr<AudioClip> getStar;  // "get_star": a star counted in the HUD
    std::shared_ptr<AudioClip> goldOut;  // "gold_out": stars flying out
    std::shared_ptr<AudioClip> goldIn;   // "gold_in": stars arriving
    std::shared_ptr<AudioClip> bomb;     // "bomb": a celebration burst
    std::shared_ptr<AudioClip> win;      // "win": the fanfare
};

// Made on first use and shared by every world of the process (clips are never changed).
const Sounds& sounds();

}  // namespace tb::content
