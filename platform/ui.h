// The UI tree: rectangles under a canvas (1080 x 1920 reference, origin at the bottom left),
// with images, texts, buttons, video surfaces and 3D model views. UI objects are ordinary scene
// objects.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/event.h"
#include "platform/gestures.h"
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

// A 2D affine map of the canvas plane: p -> (a x + c y + tx, b x + d y + ty). Each UI element
// has one, from its layout rectangle to the canvas; drawing and tap tests both use it.
struct Affine2 {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    Vec2 applyLinear(Vec2 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
    // This map after `inner`.
    Affine2 operator*(const Affine2& inner) const {
        return {a * inner.a + c * inner.b,        b * inner.a + d * inner.b,
                a * inner.c + c * inner.d,        b * inner.c + d * inner.d,
                a * inner.tx + c * inner.ty + tx, b * inner.tx + d * inner.ty + ty};
    }
    float determinant() const { return a * d - b * c; }
    // Nothing when the map squashes the plane onto a line (a card turned edge-on).
    std::optional<Affine2> inverse() const;

    // The linear part (a, b, c, d) about the fixed point `centre`.
    static Affine2 about(Vec2 centre, float a, float b, float c, float d) {
        float tx = centre.x - (a * centre.x + c * centre.y);
        float ty = centre.y - (b * centre.x + d * centre.y);
        return {a, b, c, d, tx, ty};
    }
};

// Marks the root of a UI tree. Canvases draw over the 3D scene, in sortOrder.
class Canvas : public Component {
  public:
    static constexpr float kReferenceWidth = 1080.0f;
    static constexpr float kReferenceHeight = 1920.0f;
    int sortOrder = 0;
};

// Marks an element (a full-screen HUD) whose children keep clear of the screen's safe-area
// insets: its rectangle is its layout's less the insets, so what is anchored to an edge follows
// that edge inside the safe area while backdrops beside it still reach the screen's edges.
class SafeArea : public Component {};

// Layout of one UI element inside its parent's rectangle: anchors (fractions of the parent),
// a pivot (fraction of its own size), a position of the pivot relative to the anchors,
// and a size added to the anchors' span.
//
// The element's Transform then places it as 3D objects are placed: its local position (x, y)
// moves the pivot further, in the parent's units; the 2x2 part of its local rotation and its
// scale act about the pivot (a turn about y narrows it to an edge, since x shrinks by the
// cosine; a turn about x narrows it vertically; a turn about z rotates it); and all of it goes
// through the parent's map. Transform::position() of an element is its pivot's canvas point.
class RectTransform : public Component {
  public:
    // Seen by GameObject::addComponent: the object's Transform speaks canvas points.
    static constexpr bool kPlacesOnCanvas = true;

    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{};
    Vec2 sizeDelta{100, 100};

    // Rectangle in the parent's layout units (the canvas's, at the top), local position
    // included, before the element's rotation and scale.
    Rect rect() const;
    // The map from rect()'s units to the canvas: the element's own turn and scale about its
    // pivot, then every parent's.
    Affine2 toCanvas() const;
    // Bounding box on the canvas of the four mapped corners.
    Rect screenRect() const;

    // The pivot's canvas point (z: the local z, which the UI ignores), and the local position
    // that puts the pivot at a canvas point (kept as it is when the parent is squashed flat).
    Vec3 canvasPosition() const;
    void setCanvasPosition(Vec3 canvasPoint);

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
    Event<> onClick;
    // Scale pulse on press, read by the renderer.
    float pressedScale = 0.95f;
    // Taps land within at least this size (canvas units) about the button's centre, so a small
    // round button still has a target a thumb can hit; the drawing keeps its own size.
    float minTapSize = 0;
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

// Marks the button the platform's back gesture presses (a panel's close or decline, a mode's
// way home). A back press taps the topmost such button a tap at its centre would reach.
class BackButton : public Component {};

// 3D things inside the UI (a gift box on a panel, the boxes of a skin list): the meshes of
// its plain child objects (not UI elements), drawn with their own materials and textures in
// its rectangle, in the panel's draw order, over what is painted before it. A small camera of
// its own looks along +z at `focus` from `distance`; `turn` (Euler degrees) turns the whole
// model about the focus. The children's poses are read relative to this object, so ordinary
// tweens turn and move them.
class ModelView : public Component {
  public:
    Vec3 focus{};
    float distance = 5.0f;
    float fieldOfView = 30.0f;  // vertical, degrees, across the element's height
    Vec3 turn{};
    // The way the light travels in the view's space (x right, y up, z away from the camera):
    // by default from the upper left, in front.
    Vec3 lightDirection{0.4f, -0.6f, 0.7f};
};

namespace ui {

// The canvas for a drawable of this many pixels: 1080 units across when the screen is narrower
// than 9:16 (taller), 1920 units high when it is wider, so 9:16 itself is the reference size.
// Insets are the safe area's in the same pixels; they come back in canvas units.
CanvasShape canvasShapeFor(int pixelWidth, int pixelHeight, float insetLeft = 0,
                           float insetRight = 0, float insetTop = 0, float insetBottom = 0);

// One shown UI element as the walker meets it: its rectangle in layout units and the map to
// the canvas. Painting and tap tests both take their elements from walk().
struct Element {
    GameObject* object = nullptr;
    const RectTransform* layout = nullptr;
    Rect rect;         // rect() of the element
    Affine2 toCanvas;  // what the rectangle and its children's maps go through
    // The canvas point mapped back into the rectangle, grown to `minSize` about its centre
    // when smaller. A squashed element (narrower than kMinTapThickness on the canvas) takes no
    // taps.
    bool contains(Vec2 canvasPoint, float minSize = 0) const;
};
// Canvas units below which a turned element is too thin to tap.
constexpr float kMinTapThickness = 0.5f;

// Visits every shown element of every shown canvas in draw order (canvasesInDrawOrder, then
// parents before children, earlier siblings first). Plain objects pass their parent's map on;
// a canvas without a RectTransform starts again from the full canvas. When `pressed` is given,
// that button and its subtree are shrunk to its pressedScale about its centre (the renderer's
// look of a held button; taps never pass it).
void walk(World& world, const std::function<void(const Element&)>& visit,
          const Button* pressed = nullptr);
// The walk paints the pictures of the elements it meets that are painted on first use
// (Texture::paint). This does it for every shown element now, without visiting: the windowed
// run calls it on the scene's build thread, so the first frame finds its pictures painted.
void paintShownPictures(World& world);

// Topmost tap target under a canvas point: an interactable button, or a shown panel that
// blocks input (then nullptr is returned for the button). Draw order: later siblings and
// children above earlier ones, canvases by sortOrder.
struct HitResult {
    GameObject* object = nullptr;  // what took the tap (button or blocking panel)
    Button* button = nullptr;      // set when an interactable button took it
};
HitResult hitTest(World& world, Vec2 canvasPoint);
// The back button a back press would tap now (the last in draw order whose centre a tap
// reaches), or null: then nothing of the game's is open and the platform's own back applies.
Button* backTarget(World& world);
// Queues a tap on backTarget() as a finger would tap it; false when there is none.
bool pressBack(World& world);

// Keys over the UI. The buttons a key can reach are the interactable ones a tap at their
// centre would reach (so a shown panel that blocks input keeps to its own), in reading order:
// rows from the top, each from the left.
std::vector<Button*> focusOrder(World& world);
// A shown element blocks input (a panel is open).
bool panelShown(World& world);
// The keys move the focus ring now rather than the block: a panel is open, or Tab took the
// board's buttons.
bool keysOnButtons(World& world);
// The button the ring is on (the first in order when the one it was on is gone), or null
// when the ring is not drawn.
Button* focusedButton(World& world);
// What a key does: moves the ring (Left/Right and Tab go through the order, Up/Down to the
// nearest button of the row above or below, all wrapping round), presses the focused button,
// closes the panel on top with its back button, or, on the board, tips the block.
void pressKey(World& world, Key key);

// The shown canvases bottom first: by sortOrder, ties in tree order of the roots. Canvases
// inside a canvas are drawn inline with it. The renderer draws in this order, so taps and
// pixels agree.
std::vector<Canvas*> canvasesInDrawOrder(World& world);

// Building elements, for the game's HUD and panels and the kits' screens alike: their files
// say `using namespace tb::ui::builders;`.
namespace builders {

// Anchors of a parent as fractions: where an element's reference point sits.
constexpr Vec2 kTop{0.5f, 1.0f}, kBottom{0.5f, 0.0f}, kCentre{0.5f, 0.5f};
constexpr Vec2 kTopLeft{0.0f, 1.0f}, kTopRight{1.0f, 1.0f};
constexpr Vec2 kBottomLeft{0.0f, 0.0f}, kBottomRight{1.0f, 0.0f}, kLeft{0.0f, 0.5f};

// A UI element anchored at one point of its parent, its centre at `position` from there.
GameObject& element(World& world, const std::string& name, GameObject* parent, Vec2 anchor,
                    Vec2 position, Vec2 size);
// A UI element filling its parent's rectangle.
GameObject& fullScreen(World& world, const std::string& name, GameObject* parent);
Image& image(GameObject& o, Color color, float radius = 0);
Image& panel(World& world, const std::string& name, GameObject* parent, Vec2 anchor, Vec2 position,
             Vec2 size, Color color, float radius = 0);
Text& label(World& world, const std::string& name, GameObject* parent, Vec2 anchor, Vec2 position,
            Vec2 size, const std::string& text, float fontSize, Color color, bool bold = false,
            TextAlign align = TextAlign::Center);
// A bold text filling its parent's rectangle, named "Caption".
Text& caption(World& world, GameObject& parent, const std::string& text, float fontSize,
              Color color = Color::white());

}  // namespace builders
}  // namespace ui

}  // namespace tb
