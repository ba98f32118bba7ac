// Pieces the main scene set-up shares between its files (not for use outside content/).
#pragma once

#include <memory>
#include <string>

#include "platform/graphics.h"
#include "platform/math.h"
#include "platform/scene.h"

class Game;

namespace tb::content {

struct Sounds;

// A unit cube drawn with the material, scaled and placed in the parent's space.
GameObject& addBox(World& world, const std::string& name, GameObject* parent, Vec3 position,
                   Vec3 scale, const std::shared_ptr<Material>& material);
std::shared_ptr<Material> makeMaterial(const std::string& name, Color color,
                                       std::shared_ptr<Texture> texture = nullptr);

// The decorative surroundings under root; returns the sets (one is shown per level).
std::vector<GameObject*> buildSurroundings(World& world, GameObject& root);

class HudView;

// The canvas with the HUD and panels, each handed to the controller; the HUD's component.
HudView& buildHud(World& world, Game& game);

// The HUD's texts in two languages and the language switch over them (after buildHud).
void buildLanguages(World& world, Game& game);

}  // namespace tb::content
