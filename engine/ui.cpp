// Layout of UI rectangles on the canvas and which element a tap reaches.
#include "platform/ui.h"

#include <algorithm>
#include <vector>

namespace tb {
namespace {

constexpr Rect kCanvasRect{0, 0, Canvas::kReferenceWidth, Canvas::kReferenceHeight};

// Maps unscaled layout coordinates to the screen (canvas units): each axis p -> k * p + b.
// Built from the scales of an element and its RectTransform ancestors about their pivots.
struct ScreenMap {
    float kx = 1, ky = 1, bx = 0, by = 0;
    Vec2 apply(Vec2 p) const { return {kx * p.x + bx, ky * p.y + by}; }
    Rect apply(const Rect& r) const {
        Vec2 a = apply(Vec2{r.x, r.y});
        Vec2 b = apply(Vec2{r.x + r.width, r.y + r.height});
        // A negative scale mirrors the rectangle; keep x, y at the bottom-left corner.
        float x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
        return {x0, y0, std::max(a.x, b.x) - x0, std::max(a.y, b.y) - y0};
    }
};

struct Layout {
    Rect rect = kCanvasRect;  // before scales
    ScreenMap map;            // what this element's rectangle and its children's go through
};

// The RectTransform this element is laid out in; null means the full canvas. A canvas without
// a RectTransform of its own is the full canvas for everything beneath it.
const RectTransform* parentRectTransform(const GameObject& object) {
    for (const GameObject* p = object.parent(); p; p = p->parent()) {
        if (const auto* rt = p->getComponent<RectTransform>()) return rt;
        if (p->getComponent<Canvas>()) return nullptr;
    }
    return nullptr;
}

Layout place(const RectTransform& rt, const Layout& parent) {
    const Rect& p = parent.rect;
    Vec2 boxMin{p.x + rt.anchorMin.x * p.width, p.y + rt.anchorMin.y * p.height};
    Vec2 boxMax{p.x + rt.anchorMax.x * p.width, p.y + rt.anchorMax.y * p.height};
    Vec2 size{boxMax.x - boxMin.x + rt.sizeDelta.x, boxMax.y - boxMin.y + rt.sizeDelta.y};
    Vec2 reference{boxMin.x + (boxMax.x - boxMin.x) * rt.pivot.x,
                   boxMin.y + (boxMax.y - boxMin.y) * rt.pivot.y};
    Vec2 pivotPoint = reference + rt.anchoredPosition;

    Layout out;
    out.rect = {pivotPoint.x - rt.pivot.x * size.x, pivotPoint.y - rt.pivot.y * size.y, size.x,
                size.y};
    // Own scale about the own pivot, then the parent's map: p -> parent(pivot + s * (p - pivot)).
    Vec3 s = rt.attached() ? rt.transform().localScale() : Vec3{1, 1, 1};
    const ScreenMap& pm = parent.map;
    out.map.kx = pm.kx * s.x;
    out.map.ky = pm.ky * s.y;
    out.map.bx = pm.kx * (pivotPoint.x - s.x * pivotPoint.x) + pm.bx;
    out.map.by = pm.ky * (pivotPoint.y - s.y * pivotPoint.y) + pm.by;
    return out;
}

Layout layoutOf(const RectTransform& rt);

// What the element's parent lays its children out in.
Layout parentLayout(const GameObject& object) {
    const RectTransform* parent = parentRectTransform(object);
    return parent ? layoutOf(*parent) : Layout{};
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

// Walks one canvas in draw order (parents before children, earlier siblings first) and keeps
// the last tap target whose rectangle holds the point: that is the topmost.
void hitWalk(GameObject& object, const Layout& parent, Vec2 point, ui::HitResult& top) {
    if (!object.shownInTree()) return;
    Layout inner = parent;
    if (const auto* rt = object.getComponent<RectTransform>()) {
        inner = place(*rt, parent);
        if (inner.map.apply(inner.rect).contains(point)) {
            Button* button = nullptr;
            for (Button* b : object.getComponents<Button>())
                if (b->interactable) {
                    button = b;
                    break;
                }
            bool blocks = false;
            for (Image* image : object.getComponents<Image>())
                blocks = blocks || image->blocksInput;
            if (button)
                top = {&object, button};
            else if (blocks)
                top = {&object, nullptr};
        }
    } else if (object.getComponent<Canvas>()) {
        inner = Layout{};
    }
    for (GameObject* child : object.children()) hitWalk(*child, inner, point, top);
}

}  // namespace

Rect RectTransform::rect() const {
    return layoutOf(*this).rect;
}

Rect RectTransform::screenRect() const {
    Layout l = layoutOf(*this);
    return l.map.apply(l.rect);
}

namespace ui {

std::vector<Canvas*> canvasesInDrawOrder(World& world) {
    std::vector<Canvas*> canvases;
    for (GameObject* root : world.roots()) findCanvases(*root, canvases);
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortOrder < b->sortOrder; });
    return canvases;
}

HitResult hitTest(World& world, Vec2 canvasPoint) {
    HitResult top;
    for (Canvas* canvas : canvasesInDrawOrder(world)) {
        GameObject& object = canvas->gameObject();
        hitWalk(object, parentLayout(object), canvasPoint, top);
    }
    return top;
}

}  // namespace ui
}  // namespace tb
