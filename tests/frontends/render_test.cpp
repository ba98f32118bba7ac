// Renders a hand-built world offscreen through the desktop runner and checks the pixels.
#include <gtest/gtest.h>

#include <SDL.h>
#include <stb_image.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "content/ProceduralArt.h"
#include "frontends/desktop/desktop.h"
#include "platform/gestures.h"
#include "platform/graphics.h"
#include "platform/log.h"
#include "platform/scene.h"
#include "platform/ui.h"
#include "tests/support/offscreen_shot.h"
#include "tests/support/temp_dir.h"

namespace tb {
namespace {

constexpr int kW = 540, kH = 960;

using shots::useOffscreenDrivers;

#define SKIP_WITHOUT_GL()                                                           \
    do {                                                                            \
        std::string why;                                                            \
        if (!shots::glContextPossible(&why))                                        \
            GTEST_SKIP() << "no GL context can be made here (" << why               \
                         << "); install libegl-mesa0 libgl1-mesa-dri for llvmpipe"; \
    } while (0)

struct Rgb {
    int r, g, b;
};

// The shared picture, read back here as whole 0-255 channels.
struct Png : shots::Png {
    Rgb at(int x, int y) const {
        const unsigned char* p = pixel(x, y);
        return {p[0], p[1], p[2]};
    }
};

bool near(Rgb a, Color c, int tolerance = 12) {
    return std::abs(a.r - static_cast<int>(c.r * 255 + 0.5f)) <= tolerance &&
           std::abs(a.g - static_cast<int>(c.g * 255 + 0.5f)) <= tolerance &&
           std::abs(a.b - static_cast<int>(c.b * 255 + 0.5f)) <= tolerance;
}

std::string str(Rgb c) {
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) +
           ")";
}

std::shared_ptr<Mesh> cubeMesh() {
    auto m = std::make_shared<Mesh>();
    m->name = "cube";
    const Vec3 n[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const Vec3& f : n) {
        // Two axes across the face.
        Vec3 u = std::fabs(f.y) > 0.5f ? Vec3{1, 0, 0} : Vec3{0, 1, 0};
        Vec3 v = cross(f, u);
        auto base = static_cast<std::uint32_t>(m->vertices.size());
        const float c[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (auto& k : c)
            m->vertices.push_back({f * 0.5f + u * (0.5f * k[0]) + v * (0.5f * k[1]),
                                   f,
                                   {(k[0] + 1) * 0.5f, (k[1] + 1) * 0.5f}});
        for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) m->indices.push_back(base + i);
    }
    return m;
}

// Where a point of the plane z = planeZ lands in the picture, worked out from the camera
// (at z = -10 looking along +z, 60 degree vertical field) independently of the renderer's math.
struct Pixel {
    int x, y;
};
Pixel project(float x, float y, float planeZ, int width = kW, int offsetX = 0,
              float aspect = 1080.0f / 1920.0f) {
    float d = 10.0f + planeZ;
    float t = std::tan(30.0f * kDegToRad);
    float nx = x / (d * t * aspect), ny = y / (d * t);
    return {offsetX + static_cast<int>((nx * 0.5f + 0.5f) * width),
            static_cast<int>((1.0f - (ny * 0.5f + 0.5f)) * kH)};
}

// Canvas units to picture pixels for a 540 x 960 canvas.
Pixel canvasPx(float x, float y, int offsetX = 0) {
    return {offsetX + static_cast<int>(x * 0.5f), static_cast<int>(kH - y * 0.5f)};
}

const Color kSkyTop = Color::rgb8(40, 60, 110);
const Color kSkyBottom = Color::rgb8(150, 160, 170);
const Color kPanel = Color(0.1f, 0.3f, 0.8f, 1);
const Color kBar = Color(0.9f, 0.2f, 0.2f, 1);
const Color kUnder = Color(0.2f, 0.8f, 0.2f, 1);

// Changes the scene after a few frames: what the picture shows must follow.
class Changer : public Component {
  public:
    Material* fade = nullptr;
    std::shared_ptr<Texture> texture;
    Transform* mover = nullptr;
    int frames = 0;
    void onFrame() override {
        ++frames;
        if (mover) mover->setLocalPosition({-3.0f + 0.6f * static_cast<float>(frames), -2.5f, 0});
        if (frames == 3) {
            fade->color = Color(1, 1, 0, 1);
            for (int y = 0; y < texture->height; ++y)
                for (int x = 0; x < texture->width; ++x) texture->setPixel(x, y, Color(0, 1, 0, 1));
            texture->touch();
        }
    }
};

GameObject& uiElement(World& w, GameObject& parent, const char* name, float x, float y, float width,
                      float height) {
    GameObject& o = w.createObject(name, &parent);
    auto& rt = o.addComponent<RectTransform>();
    rt.anchorMin = rt.anchorMax = {0, 0};
    rt.pivot = {0, 0};
    rt.anchoredPosition = {x, y};
    rt.sizeDelta = {width, height};
    return o;
}

// The camera every scene here looks through: 10 units back on -z, looking along +z.
Camera& frontCamera(World& w) {
    GameObject& cam = w.createObject("Camera");
    cam.transform().setLocalPosition({0, 0, -10});
    return cam.addComponent<Camera>();
}

std::unique_ptr<World> buildScene() {
    auto world = std::make_unique<World>();
    World& w = *world;
    w.beginBuild();
    auto& camera = frontCamera(w);  // looking along +z at the cubes' fronts
    camera.background = kSkyTop;
    camera.backgroundBottom = kSkyBottom;

    GameObject& sun = w.createObject("Light");
    // Unturned, the sun shines along +z, onto the cubes' fronts (their -z faces).
    sun.addComponent<Light>();

    auto cube = cubeMesh();
    auto red = std::make_shared<Material>();
    red->color = Color(1, 0, 0, 1);
    red->unlit = true;
    auto white = std::make_shared<Material>();
    auto tex = std::make_shared<Texture>("blue", 2, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) tex->setPixel(x, y, Color(0, 0, 1, 1));
    auto textured = std::make_shared<Material>();
    textured->mainTexture = tex;
    textured->unlit = true;

    auto place = [&](const char* name, Vec3 p, std::shared_ptr<Material> m) -> GameObject& {
        GameObject& o = w.createObject(name);
        o.transform().setLocalPosition(p);
        o.addComponent<MeshRenderer>(cube, std::move(m));
        return o;
    };
    place("Red", {-2, 2, 0}, red);
    place("White", {2, 2, 0}, white);
    place("Textured", {0, 2, 0}, textured);
    GameObject& hidden = place("Hidden", {0, -1, 0}, red);
    hidden.hide();

    GameObject& streak = w.createObject("Streak");
    streak.transform().setLocalPosition({-3.0f, -2.5f, 0});
    auto& trail = streak.addComponent<Trail>();
    trail.time = 5;
    trail.startWidth = trail.endWidth = 0.6f;
    trail.color = Color::white();

    auto& changer = w.createObject("Changer").addComponent<Changer>();
    changer.fade = red.get();
    changer.texture = tex;
    changer.mover = &streak.transform();

    // UI: a canvas drawn first (sortOrder -1) made after the one drawn over it.
    GameObject& hud = w.createObject("Hud");
    hud.addComponent<Canvas>().sortOrder = 0;
    GameObject& under = w.createObject("Under");
    under.addComponent<Canvas>().sortOrder = -1;
    uiElement(w, under, "Green", 60, 40, 500, 200).addComponent<Image>().color = kUnder;

    GameObject& panel = uiElement(w, hud, "Panel", 140, 100, 800, 400);
    auto& img = panel.addComponent<Image>();
    img.color = kPanel;
    img.cornerRadius = 60;
    GameObject& label = uiElement(w, panel, "Label", 0, 200, 800, 200);
    auto& text = label.addComponent<Text>();
    text.text = "Level 12";
    text.fontSize = 90;
    text.color = Color::white();
    text.bold = true;

    auto& bar = uiElement(w, hud, "Bar", 140, 600, 800, 80).addComponent<Image>();
    bar.color = kBar;
    bar.fillAmount = 0.5f;
    GameObject& gone = uiElement(w, hud, "Gone", 140, 800, 200, 200);
    gone.addComponent<Image>().color = kBar;
    gone.hide();
    w.endBuild();
    return world;
}

class RenderTest : public ::testing::TestWithParam<bool> {
  protected:
    // In this test's own folder: two runs of the suite at once must not share pictures.
    std::string shot(const char* name) {
        return dir_.file(std::string(name) + (GetParam() ? "_gles.png" : "_core.png"));
    }
    TempDir dir_{"tipbox-render"};
};

TEST_P(RenderTest, DrawsWhatTheCameraAndCanvasHold) {
    SKIP_WITHOUT_GL();
    auto world = buildScene();
    DesktopOptions o;
    o.gles = GetParam();
    o.frames = 6;
    o.screenshotPath = shot("scene");
    DesktopStats stats;
    ASSERT_EQ(runDesktop(*world, o, &stats), kDesktopOk) << "see the log of the world";
    EXPECT_EQ(stats.frameMs.size(), 6u);
    Png png;
    ASSERT_TRUE(png.load(o.screenshotPath));
    ASSERT_EQ(png.width, kW);
    ASSERT_EQ(png.height, kH);

    // 3D: each cube's front face centre, after the changes made at frame 3.
    Pixel red = project(-2, 2, -0.5f), white = project(2, 2, -0.5f), tex = project(0, 2, -0.5f);
    EXPECT_TRUE(near(png.at(red.x, red.y), Color(1, 1, 0, 1)))
        << "faded cube " << str(png.at(red.x, red.y));
    EXPECT_TRUE(near(png.at(tex.x, tex.y), Color(0, 1, 0, 1)))
        << "re-uploaded texture " << str(png.at(tex.x, tex.y));
    Rgb lit = png.at(white.x, white.y);
    EXPECT_GE(std::min({lit.r, lit.g, lit.b}), 240) << "a lit white face reads white " << str(lit);
    // Between the cubes: the sky, a gradient from top to bottom.
    EXPECT_TRUE(near(png.at(kW / 2, 2), kSkyTop, 16)) << str(png.at(kW / 2, 2));
    Pixel hidden = project(0, -1, -0.5f);
    Rgb there = png.at(hidden.x, hidden.y);
    EXPECT_FALSE(there.r > 200 && there.g < 80) << "a hidden cube is not drawn " << str(there);

    // The trail: a white ribbon along y = -2.5 where the mover passed.
    Pixel ribbon = project(-1.2f, -2.5f, 0);
    EXPECT_GE(png.at(ribbon.x, ribbon.y).r, 200) << "trail " << str(png.at(ribbon.x, ribbon.y));

    // UI: the panel's middle, its rounded corner cut away, the text's white pixels on it.
    Pixel mid = canvasPx(540, 200);
    EXPECT_TRUE(near(png.at(mid.x, mid.y), kPanel)) << "panel " << str(png.at(mid.x, mid.y));
    Pixel corner = canvasPx(146, 106);
    EXPECT_FALSE(near(png.at(corner.x, corner.y), kPanel, 30))
        << "rounded corner " << str(png.at(corner.x, corner.y));
    Pixel edge = canvasPx(146, 300);
    EXPECT_TRUE(near(png.at(edge.x, edge.y), kPanel))
        << "panel edge " << str(png.at(edge.x, edge.y));
    int textPixels = 0;
    Pixel t0 = canvasPx(140, 500), t1 = canvasPx(940, 300);
    for (int y = t0.y; y < t1.y; ++y)
        for (int x = t0.x; x < t1.x; ++x) {
            Rgb c = png.at(x, y);
            textPixels += c.r > 200 && c.g > 200 && c.b > 200;
        }
    EXPECT_GT(textPixels, 300) << "the label's glyphs";
    // The text sits in the upper half only: the lower half is plain panel.
    Pixel low = canvasPx(540, 150);
    EXPECT_TRUE(near(png.at(low.x, low.y), kPanel)) << str(png.at(low.x, low.y));

    // Canvas order: the sortOrder -1 canvas is beneath; where the panel is not, it shows.
    Pixel greenOnly = canvasPx(90, 60);
    EXPECT_TRUE(near(png.at(greenOnly.x, greenOnly.y), kUnder))
        << str(png.at(greenOnly.x, greenOnly.y));
    // Fill amount: the left half of the bar is drawn, the right half is not.
    Pixel filled = canvasPx(340, 640), empty = canvasPx(740, 640);
    EXPECT_TRUE(near(png.at(filled.x, filled.y), kBar)) << str(png.at(filled.x, filled.y));
    EXPECT_FALSE(near(png.at(empty.x, empty.y), kBar, 40)) << str(png.at(empty.x, empty.y));
    Pixel gone = canvasPx(240, 900);
    EXPECT_FALSE(near(png.at(gone.x, gone.y), kBar, 40))
        << "hidden image " << str(png.at(gone.x, gone.y));
}

// A window wider than 9:16 widens the canvas: no bars; the 3D view keeps its height and shows
// more at the sides; UI anchored to the left edge stays there.
TEST_P(RenderTest, AWideWindowWidensTheCanvas) {
    SKIP_WITHOUT_GL();
    auto world = buildScene();
    DesktopOptions o;
    o.gles = GetParam();
    o.width = 800;  // the canvas is 1600 x 1920 units, half a pixel each
    o.frames = 2;
    o.screenshotPath = shot("wide");
    ASSERT_EQ(runDesktop(*world, o), kDesktopOk);
    EXPECT_NEAR(world->canvasShape().width, 1600, 0.5f);
    EXPECT_EQ(world->canvasShape().height, 1920);
    Png png;
    ASSERT_TRUE(png.load(o.screenshotPath));
    ASSERT_EQ(png.width, 800);
    for (Pixel side : {Pixel{10, 480}, Pixel{790, 100}}) {
        Rgb c = png.at(side.x, side.y);
        EXPECT_FALSE(c.r < 8 && c.g < 8 && c.b < 8) << "a bar at the side " << str(c);
    }
    Pixel mid = canvasPx(540, 200);
    EXPECT_TRUE(near(png.at(mid.x, mid.y), kPanel)) << str(png.at(mid.x, mid.y));
    Pixel red = project(-2, 2, -0.5f, 800, 0, 800.0f / 960.0f);
    EXPECT_TRUE(near(png.at(red.x, red.y), Color(1, 0, 0, 1))) << str(png.at(red.x, red.y));
}

const Color kNear = Color(0.8f, 0.1f, 0.8f, 1);
const Color kCard = Color(0.9f, 0.15f, 0.1f, 1);
const Color kUnderModel = Color(1, 0.85f, 0.1f, 1);
const Color kSkin = Color(0.1f, 0.75f, 0.3f, 1);
const Color kBig = Color(0.1f, 0.8f, 0.9f, 1);

std::shared_ptr<Material> unlitSkin(const char* name, Color c) {
    auto tex = std::make_shared<Texture>(name, 2, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) tex->setPixel(x, y, c);
    auto m = std::make_shared<Material>();
    m->mainTexture = tex;
    m->unlit = true;
    return m;
}

// A panel over a 3D face right in front of the camera, holding a card turned about y, a
// square turned about z, and a textured box in a model view between two painted parts.
std::unique_ptr<World> buildPanelScene() {
    auto world = std::make_unique<World>();
    World& w = *world;
    w.beginBuild();
    frontCamera(w);
    // 0.3 in front of the camera, filling the picture: its depth is far below the model's, so
    // the model shows only if the depth buffer is cleared for it.
    auto cube = cubeMesh();
    GameObject& nearFace = w.createObject("Near");
    nearFace.transform().setLocalPosition({0, 0, -9.5f});
    nearFace.transform().setLocalScale({0.4f, 0.4f, 0.4f});
    auto nearMat = std::make_shared<Material>();
    nearMat->color = kNear;
    nearMat->unlit = true;
    nearFace.addComponent<MeshRenderer>(cube, nearMat);

    GameObject& canvas = w.createObject("Canvas");
    canvas.addComponent<Canvas>();
    GameObject& panel = uiElement(w, canvas, "Panel", 140, 200, 800, 1500);
    auto& panelImage = panel.addComponent<Image>();
    panelImage.color = kPanel;
    panelImage.blocksInput = true;
    // Centred on (540, 1450) (panel units: 400, 1250), turned 70 degrees about y.
    GameObject& card = uiElement(w, panel, "Card", 200, 1130, 400, 240);
    card.getComponent<RectTransform>()->pivot = {.5f, .5f};
    card.getComponent<RectTransform>()->anchoredPosition = {400, 1250};
    card.addComponent<Image>().color = kCard;
    card.transform().setLocalEulerAngles({0, 70, 0});
    // A square about (300, 1100), turned 45 degrees about z.
    GameObject& diamond = uiElement(w, panel, "Diamond", 0, 0, 160, 160);
    diamond.getComponent<RectTransform>()->pivot = {.5f, .5f};
    diamond.getComponent<RectTransform>()->anchoredPosition = {160, 900};
    diamond.addComponent<Image>().color = kCard;
    diamond.transform().setLocalEulerAngles({0, 0, 45});

    // Painted before the model: it lies under it. Its left part, x 300..500, at y 800.
    uiElement(w, panel, "Under", 160, 500, 200, 200).addComponent<Image>().color = kUnderModel;
    // The model view: 400 x 400 about (540, 800), a unit box 4.5 away at 30 degrees, so the
    // box's front face spans about 83 units either side of the centre.
    GameObject& view = uiElement(w, panel, "GiftView", 200, 400, 400, 400);
    auto& mv = view.addComponent<ModelView>();
    mv.distance = 5;
    mv.fieldOfView = 30;
    GameObject& box = w.createObject("Box", &view);
    box.addComponent<MeshRenderer>(cube, unlitSkin("skin", kSkin));
    // Painted after: a white bar across the box's lower part.
    uiElement(w, panel, "Over", 200, 520, 400, 40).addComponent<Image>().color = Color::white();
    // A box far bigger than its 200 x 200 element (740..940, 300..500): cut to the element.
    GameObject& small = uiElement(w, panel, "SmallView", 600, 100, 200, 200);
    small.addComponent<ModelView>().distance = 3;
    GameObject& big = w.createObject("Big", &small);
    big.transform().setLocalScale({4, 4, 4});
    big.addComponent<MeshRenderer>(cube, unlitSkin("big", kBig));
    w.endBuild();
    return world;
}

TEST_P(RenderTest, TurnedCardAndModelInAPanel) {
    SKIP_WITHOUT_GL();
    // Also in a window wider than 9:16, whose wider canvas keeps these left-anchored elements
    // where they were.
    for (int width : {kW, 800}) {
        SCOPED_TRACE("window width " + std::to_string(width));
        auto world = buildPanelScene();
        DesktopOptions o;
        o.gles = GetParam();
        o.width = width;
        o.frames = 2;
        o.screenshotPath = shot(width == kW ? "panel" : "panel_wide");
        ASSERT_EQ(runDesktop(*world, o), kDesktopOk);
        Png png;
        ASSERT_TRUE(png.load(o.screenshotPath));
        auto at = [&](float x, float y) {
            Pixel p = canvasPx(x, y);
            return png.at(p.x, p.y);
        };
        struct Probe {
            const char* what;
            Vec2 point;
            Color expected;
        } probes[] = {
            {"the 3D face outside the panel", {60, 100}, kNear},
            {"the turned card's centre", {540, 1450}, kCard},
            {"inside its narrowed width (137 of 400)", {600, 1450}, kCard},
            {"where its edge was before the turn", {700, 1450}, kPanel},
            {"beside the narrowed edge", {625, 1450}, kPanel},
            {"the diamond's middle", {300, 1100}, kCard},
            {"inside the diamond, outside the square", {300, 1200}, kCard},
            {"inside the square, outside the diamond", {370, 1170}, kPanel},
            {"the box in the model view", {540, 820}, kSkin},
            {"the box over what was painted before it", {480, 820}, kSkin},
            {"what was painted before, beside the box", {400, 820}, kUnderModel},
            {"the bar painted after the box", {540, 740}, Color::white()},
            {"the model view's rectangle beside the box", {680, 820}, kPanel},
            {"the big box inside its element", {840, 400}, kBig},
            {"the big box cut below its element", {840, 280}, kPanel},
            {"and beside it", {720, 400}, kPanel},
        };
        for (const Probe& p : probes) {
            Rgb c = at(p.point.x, p.point.y);
            EXPECT_TRUE(near(c, p.expected, 20)) << p.what << ": " << str(c);
        }
    }
}

const Color kSheet = Color(0.95f, 0.93f, 0.88f, 1);

// The nine skins on the game's own block mesh, lit, each in a card of a 3 x 3 grid the way a
// skin list shows them; the middle card is turned 60 degrees about y and its box narrows with it.
std::unique_ptr<World> buildSkinGallery() {
    const content::Art& art = content::art();
    auto world = std::make_unique<World>();
    World& w = *world;
    w.beginBuild();
    w.createObject("Camera").addComponent<Camera>();
    GameObject& sun = w.createObject("Light");
    sun.addComponent<Light>();
    sun.transform().setRotation(Quat::euler(50.0f, 30.0f, 0.0f));
    GameObject& canvas = w.createObject("Canvas");
    canvas.addComponent<Canvas>();
    GameObject& sheet = uiElement(w, canvas, "Sheet", 90, 360, 900, 1200);
    auto& sheetImage = sheet.addComponent<Image>();
    sheetImage.color = kSheet;
    sheetImage.cornerRadius = 40;
    for (int i = 0; i < 9; ++i) {
        float cx = 150 + 300 * static_cast<float>(i % 3),
              cy = 1000 - 400 * static_cast<float>(i / 3);
        GameObject& card = uiElement(w, sheet, "Card", 0, 0, 260, 360);
        auto* rt = card.getComponent<RectTransform>();
        rt->pivot = {.5f, .5f};
        rt->anchoredPosition = {cx, cy};
        auto& cardImage = card.addComponent<Image>();
        cardImage.color = kPanel;
        cardImage.cornerRadius = 30;
        if (i == 4) card.transform().setLocalEulerAngles({0, 60, 0});
        GameObject& view = w.createObject("View", &card);
        view.addComponent<RectTransform>().stretch();
        auto& mv = view.addComponent<ModelView>();
        mv.distance = 6;
        mv.turn = {-20, 35, 0};
        GameObject& box = w.createObject("Box", &view);
        auto skin = std::make_shared<Material>();
        skin->mainTexture = art.skins[static_cast<std::size_t>(i)];
        box.addComponent<MeshRenderer>(art.block, skin);
    }
    w.endBuild();
    return world;
}

TEST_P(RenderTest, SkinBoxesInTurnedCards) {
    SKIP_WITHOUT_GL();
    auto world = buildSkinGallery();
    DesktopOptions o;
    o.gles = GetParam();
    o.frames = 2;
    o.screenshotPath = shot("skins");
    ASSERT_EQ(runDesktop(*world, o), kDesktopOk);
    Png png;
    ASSERT_TRUE(png.load(o.screenshotPath));
    auto at = [&](float x, float y) {
        Pixel p = canvasPx(x, y);
        return png.at(p.x, p.y);
    };
    // Card centres on the canvas: x 240, 540, 840; y 1360, 960, 560.
    for (int i = 0; i < 9; ++i) {
        float x = 240 + 300 * static_cast<float>(i % 3), y = 1360 - 400 * static_cast<float>(i / 3);
        Rgb c = at(x, y);
        EXPECT_FALSE(near(c, kPanel, 40)) << "a box in card " << i << " " << str(c);
    }
    // The skins are the real ones: the default box is light, the sci-fi one dark, wood brown.
    Rgb plain = at(240, 1360), sci = at(540, 1360), wood = at(540, 560);
    EXPECT_GT(std::min({plain.r, plain.g, plain.b}), 150) << str(plain);
    EXPECT_LT(sci.r, 110) << str(sci);
    EXPECT_TRUE(wood.r > wood.g && wood.g > wood.b) << str(wood);

    // Across the middle row: the box in the card turned 60 degrees about y is about half as
    // wide as its neighbour's, and stays inside the card's narrowed 130 units.
    auto boxSpan = [&](float x0, float x1, float y, float& first, float& last) {
        int n = 0;
        first = 1e9f, last = -1e9f;
        for (float x = x0; x <= x1; x += 2) {
            Rgb c = at(x, y);
            if (near(c, kPanel, 40) || near(c, kSheet, 20)) continue;
            ++n;
            first = std::min(first, x), last = std::max(last, x);
        }
        return n;
    };
    float f0, l0, f1, l1;
    int side = boxSpan(100, 380, 960, f0, l0);
    int turned = boxSpan(400, 680, 960, f1, l1);
    EXPECT_GT(side, 40);
    EXPECT_GT(turned, side / 4);
    EXPECT_LT(turned, side * 2 / 3) << "the box narrows with its card";
    EXPECT_GE(f1, 474.0f);
    EXPECT_LE(l1, 606.0f);
}

// A plain wall that fills the view is cleared for instead of drawn (the sea's case): what
// lies in front of its face shows, what lies behind it does not, and a box through its face
// keeps the wall from being taken for a clear (its front half shows, its back half is hidden).
TEST_P(RenderTest, AWallFillingTheViewHidesWhatIsBehindIt) {
    SKIP_WITHOUT_GL();
    const Color kWall = Color(0.2f, 0.5f, 0.3f, 1), kFront = Color(1, 0.2f, 0.2f, 1),
                kBehind = Color(1, 1, 0.2f, 1), kThrough = Color(0.2f, 0.3f, 1, 1);
    for (bool crossing : {false, true}) {
        SCOPED_TRACE(crossing ? "a box through the wall's face" : "all in front or behind");
        auto world = std::make_unique<World>();
        World& w = *world;
        w.beginBuild();
        frontCamera(w);
        auto cube = cubeMesh();
        auto box = [&](const char* name, Vec3 at, Vec3 size, Color c) {
            GameObject& o = w.createObject(name);
            o.transform().setLocalPosition(at);
            o.transform().setLocalScale(size);
            auto plain = std::make_shared<Material>();  // no texture: a plain colour
            plain->color = c;
            plain->unlit = true;
            o.addComponent<MeshRenderer>(cube, plain);
        };
        box("Wall", {0, 0, 2}, {40, 40, 2}, kWall);  // its face toward the camera at z = 1
        box("Front", {-2, 2, 0}, {1, 1, 1}, kFront);
        box("Behind", {2, 2, 2}, {1, 1, 1}, kBehind);                   // inside the wall
        if (crossing) box("Through", {0, -2, 1}, {1, 1, 1}, kThrough);  // z 0.5..1.5
        w.endBuild();

        DesktopOptions o;
        o.gles = GetParam();
        o.frames = 2;
        o.screenshotPath = shot(crossing ? "wall_crossed" : "wall");
        ASSERT_EQ(runDesktop(w, o), kDesktopOk);
        Png png;
        ASSERT_TRUE(png.load(o.screenshotPath));
        Pixel front = project(-2, 2, -0.5f), behind = project(2, 2, 1), wall = project(0, 0, 1);
        EXPECT_TRUE(near(png.at(front.x, front.y), kFront)) << str(png.at(front.x, front.y));
        EXPECT_TRUE(near(png.at(behind.x, behind.y), kWall)) << str(png.at(behind.x, behind.y));
        EXPECT_TRUE(near(png.at(wall.x, wall.y), kWall)) << str(png.at(wall.x, wall.y));
        EXPECT_TRUE(near(png.at(kW / 2, 2), kWall)) << "no sky over the wall";
        if (crossing) {
            Pixel through = project(0, -2, 0.5f);
            EXPECT_TRUE(near(png.at(through.x, through.y), kThrough))
                << str(png.at(through.x, through.y));
        }
    }
}

// Closed meshes leave out the triangles turned away from the eye; what shows must not change:
// either winding, mirrored, with the eye inside the solid, or a box open on the eye's side.
TEST_P(RenderTest, ClosedMeshesShowTheSameFromAnySide) {
    SKIP_WITHOUT_GL();
    const Color kOuter = Color(0.2f, 0.5f, 0.3f, 1), kInner = Color(1, 0.2f, 0.2f, 1);
    auto reversed = [](std::shared_ptr<Mesh> m) {
        for (std::size_t k = 0; k + 2 < m->indices.size(); k += 3)
            std::swap(m->indices[k + 1], m->indices[k + 2]);
        return m;
    };
    auto open = [](std::shared_ptr<Mesh> m) {  // without the face toward the camera (-z)
        m->indices.erase(m->indices.end() - 6, m->indices.end());
        return m;
    };
    struct Case {
        const char* what;
        std::shared_ptr<Mesh> mesh;
        Vec3 outerScale;  // the outer box, round the origin
        Color atCentre;   // what the middle of the picture shows
    };
    const Case cases[] = {
        {"seen from outside", cubeMesh(), {2, 2, 2}, kOuter},
        {"wound the other way", reversed(cubeMesh()), {2, 2, 2}, kOuter},
        {"mirrored", cubeMesh(), {-2, 2, 2}, kOuter},
        {"mirrored, wound the other way", reversed(cubeMesh()), {-2, 2, 2}, kOuter},
        // The camera (z = -10) inside: its near plane cuts the solid, the inner box shows.
        {"the eye inside", cubeMesh(), {30, 30, 30}, kInner},
        {"open toward the eye: the inside shows", open(cubeMesh()), {2, 2, 2}, kInner},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto world = std::make_unique<World>();
        World& w = *world;
        w.beginBuild();
        frontCamera(w);
        auto plain = [](Color col) {
            auto m = std::make_shared<Material>();
            m->color = col;
            m->unlit = true;
            return m;
        };
        GameObject& outer = w.createObject("Outer");
        outer.transform().setLocalScale(c.outerScale);
        outer.addComponent<MeshRenderer>(c.mesh, plain(kOuter));
        GameObject& inner = w.createObject("Inner");
        inner.transform().setLocalScale({1, 1, 1});
        inner.addComponent<MeshRenderer>(cubeMesh(), plain(kInner));
        w.endBuild();

        DesktopOptions o;
        o.gles = GetParam();
        o.frames = 2;
        o.screenshotPath = shot(("closed_" + std::to_string(n++)).c_str());
        ASSERT_EQ(runDesktop(w, o), kDesktopOk);
        Png png;
        ASSERT_TRUE(png.load(o.screenshotPath));
        EXPECT_TRUE(near(png.at(kW / 2, kH / 2), c.atCentre)) << str(png.at(kW / 2, kH / 2));
        // Off the inner box, just inside the outer one's outline: its front seen from outside,
        // its inside from within or through the opening.
        Pixel edge = project(0.9f, 0.9f, -1);
        EXPECT_TRUE(near(png.at(edge.x, edge.y), kOuter)) << str(png.at(edge.x, edge.y));
    }
}

// The first frame draws plain fills and untextured flat faces through the general programs
// (their own are built on later frames, so start-up does not wait for them); a still scene
// must look the same either way.
std::unique_ptr<World> buildStillScene() {
    auto world = std::make_unique<World>();
    World& w = *world;
    w.beginBuild();
    auto& camera = frontCamera(w);
    camera.background = kSkyTop;
    camera.backgroundBottom = kSkyBottom;
    GameObject& sun = w.createObject("Light");
    sun.transform().setLocalRotation(Quat::euler(30, -40, 0));
    sun.addComponent<Light>();

    auto cube = cubeMesh();
    auto lit = std::make_shared<Material>();  // untextured and lit: the light at the vertices
    lit->color = Color(0.9f, 0.6f, 0.3f, 1);
    auto glowing = std::make_shared<Material>();
    glowing->color = Color(0.2f, 0.3f, 0.8f, 1);
    glowing->emission = Color(0.3f, 0.1f, 0, 1);
    auto tex = std::make_shared<Texture>("checks", 4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            tex->setPixel(x, y, (x + y) % 2 ? Color(1, 1, 1, 1) : Color(0.2f, 0.7f, 0.3f, 1));
    auto textured = std::make_shared<Material>();
    textured->mainTexture = tex;
    auto place = [&](const char* name, Vec3 p, std::shared_ptr<Material> m) {
        GameObject& o = w.createObject(name);
        o.transform().setLocalPosition(p);
        o.transform().setLocalRotation(Quat::euler(25, 35, 0));
        o.addComponent<MeshRenderer>(cube, std::move(m));
    };
    place("Lit", {-2, 1.5f, 0}, lit);
    place("Glowing", {2, 1.5f, 0}, glowing);
    place("Textured", {0, -1.5f, 0}, textured);

    GameObject& hud = w.createObject("Hud");
    hud.addComponent<Canvas>();
    auto& round = uiElement(w, hud, "Round", 100, 1500, 300, 300).addComponent<Image>();
    round.color = Color(0.95f, 0.8f, 0.2f, 0.9f);
    round.cornerRadius = 150;
    auto& square = uiElement(w, hud, "Square", 500, 1500, 400, 120).addComponent<Image>();
    square.color = Color(0.1f, 0.2f, 0.3f, 0.6f);
    GameObject& label = uiElement(w, hud, "Label", 500, 1650, 500, 150);
    auto& text = label.addComponent<Text>();
    text.text = "Level 3";
    text.fontSize = 80;
    text.color = Color::white();
    auto& icon = uiElement(w, hud, "Icon", 100, 100, 128, 128).addComponent<Image>();
    icon.texture = tex;
    icon.cornerRadius = 20;
    w.endBuild();
    return world;
}

TEST_P(RenderTest, TheFirstFrameLooksLikeTheLaterOnes) {
    SKIP_WITHOUT_GL();
    auto render = [&](int frames, const char* name, Png& png) {
        auto world = buildStillScene();
        DesktopOptions o;
        o.gles = GetParam();
        o.frames = frames;
        o.screenshotPath = shot(name);
        DesktopStats stats;
        EXPECT_EQ(runDesktop(*world, o, &stats), kDesktopOk);
        EXPECT_TRUE(png.load(o.screenshotPath));
        return stats.laterPrograms;
    };
    Png first, later;
    EXPECT_EQ(render(1, "still_first", first), 0);
    // The plain faces' program and the fills' one, one a frame.
    EXPECT_EQ(render(4, "still_later", later), 2);
    ASSERT_EQ(first.width, later.width);
    ASSERT_EQ(first.height, later.height);
    int worst = 0, differing = 0;
    for (int y = 0; y < first.height; ++y)
        for (int x = 0; x < first.width; ++x) {
            Rgb a = first.at(x, y), b = later.at(x, y);
            int d = std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
            worst = std::max(worst, d);
            differing += d > 0;
        }
    EXPECT_LE(worst, 1) << differing << " pixels differ";
}

// Still objects are drawn merged after a few frames, with the triangles turned away from the
// eye left out: the picture stays the one their instanced draws made, whatever their turn
// (the left-out triangles are the ones GL culls), and a moving object is not merged.
TEST_P(RenderTest, StillObjectsDrawnMergedLookTheSame) {
    SKIP_WITHOUT_GL();
    auto render = [&](int frames, bool moving, const char* name, Png& png) {
        auto world = std::make_unique<World>();
        World& w = *world;
        w.beginBuild();
        frontCamera(w);
        GameObject& sun = w.createObject("Light");
        sun.transform().setLocalRotation(Quat::euler(30, -40, 0));
        sun.addComponent<Light>();
        auto cube = cubeMesh();
        auto lit = std::make_shared<Material>();
        lit->color = Color(0.9f, 0.6f, 0.3f, 1);
        auto tex = std::make_shared<Texture>("checks", 4, 4);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                tex->setPixel(x, y, (x + y) % 2 ? Color(1, 1, 1, 1) : Color(0.2f, 0.7f, 0.3f, 1));
        auto textured = std::make_shared<Material>();
        textured->mainTexture = tex;
        // A grid of cubes, turned every way, seen from in front, above, below and the sides;
        // one of them mirrored.
        for (int i = 0; i < 12; ++i) {
            GameObject& o = w.createObject("Cube" + std::to_string(i));
            o.transform().setLocalPosition({-2.4f + 1.6f * static_cast<float>(i % 4),
                                            -2.0f + 2.0f * static_cast<float>(i / 4), 0});
            o.transform().setLocalRotation(Quat::euler(37.0f * i, 53.0f * i, 11.0f * i));
            o.transform().setLocalScale(i == 5 ? Vec3{-0.8f, 0.8f, 0.8f} : Vec3{0.8f, 0.8f, 0.8f});
            o.addComponent<MeshRenderer>(cube, i % 3 ? lit : textured);
        }
        GameObject* spinner = nullptr;
        if (moving) {
            spinner = &w.createObject("Spinner");
            spinner->transform().setLocalPosition({0, 0, 1});
            spinner->transform().setLocalScale({0.5f, 0.5f, 0.5f});
            spinner->addComponent<MeshRenderer>(cube, textured);
        }
        w.endBuild();
        DesktopOptions o;
        o.gles = GetParam();
        o.frames = frames;
        o.screenshotPath = shot(name);
        int frame = 0;
        o.beforeFrame = [&](std::uint64_t) {
            if (spinner) spinner->transform().setLocalRotation(Quat::euler(0, 10.0f * ++frame, 0));
        };
        DesktopStats stats;
        EXPECT_EQ(runDesktop(w, o, &stats), kDesktopOk);
        EXPECT_TRUE(png.load(o.screenshotPath));
        return stats.mergedDraws;
    };
    Png instanced, mergedPng;
    EXPECT_EQ(render(1, false, "merge_first", instanced), 0);
    // The plain cubes, the mirrored one (its other side culled) and the textured ones: three
    // groups, each one draw merged.
    EXPECT_EQ(render(8, false, "merge_later", mergedPng), 3);
    ASSERT_EQ(instanced.width, mergedPng.width);
    ASSERT_EQ(instanced.height, mergedPng.height);
    int worst = 0, differing = 0;
    for (int y = 0; y < instanced.height; ++y)
        for (int x = 0; x < instanced.width; ++x) {
            Rgb a = instanced.at(x, y), b = mergedPng.at(x, y);
            int d = std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
            worst = std::max(worst, d);
            differing += d > 0;
        }
    // Positions moved into world space on the CPU may round an edge pixel the other way.
    EXPECT_LE(differing, 40) << "worst channel difference " << worst;
    // A spinning textured cube keeps the textured group instanced; the plain ones stay merged.
    Png moving;
    EXPECT_EQ(render(8, true, "merge_moving", moving), 2);
}

// A text keeps its glyphs from frame to frame while nothing about it changes: changed in place
// (its words, its size, its box, its face), it must look as a text made that way from the start.
TEST_P(RenderTest, TextsChangedInPlaceLookMadeThatWay) {
    SKIP_WITHOUT_GL();
    struct Look {
        const char* words;
        float size, x, width;
        bool bold;
        TextAlign align;
    };
    const Look before{"Moves 3", 60, 100, 600, false, TextAlign::Left};
    const Look after{"Moves 14 of 20", 72, 160, 800, true, TextAlign::Center};
    auto render = [&](const Look& first, const Look* later, const char* name, Png& png) {
        auto world = std::make_unique<World>();
        World& w = *world;
        w.beginBuild();
        GameObject& hud = w.createObject("Hud");
        hud.addComponent<Canvas>();
        GameObject& label = uiElement(w, hud, "Label", first.x, 900, first.width, 200);
        auto& text = label.addComponent<Text>();
        auto put = [&](const Look& l) {
            text.text = l.words;
            text.fontSize = l.size;
            text.bold = l.bold;
            text.align = l.align;
            auto* rt = label.getComponent<RectTransform>();
            rt->anchoredPosition = {l.x, 900};
            rt->sizeDelta = {l.width, 200};
        };
        put(first);
        text.color = Color::white();
        w.endBuild();
        DesktopOptions o;
        o.gles = GetParam();
        o.frames = 6;
        o.screenshotPath = shot(name);
        o.beforeFrame = [&](std::uint64_t frame) {
            if (later && frame == 3) put(*later);
        };
        EXPECT_EQ(runDesktop(w, o), kDesktopOk);
        EXPECT_TRUE(png.load(o.screenshotPath));
    };
    // Pixels off by more than a rounding step: glyphs baked at other places in the font's
    // pages (the first look's went in first) may sample a step apart at their edges.
    auto far = [](const Png& a, const Png& b) {
        int n = 0;
        for (std::size_t i = 0; i < a.px.size() && a.px.size() == b.px.size(); ++i)
            n += std::abs(static_cast<int>(a.px[i]) - static_cast<int>(b.px[i])) > 8;
        return n;
    };
    Png changed, made, first;
    render(before, &after, "text_changed", changed);
    render(after, nullptr, "text_made", made);
    render(before, nullptr, "text_first", first);
    ASSERT_EQ(changed.px.size(), made.px.size());
    EXPECT_LE(far(changed, made), 20) << "the text changed in place looks otherwise";
    // The change shows: the first look is far from the last.
    EXPECT_GT(far(first, made), 2000);
}

// The UI's quads share draws across changes of texture only where nothing painted between
// covers them: overlapping quads keep their order, apart ones join the earlier draw of their
// kind.
TEST_P(RenderTest, UiQuadsKeepTheirOrderWhereTheyOverlap) {
    SKIP_WITHOUT_GL();
    const Color kA = Color(0.9f, 0.1f, 0.1f, 1), kB = Color(0.1f, 0.2f, 0.9f, 1),
                kC = Color(0.1f, 0.8f, 0.2f, 1);
    struct Case {
        const char* name;
        bool apart;  // the three quads side by side, or each over the one before
    };
    for (const Case& c : {Case{"overlapping", false}, Case{"apart", true}}) {
        SCOPED_TRACE(c.name);
        auto world = std::make_unique<World>();
        World& w = *world;
        w.beginBuild();
        GameObject& hud = w.createObject("Hud");
        hud.addComponent<Canvas>();
        auto white = std::make_shared<Texture>("white", 2, 2);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x) white->setPixel(x, y, Color::white());
        // A picture, a plain fill, the same picture again: two kinds of draw, alternating.
        const float step = c.apart ? 340.0f : 150.0f;
        auto image = [&](const char* name, int k, Color color, bool textured) {
            auto& img = uiElement(w, hud, name, 60 + step * static_cast<float>(k),
                                  300 + step * static_cast<float>(k), 300, 300)
                            .addComponent<Image>();
            img.color = color;
            if (textured) img.texture = white;
        };
        image("First", 0, kA, true);
        image("Fill", 1, kB, false);
        image("Last", 2, kC, true);
        w.endBuild();
        DesktopOptions o;
        o.gles = GetParam();
        o.frames = 4;  // the fills' own program is built after the first frame
        o.screenshotPath = shot(c.name);
        DesktopStats stats;
        ASSERT_EQ(runDesktop(w, o, &stats), kDesktopOk);
        Png png;
        ASSERT_TRUE(png.load(o.screenshotPath));
        // Where two overlap, the later one shows; each quad's own middle shows it.
        auto at = [&](float x, float y) {
            Pixel p = canvasPx(x, y);
            return png.at(p.x, p.y);
        };
        auto middle = [&](int k) { return 60 + step * static_cast<float>(k) + 150; };
        if (c.apart) {
            const Color colors[3] = {kA, kB, kC};
            for (int k = 0; k < 3; ++k) {
                Rgb got = at(middle(k), middle(k) + 240);
                EXPECT_TRUE(near(got, colors[k])) << "quad " << k << " " << str(got);
            }
            // The sky's draw, then the two pictures in one and the fill in another.
            EXPECT_EQ(stats.drawCalls, 3);
        } else {
            // First and Fill overlap from (210, 450) to (360, 600); Fill and Last beyond that.
            EXPECT_TRUE(near(at(120, 360), kA)) << str(at(120, 360));
            EXPECT_TRUE(near(at(300, 540), kB))
                << "the fill over the first picture " << str(at(300, 540));
            EXPECT_TRUE(near(at(450, 690), kC))
                << "the last picture over the fill " << str(at(450, 690));
            EXPECT_EQ(stats.drawCalls, 4);  // the sky's and one for each quad
        }
    }
}

// Small UI pictures share one texture: each looks as it does on its own, to its edges, more of
// them than the first row of places holds included, and one repainted shows its new pixels.
TEST_P(RenderTest, SmallPicturesShareATextureAndLookTheirOwn) {
    SKIP_WITHOUT_GL();
    auto world = std::make_unique<World>();
    World& w = *world;
    w.beginBuild();
    GameObject& hud = w.createObject("Hud");
    hud.addComponent<Canvas>();
    constexpr int kPictures = 10;
    std::vector<Color> colors;
    std::vector<std::shared_ptr<Texture>> pictures;
    for (int i = 0; i < kPictures; ++i) {
        // Neighbours far apart in colour, so a place bleeding into the next would show.
        Color c = i % 2 ? Color(0.1f * static_cast<float>(i), 0.9f, 0.2f, 1)
                        : Color(0.9f, 0.1f * static_cast<float>(i), 0.8f, 1);
        colors.push_back(c);
        auto t = std::make_shared<Texture>("picture" + std::to_string(i), 16, 16);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) t->setPixel(x, y, c);
        pictures.push_back(t);
        auto& img = uiElement(w, hud, "Picture", 60 + 200 * static_cast<float>(i % 5),
                              300 + 300 * static_cast<float>(i / 5), 150, 150)
                        .addComponent<Image>();
        img.texture = t;
    }
    w.endBuild();
    const Color kRepainted = Color(0.2f, 0.3f, 1.0f, 1);
    DesktopOptions o;
    o.gles = GetParam();
    o.frames = 6;
    o.screenshotPath = shot("pictures");
    o.beforeFrame = [&](std::uint64_t frame) {
        if (frame != 3) return;
        Texture& t = *pictures[3];
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) t.setPixel(x, y, kRepainted);
        t.touch();
    };
    colors[3] = kRepainted;
    DesktopStats stats;
    ASSERT_EQ(runDesktop(w, o, &stats), kDesktopOk);
    Png png;
    ASSERT_TRUE(png.load(o.screenshotPath));
    for (int i = 0; i < kPictures; ++i) {
        const float x0 = 60 + 200 * static_cast<float>(i % 5),
                    y0 = 300 + 300 * static_cast<float>(i / 5);
        // The middle and a pixel inside each edge.
        for (Vec2 p : {Vec2{x0 + 75, y0 + 75}, Vec2{x0 + 3, y0 + 75}, Vec2{x0 + 147, y0 + 75},
                       Vec2{x0 + 75, y0 + 3}, Vec2{x0 + 75, y0 + 147}}) {
            Pixel px = canvasPx(p.x, p.y);
            EXPECT_TRUE(near(png.at(px.x, px.y), colors[static_cast<std::size_t>(i)]))
                << "picture " << i << " at (" << p.x << ", " << p.y << ") "
                << str(png.at(px.x, px.y));
        }
    }
    // The sky's draw and one for all the pictures.
    EXPECT_EQ(stats.drawCalls, 2);
}

// A texture whose pixels are owed to a painter gets them when a mesh first wears it, not
// only when a UI picture shows it.
TEST_P(RenderTest, AMeshWearingAnUnpaintedTexturePaintsIt) {
    SKIP_WITHOUT_GL();
    auto world = std::make_unique<World>();
    World& w = *world;
    w.beginBuild();
    frontCamera(w);
    int painted = 0;
    auto owed = std::make_shared<Texture>("owed", 4, 4, [&painted](Texture& t) {
        ++painted;
        for (int y = 0; y < t.height; ++y)
            for (int x = 0; x < t.width; ++x) t.setPixel(x, y, Color(0.1f, 0.8f, 0.2f, 1));
    });
    auto m = std::make_shared<Material>();
    m->mainTexture = owed;
    m->unlit = true;
    GameObject& box = w.createObject("Box");
    box.addComponent<MeshRenderer>(cubeMesh(), m);
    w.endBuild();
    ASSERT_FALSE(owed->painted());

    DesktopOptions o;
    o.gles = GetParam();
    o.frames = 3;
    o.screenshotPath = shot("owed_texture");
    ASSERT_EQ(runDesktop(w, o), kDesktopOk);
    EXPECT_EQ(painted, 1);
    Png png;
    ASSERT_TRUE(png.load(o.screenshotPath));
    Pixel centre = project(0, 0, -0.5f);
    EXPECT_TRUE(near(png.at(centre.x, centre.y), Color(0.1f, 0.8f, 0.2f, 1)))
        << str(png.at(centre.x, centre.y));
}

INSTANTIATE_TEST_SUITE_P(Contexts, RenderTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Gles3" : "Core33"; });

// Without any display the runner says what it needs and exits with 2, whether SDL is told a
// driver that cannot open or falls back to its offscreen one by itself.
TEST(DesktopNoDisplay, ExitsWithStatusTwo) {
    auto get = [](const char* k) { return getenv(k) ? std::string(getenv(k)) : std::string(); };
    std::string saved = get("DISPLAY"), savedWayland = get("WAYLAND_DISPLAY"),
                savedRuntime = get("XDG_RUNTIME_DIR");
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    // Wayland would otherwise try its default socket in the runtime folder.
    TempDir empty("tipbox-no-display");
    setenv("XDG_RUNTIME_DIR", empty.path().c_str(), 1);
    for (const char* driver : {"x11", ""}) {
        SCOPED_TRACE(std::string("SDL_VIDEODRIVER=") + driver);
        if (*driver)
            setenv("SDL_VIDEODRIVER", driver, 1);
        else
            unsetenv("SDL_VIDEODRIVER");
        World world;
        DesktopOptions o;
        o.frames = 1;
        EXPECT_EQ(runDesktop(world, o), kDesktopNoDisplay);
        EXPECT_TRUE(world.log().contains("SDL_VIDEODRIVER=offscreen"));
    }
    if (!saved.empty()) setenv("DISPLAY", saved.c_str(), 1);
    if (!savedWayland.empty()) setenv("WAYLAND_DISPLAY", savedWayland.c_str(), 1);
    if (!savedRuntime.empty())
        setenv("XDG_RUNTIME_DIR", savedRuntime.c_str(), 1);
    else
        unsetenv("XDG_RUNTIME_DIR");
    useOffscreenDrivers();
}

// Records what the gesture layer reports, one entry per physics step that saw a swipe.
class SwipeLog : public Component {
  public:
    std::vector<SwipeDirection> seen;
    void onPhysicsStep() override {
        if (world().gestures().hasGesture()) seen.push_back(world().gestures().swipeDirection());
    }
};

void pushMouse(Uint32 type, int x, int y) {
    SDL_Event e;
    SDL_zero(e);
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = x, e.motion.y = y, e.motion.state = SDL_BUTTON_LMASK;
    } else {
        e.button.x = x, e.button.y = y, e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    }
    SDL_PushEvent(&e);
}

void pushKey(SDL_Scancode sc) {
    SDL_Event e;
    SDL_zero(e);
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.scancode = sc;
    SDL_PushEvent(&e);
}

// Mouse drags, clicks and keys pushed as SDL events through the running loop, in a window
// wider than the canvas so clicks go through the letterbox.
TEST(DesktopInput, DragsSwipeClicksTapKeysSwipe) {
    SKIP_WITHOUT_GL();
    World world;
    world.beginBuild();
    auto& log = world.createObject("Log").addComponent<SwipeLog>();
    GameObject& canvas = world.createObject("Canvas");
    canvas.addComponent<Canvas>();
    // The 800 x 960 window's canvas is 1600 units wide (half a pixel each) and keeps this
    // left-anchored button at its place: canvas (100, 100)-(300, 300) is window pixels
    // x 50..150, y 810..910.
    GameObject& button = uiElement(world, canvas, "Button", 100, 100, 200, 200);
    button.addComponent<Image>();
    int clicks = 0;
    button.addComponent<Button>().onClick.add([&clicks] { ++clicks; });
    world.endBuild();

    DesktopOptions o;
    o.width = 800;
    o.frames = 16;
    o.beforeFrame = [](std::uint64_t frame) {
        const int cx = 400, cy = 480;  // the window's middle
        switch (frame) {
            case 1:  // 40 px right: past the 30 px threshold
                pushMouse(SDL_MOUSEBUTTONDOWN, cx, cy);
                pushMouse(SDL_MOUSEMOTION, cx + 15, cy + 2);
                pushMouse(SDL_MOUSEMOTION, cx + 40, cy + 3);
                pushMouse(SDL_MOUSEBUTTONUP, cx + 40, cy + 3);
                break;
            case 4:  // a click on the button (a few pixels of jitter is still a click)
                pushMouse(SDL_MOUSEBUTTONDOWN, 100, 860);
                pushMouse(SDL_MOUSEMOTION, 103, 861);
                pushMouse(SDL_MOUSEBUTTONUP, 103, 861);
                break;
            case 7:  // up and to the left at 45 degrees: no axis
                pushMouse(SDL_MOUSEBUTTONDOWN, cx, cy);
                pushMouse(SDL_MOUSEMOTION, cx - 40, cy - 40);
                pushMouse(SDL_MOUSEBUTTONUP, cx - 40, cy - 40);
                break;
            case 10:  // a click left of the button reaches nothing
                pushMouse(SDL_MOUSEBUTTONDOWN, 20, 860);
                pushMouse(SDL_MOUSEBUTTONUP, 20, 860);
                break;
            case 12:
                pushKey(SDL_SCANCODE_W);
                break;
            case 14:
                pushKey(SDL_SCANCODE_LEFT);
                break;
            default:
                break;
        }
    };
    ASSERT_EQ(runDesktop(world, o), kDesktopOk);
    EXPECT_EQ(log.seen, (std::vector<SwipeDirection>{SwipeDirection::Right, SwipeDirection::Other,
                                                     SwipeDirection::Up, SwipeDirection::Left}));
    EXPECT_EQ(clicks, 1);
}

void pushWindow(Uint8 event) {
    SDL_Event e;
    SDL_zero(e);
    e.type = SDL_WINDOWEVENT;
    e.window.event = event;
    SDL_PushEvent(&e);
}

// Keys over a panel through the running loop: the first arrow shows the ring, the next moves
// it, Enter presses, Escape presses the panel's back button; W A S D go to the ring too.
TEST(DesktopInput, KeysWorkTheOpenPanel) {
    SKIP_WITHOUT_GL();
    World world;
    world.beginBuild();
    auto& log = world.createObject("Log").addComponent<SwipeLog>();
    GameObject& canvas = world.createObject("Canvas");
    canvas.addComponent<Canvas>();
    GameObject& dim = uiElement(world, canvas, "Dim", 0, 0, 1080, 1920);
    dim.addComponent<Image>().blocksInput = true;
    std::vector<std::string> clicks;
    for (const char* name : {"Left", "Right"}) {
        GameObject& b = uiElement(world, dim, name, name[0] == 'L' ? 100 : 600, 800, 300, 150);
        b.addComponent<Image>();
        b.addComponent<Button>().onClick.add([&clicks, name] { clicks.push_back(name); });
    }
    world.find("Left")->addComponent<BackButton>();
    world.endBuild();

    DesktopOptions o;
    o.frames = 12;
    o.beforeFrame = [](std::uint64_t frame) {
        switch (frame) {
            case 1:
                pushKey(SDL_SCANCODE_DOWN);  // the ring shows on Left
                break;
            case 3:
                pushKey(SDL_SCANCODE_D);  // to Right
                break;
            case 5:
                pushKey(SDL_SCANCODE_RETURN);
                break;
            case 7:
                pushKey(SDL_SCANCODE_ESCAPE);
                break;
            default:
                break;
        }
    };
    ASSERT_EQ(runDesktop(world, o), kDesktopOk);
    EXPECT_EQ(clicks, (std::vector<std::string>{"Right", "Left"}));
    EXPECT_TRUE(log.seen.empty()) << "no key tipped the block under the panel";
}

// The window minimised or without the focus: game time stops, and goes on when both are back
// (focus alone is not enough while the window is still minimised).
TEST(DesktopInput, AWindowAwayStopsGameTime) {
    SKIP_WITHOUT_GL();
    World world;
    DesktopOptions o;
    o.frames = 40;
    std::vector<bool> away(40);
    o.beforeFrame = [&](std::uint64_t frame) {
        if (frame > 0) away[frame - 1] = world.away();
        if (frame == 5) pushWindow(SDL_WINDOWEVENT_FOCUS_LOST);
        if (frame == 8) pushWindow(SDL_WINDOWEVENT_MINIMIZED);
        if (frame == 15) pushWindow(SDL_WINDOWEVENT_FOCUS_GAINED);
        if (frame == 25) pushWindow(SDL_WINDOWEVENT_RESTORED);
    };
    ASSERT_EQ(runDesktop(world, o), kDesktopOk);
    EXPECT_FALSE(world.away());
    EXPECT_FALSE(away[4]);
    EXPECT_TRUE(away[5] && away[16] && away[24]);
    EXPECT_FALSE(away[25]);
    // 40 frames of 1/60 s, 20 of them away.
    EXPECT_NEAR(world.time(), 20.0 / 60.0, 0.5 / 60.0);
}

TEST(DesktopMoves, BadMovesAreRejectedBeforeAWindowOpens) {
    useOffscreenDrivers();
    World world;
    DesktopOptions o;
    o.frames = 1;
    o.moves = "RRX";
    EXPECT_EQ(runDesktop(world, o), kDesktopFailed);
    EXPECT_TRUE(world.log().contains("position 3"));
}

}  // namespace
// Two runs of the suite at once on one machine must not write the same files: the drawing
// tests, run again as a child with a temp folder of their own, leave nothing behind in it (a
// picture under a fixed name would stay, and the other run would overwrite it).
TEST(RenderSuite, WritesOnlyIntoFoldersOfItsOwn) {
    if (std::getenv("TIPBOX_RENDER_CHILD")) GTEST_SKIP() << "the child run itself";
    TempDir tmp("tipbox-render-tmp");
    const std::string exe = std::filesystem::read_symlink("/proc/self/exe").string();
    pid_t pid = fork();
    if (pid == 0) {
        setenv("TMPDIR", tmp.path().c_str(), 1);
        setenv("TIPBOX_RENDER_CHILD", "1", 1);
        int null = open("/dev/null", O_WRONLY);
        if (null >= 0) {
            dup2(null, 1);
            dup2(null, 2);
        }
        execl(exe.c_str(), exe.c_str(), "--gtest_filter=Contexts/RenderTest.*:DesktopNoDisplay.*",
              static_cast<char*>(nullptr));
        _exit(127);
    }
    ASSERT_GT(pid, 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child run failed";
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(tmp.path()))
        left.push_back(entry.path().filename().string());
    EXPECT_TRUE(left.empty()) << "left in the temp folder: " << ::testing::PrintToString(left);
}

}  // namespace tb
