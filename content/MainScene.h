// The main scene set-up: board, block, hole, stars, surroundings, HUD, sound, camera and light.
#pragma once

namespace tb {
class World;
}

inline constexpr const char* kMainSceneName = "Main";

// Builds the main scene into the world, wiring the game's components as a scene file would.
// In a fresh world the shared static holders are reset first, so every world starts like a
// fresh launch; the objects kept across loads (sound player, ad manager) are made only once.
void buildMainScene(tb::World& world);

// Registers every scene of the game under its name ("Main").
void registerScenes(tb::World& world);
