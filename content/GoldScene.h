// The gold scene set-up: the tile-list board, the same block, the gold controller and its HUD.
#pragma once

namespace tb {
class World;
class GameObject;
}  // namespace tb

inline constexpr const char* kGoldSceneName = "GoldScene";

// Builds the gold scene into the world, wiring its components as a scene file would; the
// objects kept across loads (sound player, ad manager) come from ensureKeptObjects.
void buildGoldScene(tb::World& world);

// The main scene's way into the gold mode: a button on its HUD that loads the gold scene.
void addGoldModeButton(tb::World& world, tb::GameObject& hud);
