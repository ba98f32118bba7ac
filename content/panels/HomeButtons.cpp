// The home screen's rate, share and skip buttons and its update and more-games buttons, and the
// icons they and the IQ panel show, painted from distance functions.
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "content/ProceduralArt.h"
#include "content/SceneHelpers.h"
#include "content/HudView.h"
#include "content/panels/HomePanel.h"
#include "content/panels/HomePanels.h"
#include "flow/Game.h"

namespace tb::content {

namespace {

// Draws white icon textures from small distance functions and builds the home screen's pill and
// round buttons with them. homeIcons() creates the icon set on its first call and returns the same
// set afterwards, while the pixels wait until a texture is needed. buildHomeButtons combines those
// icons with the shared star, stores the buttons in Game's fields and leaves them hidden. No click
// handlers are attached here, so whoever uses the pointers decides when a button appears and what
// it does.
constexpr int kIconPixels = 128;

// fn gives a signed distance in -1..1 coordinates (y up), negative inside the shape. Painted
// when first shown: several of these only appear on panels or late in a level.
std::shared_ptr<Texture> paintIcon(const std::string& name,
                                   std::function<float(float x, float y)> fn) {
    // The painter runs after this function has returned, so it has to own fn; a captured reference
    // would dangle by then.
    return std::make_shared<Texture>(
        name, kIconPixels, kIconPixels, [fn = std::move(fn)](Texture& tex) {
            // One pixel's width in shape coordinates, 2 / 128 = 0.0156, which keeps the soft edge
            // one pixel wide.
            const float aa = 2.0f / kIconPixels;
            for (int py = 0; py < kIconPixels; ++py)
                for (int px = 0; px < kIconPixels; ++px) {
                    // Sampling at pixel centres keeps the icon symmetric: column 0 gives -0.992
                    // and column 127 gives +0.992. The next line flips y, so row 0 is the top.
                    const float x = (px + 0.5f) / kIconPixels * 2 - 1;
                    const float y = 1 - (py + 0.5f) / kIconPixels * 2;
                    // A pixel centre right on the outline gets alpha 0.5. Half a pixel inside it
                    // reaches 1, half a pixel outside it reaches 0.
                    const float a = std::clamp(0.5f - fn(x, y) / aa, 0.0f, 1.0f);
                    tex.setPixel(px, py, Color(1, 1, 1, a));
                }
        });
}

float circle(float x, float y, float cx, float cy, float r) {
    return std::hypot(x - cx, y - cy) - r;
}

float box(float x, float y, float cx, float cy, float hx, float hy, float r = 0) {
    const float qx = std::fabs(x - cx) - hx + r, qy = std::fabs(y - cy) - hy + r;
    // The hypot term measures from outside the inner box, the min term from inside it; one of the
    // two is zero for a given point.
    return std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) -
           r;
}

// A stroke of half-width w from (ax, ay) to (bx, by).
float segment(float x, float y, float ax, float ay, float bx, float by, float w) {
    const float px = x - ax, py = y - ay, dx = bx - ax, dy = by - ay;
    // Clamping the projection to the ends rounds the caps of the stroke. The two end points must
    // differ, or this divides zero by zero.
    const float h = std::clamp((px * dx + py * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
    return std::hypot(px - dx * h, py - dy * h) - w;
}

HomeIcons makeIcons() {
    HomeIcons i;
    i.share = paintIcon("icon_share", [](float x, float y) {
        // The minimum of distances is the union of the shapes, so dots and links merge without
        // seams.
        float d = std::min({circle(x, y, 0.42f, 0.5f, 0.2f), circle(x, y, 0.42f, -0.5f, 0.2f),
                            circle(x, y, -0.45f, 0, 0.2f)});
        d = std::min({d, segment(x, y, -0.45f, 0, 0.42f, 0.5f, 0.07f),
                      segment(x, y, -0.45f, 0, 0.42f, -0.5f, 0.07f)});
        return d;
    });
    i.skip = paintIcon("icon_skip", [](float x, float y) {
        // Starts far outside everything, so the first stroke replaces it.
        float d = 1e9f;
        // The second chevron's tip reaches 0.33 + 0.1 = 0.43 and the bar begins at 0.6 - 0.09 =
        // 0.51, which leaves a narrow gap between them.
        for (float cx : {-0.55f, -0.05f}) {
            d = std::min(d, segment(x, y, cx, 0.5f, cx + 0.38f, 0, 0.1f));
            d = std::min(d, segment(x, y, cx, -0.5f, cx + 0.38f, 0, 0.1f));
        }
        return std::min(d, box(x, y, 0.6f, 0, 0.09f, 0.55f, 0.05f));
    });
    i.update = paintIcon("icon_update", [](float x, float y) {
        float d = std::min({segment(x, y, 0, -0.2f, 0, 0.72f, 0.11f),
                            segment(x, y, 0, 0.72f, -0.36f, 0.36f, 0.11f),
                            segment(x, y, 0, 0.72f, 0.36f, 0.36f, 0.11f)});
        // The tray: a U under the arrow.
        d = std::min({d, segment(x, y, -0.7f, -0.2f, -0.7f, -0.72f, 0.1f),
                      segment(x, y, -0.7f, -0.72f, 0.7f, -0.72f, 0.1f),
                      segment(x, y, 0.7f, -0.72f, 0.7f, -0.2f, 0.1f)});
        return d;
    });
    i.more = paintIcon("icon_more", [](float x, float y) {
        float d = 1e9f;
        for (float cx : {-0.36f, 0.36f})
            for (float cy : {-0.36f, 0.36f}) d = std::min(d, box(x, y, cx, cy, 0.28f, 0.28f, 0.1f));
        return d;
    });
    i.podium = paintIcon("icon_podium", [](float x, float y) {
        // The three steps share a floor at y = -0.8, for example -0.2 - 0.6 and -0.5 - 0.3. Change
        // a centre and its half height together, or that step floats or sinks.
        return std::min(
            {box(x, y, 0, -0.2f, 0.26f, 0.6f, 0.05f), box(x, y, -0.58f, -0.4f, 0.26f, 0.4f, 0.05f),
             box(x, y, 0.58f, -0.5f, 0.26f, 0.3f, 0.05f), circle(x, y, 0, 0.68f, 0.16f)});
    });
    i.close = paintIcon("icon_close", [](float x, float y) {
        return std::min(segment(x, y, -0.5f, -0.5f, 0.5f, 0.5f, 0.13f),
                        segment(x, y, -0.5f, 0.5f, 0.5f, -0.5f, 0.13f));
    });
    i.bulb = paintIcon("icon_bulb", [](float x, float y) {
        float glass = circle(x, y, 0, 0.22f, 0.52f);
        float neck = box(x, y, 0, -0.38f, 0.26f, 0.2f, 0.04f);
        float base = std::min(box(x, y, 0, -0.66f, 0.22f, 0.06f, 0.05f),
                              box(x, y, 0, -0.8f, 0.14f, 0.05f, 0.04f));
        float shape = std::min({glass, neck, base});
        // A spark cut out of the glass.
        float spark = std::min(segment(x, y, -0.12f, 0.45f, 0.06f, 0.18f, 0.05f),
                               segment(x, y, 0.06f, 0.18f, -0.08f, 0.02f, 0.05f));
        // Taking the maximum with the negated spark subtracts it: inside the spark -spark is
        // positive, which counts as outside the bulb and leaves a transparent cut.
        return std::max(shape, -spark);
    });
    return i;
}

// A pill with an icon on its left and a caption beside it.
Button& iconPill(World& world, const std::string& name, GameObject& parent, Vec2 position,
                 Color color, const std::shared_ptr<Texture>& icon, const std::string& text) {
    const Vec2 size{370, 130};
    auto& o = element(world, name, &parent, kBottom, position, size);
    // Half the height as corner radius, here 65, turns the short sides into half circles.
    image(o, color, size.y * 0.5f);
    auto& b = o.addComponent<Button>();
    picture(world, "Icon", &o, kLeft, {66, 0}, {70, 70}, icon);
    label(world, "Caption", &o, kCentre, {42, 0}, {270, 110}, text, 42, Color::white(), true);
    return b;
}

// A round icon button with a short caption under it.
Button& roundWithCaption(World& world, const std::string& name, GameObject& parent, Vec2 position,
                         Color color, const std::shared_ptr<Texture>& icon,
                         const std::string& text) {
    auto& b = iconButton(world, name, &parent, kTopRight, position, 120, color, icon);
    // The tag is a child of the button, so it goes along when the button is moved or hidden.
    auto& tag = panel(world, "Tag", &b.gameObject(), kBottom, {0, -20}, {220, 48}, kPaper, 24);
    caption(world, tag.gameObject(), text, 28, kInk);
    return b;
}

}  // namespace

const HomeIcons& homeIcons() {
    // A function-local static is built once, on the first call, so the home buttons and the IQ
    // panel share the same textures.
    static const HomeIcons made = makeIcons();
    return made;
}

void buildHomeButtons(World& world, HudView& hudView, Game& game) {
    GameObject& hud = hudView.gameObject();
    const HomeIcons& icons = homeIcons();
    // Rate or share from level 8 on, in one place; the skip button takes it when its timer
    // allows.
    Button& rate =
        iconPill(world, "HomeUIRateBtn", hud, {0, 190}, kGreen, art().starIcon, "Rate us");
    Button& share = iconPill(world, "HomeUIShareBtn", hud, {0, 190}, kBlue, icons.share, "Share");
    Button& skip = iconPill(world, "HomeUISkipBtn", hud, {0, 190}, Color(0.95f, 0.55f, 0.15f),
                            icons.skip, "Skip level");
    for (Button* b : {&rate, &share, &skip}) b->gameObject().hide();

    Button& update =
        roundWithCaption(world, "UpdateBtn", hud, {-130, -300}, kGreen, icons.update, "Update");
    Button& more = roundWithCaption(world, "MoreBtn", hud, {-130, -480}, Color(0.95f, 0.45f, 0.6f),
                                    icons.more, "More games");
    update.gameObject().hide();
    more.gameObject().hide();

    // The switches are laid out with the HUD (content/HudView.cpp), before this.
    HomePanelView::Widgets widgets;
    widgets.rate = &rate;
    widgets.share = &share;
    widgets.skip = &skip;
    widgets.shake = &hudView.shakeButton();
    widgets.shakeOff = &hudView.shakeOffMark();
    widgets.sound = &hudView.soundButton();
    widgets.soundOff = &hudView.soundOffMark();
    widgets.update = &update;
    widgets.more = &more;
    game.AttachHomePanel(HomePanelView::keep(hud, widgets));
}

}  // namespace tb::content
