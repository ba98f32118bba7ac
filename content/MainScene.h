// The main scene set-up: board, block, hole, stars, surroundings, HUD, sound, camera and light.
#pragma once

namespace tb {
class World;
}

inline constexpr const char* kMainSceneName = "Main";

// Builds the main scene into the world, wiring the game's components as a scene file would.
// The objects kept across loads (sound player, ad manager) come from ensureKeptObjects, which
// also resets the shared static holders in a fresh world, so every world starts like a fresh
// launch.
void buildMainScene(tb::World& world);

// Registers every scene of the game under its name ("Main").
void registerScenes(tb::World& world);
