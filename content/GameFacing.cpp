// The game as the front ends see it (content/GameFacing.h).
#include "content/GameFacing.h"

#include "content/MainScene.h"
#include "content/aids/SharedLevel.h"
#include "core/LevelController.h"
#include "core/PlayerControl.h"
#include "presentation/Accessibility.h"
#include "presentation/SoundManager.h"

namespace tb::game {

// Both names take their value from the access keys instead of spelling them again, so a renamed
// key reaches the front ends too.
const char* const kReducedMotionSetting = access::kReducedMotionKey;
const char* const kHighContrastSetting = access::kHighContrastKey;

bool loadMainScene(World& world) {
    // Registering comes first because the load below asks for the scene by name.
    registerScenes(world);
    return world.loadScene(kMainSceneName);
}

Ref<PlayerControl> blockOn(GameObject* object) {
    return object ? Ref<PlayerControl>(object->getComponent<PlayerControl>())
                  : Ref<PlayerControl>();
}

bool rolling(const PlayerControl& block) {
    return block.isTurning;
}

bool takesInput(const PlayerControl& block) {
    return block.TakesInput();
}

int levelShown(const PlayerControl& block) {
    // The gold scene puts its own controller in this same field, so one call serves both modes.
    LevelController* controller = block.game.get();
    return controller ? controller->CurrentLevelNumber() : 0;
}

void onLevelPassed(PlayerControl& block, std::function<void()> passed) {
    // No handle for removal is kept here, so calling this twice for one block adds two listeners.
    block.PassLevelEvent.add(std::move(passed));
}

float soundLevel() {
    return SoundManager::volume;
}

bool playSharedLevel(World& world, std::string_view code, std::string* refusal) {
    GameObject* root = world.findAny("SharedLevelRoot");
    // A missing root and a root without the component both end as null and share the refusal
    // below.
    auto* shared = root ? root->getComponent<content::SharedLevel>() : nullptr;
    if (!shared) {
        if (refusal) *refusal = "This screen plays no shared levels.";
        return false;
    }
    const bool taken = shared->PlayCode(code);
    // This overwrites the caller's string on success too, so test the returned bool, not the text.
    if (refusal) *refusal = shared->refusal();
    return taken;
}

}  // namespace tb::game
