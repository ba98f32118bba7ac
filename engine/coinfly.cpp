// The coin-fly effect: icons made under the effect's element, each driven by two value tweens
// (the burst out, then the flight in), destroyed when they arrive or with the effect.
#include "platform/coinfly.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/tween.h"
#include "platform/ui.h"

namespace tb {

namespace {

constexpr float kGoldenAngle = 2.39996323f;  // radians: spreads points evenly on a disc

// A repeatable 0..1 jitter per icon, so a burst looks hand-thrown without touching the game's
// random generator (the game's draws stay as the rules give them).
float jitter(int i, int salt) {
    std::uint32_t h =
        static_cast<std::uint32_t>(i) * 2654435761u ^ static_cast<std::uint32_t>(salt) * 40503u;
    h ^= h >> 15;
    h *= 2246822519u;
    h ^= h >> 13;
    return static_cast<float>(h & 0xffffu) / 65535.0f;
}

// Where the effect's own element puts a child anchored at its bottom-left corner.
Vec2 originOf(const GameObject& effect) {
    if (const auto* rt = effect.getComponent<RectTransform>()) {
        Rect r = rt->rect();
        return {r.x, r.y};
    }
    return {};
}

Vec2 lerp2(Vec2 a, Vec2 b, float t) {
    return a + (b - a) * t;
}

}  // namespace

Vec2 CoinFly::canvasPointOf(const Transform& t) {
    if (const auto* rt = t.gameObject().getComponent<RectTransform>())
        return rt->screenRect().center();
    Vec3 p = t.position();
    return {p.x, p.y};
}

void CoinFly::play(int count) {
    Vec2 centre = canvasPointOf(transform());
    Vec2 from = startPoint ? canvasPointOf(*startPoint) : centre;
    Vec2 to = endPoint ? canvasPointOf(*endPoint) : centre;
    play(count, from, to);
}

void CoinFly::play(int count, Vec2 from, Vec2 to) {
    if (count <= 0 || !attached()) return;
    count = std::min(count, 500);  // a burst is a handful; a wild count must not flood a frame
    World& w = world();
    GameObject& self = gameObject();
    const Vec2 origin = originOf(self);
    const Vec2 toLocal = to - origin, fromLocal = from - origin;
    const float salt = static_cast<float>(w.frameCount() % 997);

    for (int i = 0; i < count; ++i) {
        auto& o = w.createObject("CoinFlyIcon", &self);
        auto& rt = o.addComponent<RectTransform>();
        rt.setAnchors({0, 0}, {0, 0});
        rt.anchoredPosition = fromLocal;
        rt.sizeDelta = {iconSize, iconSize};
        auto& img = o.addComponent<Image>();
        img.texture = icon;
        img.color = color;
        o.transform().setLocalScale({0.2f, 0.2f, 0.2f});

        // The burst ring: an even disc (golden-angle spiral) with a little jitter in angle and
        // reach, so no two icons share a path.
        const float a = static_cast<float>(i) * kGoldenAngle +
                        (jitter(i, static_cast<int>(salt)) - 0.5f) * 0.6f;
        const float reach = spread *
                            std::sqrt((static_cast<float>(i) + 0.5f) / static_cast<float>(count)) *
                            (0.8f + 0.4f * jitter(i, 7));
        const Vec2 ring = fromLocal + Vec2{std::cos(a) * reach, std::sin(a) * reach};
        // A slight sideways bow on the way in, alternating sides.
        const Vec2 path = toLocal - ring;
        const float bow = (i % 2 == 0 ? 1.0f : -1.0f) * (0.08f + 0.1f * jitter(i, 11));
        const Vec2 normal{-path.y * bow, path.x * bow};

        RectTransform* rtp = &rt;
        Transform* xf = &o.transform();
        tween::value(o, 0.0f, 1.0f, burstSeconds, [rtp, xf, fromLocal, ring](float e) {
            rtp->anchoredPosition = lerp2(fromLocal, ring, e);
            const float s = 0.2f + 0.8f * e;
            xf->setLocalScale({s, s, s});
        }).setEase(Ease::OutCubic);

        const float leave = burstSeconds + (count > 1 ? staggerSeconds * static_cast<float>(i) /
                                                            static_cast<float>(count - 1)
                                                      : 0.0f);
        const float endScale = arriveScale;
        GameObject* icon = &o;
        tween::value(o, 0.0f, 1.0f, flySeconds,
                     [rtp, xf, ring, toLocal, normal, endScale](float e) {
                         const float arc = 4.0f * e * (1.0f - e);  // 0 at both ends
                         rtp->anchoredPosition = lerp2(ring, toLocal, e) + normal * arc;
                         const float s = 1.0f + (endScale - 1.0f) * e;
                         xf->setLocalScale({s, s, s});
                     })
            .setDelay(leave)
            .setEase(Ease::InQuad)
            .onComplete([this, icon] {
                icon->hide();
                world().destroy(*icon);
                onIconArrived.invoke();
            });
    }
}

int CoinFly::flyingCount() const {
    if (!attached()) return 0;
    int n = 0;
    for (GameObject* c : gameObject().children())
        if (c->name() == "CoinFlyIcon" && !c->isDestroyed()) ++n;
    return n;
}

void CoinFly::clear() {
    if (!attached()) return;
    // A copy: destroying outside a frame removes at once.
    std::vector<GameObject*> icons = gameObject().children();
    for (GameObject* c : icons)
        if (c->name() == "CoinFlyIcon" && !c->isDestroyed()) world().destroy(*c);
}

}  // namespace tb
