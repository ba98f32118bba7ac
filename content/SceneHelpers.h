// Small scene components of the main scene's own (the black screen's fade, a spinning star) and
// the UI helpers every HUD and panel file builds its elements with.
#pragma once

#include <memory>
#include <string>

#include "platform/coinfly.h"
#include "platform/graphics.h"
#include "platform/math.h"
#include "platform/scene.h"
#include "platform/sequence.h"
#include "platform/ui.h"

namespace tb::content {

// The level load shows the black screen; this fades it out and hides it again, so each load
// starts from black.
class BlackScreenFade : public Component {
  public:
    float hold = 0.1f;   // seconds fully black
    float fade = 0.35f;  // seconds to clear

    void onShow() override;
};

// Turns its object about the world's up axis, for collectibles that should catch the eye.
// The turn runs as a sequence that waits frame by frame, so the world counts as busy and an
// idle desktop loop keeps drawing it instead of sleeping with the stars frozen.
class Spin : public Component {
  public:
    float degreesPerSecond = 90.0f;
    // Rests when the player asks for reduced motion (the gold coins). A star keeps turning: its
    // trigger turns with it, so when the block touches it is the rules' business.
    bool restsWithReducedMotion = false;

    void onStart() override;

  private:
    Sequence turn();
};

// ---- The UI kit of the HUD and the panels ----

inline const Color kInk = Color(0.16f, 0.2f, 0.3f);
inline const Color kPaper = Color(1, 1, 1, 0.9f);
inline const Color kCard = Color(0.99f, 0.98f, 0.95f, 1);
inline const Color kDim = Color(0.05f, 0.07f, 0.12f, 0.6f);
inline const Color kRed = Color(0.92f, 0.3f, 0.3f);
inline const Color kGold = Color(1.0f, 0.78f, 0.2f);
inline const Color kDeepGold = Color(0.8f, 0.42f, 0.0f);
inline const Color kBlue = Color(0.3f, 0.6f, 0.95f);
inline const Color kGreen = Color(0.35f, 0.75f, 0.4f);
inline const Color kPurple = Color(0.6f, 0.4f, 0.95f);
inline const Color kGrey = Color(0.62f, 0.65f, 0.7f);

// The smallest tap target (canvas units): 48 CSS pixels on a 360-pixel-wide phone, whose canvas
// is 1080 units across.
constexpr float kMinThumbTarget = 144.0f;

// The anchors and element builders the kits' screens share (platform/ui.h).
using namespace ui::builders;

// A reward's flight to its counter with reduced motion: the same icons, a third of the way
// out and a third of the time, so the counter's own timing (which the rules keep) is not
// waited on by anything long.
void shortenFlight(CoinFly& fly);

// A pill-shaped button with a caption.
Button& button(World& world, const std::string& name, GameObject* parent, Vec2 anchor,
               Vec2 position, Vec2 size, Color color, const std::string& text, float fontSize);
// A round button showing an icon instead of a caption.
Button& iconButton(World& world, const std::string& name, GameObject* parent, Vec2 anchor,
                   Vec2 position, float diameter, Color color,
                   const std::shared_ptr<Texture>& icon);
// A slash over a round button, telling that its feature is switched off.
GameObject& lockMark(World& world, const std::string& name, GameObject& over, float diameter);
// A white five-pointed star on a gold disc.
void starBadge(World& world, GameObject& disc, float size);
// A textured picture (an icon tinted by `color`).
Image& picture(World& world, const std::string& name, GameObject* parent, Vec2 anchor,
               Vec2 position, Vec2 size, const std::shared_ptr<Texture>& texture,
               Color color = Color::white());

}  // namespace tb::content
