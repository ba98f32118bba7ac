// Layout of UI elements on the canvas, their maps to it, and the walker that painting and taps
// share.
#include "platform/ui.h"

#include "platform/gestures.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace tb {
namespace {

constexpr Rect kCanvasRect{0, 0, Canvas::kReferenceWidth, Canvas::kReferenceHeight};

struct Layout {
    Rect rect = kCanvasRect;  // in the units its map takes (the whole canvas at the top)
    Affine2 map;              // what this element's rectangle and its children's go through
    Vec2 pivotPoint{};        // the pivot, in the rectangle's units
};

// The RectTransform this element is laid out in; null means the full canvas. A canvas without
// a RectTransform of its own is the full canvas for everything beneath it.
// The whole canvas of the world's screen.
Layout canvasLayout(const World& world) {
    Layout l;
    const CanvasShape& shape = world.canvasShape();
    if (shape.width > 0 && shape.height > 0 && std::isfinite(shape.width) &&
        std::isfinite(shape.height))
        l.rect = {0, 0, shape.width, shape.height};
    return l;
}

// A rectangle less the screen's safe-area insets (never below nothing).
Rect insetBySafeArea(const Rect& r, const CanvasShape& shape) {
    auto fine = [](float v) { return std::isfinite(v) && v > 0 ? v : 0.0f; };
    float l = fine(shape.safeLeft), rt = fine(shape.safeRight);
    float t = fine(shape.safeTop), b = fine(shape.safeBottom);
    Rect out = r;
    out.x += l;
    out.y += b;
    out.width = std::max(0.0f, r.width - l - rt);
    out.height = std::max(0.0f, r.height - t - b);
    return out;
}

const RectTransform* parentRectTransform(const GameObject& object) {
    for (const GameObject* p = object.parent(); p; p = p->parent()) {
        if (const auto* rt = p->getComponent<RectTransform>()) return rt;
        if (p->getComponent<Canvas>()) return nullptr;
    }
    return nullptr;
}

// Where the anchors put the pivot inside the parent's rectangle, and the element's size.
void anchorPlace(const RectTransform& rt, const Rect& p, Vec2& pivotPoint, Vec2& size) {
    Vec2 boxMin{p.x + rt.anchorMin.x * p.width, p.y + rt.anchorMin.y * p.height};
    Vec2 boxMax{p.x + rt.anchorMax.x * p.width, p.y + rt.anchorMax.y * p.height};
    size = {boxMax.x - boxMin.x + rt.sizeDelta.x, boxMax.y - boxMin.y + rt.sizeDelta.y};
    pivotPoint = Vec2{boxMin.x + (boxMax.x - boxMin.x) * rt.pivot.x,
                      boxMin.y + (boxMax.y - boxMin.y) * rt.pivot.y} +
                 rt.anchoredPosition;
}

// The element's own turn and scale about its pivot: the 2x2 part of the local rotation matrix
// times the scale, as Mat4::trs builds its columns.
Affine2 localMap(const Transform& t, Vec2 pivotPoint) {
    Quat r = t.localRotation();
    Vec3 s = t.localScale();
    float xx = r.x * r.x, yy = r.y * r.y, zz = r.z * r.z;
    float xy = r.x * r.y, wz = r.w * r.z;
    float r00 = 1 - 2 * (yy + zz), r10 = 2 * (xy + wz);
    float r01 = 2 * (xy - wz), r11 = 1 - 2 * (xx + zz);
    return Affine2::about(pivotPoint, r00 * s.x, r10 * s.x, r01 * s.y, r11 * s.y);
}

Layout place(const RectTransform& rt, const Layout& parent) {
    Vec2 pivotPoint, size;
    anchorPlace(rt, parent.rect, pivotPoint, size);
    Layout out;
    out.map = parent.map;
    if (rt.attached()) {
        const Transform& t = rt.transform();
        Vec3 lp = t.localPosition();
        pivotPoint = pivotPoint + Vec2{lp.x, lp.y};
        out.map = parent.map * localMap(t, pivotPoint);
    }
    out.pivotPoint = pivotPoint;
    out.rect = {pivotPoint.x - rt.pivot.x * size.x, pivotPoint.y - rt.pivot.y * size.y, size.x,
                size.y};
    if (rt.attached() && rt.gameObject().getComponent<SafeArea>())
        out.rect = insetBySafeArea(out.rect, rt.gameObject().world().canvasShape());
    return out;
}

Layout layoutOf(const RectTransform& rt);

// What the element's parent lays its children out in.
Layout parentLayout(const GameObject& object) {
    const RectTransform* parent = parentRectTransform(object);
    return parent ? layoutOf(*parent) : canvasLayout(object.world());
}

// A RectTransform not on any object yet lays out in the full canvas.
Layout layoutOf(const RectTransform& rt) {
    return place(rt, rt.attached() ? parentLayout(rt.gameObject()) : Layout{});
}

void findCanvases(GameObject& object, std::vector<Canvas*>& out) {
    if (!object.shownInTree()) return;
    if (auto* canvas = object.getComponent<Canvas>()) {
        out.push_back(canvas);  // a canvas inside it draws inline, in its tree order
        return;
    }
    for (GameObject* child : object.children()) findCanvases(*child, out);
}

// One canvas's subtree in draw order, each element placed in its parent's layout and map.
void walkTree(GameObject& object, const Layout& parent,
              const std::function<void(const ui::Element&)>& visit, const Button* pressed) {
    if (!object.shown() || object.isDestroyed()) return;
    Layout inner = parent;
    if (const auto* rt = object.getComponent<RectTransform>()) {
        inner = place(*rt, parent);
        if (pressed && &pressed->gameObject() == &object) {
            float k = pressed->pressedScale;
            inner.map = inner.map * Affine2::about(inner.rect.center(), k, 0, 0, k);
        }
        // Pictures painted on first use get their pixels before anything draws them.
        for (const auto& c : object.components())
            if (auto* image = dynamic_cast<Image*>(c.get()); image && image->texture)
                image->texture->paint();
        visit(ui::Element{&object, rt, inner.rect, inner.map});
    } else if (object.getComponent<Canvas>()) {
        inner = canvasLayout(object.world());
    }
    for (GameObject* child : object.children()) walkTree(*child, inner, visit, pressed);
}

}  // namespace

std::optional<Affine2> Affine2::inverse() const {
    float det = determinant();
    // Relative to the map's own size, so a small but square element still inverts.
    float size = std::fabs(a) + std::fabs(b) + std::fabs(c) + std::fabs(d);
    if (!std::isfinite(det) || !(std::fabs(det) > 1e-7f * size * size)) return std::nullopt;
    float inv = 1.0f / det;
    Affine2 o{d * inv, -b * inv, -c * inv, a * inv, 0, 0};
    Vec2 t = o.applyLinear({tx, ty});
    o.tx = -t.x, o.ty = -t.y;
    return o;
}

Rect RectTransform::rect() const {
    return layoutOf(*this).rect;
}

Affine2 RectTransform::toCanvas() const {
    return layoutOf(*this).map;
}

Rect RectTransform::screenRect() const {
    Layout l = layoutOf(*this);
    const Rect& r = l.rect;
    Vec2 corners[4] = {l.map.apply({r.x, r.y}), l.map.apply({r.x + r.width, r.y}),
                       l.map.apply({r.x + r.width, r.y + r.height}),
                       l.map.apply({r.x, r.y + r.height})};
    float x0 = corners[0].x, x1 = x0, y0 = corners[0].y, y1 = y0;
    for (const Vec2& p : corners) {
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

Vec3 RectTransform::canvasPosition() const {
    Layout l = layoutOf(*this);
    Vec2 p = l.map.apply(l.pivotPoint);  // the element's own map keeps its pivot in place
    return {p.x, p.y, attached() ? transform().localPosition().z : 0.0f};
}

void RectTransform::setCanvasPosition(Vec3 canvasPoint) {
    if (!attached()) return;
    Transform& t = transform();
    Vec3 lp = t.localPosition();
    Layout parent = parentLayout(gameObject());
    Vec2 anchored, size;
    anchorPlace(*this, parent.rect, anchored, size);
    if (auto inv = parent.map.inverse()) {
        Vec2 p = inv->apply({canvasPoint.x, canvasPoint.y});
        lp.x = p.x - anchored.x;
        lp.y = p.y - anchored.y;
    }
    lp.z = canvasPoint.z;
    t.setLocalPosition(lp);
}

namespace ui {

bool Element::contains(Vec2 canvasPoint, float minSize) const {
    // The mapped rectangle is a parallelogram with sides u and v; its thickness across each
    // side is its area over that side's length.
    Vec2 u = toCanvas.applyLinear({rect.width, 0});
    Vec2 v = toCanvas.applyLinear({0, rect.height});
    float area = std::fabs(u.x * v.y - u.y * v.x);
    float lu = std::sqrt(u.x * u.x + u.y * u.y), lv = std::sqrt(v.x * v.x + v.y * v.y);
    if (!(area >= kMinTapThickness * lu) || !(area >= kMinTapThickness * lv)) return false;
    auto inv = toCanvas.inverse();
    if (!inv) return false;
    Rect target = rect;
    if (std::isfinite(minSize) && minSize > 0) {
        float gx = std::max(0.0f, minSize - rect.width), gy = std::max(0.0f, minSize - rect.height);
        target = {rect.x - gx * 0.5f, rect.y - gy * 0.5f, rect.width + gx, rect.height + gy};
    }
    return target.contains(inv->apply(canvasPoint));
}

void walk(World& world, const std::function<void(const Element&)>& visit, const Button* pressed) {
    for (Canvas* canvas : canvasesInDrawOrder(world)) {
        GameObject& object = canvas->gameObject();
        walkTree(object, parentLayout(object), visit, pressed);
    }
}

void paintShownPictures(World& world) {
    walk(world, [](const Element&) {});
}

CanvasShape canvasShapeFor(int pixelWidth, int pixelHeight, float insetLeft, float insetRight,
                           float insetTop, float insetBottom) {
    CanvasShape shape;
    if (pixelWidth <= 0 || pixelHeight <= 0) return shape;
    const float w = static_cast<float>(pixelWidth), h = static_cast<float>(pixelHeight);
    // Canvas units per pixel: the reference size fits the screen, and the other side grows.
    float unit = w * Canvas::kReferenceHeight <= h * Canvas::kReferenceWidth
                     ? Canvas::kReferenceWidth / w
                     : Canvas::kReferenceHeight / h;
    shape.width = w * unit;
    shape.height = h * unit;
    // Exactly the reference where the screen is 9:16 within a rounding of its pixels.
    if (std::fabs(shape.width - Canvas::kReferenceWidth) < unit)
        shape.width = Canvas::kReferenceWidth;
    if (std::fabs(shape.height - Canvas::kReferenceHeight) < unit)
        shape.height = Canvas::kReferenceHeight;
    auto in = [unit](float px) { return std::isfinite(px) && px > 0 ? px * unit : 0.0f; };
    shape.safeLeft = in(insetLeft);
    shape.safeRight = in(insetRight);
    shape.safeTop = in(insetTop);
    shape.safeBottom = in(insetBottom);
    return shape;
}

std::vector<Canvas*> canvasesInDrawOrder(World& world) {
    std::vector<Canvas*> canvases;
    for (GameObject* root : world.roots()) findCanvases(*root, canvases);
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortOrder < b->sortOrder; });
    return canvases;
}

HitResult hitTest(World& world, Vec2 canvasPoint) {
    // Every element in draw order; the last one that holds the point is the topmost. A small
    // button's wider tap target takes the point only where no button is drawn there and no
    // panel covers it: it never steals a neighbour's taps or reaches through a panel.
    HitResult top, nearTarget;
    walk(world, [&](const Element& e) {
        Button* button = nullptr;
        for (Button* b : e.object->getComponents<Button>())
            if (b->interactable) {
                button = b;
                break;
            }
        bool blocks = false;
        for (Image* image : e.object->getComponents<Image>()) blocks = blocks || image->blocksInput;
        if (!button && !blocks) return;
        if (e.contains(canvasPoint)) {
            top = {e.object, button};
            nearTarget = {};
        } else if (button && button->minTapSize > 0 &&
                   e.contains(canvasPoint, button->minTapSize)) {
            nearTarget = {e.object, button};
        }
    });
    if (nearTarget.button && !top.button) return nearTarget;
    return top;
}

Button* backTarget(World& world) {
    std::vector<Button*> marked;
    walk(world, [&](const Element& e) {
        if (!e.object->getComponent<BackButton>()) return;
        for (Button* b : e.object->getComponents<Button>())
            if (b->interactable) {
                marked.push_back(b);
                break;
            }
    });
    for (auto it = marked.rbegin(); it != marked.rend(); ++it) {
        const Vec2 at = (*it)->gameObject().getComponent<RectTransform>()->screenRect().center();
        if (hitTest(world, at).button == *it) return *it;
    }
    return nullptr;
}

bool pressBack(World& world) {
    Button* b = backTarget(world);
    if (!b) return false;
    world.input().tap(b->gameObject().getComponent<RectTransform>()->screenRect().center());
    return true;
}

namespace builders {

GameObject& element(World& world, const std::string& name, GameObject* parent, Vec2 anchor,
                    Vec2 position, Vec2 size) {
    auto& o = world.createObject(name, parent);
    auto& rt = o.addComponent<RectTransform>();
    rt.setAnchors(anchor, anchor);
    rt.anchoredPosition = position;
    rt.sizeDelta = size;
    return o;
}

GameObject& fullScreen(World& world, const std::string& name, GameObject* parent) {
    auto& o = world.createObject(name, parent);
    o.addComponent<RectTransform>().stretch();
    return o;
}

Image& image(GameObject& o, Color color, float radius) {
    auto& i = o.addComponent<Image>();
    i.color = color;
    i.cornerRadius = radius;
    return i;
}

Image& panel(World& world, const std::string& name, GameObject* parent, Vec2 anchor, Vec2 position,
             Vec2 size, Color color, float radius) {
    return image(element(world, name, parent, anchor, position, size), color, radius);
}

Text& label(World& world, const std::string& name, GameObject* parent, Vec2 anchor, Vec2 position,
            Vec2 size, const std::string& text, float fontSize, Color color, bool bold,
            TextAlign align) {
    auto& t = element(world, name, parent, anchor, position, size).addComponent<Text>();
    t.text = text;
    t.fontSize = fontSize;
    t.color = color;
    t.bold = bold;
    t.align = align;
    return t;
}

Text& caption(World& world, GameObject& parent, const std::string& text, float fontSize,
              Color color) {
    auto& t = fullScreen(world, "Caption", &parent).addComponent<Text>();
    t.text = text;
    t.fontSize = fontSize;
    t.color = color;
    t.bold = true;
    return t;
}

}  // namespace builders
}  // namespace ui
}  // namespace tb
