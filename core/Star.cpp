// Star pickup: sound at once, a 0.5 s rise, then one star for the player.
#include "core/Star.h"

#include "platform/tween.h"
#include "presentation/SoundManager.h"

using namespace tb;

void Star::onTriggerBegin(GameObject& other) {
    if (picked_ || other.name() != "Player") return;
    picked_ = true;
    if (SoundManager::instance) SoundManager::instance->Play2DSound(touchStarClip, 1.0f, 0.0f);
    Vec3 pos = transform().position();
    tween::moveTo(transform(), pos + Vec3(0, 15, 0), 0.5f).onComplete([this] {
        if (LevelController* controller = game.get()) controller->AddStar();
        world().destroy(gameObject());
    });
}
