// UI rectangles on the 1080 x 1920 canvas, the one map each element is drawn and tapped
// through, which element a tap reaches, and pictures painted when first shown.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/scene.h"
#include "platform/tween.h"
#include "platform/ui.h"

namespace tb {
namespace {

void expectRect(const Rect& got, const Rect& want) {
    EXPECT_NEAR(got.x, want.x, 1e-3f);
    EXPECT_NEAR(got.y, want.y, 1e-3f);
    EXPECT_NEAR(got.width, want.width, 1e-3f);
    EXPECT_NEAR(got.height, want.height, 1e-3f);
}

void expectPoint(Vec3 got, Vec2 want) {
    EXPECT_NEAR(got.x, want.x, 1e-3f);
    EXPECT_NEAR(got.y, want.y, 1e-3f);
}

void expectPoint(Vec2 got, Vec2 want) {
    EXPECT_NEAR(got.x, want.x, 1e-3f);
    EXPECT_NEAR(got.y, want.y, 1e-3f);
}

class UiTest : public ::testing::Test {
  protected:
    GameObject& canvas(const std::string& name, int sortOrder = 0) {
        GameObject& o = world.createObject(name);
        o.addComponent<Canvas>().sortOrder = sortOrder;
        return o;
    }
    RectTransform& rectOn(GameObject& o, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 position,
                          Vec2 sizeDelta) {
        auto& rt = o.addComponent<RectTransform>();
        rt.anchorMin = anchorMin;
        rt.anchorMax = anchorMax;
        rt.pivot = pivot;
        rt.anchoredPosition = position;
        rt.sizeDelta = sizeDelta;
        return rt;
    }
    // An element at (x, y) from its parent's bottom-left corner, w x h.
    GameObject& at(const std::string& name, GameObject& parent, float x, float y, float w,
                   float h) {
        GameObject& o = world.createObject(name, &parent);
        rectOn(o, {0, 0}, {0, 0}, {0, 0}, {x, y}, {w, h});
        return o;
    }
    GameObject& button(const std::string& name, GameObject& parent, float x, float y, float w,
                       float h, bool interactable = true) {
        GameObject& o = at(name, parent, x, y, w, h);
        o.addComponent<Image>();
        o.addComponent<Button>().interactable = interactable;
        return o;
    }
    // Moves the pivot to the element's centre, keeping its rectangle: turns and scales then
    // act about the centre.
    GameObject& aboutCentre(GameObject& o) {
        auto* rt = o.getComponent<RectTransform>();
        rt->anchoredPosition = rt->anchoredPosition + rt->sizeDelta * 0.5f;
        rt->pivot = {.5f, .5f};
        return o;
    }
    GameObject& panel(const std::string& name, GameObject& parent, float x, float y, float w,
                      float h) {
        GameObject& o = at(name, parent, x, y, w, h);
        o.addComponent<Image>().blocksInput = true;
        return o;
    }
    // "name" for a button, "name (swallowed)" for a blocking panel, "" for nothing.
    std::string tap(float x, float y) {
        ui::HitResult hit = ui::hitTest(world, {x, y});
        if (!hit.object) return "";
        if (hit.button) {
            EXPECT_EQ(hit.button, hit.object->getComponent<Button>());
            return hit.object->name();
        }
        return hit.object->name() + " (swallowed)";
    }

    World world;
};

struct LayoutCase {
    const char* what;
    Vec2 anchorMin, anchorMax, pivot, position, sizeDelta;
    Rect expected;
};

TEST_F(UiTest, LayoutInTheCanvas) {
    const LayoutCase cases[] = {
        {"centred defaults",
         {.5f, .5f},
         {.5f, .5f},
         {.5f, .5f},
         {0, 0},
         {100, 100},
         {490, 910, 100, 100}},
        {"bottom-left corner", {0, 0}, {0, 0}, {0, 0}, {10, 20}, {200, 50}, {10, 20, 200, 50}},
        {"top-right corner", {1, 1}, {1, 1}, {1, 1}, {-10, -20}, {200, 100}, {870, 1800, 200, 100}},
        {"centre anchor, top-left pivot",
         {.5f, .5f},
         {.5f, .5f},
         {0, 1},
         {0, 0},
         {200, 100},
         {540, 860, 200, 100}},
        {"stretched", {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0}, {0, 0, 1080, 1920}},
        {"stretched with margins",
         {0, 0},
         {1, 1},
         {.5f, .5f},
         {0, 0},
         {-100, -200},
         {50, 100, 980, 1720}},
        {"stretched and moved",
         {0, 0},
         {1, 1},
         {.5f, .5f},
         {30, -40},
         {0, 0},
         {30, -40, 1080, 1920}},
        {"top bar", {0, 1}, {1, 1}, {.5f, 1}, {0, 0}, {0, 150}, {0, 1770, 1080, 150}},
        {"partial stretch, corner pivot",
         {.25f, 0},
         {.75f, 1},
         {0, 0},
         {10, 10},
         {20, -20},
         {280, 10, 560, 1900}},
    };
    GameObject& root = canvas("Canvas");
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.what);
        GameObject& o = world.createObject(c.what, &root);
        RectTransform& rt = rectOn(o, c.anchorMin, c.anchorMax, c.pivot, c.position, c.sizeDelta);
        expectRect(rt.rect(), c.expected);
        expectRect(rt.screenRect(), c.expected);  // no scales anywhere
    }
}

TEST_F(UiTest, NestedLayoutUsesTheNearestRectAncestor) {
    GameObject& root = canvas("Canvas");
    GameObject& panelObj = world.createObject("Panel", &root);
    RectTransform& panelRt =
        rectOn(panelObj, {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 100}, {600, 800});
    GameObject& corner = world.createObject("Corner", &panelObj);
    RectTransform& cornerRt = rectOn(corner, {1, 0}, {1, 0}, {1, 0}, {-20, 20}, {100, 50});
    // A plain object in between passes its parent's rectangle through.
    GameObject& group = world.createObject("Group", &panelObj);
    GameObject& deep = world.createObject("Deep", &group);
    RectTransform& deepRt = rectOn(deep, {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {-40, -40});
    // Outside any canvas the full canvas is the parent too.
    GameObject& loose = world.createObject("Loose");
    RectTransform& looseRt = rectOn(loose, {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {100, 100});
    // A canvas with its own rectangle lays its children out in it.
    GameObject& framed = canvas("Framed");
    rectOn(framed, {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {-80, -80});
    GameObject& inner = world.createObject("Inner", &framed);
    RectTransform& innerRt = rectOn(inner, {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0});

    expectRect(panelRt.rect(), {240, 660, 600, 800});
    expectRect(cornerRt.rect(), {720, 680, 100, 50});
    expectRect(deepRt.rect(), {260, 680, 560, 760});
    expectRect(looseRt.rect(), {490, 910, 100, 100});
    expectRect(innerRt.rect(), {40, 40, 1000, 1840});

    // Not on an object yet: the full canvas is its parent.
    RectTransform detached;
    detached.anchorMin = {0, 0};
    detached.pivot = {0, 0};
    expectRect(detached.rect(), {0, 0, 640, 1060});

    // Layout follows later changes of the parent.
    panelRt.anchoredPosition = {0, 0};
    expectRect(cornerRt.rect(), {720, 580, 100, 50});
}

TEST_F(UiTest, ScalesShrinkAboutThePivotAndCarryChildren) {
    GameObject& root = canvas("Canvas");
    GameObject& panelObj = world.createObject("Panel", &root);
    RectTransform& panelRt =
        rectOn(panelObj, {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 100}, {600, 800});
    GameObject& corner = world.createObject("Corner", &panelObj);
    RectTransform& cornerRt = rectOn(corner, {1, 0}, {1, 0}, {1, 0}, {-20, 20}, {100, 50});

    panelObj.transform().setLocalScale({0.5f, 0.5f, 1});
    // The panel shrinks about its pivot (540, 1060); the child moves toward it and shrinks.
    expectRect(panelRt.rect(), {240, 660, 600, 800});
    expectRect(panelRt.screenRect(), {390, 860, 300, 400});
    expectRect(cornerRt.rect(), {720, 680, 100, 50});
    expectRect(cornerRt.screenRect(), {630, 870, 50, 25});

    // The child's own scale about its own pivot (its bottom-right corner), then the panel's.
    corner.transform().setLocalScale({2, 2, 1});
    expectRect(cornerRt.screenRect(), {580, 870, 100, 50});

    // A mirroring scale still gives a rectangle with its corner at the bottom left.
    panelObj.transform().setLocalScale({-1, 1, 1});
    corner.transform().setLocalScale({1, 1, 1});
    expectRect(cornerRt.screenRect(), {260, 680, 100, 50});
}

TEST_F(UiTest, TapsReachTheTopmostTarget) {
    GameObject& root = canvas("Main");
    button("B1", root, 100, 100, 300, 300);
    button("B2", root, 200, 200, 300, 300);            // drawn after B1: above it
    button("Off", root, 300, 300, 100, 100, false);    // above B2 but takes no taps
    button("OffPanel", root, 450, 450, 40, 40, false)  // non-interactable, yet blocking
        .getComponent<Image>()
        ->blocksInput = true;

    button("Under", root, 100, 600, 300, 300);
    GameObject& cover = panel("Cover", root, 0, 550, 1080, 500);  // covers Under
    button("OnCover", cover, 600, 50, 200, 200);                  // at (600, 600), above Cover

    button("Visible", root, 100, 1150, 200, 200);
    panel("Hidden", root, 0, 1100, 1080, 300).hide();

    GameObject& group = world.createObject("Group", &root);  // no rectangle of its own
    button("InGroup", group, 700, 1150, 200, 200);
    world.createObject("NoRect", &root).addComponent<Button>();  // nowhere to be tapped

    GameObject& shrunk = at("Shrunk", root, 0, 1500, 1080, 400);  // pivot at its corner
    shrunk.transform().setLocalScale({0.5f, 0.5f, 1});
    GameObject& small = world.createObject("Small", &shrunk);
    rectOn(small, {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0});
    small.addComponent<Button>();

    struct TapCase {
        const char* what;
        Vec2 point;
        const char* expected;
    } cases[] = {
        {"only B1 here", {150, 150}, "B1"},
        {"the later sibling is on top", {250, 250}, "B2"},
        {"edges belong to the rectangle", {500, 500}, "B2"},
        {"a non-interactable button lets the tap through", {350, 350}, "B2"},
        {"a non-interactable button on a blocking image swallows",
         {470, 470},
         "OffPanel (swallowed)"},
        {"a panel swallows what it covers", {150, 650}, "Cover (swallowed)"},
        {"a button on the panel takes it", {650, 650}, "OnCover"},
        {"the panel around its button", {900, 650}, "Cover (swallowed)"},
        {"a hidden panel blocks nothing", {150, 1200}, "Visible"},
        {"children of a plain object count", {750, 1200}, "InGroup"},
        {"inside the shrunk button", {100, 1550}, "Small"},
        {"where the button was before shrinking", {800, 1800}, ""},
        {"nothing there", {1000, 50}, ""},
        {"off the canvas", {-10, -10}, ""},
    };
    for (const TapCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(tap(c.point.x, c.point.y), c.expected);
    }
}

TEST_F(UiTest, CanvasesStackBySortOrderThenRootOrder) {
    auto fullButton = [&](GameObject& parent, const std::string& name) {
        GameObject& o = world.createObject(name, &parent);
        rectOn(o, {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0});
        o.addComponent<Button>();
    };
    GameObject& a = canvas("CanvasA", 1);
    fullButton(a, "A");
    GameObject& b = canvas("CanvasB", 0);
    fullButton(b, "B");
    // A canvas below an ordinary root still counts.
    GameObject& holder = world.createObject("Holder");
    GameObject& c = world.createObject("CanvasC", &holder);
    c.addComponent<Canvas>().sortOrder = 1;
    fullButton(c, "C");
    // Buttons outside any canvas are not drawn and take nothing.
    GameObject& loose = world.createObject("Loose");
    rectOn(loose, {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0});
    loose.addComponent<Button>();

    std::vector<std::string> order;
    for (Canvas* canvas : ui::canvasesInDrawOrder(world))
        order.push_back(canvas->gameObject().name());
    EXPECT_EQ(order, (std::vector<std::string>{"CanvasB", "CanvasA", "CanvasC"}));

    EXPECT_EQ(tap(540, 960), "C");  // ties go to the later root
    holder.hide();
    EXPECT_EQ(tap(540, 960), "A");
    a.getComponent<Canvas>()->sortOrder = -1;
    EXPECT_EQ(tap(540, 960), "B");
    b.hide();
    a.hide();
    EXPECT_EQ(tap(540, 960), "");
}

// Each case poses a panel (600 x 800 about its centre (540, 960)) and a card on it (200 x 100,
// its centre pivot at (640, 1160)), then reads where the card lands on the canvas.
TEST_F(UiTest, OneMapFromParentPivotPositionTurnAndScale) {
    struct Pose {
        Vec3 position{}, turn{}, scale{1, 1, 1};
    };
    struct Case {
        const char* what;
        Pose panel, card;
        Rect box;          // the card's bounding box on the canvas
        Vec2 position;     // Transform::position() of the card: its pivot on the canvas
        Vec2 bottomRight;  // where the card's own bottom-right corner is drawn
    } cases[] = {
        {"unposed", {}, {}, {540, 1110, 200, 100}, {640, 1160}, {740, 1110}},
        {"a turn about y narrows x by the cosine",
         {},
         {{}, {0, 60, 0}},
         {590, 1110, 100, 100},
         {640, 1160},
         {690, 1110}},
        {"a turn about x narrows y",
         {},
         {{}, {60, 0, 0}},
         {540, 1135, 200, 50},
         {640, 1160},
         {740, 1135}},
        {"a turn about z rotates anticlockwise",
         {},
         {{}, {0, 0, 90}},
         {590, 1060, 100, 200},
         {640, 1160},
         {690, 1260}},
        {"scale about the pivot",
         {},
         {{}, {}, {2, 2, 1}},
         {440, 1060, 400, 200},
         {640, 1160},
         {840, 1060}},
        {"local position moves the pivot",
         {},
         {{30, -40, 0}},
         {570, 1070, 200, 100},
         {670, 1120},
         {770, 1070}},
        {"the parent's scale carries the card toward its pivot",
         {{}, {}, {0.5f, 0.5f, 1}},
         {},
         {540, 1035, 100, 50},
         {590, 1060},
         {640, 1035}},
        {"the parent's turn about z carries the card round",
         {{}, {0, 0, 90}},
         {},
         {290, 960, 100, 200},
         {340, 1060},
         {390, 1160}},
        {"the parent's turn about y narrows the card and its offset",
         {{}, {0, 60, 0}},
         {},
         {540, 1110, 100, 100},
         {590, 1160},
         {640, 1110}},
        {"all of it nested",
         {{0, 100, 0}, {}, {0.5f, 0.5f, 1}},
         {{-100, 0, 0}, {0, 0, 90}},
         {515, 1110, 50, 100},
         {540, 1160},
         {565, 1210}},
    };
    GameObject& root = canvas("Canvas");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameObject& panelObj = world.createObject("Panel", &root);
        rectOn(panelObj, {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {600, 800});
        GameObject& card = world.createObject("Card", &panelObj);
        RectTransform& rt =
            rectOn(card, {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {100, 200}, {200, 100});
        for (auto [o, pose] : {std::pair{&panelObj, c.panel}, std::pair{&card, c.card}}) {
            o->transform().setLocalPosition(pose.position);
            o->transform().setLocalEulerAngles(pose.turn);
            o->transform().setLocalScale(pose.scale);
        }
        expectRect(rt.screenRect(), c.box);
        expectPoint(card.transform().position(), c.position);
        Rect r = rt.rect();
        expectPoint(rt.toCanvas().apply({r.x + r.width, r.y}), c.bottomRight);
        world.destroy(panelObj);
    }
}

TEST_F(UiTest, TapsGoThroughTheSameMap) {
    GameObject& root = canvas("Canvas");
    // A card 400 wide at the centre of a blocking backdrop, turned almost edge-on about y.
    GameObject& backdrop = panel("Backdrop", root, 0, 0, 1080, 1920);
    GameObject& card = aboutCentre(button("Card", backdrop, 340, 860, 400, 200));
    card.transform().setLocalEulerAngles({0, 89, 0});  // about 7 units wide
    // Edge-on exactly, over a button: it takes nothing and blocks nothing.
    button("Below", root, 440, 1400, 200, 200);
    aboutCentre(panel("EdgeOn", root, 340, 1400, 400, 200))
        .transform()
        .setLocalEulerAngles({0, 90, 0});
    // A square turned 45 degrees about z: a diamond about (540, 400).
    aboutCentre(button("Diamond", root, 440, 300, 200, 200))
        .transform()
        .setLocalEulerAngles({0, 0, 45});
    // A child rides on its turned parent.
    GameObject& turned = at("Turned", root, 100, 1600, 200, 100);
    turned.transform().setLocalEulerAngles({0, 0, 90});  // about its corner (100, 1600)
    button("Rider", turned, 150, 0, 50, 100);            // now at x 0..100, y 1750..1800

    struct TapCase {
        const char* what;
        Vec2 point;
        const char* expected;
    } cases[] = {
        {"the narrowed card's centre", {540, 960}, "Card"},
        {"where its edge was before the turn", {730, 960}, "Backdrop (swallowed)"},
        {"just beside its narrowed edge", {545, 960}, "Backdrop (swallowed)"},
        {"an edge-on panel lets taps through", {540, 1500}, "Below"},
        {"the diamond's middle", {540, 400}, "Diamond"},
        {"inside the diamond, outside the square", {540, 535}, "Diamond"},
        {"inside the square, outside the diamond", {450, 310}, "Backdrop (swallowed)"},
        {"the rider where its parent carried it", {50, 1775}, "Rider"},
        {"where the rider would be unturned", {275, 1650}, "Backdrop (swallowed)"},
    };
    for (const TapCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(tap(c.point.x, c.point.y), c.expected);
    }
}

// A card flip as the game plays it: a relative turn of 180 degrees about y narrows the card to
// an edge and widens it again, and at the edge it takes no taps.
TEST_F(UiTest, AFlipNarrowsToAnEdgeAndBack) {
    GameObject& root = canvas("Canvas");
    GameObject& card = aboutCentre(button("Card", root, 340, 860, 400, 200));
    RectTransform& rt = *card.getComponent<RectTransform>();
    tween::rotateLocalBy(card.transform(), {0, 180, 0}, 1.0f).setEase(Ease::Linear);
    struct Step {
        int frames;     // frames of 1/60 s since the last step
        float width;    // drawn width: 400 |cos(angle)|
        bool tappable;  // at the card's centre
    } steps[] = {
        {15, 400 * std::cos(45 * kDegToRad), true},
        {15, 0, false},  // edge-on
        {15, 400 * std::cos(45 * kDegToRad), true},
        {20, 400, true},  // over: a full card again (seen from the back)
    };
    for (const Step& s : steps) {
        for (int i = 0; i < s.frames; ++i) world.frame(1.0 / 60);
        SCOPED_TRACE(world.time());
        EXPECT_NEAR(rt.screenRect().width, s.width, 0.5f);
        EXPECT_NEAR(rt.screenRect().height, 200, 1e-3f);
        EXPECT_EQ(tap(540, 960), s.tappable ? "Card" : "");
    }
}

// Point in a convex quad by the signs of the edge cross products: how a painter's four mapped
// corners cover the canvas, worked out apart from the inverse map the tap test uses.
bool insideQuad(const Vec2 (&q)[4], Vec2 p) {
    bool pos = false, neg = false;
    for (int i = 0; i < 4; ++i) {
        Vec2 a = q[i], b = q[(i + 1) % 4];
        float cr = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
        pos = pos || cr > 0;
        neg = neg || cr < 0;
        if (cr == 0) return false;
    }
    return !(pos && neg);
}

TEST_F(UiTest, DrawingAndTapsComeFromTheSameWalker) {
    GameObject& back = canvas("Back", -1);
    panel("Sheet", back, 0, 0, 1080, 1920);
    GameObject& root = canvas("Front", 0);
    GameObject& card = button("Card", root, 200, 300, 500, 300);
    card.transform().setLocalEulerAngles({0, 50, 20});
    card.transform().setLocalScale({1.2f, 0.8f, 1});
    GameObject& badge = button("Badge", card, 400, 200, 150, 150);
    badge.transform().setLocalEulerAngles({30, 0, -35});
    GameObject& plain = world.createObject("Plain", &root);  // passes the map on
    GameObject& flip = panel("Flip", plain, 500, 900, 400, 500);
    flip.transform().setLocalEulerAngles({0, 140, 0});  // past edge-on: mirrored, still there
    button("OnFlip", flip, 50, 50, 150, 150);
    button("Hidden", root, 0, 0, 1080, 1920).hide();

    // The walk meets the elements in draw order, each with its own element's map.
    std::vector<std::string> order;
    std::vector<ui::Element> drawn;
    ui::walk(world, [&](const ui::Element& e) {
        order.push_back(e.object->name());
        drawn.push_back(e);
        Affine2 m = e.layout->toCanvas();
        EXPECT_NEAR(m.a, e.toCanvas.a, 1e-5f);
        EXPECT_NEAR(m.c, e.toCanvas.c, 1e-5f);
        EXPECT_NEAR(m.tx, e.toCanvas.tx, 1e-2f);
        EXPECT_NEAR(m.ty, e.toCanvas.ty, 1e-2f);
    });
    EXPECT_EQ(order, (std::vector<std::string>{"Sheet", "Card", "Badge", "Flip", "OnFlip"}));

    // Over a grid of the canvas: the topmost drawn quad that holds the point is what the tap
    // reaches (Sheet swallows, being a blocking panel).
    int checked = 0;
    for (float y = 3.7f; y < 1920; y += 23) {
        for (float x = 2.3f; x < 1080; x += 23) {
            std::string top;
            for (const ui::Element& e : drawn) {
                const Rect& r = e.rect;
                Vec2 q[4] = {e.toCanvas.apply({r.x, r.y}), e.toCanvas.apply({r.x + r.width, r.y}),
                             e.toCanvas.apply({r.x + r.width, r.y + r.height}),
                             e.toCanvas.apply({r.x, r.y + r.height})};
                if (!insideQuad(q, {x, y})) continue;
                bool isButton = e.object->getComponent<Button>() != nullptr;
                top = isButton ? e.object->name() : e.object->name() + " (swallowed)";
            }
            ASSERT_EQ(tap(x, y), top) << "at " << x << ", " << y;
            checked += top != "Sheet (swallowed)";
        }
    }
    EXPECT_GT(checked, 300);  // the grid crossed the posed elements, not only the sheet

    // A held button and its subtree are drawn shrunk about its centre; taps never see it.
    Button* held = card.getComponent<Button>();
    held->pressedScale = 0.5f;
    Vec2 centre{}, badgeCorner{}, badgeHeld{};
    ui::walk(world, [&](const ui::Element& e) {
        if (e.object == &card) centre = e.toCanvas.apply(e.rect.center());
        if (e.object == &badge) badgeCorner = e.toCanvas.apply({e.rect.x, e.rect.y});
    });
    ui::walk(
        world,
        [&](const ui::Element& e) {
            if (e.object == &card) expectPoint(e.toCanvas.apply(e.rect.center()), centre);
            if (e.object == &badge) badgeHeld = e.toCanvas.apply({e.rect.x, e.rect.y});
        },
        held);
    expectPoint(badgeHeld, centre + (badgeCorner - centre) * 0.5f);
}

TEST_F(UiTest, MoveTweensAndReparentingSpeakCanvasPoints) {
    GameObject& root = canvas("Canvas");
    // The counter sits in a shrunk, turned corner group; the icon in a scaled panel elsewhere.
    GameObject& corner = at("Corner", root, 700, 1600, 300, 200);
    corner.transform().setLocalScale({0.6f, 0.6f, 1});
    corner.transform().setLocalEulerAngles({0, 0, 15});
    GameObject& counter = world.createObject("Counter", &corner);
    rectOn(counter, {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {40, 10}, {90, 90});
    GameObject& reward = at("Reward", root, 200, 400, 600, 600);
    reward.transform().setLocalScale({1.5f, 1.5f, 1});
    GameObject& icon = world.createObject("Icon", &reward);
    RectTransform& iconRt = rectOn(icon, {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {-50, 80}, {60, 60});

    Vec3 start = icon.transform().position();
    Vec3 target = counter.transform().position();
    Vec2 counterCentre = counter.getComponent<RectTransform>()->screenRect().center();
    expectPoint(target, counterCentre);

    bool done = false;
    tween::moveTo(icon.transform(), target, 0.5f).setEase(Ease::Linear).onComplete([&] {
        done = true;
    });
    for (int i = 0; i < 15; ++i) world.frame(1.0 / 60);  // 0.25 s: half way, in a line
    // (15 frames of whole microseconds are a hair past 0.25 s.)
    Vec2 half = iconRt.screenRect().center();
    EXPECT_NEAR(half.x, (start.x + target.x) * 0.5f, 0.05f);
    EXPECT_NEAR(half.y, (start.y + target.y) * 0.5f, 0.05f);
    for (int i = 0; i < 20 && !done; ++i) world.frame(1.0 / 60);
    ASSERT_TRUE(done);
    expectPoint(icon.transform().position(), {target.x, target.y});
    expectPoint(iconRt.screenRect().center(), counterCentre);  // drawn on the counter
    EXPECT_EQ(tap(counterCentre.x, counterCentre.y), "");      // neither takes taps

    // Moving the counter's parent moves its position; a second flight still lands on it.
    corner.transform().setLocalPosition({-200, -300, 0});
    Vec3 moved = counter.transform().position();
    EXPECT_GT(std::fabs(moved.x - target.x) + std::fabs(moved.y - target.y), 100.0f);
    tween::moveTo(icon.transform(), moved, 0.3f);
    for (int i = 0; i < 30; ++i) world.frame(1.0 / 60);
    expectPoint(iconRt.screenRect().center(),
                counter.getComponent<RectTransform>()->screenRect().center());

    // Reparenting keeps the canvas point; a translate moves it by canvas units.
    Vec3 before = icon.transform().position();
    icon.setParent(&corner);
    expectPoint(icon.transform().position(), {before.x, before.y});
    icon.transform().translate({10, -20, 0});
    expectPoint(icon.transform().position(), {before.x + 10, before.y - 20});

    // Under a parent squashed flat there is no point to solve for: the offset stays put.
    reward.transform().setLocalScale({0, 1, 1});
    GameObject& flat = world.createObject("Flat", &reward);
    rectOn(flat, {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {10, 10});
    flat.transform().setPosition({100, 100, 0});
    EXPECT_EQ(flat.transform().localPosition(), Vec3(0, 0, 0));
}

TEST_F(UiTest, PicturesMadeToBePaintedGetTheirPixelsWhenFirstShown) {
    int paints = 0;
    auto painted = [&paints](const char* name) {
        return std::make_shared<Texture>(name, 2, 3, [&paints](Texture& t) {
            ++paints;
            t.setPixel(1, 2, Color(1, 0, 0, 0.5f));
        });
    };
    GameObject& root = canvas("Canvas");
    GameObject& shown = at("Shown", root, 0, 0, 100, 100);
    shown.addComponent<Image>().texture = painted("shown");
    GameObject& panel = at("Panel", root, 0, 0, 500, 500);
    GameObject& inPanel = at("InPanel", panel, 0, 0, 100, 100);
    inPanel.addComponent<Image>().texture = painted("inPanel");
    panel.hide();
    auto later = painted("later");

    Texture& a = *shown.getComponent<Image>()->texture;
    Texture& b = *inPanel.getComponent<Image>()->texture;
    EXPECT_FALSE(a.painted());
    EXPECT_TRUE(a.pixels.empty());
    EXPECT_FALSE(later->painted());
    const std::uint64_t before = a.version;

    // The scene's build paints what shows at once; hidden subtrees wait.
    ui::paintShownPictures(world);
    EXPECT_TRUE(a.painted());
    EXPECT_FALSE(b.painted());
    EXPECT_EQ(paints, 1);
    // Filled as a texture made at once: white, then the painter's pixels; a new version, so
    // an upload tried while it was empty is made again.
    ASSERT_EQ(a.pixels.size(), 2u * 3u * 4u);
    EXPECT_EQ(a.pixels[0], 255);
    const std::size_t red = (2 * 2 + 1) * 4;  // (1, 2)
    EXPECT_EQ(a.pixels[red], 255);
    EXPECT_EQ(a.pixels[red + 1], 0);
    EXPECT_EQ(a.pixels[red + 3], 128);
    EXPECT_GT(a.version, before);

    // Opening the panel, or a picture set on a shown element later: the next walk paints it.
    panel.show();
    shown.getComponent<Image>()->texture = later;
    int visited = 0;
    ui::walk(world, [&](const ui::Element&) { ++visited; });
    EXPECT_EQ(visited, 3);
    EXPECT_TRUE(b.painted());
    EXPECT_TRUE(later->painted());
    EXPECT_EQ(paints, 3);

    // Once painted, walks (drawing, taps) leave the pixels alone.
    const std::uint64_t version = b.version;
    ui::walk(world, [](const ui::Element&) {});
    tap(10, 10);
    EXPECT_EQ(paints, 3);
    EXPECT_EQ(b.version, version);
}

// The canvas takes the screen's shape: 1080 across on tall screens, 1920 high on wide ones,
// exactly the reference at 9:16; the insets come back in canvas units.
TEST(CanvasShape, FollowsTheScreensShape) {
    struct Case {
        const char* what;
        int w, h;
        float width, height;
    } cases[] = {
        {"9:16 at the reference", 1080, 1920, 1080, 1920},
        {"9:16 at half", 540, 960, 1080, 1920},
        {"9:16 within a pixel's rounding", 1170, 2079, 1080, 1920},
        {"a tall phone grows in height", 1170, 2532, 1080, 2337.23f},
        {"a wide window grows in width", 1280, 720, 3413.33f, 1920},
        {"a square", 800, 800, 1920, 1920},
        {"no screen keeps the reference", 0, 0, 1080, 1920},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CanvasShape s = ui::canvasShapeFor(c.w, c.h);
        EXPECT_NEAR(s.width, c.width, 0.05f);
        EXPECT_NEAR(s.height, c.height, 0.05f);
    }
    // 1170 pixels across carry 1080 units: 47 pixels of notch are 43.4 units.
    CanvasShape s = ui::canvasShapeFor(1170, 2532, 0, 0, 141, 102);
    EXPECT_NEAR(s.safeTop, 141 * 1080.0f / 1170, 1e-3f);
    EXPECT_NEAR(s.safeBottom, 102 * 1080.0f / 1170, 1e-3f);
    EXPECT_EQ(s.safeLeft, 0);
    EXPECT_EQ(ui::canvasShapeFor(1170, 2532, -5, NAN, 0, 0).safeLeft, 0);
}

// On a taller screen, edge-anchored elements follow their edge, centred panels stay centred at
// their size, full-screen backdrops cover it all; a SafeArea element keeps its children inside
// the insets; taps meet the same places.
TEST_F(UiTest, ATallerCanvasMovesEdgesAndKeepsPanelsCentred) {
    CanvasShape shape;
    shape.height = 2340;
    shape.safeTop = 120;
    shape.safeBottom = 60;
    world.setCanvasShape(shape);
    GameObject& c = canvas("Canvas");
    GameObject& backdrop = world.createObject("Backdrop", &c);
    backdrop.addComponent<RectTransform>().stretch();
    GameObject& hud = world.createObject("HUD", &c);
    hud.addComponent<RectTransform>().stretch();
    hud.addComponent<SafeArea>();
    GameObject& top = world.createObject("Top", &hud);
    rectOn(top, {0, 1}, {0, 1}, {.5f, .5f}, {110, -130}, {120, 120});
    GameObject& bottom = world.createObject("Bottom", &hud);
    rectOn(bottom, {1, 0}, {1, 0}, {.5f, .5f}, {-140, 190}, {150, 150});
    GameObject& centred = world.createObject("Panel", &backdrop);
    rectOn(centred, {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {900, 1200});

    expectRect(backdrop.getComponent<RectTransform>()->rect(), {0, 0, 1080, 2340});
    expectRect(hud.getComponent<RectTransform>()->rect(), {0, 60, 1080, 2160});
    expectRect(top.getComponent<RectTransform>()->rect(), {50, 2340 - 120 - 130 - 60, 120, 120});
    expectRect(bottom.getComponent<RectTransform>()->rect(),
               {1080 - 140 - 75, 60 + 190 - 75, 150, 150});
    expectRect(centred.getComponent<RectTransform>()->rect(), {90, 1170 - 600, 900, 1200});

    top.addComponent<Image>();
    top.addComponent<Button>();
    EXPECT_EQ(tap(110, 2340 - 120 - 130), "Top");
    EXPECT_EQ(tap(110, 1920 - 130), "");  // where it sat on the reference canvas

    // At the reference shape nothing moves.
    world.setCanvasShape({});
    expectRect(top.getComponent<RectTransform>()->rect(), {50, 1920 - 130 - 60, 120, 120});
}

// A small button takes taps over its minimum tap size about its centre, and no further; a
// button drawn above it still wins where they overlap.
TEST_F(UiTest, SmallButtonsTakeTapsOverTheirMinimumSize) {
    GameObject& c = canvas("Canvas");
    GameObject& small = button("Small", c, 100, 100, 120, 120);
    small.getComponent<Button>()->minTapSize = 144;
    EXPECT_EQ(tap(160, 160), "Small");
    EXPECT_EQ(tap(89, 160), "Small");   // 11 units left of its drawing
    EXPECT_EQ(tap(87, 160), "");        // past the 144-unit target
    EXPECT_EQ(tap(160, 231), "Small");  // above
    EXPECT_EQ(tap(160, 233), "");
    // A neighbour drawn before it keeps its own drawing; the gap goes to the small one.
    button("Before", c, 270, 100, 120, 120);  // 270..390, drawn before Wide
    GameObject& wide = button("Wide", c, 400, 100, 120, 120);
    wide.getComponent<Button>()->minTapSize = 144;  // its target: 388..532
    EXPECT_EQ(tap(222, 160), "Small");              // beside its drawing, inside its target
    EXPECT_EQ(tap(245, 160), "");                   // nobody's
    EXPECT_EQ(tap(395, 160), "Wide");               // beside its drawing
    EXPECT_EQ(tap(389, 160), "Before");  // the earlier one's drawing, inside Wide's target
    // A panel drawn over a small button's surroundings keeps its taps.
    panel("Cover", c, 0, 0, 95, 300);
    EXPECT_EQ(tap(90, 160), "Cover (swallowed)");
    EXPECT_EQ(tap(100, 160), "Small");
}

// A back press taps the topmost back button a tap can reach: a panel's close over the HUD's
// way home; none when only covered ones are shown, or none is shown at all.
TEST_F(UiTest, BackPressesTheTopmostReachableBackButton) {
    GameObject& c = canvas("Canvas");
    GameObject& home = button("Home", c, 10, 1700, 120, 120);
    home.addComponent<BackButton>();
    button("Sound", c, 200, 1700, 120, 120);
    EXPECT_EQ(ui::backTarget(world), home.getComponent<Button>());

    GameObject& dim = panel("Dim", c, 0, 0, 1080, 1920);
    EXPECT_EQ(ui::backTarget(world), nullptr) << "the dim covers the way home";
    GameObject& close = button("Close", dim, 800, 1300, 100, 100);
    close.addComponent<BackButton>();
    int closed = 0;
    close.getComponent<Button>()->onClick.add([&] {
        ++closed;
        dim.hide();
    });
    EXPECT_EQ(ui::backTarget(world), close.getComponent<Button>());
    ASSERT_TRUE(ui::pressBack(world));
    world.frame(0.02);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(ui::backTarget(world), home.getComponent<Button>());

    home.getComponent<Button>()->interactable = false;
    EXPECT_EQ(ui::backTarget(world), nullptr);
    EXPECT_FALSE(ui::pressBack(world));
}

// Keys over the UI: on the board the arrows tip the block; a panel takes them for its own
// buttons in reading order (rows from the top, each from the left), Up and Down go to the
// nearest button of the next row, Enter presses what the ring is on, and Escape closes the
// panel; Tab gives the arrows to the board's buttons until Escape or a tap.
struct SwipeLog : Component {
    std::vector<SwipeDirection> seen;
    void onPhysicsStep() override {
        if (world().gestures().hasGesture()) seen.push_back(world().gestures().swipeDirection());
    }
};

TEST_F(UiTest, KeysMoveTheRingOverTheOpenPanelInReadingOrder) {
    auto& swipes = world.createObject("Block").addComponent<SwipeLog>();
    GameObject& c = canvas("Canvas");
    button("Sound", c, 900, 1700, 120, 120);
    auto focusedName = [&] {
        Button* b = ui::focusedButton(world);
        return b ? b->gameObject().name() : std::string();
    };
    auto key = [&](Key k) {
        world.input().key(k);
        world.frame(0.02);
    };

    key(Key::Right);
    EXPECT_EQ(focusedName(), "") << "no panel: the arrows tip the block";
    EXPECT_EQ(swipes.seen, std::vector<SwipeDirection>{SwipeDirection::Right});

    GameObject& dim = panel("Dim", c, 0, 0, 1080, 1920);
    // Added out of order: the ring goes by where the buttons stand.
    button("Close", dim, 900, 1500, 100, 100).addComponent<BackButton>();
    button("Right", dim, 700, 900, 200, 120);
    button("Left", dim, 200, 900, 200, 120);
    button("Wide", dim, 200, 600, 700, 140);
    button("Off", dim, 200, 300, 200, 120, false);
    int pressed = 0, closed = 0;
    world.find("Wide")->getComponent<Button>()->onClick.add([&] { ++pressed; });
    world.find("Close")->getComponent<Button>()->onClick.add([&] {
        ++closed;
        dim.hide();
    });
    std::vector<std::string> order;
    for (Button* b : ui::focusOrder(world)) order.push_back(b->gameObject().name());
    EXPECT_EQ(order, (std::vector<std::string>{"Close", "Left", "Right", "Wide"}))
        << "the covered HUD button and the one that takes no taps are left out";

    EXPECT_EQ(focusedName(), "") << "no ring before a key";
    key(Key::Down);
    EXPECT_EQ(focusedName(), "Close") << "the first key shows the ring where it stands";
    key(Key::Down);
    EXPECT_EQ(focusedName(), "Right") << "the nearest across in the row below";
    key(Key::Left);
    EXPECT_EQ(focusedName(), "Left");
    key(Key::Down);
    EXPECT_EQ(focusedName(), "Wide");
    key(Key::Tab);
    EXPECT_EQ(focusedName(), "Close") << "wraps round";
    key(Key::BackTab);
    EXPECT_EQ(focusedName(), "Wide");
    key(Key::Up);
    key(Key::Down);
    key(Key::Press);
    EXPECT_EQ(pressed, 1);
    EXPECT_EQ(swipes.seen.size(), 1u) << "over a panel no key tips the block";

    key(Key::Back);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(focusedName(), "") << "back on the board the ring goes";

    // Tab on the board: the arrows move the ring over the HUD until Escape.
    key(Key::Tab);
    EXPECT_EQ(focusedName(), "Sound");
    EXPECT_TRUE(ui::keysOnButtons(world));
    key(Key::Back);
    EXPECT_FALSE(ui::keysOnButtons(world));
    EXPECT_EQ(focusedName(), "");
    // And a tap puts it away too.
    key(Key::Tab);
    world.input().tap({5, 5});
    world.frame(0.02);
    EXPECT_EQ(focusedName(), "");
}

}  // namespace
}  // namespace tb
