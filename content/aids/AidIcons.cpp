// Paints the play aids' icons from distance functions (white on clear, tinted by the button).
#include "content/aids/AidIcons.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

namespace tb::content {

namespace {

constexpr int kPixels = 128;
constexpr float kPi = 3.14159265f;

std::shared_ptr<Texture> paint(const std::string& name, std::function<float(float, float)> fn) {
    return std::make_shared<Texture>(name, kPixels, kPixels, [fn = std::move(fn)](Texture& tex) {
        const float aa = 2.0f / kPixels;
        for (int py = 0; py < kPixels; ++py)
            for (int px = 0; px < kPixels; ++px) {
                const float x = (px + 0.5f) / kPixels * 2 - 1;
                const float y = 1 - (py + 0.5f) / kPixels * 2;
                tex.setPixel(px, py, Color(1, 1, 1, std::clamp(0.5f - fn(x, y) / aa, 0.0f, 1.0f)));
            }
    });
}

float segment(float x, float y, float ax, float ay, float bx, float by, float w) {
    const float px = x - ax, py = y - ay, dx = bx - ax, dy = by - ay;
    const float h = std::clamp((px * dx + py * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
    return std::hypot(px - dx * h, py - dy * h) - w;
}

// A ring stroke of radius r about (cx, cy), kept where the angle lies in [from, to] (radians).
float arc(float x, float y, float cx, float cy, float r, float w, float from, float to) {
    float a = std::atan2(y - cy, x - cx);
    while (a < from) a += 2 * kPi;
    if (a <= to) return std::fabs(std::hypot(x - cx, y - cy) - r) - w;
    // Outside the arc: the distance to its nearer end.
    const float ex1 = cx + r * std::cos(from), ey1 = cy + r * std::sin(from);
    const float ex2 = cx + r * std::cos(to), ey2 = cy + r * std::sin(to);
    return std::min(std::hypot(x - ex1, y - ey1), std::hypot(x - ex2, y - ey2)) - w;
}

float box(float x, float y, float cx, float cy, float hx, float hy, float r) {
    const float qx = std::fabs(x - cx) - hx + r, qy = std::fabs(y - cy) - hy + r;
    return std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) -
           r;
}

AidIcons make() {
    AidIcons i;
    i.undo = paint("icon_undo", [](float x, float y) {
        // A half turn on the right, its top running left into an arrowhead.
        float d = arc(x, y, 0.12f, -0.1f, 0.45f, 0.1f, -kPi / 2, kPi / 2);
        d = std::min({d, segment(x, y, 0.12f, 0.35f, -0.5f, 0.35f, 0.1f),
                      segment(x, y, -0.55f, 0.35f, -0.25f, 0.65f, 0.1f),
                      segment(x, y, -0.55f, 0.35f, -0.25f, 0.05f, 0.1f),
                      segment(x, y, 0.12f, -0.55f, -0.35f, -0.55f, 0.1f)});
        return d;
    });
    i.restart = paint("icon_restart", [](float x, float y) {
        // Three quarters of a circle, open at the top right, with an arrowhead at its top.
        float d = arc(x, y, 0, -0.05f, 0.52f, 0.1f, kPi * 0.5f, kPi * 2.0f);
        d = std::min({d, segment(x, y, 0.0f, 0.47f, 0.3f, 0.72f, 0.1f),
                      segment(x, y, 0.0f, 0.47f, 0.3f, 0.22f, 0.1f)});
        return d;
    });
    i.map = paint("icon_map", [](float x, float y) {
        float d = 1e9f;
        for (float cx : {-0.5f, 0.0f, 0.5f})
            for (float cy : {-0.5f, 0.0f, 0.5f})
                d = std::min(d, box(x, y, cx, cy, 0.19f, 0.19f, 0.06f));
        return d;
    });
    i.share = paint("icon_link", [](float x, float y) {
        // Two linked rings: a link to pass on.
        const float a = std::fabs(std::hypot((x + 0.25f) * 0.8f, y) - 0.32f) - 0.09f;
        const float b = std::fabs(std::hypot((x - 0.25f) * 0.8f, y) - 0.32f) - 0.09f;
        return std::min(a, b);
    });
    return i;
}

}  // namespace

const AidIcons& aidIcons() {
    static const AidIcons icons = make();
    return icons;
}

}  // namespace tb::content
