// The look the kits' own screens share with the game's panels: a dimmed backdrop, a rounded
// card, bold titles, round buttons, short notices.
#pragma once

#include <functional>
#include <string>

#include "platform/math.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace tb::kitui {

inline const Color kInk = Color(0.16f, 0.2f, 0.3f);
inline const Color kPaper = Color(1, 1, 1, 0.95f);
inline const Color kDim = Color(0.05f, 0.07f, 0.12f, 0.7f);
inline const Color kGreen = Color(0.35f, 0.75f, 0.4f);
inline const Color kBlue = Color(0.3f, 0.6f, 0.95f);
inline const Color kRed = Color(0.92f, 0.3f, 0.3f);
inline const Color kGold = Color(1.0f, 0.78f, 0.2f);

// The anchors and element builders the game's panels share (platform/ui.h).
using namespace ui::builders;

// Draw order of the kits' canvases: above the game's (0), the ad overlay above the panels.
inline constexpr int kPanelSortOrder = 50;
inline constexpr int kAdSortOrder = 100;

// The kept root a kit draws under: the host it was given, else one of its own, kept too.
GameObject& hostRoot(World& world, GameObject* host, const std::string& ownName);
// A canvas object under the root, hidden until shown.
GameObject& canvas(World& world, GameObject& root, const std::string& name, int sortOrder);

// A rounded button with a caption; the handler is its first listener.
Button& button(World& world, const std::string& name, GameObject* parent, Vec2 anchor,
               Vec2 position, Vec2 size, Color color, const std::string& text, float fontSize,
               std::function<void()> onClick);
// Destroys a kit screen from its own button's handler: inside a frame the engine defers the
// removal; outside one (a handler called directly) the screen is hidden now and removed on the
// next frame, so the button is not freed under its own listener.
void destroySoon(GameObject& o);

// A dimmed full-screen backdrop that swallows taps, with a card in the middle.
GameObject& modalCard(World& world, GameObject& parent, Vec2 cardSize);

}  // namespace tb::kitui
