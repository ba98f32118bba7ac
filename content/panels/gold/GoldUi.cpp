// The gold scene's icons, drawn by code once, and the coin burst effect.
#include "content/panels/gold/GoldUi.h"

#include <algorithm>
#include <cmath>

#include "content/ProceduralArt.h"
#include "platform/tween.h"
#include "presentation/Accessibility.h"

namespace tb::content::gold {

namespace {

constexpr int kIcon = 128;

float clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}

// An anti-aliased edge: 1 inside (d < 0), 0 outside, over about one texel.
float inside(float d) {
    return clamp01(0.5f - d * kIcon);
}

// Painted when first shown: the gold scene's HUD and panels, which many runs never open.
template <class Fn>
std::shared_ptr<Texture> icon(const char* name, Fn alphaAt) {
    return std::make_shared<Texture>(name, kIcon, kIcon, [alphaAt](Texture& tex) {
        for (int y = 0; y < kIcon; ++y)
            for (int x = 0; x < kIcon; ++x) {
                // Texture rows run from the top; v grows upward here.
                const float u = (x + 0.5f) / kIcon - 0.5f, v = 0.5f - (y + 0.5f) / kIcon;
                tex.setPixel(x, y, Color(1, 1, 1, alphaAt(u, v)));
            }
    });
}

// Painted at once: the gold scene's coins wear it as a material too.
std::shared_ptr<Texture> coinTexture() {
    // A gold disc with a darker rim, a raised inner ring and a light glint at the upper left.
    auto tex = std::make_shared<Texture>("gold_coin", kIcon, kIcon);
    for (int y = 0; y < kIcon; ++y)
        for (int x = 0; x < kIcon; ++x) {
            const float u = (x + 0.5f) / kIcon - 0.5f, v = 0.5f - (y + 0.5f) / kIcon;
            const float r = std::sqrt(u * u + v * v);
            Color c = Color(1.0f, 0.8f, 0.22f);
            if (r > 0.4f) c = Color(0.85f, 0.55f, 0.08f);
            if (r > 0.28f && r < 0.32f) c = Color(0.9f, 0.62f, 0.1f);
            // A star-like mark in the middle: a diamond.
            if (std::fabs(u) + std::fabs(v) < 0.14f) c = Color(0.95f, 0.66f, 0.12f);
            const float glint = clamp01(1.0f - std::hypot(u + 0.16f, v - 0.16f) / 0.14f);
            c = Color::lerp(c, Color(1, 0.97f, 0.8f), glint * 0.7f);
            c.a = inside(r - 0.48f);
            tex->setPixel(x, y, c);
        }
    return tex;
}

std::shared_ptr<Texture> gearTexture() {
    return icon("icon_gear", [](float u, float v) {
        const float r = std::sqrt(u * u + v * v), a = std::atan2(v, u);
        const float tooth = std::cos(8.0f * a) > 0.2f ? 0.44f : 0.34f;
        return inside(r - tooth) * (1.0f - inside(r - 0.14f));
    });
}

std::shared_ptr<Texture> homeTexture() {
    return icon("icon_home", [](float u, float v) {
        // A roof (a triangle) over a square body with a door.
        const float roof = inside(std::fabs(u) - (0.42f - (v - 0.02f))) * inside(v - 0.40f) *
                           (1.0f - inside(v - 0.02f));
        const float body = inside(std::fabs(u) - 0.26f) * inside(v - 0.04f) * inside(-0.36f - v);
        const float door = inside(std::fabs(u) - 0.07f) * inside(v + 0.12f) * inside(-0.37f - v);
        return clamp01(roof + body - door);
    });
}

std::shared_ptr<Texture> podiumTexture() {
    return icon("icon_podium", [](float u, float v) {
        auto bar = [&](float cx, float top) {
            return inside(std::fabs(u - cx) - 0.12f) * inside(v - top) * inside(-0.38f - v);
        };
        const float star = inside(std::fabs(u) + std::fabs(v - 0.3f) - 0.09f);
        return clamp01(bar(-0.27f, -0.05f) + bar(0.0f, 0.12f) + bar(0.27f, -0.15f) + star);
    });
}

std::shared_ptr<Texture> raysTexture() {
    return std::make_shared<Texture>("gold_rays", 256, 256, [](Texture& tex) {
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x) {
                const float u = (x + 0.5f) / 256 - 0.5f, v = (y + 0.5f) / 256 - 0.5f;
                const float r = std::sqrt(u * u + v * v), a = std::atan2(v, u);
                const float ray = clamp01(std::cos(12.0f * a) * 1.5f - 0.2f);
                const float fall = clamp01(1.0f - r / 0.5f);
                tex.setPixel(x, y, Color(1, 1, 1, clamp01(ray * fall * fall + fall * 0.25f)));
            }
    });
}

}  // namespace

const GoldArt& goldArt() {
    static const GoldArt made = [] {
        GoldArt a;
        a.coin = coinTexture();
        a.gear = gearTexture();
        a.home = homeTexture();
        a.podium = podiumTexture();
        a.rays = raysTexture();
        // A star whose points are as far out as its notches: a ten-sided disc, a coin.
        a.coinMesh = makeStarMesh("gold_coin", 0.34f, 0.34f, 0.08f);
        return a;
    }();
    return made;
}

void CoinBurst::onShow() {
    GameObject& owner = gameObject();
    tween::killAll(owner);
    if (access::reducedMotion(world())) {
        // The coins and the flash behind them go; the counter's flight still tells the reward.
        if (rays) rays->color.a = 0.0f;
        for (Image* coin : coins) coin->color.a = 0.0f;
        return;
    }
    if (rays) {
        Transform& t = rays->transform();
        t.setLocalScale(Vec3(0.5f, 0.5f, 1));
        rays->color.a = 0.9f;
        tween::scaleTo(t, Vec3(1.15f, 1.15f, 1), 0.5f).setOwner(owner);
        tween::rotateLocalBy(t, Vec3(0, 0, 90), 4.0f).setOwner(owner).setEase(Ease::Linear);
    }
    const int n = static_cast<int>(coins.size());
    for (int i = 0; i < n; ++i) {
        Image* coin = coins[static_cast<std::size_t>(i)];
        auto* rt = coin->gameObject().getComponent<RectTransform>();
        if (!rt) continue;
        const float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(n) + 0.3f;
        const float reach = 500.0f + 120.0f * static_cast<float>(i % 3);
        rt->anchoredPosition = {0, 0};
        coin->color.a = 1;
        coin->transform().setLocalScale(Vec3(0.6f, 0.6f, 1));
        tween::value(owner, 0.0f, 1.0f, seconds, [rt, coin, a, reach](float t) {
            rt->anchoredPosition = {std::cos(a) * reach * t, std::sin(a) * reach * t - 120 * t * t};
            const float s = 0.6f + 0.5f * t;
            coin->transform().setLocalScale(Vec3(s, s, 1));
            coin->color.a = t < 0.75f ? 1.0f : clamp01((1.0f - t) / 0.25f);
        });
    }
}

}  // namespace tb::content::gold
