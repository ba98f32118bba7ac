// The sound player: one short-lived scene object per one-shot sound, and the global volume.
#pragma once

#include <memory>
#include <vector>

#include "platform/audio.h"
#include "platform/math.h"
#include "platform/scene.h"
#include "platform/sequence.h"

class SoundManager : public tb::Component {
  public:
    // The global sound level; 0 is the game's sound-off switch. Kept for the process like the
    // other statics: Reset() restores 1 and clears instance (the main scene set-up calls it).
    static inline float volume = 1.0f;
    static inline SoundManager* instance = nullptr;

    std::shared_ptr<tb::AudioClip> btnSound;

    void onCreate() override;
    void onDestroy() override;

    // 2D sound at level vol after delay seconds; nothing is created while volume is 0.
    void Play2DSound(std::shared_ptr<tb::AudioClip> sound, float vol, float delay);
    // Positional sound at level volume; always starts through the timed wait.
    void Play3DSound(tb::Vec3 pos, std::shared_ptr<tb::AudioClip> sound, float delay);
    void PlayBtnSound();

    static void Reset();

    // One playing (or waiting) sound, held until its object is destroyed.
    struct SoundRecord {
        tb::AudioSource* source = nullptr;
        tb::GameObject* object = nullptr;
        std::shared_ptr<tb::AudioClip> clip;
    };
    const std::vector<SoundRecord>& records() const { return records_; }

  private:
    tb::Sequence PlayAfter(tb::GameObject* object, tb::AudioSource* source, float delay);
    void StartAndScheduleEnd(tb::GameObject& object, tb::AudioSource& source);

    std::vector<SoundRecord> records_;
    bool duplicate_ = false;  // a second SoundManager that removes itself
};
