// The UI tree: rectangles under a canvas (1080 x 1920 reference, origin at the bottom left),
// with images, texts, buttons and video surfaces. UI objects are ordinary scene objects.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/event.h"
#include "platform/graphics.h"
#include "platform/math.h"
#include "platform/scene.h"

namespace tb {

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;  // x, y: bottom-left corner
    bool contains(Vec2 p) const {
        return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height;
    }
    Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
};

// Marks the root of a UI tree. Canvases draw over the 3D scene, in sortOrder.
class Canvas : public Component {
  public:
    static constexpr float kReferenceWidth = 1080.0f;
    static constexpr float kReferenceHeight = 1920.0f;
    int sortOrder = 0;
};

// Layout of one UI element inside its parent's rectangle: anchors (fractions of the parent),
// a pivot (fraction of its own size), a position of the pivot relative to the anchors,
// and a size added to the anchors' span.
class RectTransform : public Component {
  public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{};
    Vec2 sizeDelta{100, 100};

    // Rectangle in canvas units, before the object's scale.
    Rect rect() const;
    // Rectangle with the scales of the object and its parents applied about the pivot.
    Rect screenRect() const;

    // Helpers for layout code.
    void setAnchors(Vec2 min, Vec2 max) { anchorMin = min, anchorMax = max; }
    void stretch() {
        anchorMin = {0, 0}, anchorMax = {1, 1}, sizeDelta = {0, 0}, anchoredPosition = {};
    }
};

class Image : public Component {
  public:
    Color color = Color::white();
    std::shared_ptr<Texture> texture;  // none: a flat colour
    float cornerRadius = 0;            // canvas units
    bool blocksInput = false;          // a panel: swallows taps beneath it while shown
    float fillAmount = 1.0f;           // horizontal fill from the left (progress bars)
};

enum class TextAlign { Left, Center, Right };

class Text : public Component {
  public:
    std::string text;
    float fontSize = 48;  // canvas units
    Color color = Color::black();
    TextAlign align = TextAlign::Center;
    bool bold = false;
};

// Taps on the element's rectangle call the listeners while interactable.
class Button : public Component {
  public:
    bool interactable = true;
    Event onClick;
    // Scale pulse on press, read by the renderer.
    float pressedScale = 0.95f;
};

// A surface that shows a video file. The game sets the path; the frontend's player decodes it
// into `picture` while the surface is shown and playing (without a player: a placeholder).
class VideoSurface : public Component {
  public:
    std::string path;
    bool playing = false;
    bool loop = true;
    std::shared_ptr<Texture> picture;  // the frame now due; none before the first or on failure
};

namespace ui {
// Topmost tap target under a canvas point: an interactable button, or a shown panel that
// blocks input (then nullptr is returned for the button). Draw order: later siblings and
// children above earlier ones, canvases by sortOrder.
struct HitResult {
    GameObject* object = nullptr;  // what took the tap (button or blocking panel)
    Button* button = nullptr;      // set when an interactable button took it
};
HitResult hitTest(World& world, Vec2 canvasPoint);
// The shown canvases bottom first: by sortOrder, ties in tree order of the roots. Canvases
// inside a canvas are drawn inline with it. The renderer draws in this order, so taps and
// pixels agree.
std::vector<Canvas*> canvasesInDrawOrder(World& world);
}  // namespace ui

}  // namespace tb
