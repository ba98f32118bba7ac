// The gold scene's UI kit: element helpers, its colours, its icons (coin, gear, home, podium)
// and the panels' build functions, each in its own file.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/graphics.h"
#include "platform/math.h"
#include "platform/scene.h"
#include "platform/ui.h"

class GameControl;
class LoadExamples;

namespace tb::content::gold {

inline const Color kInk = Color(0.16f, 0.2f, 0.3f);
inline const Color kPaper = Color(1, 1, 1, 0.92f);
inline const Color kDim = Color(0.05f, 0.07f, 0.12f, 0.62f);
inline const Color kGold = Color(1.0f, 0.78f, 0.2f);
inline const Color kDeepGold = Color(0.78f, 0.45f, 0.05f);
inline const Color kBlue = Color(0.3f, 0.6f, 0.95f);
inline const Color kGreen = Color(0.35f, 0.75f, 0.4f);
inline const Color kPurple = Color(0.6f, 0.4f, 0.95f);

constexpr Vec2 kTop{0.5f, 1.0f}, kBottom{0.5f, 0.0f}, kCentre{0.5f, 0.5f};
constexpr Vec2 kTopLeft{0.0f, 1.0f}, kTopRight{1.0f, 1.0f};
constexpr Vec2 kBottomLeft{0.0f, 0.0f}, kBottomRight{1.0f, 0.0f}, kLeft{0.0f, 0.5f};

struct GoldArt {
    std::shared_ptr<Texture> coin;    // a gold coin, in colour
    std::shared_ptr<Texture> gear;    // white
    std::shared_ptr<Texture> home;    // white
    std::shared_ptr<Texture> podium;  // white
    std::shared_ptr<Texture> rays;    // soft light rays, white
    std::shared_ptr<Mesh> coinMesh;   // a coin on its edge, facing -z, for the board
};
const GoldArt& goldArt();

GameObject& element(World& world, const std::string& name, GameObject* parent, Vec2 anchor,
                    Vec2 position, Vec2 size);
GameObject& fullScreen(World& world, const std::string& name, GameObject* parent);
Image& image(GameObject& o, Color color, float radius = 0);
Image& panel(World& world, const std::string& name, GameObject* parent, Vec2 anchor, Vec2 position,
             Vec2 size, Color color, float radius = 0);
Image& picture(World& world, const std::string& name, GameObject* parent, Vec2 anchor,
               Vec2 position, Vec2 size, const std::shared_ptr<Texture>& texture,
               Color color = Color::white());
Text& label(World& world, const std::string& name, GameObject* parent, Vec2 anchor, Vec2 position,
            Vec2 size, const std::string& text, float fontSize, Color color, bool bold = false);
Button& button(World& world, const std::string& name, GameObject* parent, Vec2 anchor,
               Vec2 position, Vec2 size, Color color, const std::string& text, float fontSize);
Button& iconButton(World& world, const std::string& name, GameObject* parent, Vec2 anchor,
                   Vec2 position, float diameter, Color color,
                   const std::shared_ptr<Texture>& icon);
GameObject& lockMark(World& world, const std::string& name, GameObject& over, float diameter);

// The panels of the gold scene, assigned to the controller's fields.
// The HUD; returns the gold counter's coin, where the coins of a pass land.
Transform& buildGoldHud(World& world, GameObject& canvas, GameControl& control,
                        LoadExamples& scenes);
// The pass panel with its two effects and the coin-fly effect towards `goldIcon`.
void buildGoldPassPanel(World& world, GameObject& canvas, GameControl& control,
                        Transform& goldIcon);
void buildGoldRatePanel(World& world, GameObject& canvas, GameControl& control);
// The main screen's way into the gold mode, on its HUD.
void buildGoldModeButton(World& world, GameObject& hud);
// Last, so it covers everything while a level is put on the board.
void buildGoldBlackScreen(World& world, GameObject& canvas, GameControl& control);

// A celebration effect of the pass panel: each time it is shown, rays turn and grow behind the
// card and a ring of coins bursts out and fades.
class CoinBurst : public Component {
  public:
    Image* rays = nullptr;
    std::vector<Image*> coins;
    float seconds = 1.2f;

    void onShow() override;
};

}  // namespace tb::content::gold
