// The sound player: a fresh object per sound, removed once its clip has played.
#include "presentation/SoundManager.h"

#include <algorithm>

#include "platform/tween.h"

using namespace tb;

// Plays one-shot sounds by giving each a scene object with its own AudioSource. The first manager
// created becomes the instance and is kept across scene loads; a later one marks itself a
// duplicate and is destroyed. Both play methods add a record, then reach StartAndScheduleEnd
// directly or through the PlayAfter wait, and a delayed call of the clip's length drops the record
// and destroys the object.
void SoundManager::Reset() {
    volume = 1.0f;
    instance = nullptr;
}

void SoundManager::onCreate() {
    if (instance && instance != this) {
        // The first player stays in use; a copy brought in by a later scene removes itself.
        duplicate_ = true;
        world().destroy(gameObject());
        return;
    }
    instance = this;
    gameObject().setKeepAcrossLoads(true);
}

void SoundManager::onDestroy() {
    // A duplicate being destroyed must not clear the pointer to the manager still in use.
    if (instance == this) instance = nullptr;
    records_.clear();
}

void SoundManager::PlayBtnSound() {
    Play2DSound(btnSound, 1.0f, 0.0f);
}

void SoundManager::Play2DSound(std::shared_ptr<AudioClip> sound, float vol, float delay) {
    // The volume is tested when the sound is asked for, so one already waiting out its delay still
    // starts after volume drops to 0.
    if (volume <= 0.0f || !sound || duplicate_) return;
    auto& object = world().createObject("2DSound", &gameObject());
    auto& source = object.addComponent<AudioSource>();
    source.clip = sound;
    // The 2D level is vol alone; the global volume acts here just as an on/off switch, unlike in
    // Play3DSound.
    source.volume = vol;
    records_.push_back({&source, &object, sound});
    if (delay <= 0.0f)
        StartAndScheduleEnd(object, source);
    else
        startSequence("Play2DSound", PlayAfter(&object, &source, delay));
}

void SoundManager::Play3DSound(Vec3 pos, std::shared_ptr<AudioClip> sound, float delay) {
    if (volume <= 0.0f || !sound || duplicate_) return;
    auto& object = world().createObject("3DSound");
    object.transform().setPosition(pos);
    object.setParent(&gameObject(), true);
    auto& source = object.addComponent<AudioSource>();
    source.clip = sound;
    source.spatialBlend = 1.0f;
    source.minDistance = 10.0f;
    source.maxDistance = 50.0f;
    source.volume = volume;
    records_.push_back({&source, &object, sound});
    // Positional sounds always go through the wait, so a delay of 0 starts next frame.
    startSequence("Play3DSound", PlayAfter(&object, &source, delay < 0.0f ? 0.0f : delay));
}

Sequence SoundManager::PlayAfter(GameObject* object, AudioSource* source, float delay) {
    co_await wait(delay);
    StartAndScheduleEnd(*object, *source);
}

void SoundManager::StartAndScheduleEnd(GameObject& object, AudioSource& source) {
    source.play(0.0f);
    const float length = source.clip ? source.clip->length() : 0.0f;
    GameObject* target = &object;
    tween::delayedCall(gameObject(), length, [this, target] {
        // The record goes before its object, so records_ holds no pointer to a destroyed object.
        // Matching by object removes the right entry even when several sounds share a clip.
        records_.erase(
            std::remove_if(records_.begin(), records_.end(),
                           [target](const SoundRecord& r) { return r.object == target; }),
            records_.end());
        world().destroy(*target);
    });
}
