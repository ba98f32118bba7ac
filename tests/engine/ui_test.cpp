// UI rectangles on the 1080 x 1920 canvas and which element a tap reaches.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/scene.h"
#include "platform/ui.h"

namespace tb {
namespace {

void expectRect(const Rect& got, const Rect& want) {
    EXPECT_NEAR(got.x, want.x, 1e-3f);
    EXPECT_NEAR(got.y, want.y, 1e-3f);
    EXPECT_NEAR(got.width, want.width, 1e-3f);
    EXPECT_NEAR(got.height, want.height, 1e-3f);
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

}  // namespace
}  // namespace tb
