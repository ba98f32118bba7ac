// The panels' pictures, painted pixel by pixel, and the celebration burst.
#include "content/panels/PanelArt.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>

#include "content/SceneHelpers.h"
#include "platform/tween.h"
#include "presentation/Accessibility.h"

namespace tb::content {

namespace {

// Painted when a panel first shows it: most panels never open in a run of the game.
std::shared_ptr<Texture> paint(const std::string& name, int size,
                               std::function<Color(float x, float y)> fn) {
    return std::make_shared<Texture>(name, size, size, [size, fn = std::move(fn)](Texture& tex) {
        // Sampling pixel centres keeps the picture symmetric: a size of 4 would give x = -0.75,
        // -0.25, 0.25 and 0.75, and the top row y = 0.75.
        for (int py = 0; py < size; ++py)
            for (int px = 0; px < size; ++px) {
                // Centred coordinates, -1..1, y up.
                float x = ((px + 0.5f) / size) * 2 - 1, y = 1 - ((py + 0.5f) / size) * 2;
                tex.setPixel(px, py, fn(x, y));
            }
    });
}

// Eases from 0 at edge0 to 1 at edge1, flat at both ends. The edges must differ, since their
// difference is the divisor. For edges 0.35 and 0.75, v = 0.55 gives t = 0.5 and a result of 0.5.
float smooth(float edge0, float edge1, float v) {
    float t = std::clamp((v - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

// Coverage of a shape from its signed distance (negative inside), soft over `aa`.
float cover(float d, float aa = 0.03f) {
    // With the default aa the result is 1 up to d = -0.03, one half on the outline itself and 0
    // from d = 0.03.
    return 1.0f - smooth(-aa, aa, d);
}

// Signed distance to a box centred on the origin; hx and hy are half sizes that already include
// the corner radius r. The square root measures outside and around corners, the min term inside.
// At the centre of a 0.62 by 0.48 box with r = 0.14 it gives -0.34 - 0.14 = -0.48, the distance to
// the nearer edge.
float roundedBox(float x, float y, float hx, float hy, float r) {
    float qx = std::fabs(x) - hx + r, qy = std::fabs(y) - hy + r;
    float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - r;
}

// The clamp lets callers add up layers whose sum passes 1, as the rays and the sparkle do.
Color white(float a) {
    return Color(1, 1, 1, std::clamp(a, 0.0f, 1.0f));
}

// Only sets up the textures; the functions run when each is painted. In them, min of two distances
// joins shapes, and multiplying by 1 - cover cuts one out.
PanelArt makeArt() {
    PanelArt a;
    a.rays = paint("rays", 256, [](float x, float y) {
        float r = std::sqrt(x * x + y * y);
        float angle = std::atan2(y, x);
        // The cosine peaks sixteen times in a full turn, one peak per ray; the smooth step below
        // then narrows each peak into a beam.
        float wedge = 0.5f + 0.5f * std::cos(angle * 16);
        float ray = smooth(0.35f, 0.75f, wedge);
        float fall = std::clamp(1 - r, 0.0f, 1.0f);
        // The second term is a faint haze between the rays. Both reach 0 at r = 1, so the square
        // texture shows no border.
        return white(ray * fall * fall * 0.9f + fall * 0.15f);
    });
    a.glow = paint("glow", 128, [](float x, float y) {
        float r = std::sqrt(x * x + y * y);
        float f = std::clamp(1 - r, 0.0f, 1.0f);
        return white(f * f);
    });
    a.sparkle = paint("sparkle", 64, [](float x, float y) {
        float ax = std::fabs(x), ay = std::fabs(y);
        // Two thin diamonds crossed, with a soft centre.
        float d = std::min(ax * 0.18f + ay, ay * 0.18f + ax);
        float core = std::clamp(1 - std::sqrt(x * x + y * y) * 2.2f, 0.0f, 1.0f);
        // At the centre both terms are 1 and white() cuts the sum back to 1. The core fades out at
        // about r = 0.45, leaving only the points.
        return white(cover(d - 0.16f, 0.06f) + core);
    });
    a.padlock = paint("padlock", 96, [](float x, float y) {
        // The body spans y from -0.78 to 0.18. The legs run from 0.3 down to 0, so they overlap it
        // and no gap shows.
        float body = roundedBox(x, y + 0.3f, 0.62f, 0.48f, 0.14f);
        float keyhole = std::min(std::sqrt(x * x + (y + 0.22f) * (y + 0.22f)) - 0.12f,
                                 roundedBox(x, y + 0.44f, 0.05f, 0.16f, 0.04f));
        // The shackle: the upper half of a ring, and two legs down into the body.
        float r = std::sqrt(x * x + (y - 0.3f) * (y - 0.3f));
        // Outside its half the ring gets 1.0, a distance far enough out for the min below to
        // ignore it. The legs use the same trick, at the ring's own radius of 0.36 so that they
        // meet it.
        float ring = y >= 0.3f ? std::fabs(r - 0.36f) - 0.09f : 1.0f;
        float legs = y < 0.3f && y > 0.0f ? std::fabs(std::fabs(x) - 0.36f) - 0.09f : 1.0f;
        float shape = std::min({body, ring, legs});
        return white(cover(shape) * (1 - cover(keyhole)));
    });
    a.gift = paint("gift", 128, [](float x, float y) {
        const Color red(0.9f, 0.22f, 0.28f, 1), darkRed(0.72f, 0.14f, 0.2f, 1);
        const Color gold(1.0f, 0.82f, 0.25f, 1);
        float boxBody = roundedBox(x, y + 0.28f, 0.66f, 0.5f, 0.06f);
        float lid = roundedBox(x, y - 0.3f, 0.76f, 0.14f, 0.05f);
        float ribbonV = std::fabs(x) - 0.11f;
        float bowL =
            std::sqrt((x + 0.24f) * (x + 0.24f) * 0.8f + (y - 0.6f) * (y - 0.6f) * 2.2f) - 0.22f;
        float bowR =
            std::sqrt((x - 0.24f) * (x - 0.24f) * 0.8f + (y - 0.6f) * (y - 0.6f) * 2.2f) - 0.22f;
        // Layers go on from back to front, box, lid, then bow, so the lid covers the box where
        // they overlap. The ribbon is just the strip with |x| below 0.11, coloured gold in both.
        Color c = Color::clear();
        float body = cover(boxBody), top = cover(lid);
        if (body > 0) c = Color::lerp(c, ribbonV < 0 ? gold : darkRed, body);
        if (top > 0) c = Color::lerp(c, ribbonV < 0 ? gold : red, top);
        float bow = cover(std::min(bowL, bowR));
        if (bow > 0 && y > 0.42f) c = Color::lerp(c, gold, bow);
        return c;
    });
    a.clock = paint("clock", 128, [](float x, float y) {
        float r = std::sqrt(x * x + (y + 0.08f) * (y + 0.08f));
        float rim = std::fabs(r - 0.7f) - 0.08f;
        float knob = roundedBox(x, y - 0.86f, 0.12f, 0.08f, 0.03f);
        // Hands: one up, one to the right.
        float up = (x * x < 0.0036f && y > -0.08f && y < 0.45f) ? -1.0f : 1.0f;
        float right = ((y + 0.08f) * (y + 0.08f) < 0.0036f && x > 0 && x < 0.36f) ? -1.0f : 1.0f;
        // The faint fill stops at 0.62, the inner edge of the rim (0.7 - 0.08).
        float face = r < 0.62f ? 0.25f : 0.0f;
        // Taking the maximum, not the sum, keeps overlapping parts from brightening each other.
        // The hands are plain yes-or-no tests, so unlike the rim they have hard edges.
        float a1 = std::max(
            {cover(rim), cover(knob), up < 0 ? 1.0f : 0.0f, right < 0 ? 1.0f : 0.0f, face});
        return white(a1);
    });
    a.play = paint("play", 64, [](float x, float y) {
        // A triangle pointing right.
        float d = std::max({-x - 0.45f, x * 0.5f + std::fabs(y) * 0.866f - 0.36f});
        // The distance is the largest of the edge tests, so a point must pass them all. The left
        // edge is at x = -0.45, and fabs(y) folds the two slanted edges into one, meeting at x =
        // 0.36 / 0.5 = 0.72.
        return white(cover(d, 0.04f));
    });
    a.frame = paint("frame", 128, [](float x, float y) {
        float outer = roundedBox(x, y, 0.98f, 0.98f, 0.2f);
        float inner = roundedBox(x, y, 0.86f, 0.86f, 0.12f);
        // The outer box less the inner leaves a band 0.12 wide. Its soft outer edge ends at 0.98 +
        // 0.02 = 1, just inside the texture.
        return white(cover(outer, 0.02f) * (1 - cover(inner, 0.02f)));
    });
    a.check = paint("check", 64, [](float x, float y) {
        auto segment = [](float px, float py, float ax, float ay, float bx, float by) {
            float vx = bx - ax, vy = by - ay, wx = px - ax, wy = py - ay;
            // Clamping t to the segment gives the stroke round ends. The two points must differ,
            // or the division is by zero.
            float t = std::clamp((wx * vx + wy * vy) / (vx * vx + vy * vy), 0.0f, 1.0f);
            float dx = wx - vx * t, dy = wy - vy * t;
            return std::sqrt(dx * dx + dy * dy);
        };
        float d = std::min(segment(x, y, -0.55f, 0.0f, -0.15f, -0.45f),
                           segment(x, y, -0.15f, -0.45f, 0.6f, 0.45f)) -
                  0.14f;
        return white(cover(d, 0.05f));
    });
    return a;
}

// A repeatable 0..1 value for a piece of a burst.
float hash01(int i, int salt) {
    // Unsigned arithmetic wraps on overflow by definition, so the same i and salt give the same
    // value everywhere. The low 16 bits over 65535 include both 0 and 1.
    std::uint32_t h =
        static_cast<std::uint32_t>(i) * 374761393u + static_cast<std::uint32_t>(salt) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return static_cast<float>(h & 0xffffu) / 65535.0f;
}

const Color kConfetti[6] = {Color(0.95f, 0.3f, 0.35f), Color(1.0f, 0.8f, 0.2f),
                            Color(0.3f, 0.75f, 0.45f), Color(0.3f, 0.6f, 0.95f),
                            Color(0.7f, 0.45f, 0.95f), Color(1.0f, 0.55f, 0.2f)};

}  // namespace

// Made on the first call and kept for the rest of the run, so all callers share the same textures.
const PanelArt& panelArt() {
    static const PanelArt a = makeArt();
    return a;
}

void BurstEffect::onShow() {
    if (access::reducedMotion(world())) {
        // No confetti, no flash: the burst is shown as the flow asks and draws nothing.
        for (Image* img : bits) img->color.a = 0.0f;
        if (rays) rays->color.a = 0.0f;
        return;
    }
    ++bursts_;
    // A new salt for each showing varies the pattern. Pieces use salt to salt + 4, so the first
    // sparkle burst takes 31 to 35 and the second starts at 62, without overlap.
    const int salt = bursts_ * 31 + (kind == Kind::Confetti ? 7 : 0);
    if (rays) {
        GameObject& r = rays->gameObject();
        // A burst can be shown again while the last one still plays; its tweens would otherwise go
        // on writing scale and colour against the new ones.
        tween::killAll(r);
        Transform* t = &r.transform();
        t->setLocalScale({0.3f, 0.3f, 0.3f});
        Color c = rays->color;
        c.a = 0.0f;
        rays->color = c;
        Image* img = rays;
        tween::scaleTo(*t, 1.0f, 0.45f).setEase(Ease::OutBack);
        Color on = c;
        on.a = 0.55f;
        // The flash rises to 0.55 in 0.2 seconds, holds for 0.9 and fades over 1.4, about 2.5
        // seconds in all. c already has zero alpha, so it serves as the end colour.
        tween::colorTo(*img, on, 0.2f).onComplete([img, c] {
            tween::colorTo(*img, c, 1.4f).setDelay(0.9f).setEase(Ease::InQuad);
        });
    }
    const int n = static_cast<int>(bits.size());
    for (int i = 0; i < n; ++i) {
        Image* bit = bits[i];
        GameObject& o = bit->gameObject();
        tween::killAll(o);
        auto* rt = o.getComponent<RectTransform>();
        if (!rt) continue;
        Transform* t = &o.transform();
        // Each piece has its own slice of the circle and strays over at most 0.8 of it, so the
        // pieces stay spread out. With 18 pieces a slice is 20 degrees and piece 1 lies between 20
        // and 36. With no pieces the loop, and so the division, is not reached.
        const float angle =
            (static_cast<float>(i) + hash01(i, salt) * 0.8f) * (2 * kPi / static_cast<float>(n));
        Color base = bit->color;
        // The pieces are transparent from buildBurst or from the end of their last flight, so
        // alpha is restored first.
        base.a = 1.0f;
        bit->color = base;
        rt->anchoredPosition = {};
        if (kind == Kind::Sparkles) {
            // Out along its ray, easing out, twinkling smaller as it goes.
            const float reach = 320.0f + 260.0f * hash01(i, salt + 1);
            const Vec2 end{std::cos(angle) * reach, std::sin(angle) * reach};
            const float s0 = 0.7f + 0.7f * hash01(i, salt + 2);
            t->setLocalScale({s0, s0, s0});
            // e is the eased progress from 0 to 1. At e = 0.5 the piece is halfway out, at 0.65 of
            // its starting size and 0.75 alpha; at 1 it is invisible.
            tween::value(o, 0.0f, 1.0f, seconds * (0.7f + 0.3f * hash01(i, salt + 3)),
                         [rt, t, bit, end, s0, base](float e) {
                             rt->anchoredPosition = end * e;
                             const float s = s0 * (1.0f - 0.7f * e);
                             t->setLocalScale({s, s, s});
                             Color c = base;
                             c.a = 1.0f - e * e;
                             bit->color = c;
                         })
                .setEase(Ease::OutCubic);
        } else {
            // Thrown up and out, then falling under gravity while it fades.
            const float speed = 700.0f + 600.0f * hash01(i, salt + 1);
            // angle runs from 0 to 2 pi, so the last term adds 0 to about 2.2 and the fan reaches
            // some 1.1 radians to either side of straight up.
            const float dir = kPi * 0.5f - 1.1f + angle * 0.35f;  // a fan upward
            const Vec2 v{std::cos(dir) * speed * 0.9f, std::sin(dir) * speed + 300.0f};
            const float spin = 0.6f + 0.8f * hash01(i, salt + 2);
            const float life = seconds * (0.8f + 0.4f * hash01(i, salt + 4));
            t->setLocalScale({1, 1, 1});
            // Running linearly from 0 to life over life seconds makes s the elapsed time, which
            // the motion formula needs. With v.y = 1400 the piece peaks at 0.5 seconds, 350 up.
            tween::value(o, 0.0f, life, life, [rt, t, bit, v, spin, base, life](float s) {
                rt->anchoredPosition = {v.x * s, v.y * s - 1400.0f * s * s};
                // Flutter: the piece narrows and widens as it tumbles.
                const float w = std::fabs(std::cos(s * spin * 9.0f));
                t->setLocalScale({0.3f + 0.7f * w, 1.0f, 1.0f});
                Color c = base;
                // Fully opaque for the first 0.375 of its life, then fading evenly to 0.
                c.a = std::clamp(1.6f * (1.0f - s / life), 0.0f, 1.0f);
                bit->color = c;
            }).setEase(Ease::Linear);
        }
    }
}

// Stopping first means a repeated show cannot leave two turns running at double speed. With
// reduced motion the element keeps its present angle.
void TurnWhileShown::onShow() {
    stopSequence("Turn");
    if (access::reducedMotion(world())) return;
    startSequence("Turn", turn());
}

void TurnWhileShown::onHide() {
    stopSequence("Turn");
}

// The loop has no end of its own: it gives way at nextFrame and runs until onShow or onHide stops
// the sequence by name.
Sequence TurnWhileShown::turn() {
    for (;;) {
        // Scaled by frame time, so the speed does not depend on the frame rate: at 60 frames a
        // second, 20 degrees a second is a third of a degree a frame.
        const float step = degreesPerSecond * static_cast<float>(world().deltaTime());
        transform().setLocalRotation(Quat::angleAxis(step, Vec3::forward()) *
                                     transform().localRotation());
        co_await nextFrame();
    }
}

// Returns the effect hidden; showing its object plays a burst. Only sparkles get a flash, so for
// confetti rays stays null and onShow skips that part.
BurstEffect& buildBurst(World& world, const std::string& name, GameObject& canvas,
                        BurstEffect::Kind kind, Vec2 offset) {
    const PanelArt& art = panelArt();
    auto& root = element(world, name, &canvas, kCentre, offset, {10, 10});
    auto& fx = root.addComponent<BurstEffect>();
    fx.kind = kind;
    if (kind == BurstEffect::Kind::Sparkles) {
        // A soft flash behind the sparkles; the cards draw their own rays.
        auto& flash = picture(world, "Flash", &root, kCentre, {0, 0}, {900, 900}, art.glow,
                              Color(1.0f, 0.95f, 0.7f, 0.0f));
        fx.rays = &flash;
        // Sizes cycle through 70, 100 and 130, stars alternate with round glows, and each third
        // piece is white, so the mix looks irregular without random numbers.
        for (int i = 0; i < 18; ++i) {
            const float size = 70.0f + 30.0f * static_cast<float>(i % 3);
            fx.bits.push_back(&picture(world, "Sparkle", &root, kCentre, {0, 0}, {size, size},
                                       i % 2 ? art.sparkle : art.glow,
                                       i % 3 ? Color(1.0f, 0.9f, 0.4f) : Color::white()));
        }
    } else {
        for (int i = 0; i < 36; ++i) {
            auto& bit = panel(world, "Confetti", &root, kCentre, {0, 0},
                              {22.0f + 8.0f * static_cast<float>(i % 3), 34}, kConfetti[i % 6], 4);
            fx.bits.push_back(&bit);
        }
    }
    for (Image* bit : fx.bits) bit->color.a = 0.0f;  // nothing shows until the first burst
    root.hide();
    return fx;
}

}  // namespace tb::content
