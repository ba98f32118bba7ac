// What a front end sees of the game: the scenes, the block on screen, the level shown and the
// sound level. A front end includes this header and no game folder.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/scene.h"

class PlayerControl;

namespace tb::game {

// Registers the game's scenes with the world and loads the main one; false when it failed.
bool loadMainScene(World& world);

// The block on the object (the scene's "Player"), empty when there is none.
Ref<PlayerControl> blockOn(GameObject* object);
// The block is in a roll.
bool rolling(const PlayerControl& block);
// The block takes a swipe: it rests and the game lets touches through.
bool takesInput(const PlayerControl& block);
// The level of whichever game the block plays (the main game or the gold mode); 0 without one.
int levelShown(const PlayerControl& block);
// Calls `passed` each time the block passes a level, once its launch has played out.
void onLevelPassed(PlayerControl& block, std::function<void()> passed);
// The game's sound level: 0 when switched off.
float soundLevel();
// Plays a shared level's code (a link's "#level=CODE") outside the player's progress. False
// when it is refused: the reason is in `refusal`, the game shows it, and nothing changed.
bool playSharedLevel(World& world, std::string_view code, std::string* refusal = nullptr);

// The settings keys of the accessibility options (1 is on), which a front end may set from the
// system's wishes (the page's prefers-reduced-motion and prefers-contrast).
extern const char* const kReducedMotionSetting;
extern const char* const kHighContrastSetting;

}  // namespace tb::game
