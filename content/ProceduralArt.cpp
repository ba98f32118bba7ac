// Box and star meshes, tile, hole and skin textures, drawn pixel by pixel at start-up.
#include "content/ProceduralArt.h"

#include <cmath>
#include <cstdint>
#include <functional>

namespace tb::content {

namespace {

constexpr int kTextureSize = 64;  // small: start-up stays quick and the look is flat anyway

// A repeatable 0..1 value per integer cell, for speckles and grain.
float hash01(int x, int y, int salt) {
    std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u +
                      static_cast<std::uint32_t>(y) * 668265263u +
                      static_cast<std::uint32_t>(salt) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return static_cast<float>(h & 0xffffu) / 65535.0f;
}

std::shared_ptr<Texture> paint(const std::string& name,
                               const std::function<Color(float u, float v, int x, int y)>& fn) {
    auto tex = std::make_shared<Texture>(name, kTextureSize, kTextureSize);
    for (int y = 0; y < kTextureSize; ++y)
        for (int x = 0; x < kTextureSize; ++x) {
            float u = (x + 0.5f) / kTextureSize, v = (y + 0.5f) / kTextureSize;
            tex->setPixel(x, y, fn(u, v, x, y));
        }
    return tex;
}

Color mix(Color a, Color b, float t) {
    return Color::lerp(a, b, std::clamp(t, 0.0f, 1.0f));
}

// Distance to the nearest edge of the square, 0 at the rim, 0.5 at the centre.
float edgeDistance(float u, float v) {
    return std::min({u, v, 1 - u, 1 - v});
}

// A light frame toward the rim, as if the edges were bevelled.
Color bevel(Color base, float u, float v, float width = 0.08f) {
    float d = edgeDistance(u, v);
    if (d >= width) return base;
    return mix(base, Color(base.r * 0.7f, base.g * 0.7f, base.b * 0.7f, base.a), 1 - d / width);
}

std::shared_ptr<Texture> tileTexture() {
    return paint("tile", [](float u, float v, int x, int y) {
        Color base(0.96f, 0.96f, 0.97f, 1);
        base = mix(base, Color(0.9f, 0.9f, 0.93f, 1), hash01(x / 4, y / 4, 1) * 0.5f);
        return bevel(base, u, v, 0.1f);
    });
}

std::shared_ptr<Texture> passTexture() {
    // White with a diamond, so the block's colour tints it into a pattern.
    return paint("pass", [](float u, float v, int, int) {
        float d = std::fabs(u - 0.5f) + std::fabs(v - 0.5f);
        Color base = d < 0.3f
                         ? Color(1, 1, 1, 1)
                         : (d < 0.36f ? Color(0.75f, 0.75f, 0.75f, 1) : Color(0.9f, 0.9f, 0.9f, 1));
        return bevel(base, u, v, 0.1f);
    });
}

std::shared_ptr<Texture> holeTexture() {
    // A ring round a dark middle; the block's colour tints the ring.
    return paint("hole", [](float u, float v, int, int) {
        float r = std::hypot(u - 0.5f, v - 0.5f);
        if (r < 0.28f) return Color(0.12f, 0.12f, 0.14f, 1);
        if (r < 0.42f) return Color(1, 1, 1, 1);
        return Color(0.8f, 0.8f, 0.8f, 1);
    });
}

std::shared_ptr<Texture> starTexture() {
    return paint("star", [](float u, float v, int, int) {
        float r = std::hypot(u - 0.5f, v - 0.5f);
        return mix(Color(1, 0.95f, 0.45f, 1), Color(1, 0.75f, 0.1f, 1), r * 2);
    });
}

// The nine skins, in box-type order. Only the default one is coloured by code, so it is
// near white; the others carry their own colours.
std::shared_ptr<Texture> skinTexture(int type) {
    switch (type) {
        case 0:  // Default
            return paint("skin_default", [](float u, float v, int, int) {
                return bevel(Color(1, 1, 1, 1), u, v, 0.12f);
            });
        case 1:  // SciBox: a cyan grid on navy
            return paint("skin_sci", [](float u, float v, int x, int y) {
                bool line = x % 16 == 0 || y % 16 == 0;
                float core = 1 - std::min(1.0f, std::hypot(u - 0.5f, v - 0.5f) * 4);
                Color c = line ? Color(0.2f, 0.9f, 1, 1) : Color(0.08f, 0.1f, 0.25f, 1);
                return mix(c, Color(0.6f, 1, 1, 1), core);
            });
        case 2:  // SpeakerBox: a cone in rings
            return paint("skin_speaker", [](float u, float v, int, int) {
                float r = std::hypot(u - 0.5f, v - 0.5f);
                if (r > 0.42f) return bevel(Color(0.15f, 0.15f, 0.16f, 1), u, v);
                int ring = static_cast<int>(r * 20);
                return ring % 2 ? Color(0.35f, 0.35f, 0.38f, 1) : Color(0.22f, 0.22f, 0.24f, 1);
            });
        case 3:  // ColorBox: four colour quarters
            return paint("skin_color", [](float u, float v, int, int) {
                const Color quarters[4] = {Color(0.95f, 0.3f, 0.3f, 1),
                                           Color(0.3f, 0.75f, 0.35f, 1),
                                           Color(0.3f, 0.5f, 0.95f, 1), Color(1, 0.85f, 0.25f, 1)};
                return bevel(quarters[(u < 0.5f ? 0 : 1) + (v < 0.5f ? 0 : 2)], u, v);
            });
        case 4:  // IronBox: brushed steel with rivets
            return paint("skin_iron", [](float u, float v, int x, int y) {
                Color c = mix(Color(0.55f, 0.57f, 0.6f, 1), Color(0.7f, 0.72f, 0.75f, 1),
                              hash01(0, y, 4));
                for (float cu : {0.15f, 0.85f})
                    for (float cv : {0.15f, 0.85f})
                        if (std::hypot(u - cu, v - cv) < 0.06f) c = Color(0.35f, 0.36f, 0.4f, 1);
                return bevel(c, u, v);
            });
        case 5:  // MoneyBox: green notes with a band
            return paint("skin_money", [](float u, float v, int, int) {
                Color c = (static_cast<int>(v * 8) % 2) ? Color(0.25f, 0.6f, 0.3f, 1)
                                                        : Color(0.3f, 0.7f, 0.35f, 1);
                if (std::fabs(u - 0.5f) < 0.08f) c = Color(0.85f, 0.75f, 0.3f, 1);
                return bevel(c, u, v);
            });
        case 6:  // StoneBox: speckled blocks
            return paint("skin_stone", [](float u, float v, int x, int y) {
                float n =
                    hash01(x / 8 + (y / 8) % 2 * 3, y / 8, 6) * 0.25f + hash01(x, y, 7) * 0.1f;
                Color c(0.45f + n, 0.45f + n, 0.47f + n, 1);
                if (y % 16 == 0 || (x + (y / 16) * 8) % 16 == 0) c = Color(0.3f, 0.3f, 0.32f, 1);
                return c;
            });
        case 7:  // WoodBox: grain
            return paint("skin_wood", [](float u, float v, int x, int y) {
                float grain = std::sin((v * 18 + std::sin(u * 9) * 0.8f) * kPi) * 0.5f + 0.5f;
                Color c = mix(Color(0.55f, 0.35f, 0.18f, 1), Color(0.7f, 0.48f, 0.26f, 1), grain);
                return bevel(c, u, v, 0.1f);
            });
        default:  // GrassBox: turf over earth
            return paint("skin_grass", [](float u, float v, int x, int y) {
                float edge = 0.3f + 0.06f * std::sin(u * 40);
                if (v < edge)
                    return mix(Color(0.3f, 0.75f, 0.25f, 1), Color(0.4f, 0.85f, 0.3f, 1),
                               hash01(x, y, 8));
                return mix(Color(0.45f, 0.3f, 0.18f, 1), Color(0.52f, 0.36f, 0.22f, 1),
                           hash01(x / 2, y / 2, 9));
            });
    }
}

}  // namespace

std::shared_ptr<Mesh> makeBoxMesh(std::string name, Vec3 size, Vec3 centre) {
    struct Face {
        Vec3 n, u, v;  // u x v = n, so the corners below wind counter-clockwise from outside
    };
    const Face faces[6] = {
        {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
    };
    const Vec3 half = size * 0.5f;
    auto extent = [&](Vec3 axis) { return std::fabs(dot(axis, half)); };
    auto mesh = std::make_shared<Mesh>();
    mesh->name = std::move(name);
    for (const Face& f : faces) {
        const auto base = static_cast<std::uint32_t>(mesh->vertices.size());
        const float eu = extent(f.u), ev = extent(f.v), en = extent(f.n);
        const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        const Vec2 uvs[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};  // uv y 0 is the texture's top
        for (int k = 0; k < 4; ++k) {
            Vec3 p = centre + f.n * en + f.u * (eu * corners[k][0]) + f.v * (ev * corners[k][1]);
            mesh->vertices.push_back({p, f.n, uvs[k]});
        }
        for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) mesh->indices.push_back(base + i);
    }
    return mesh;
}

std::shared_ptr<Mesh> makeStarMesh(std::string name, float outerRadius, float innerRadius,
                                   float thickness) {
    auto mesh = std::make_shared<Mesh>();
    mesh->name = std::move(name);
    const float hz = thickness * 0.5f;
    Vec2 rim[10];
    for (int k = 0; k < 10; ++k) {
        float a = (90.0f + 36.0f * k) * kDegToRad;  // counter-clockwise from the top point
        float r = k % 2 ? innerRadius : outerRadius;
        rim[k] = {r * std::cos(a), r * std::sin(a)};
    }
    auto uvOf = [&](Vec2 p) {
        return Vec2{0.5f + p.x / (2 * outerRadius), 0.5f - p.y / (2 * outerRadius)};
    };
    auto add = [&](Vec3 p, Vec3 n, Vec2 uv) {
        mesh->vertices.push_back({p, n, uv});
        return static_cast<std::uint32_t>(mesh->vertices.size() - 1);
    };
    // Front (+z) and back (-z) as fans about the centre.
    for (int side = 0; side < 2; ++side) {
        const float z = side == 0 ? hz : -hz;
        const Vec3 n{0, 0, side == 0 ? 1.0f : -1.0f};
        std::uint32_t c = add({0, 0, z}, n, {0.5f, 0.5f});
        std::uint32_t first = static_cast<std::uint32_t>(mesh->vertices.size());
        for (const Vec2& p : rim) add({p.x, p.y, z}, n, uvOf(p));
        for (std::uint32_t k = 0; k < 10; ++k) {
            std::uint32_t a = first + k, b = first + (k + 1) % 10;
            if (side == 0)
                mesh->indices.insert(mesh->indices.end(), {c, a, b});
            else
                mesh->indices.insert(mesh->indices.end(), {c, b, a});
        }
    }
    // The sides, one quad per rim edge, facing outward.
    for (int k = 0; k < 10; ++k) {
        Vec2 p = rim[k], q = rim[(k + 1) % 10];
        Vec3 n = normalize(Vec3{q.y - p.y, -(q.x - p.x), 0});
        std::uint32_t a = add({p.x, p.y, hz}, n, {0, 0});
        std::uint32_t b = add({q.x, q.y, hz}, n, {1, 0});
        std::uint32_t c = add({q.x, q.y, -hz}, n, {1, 1});
        std::uint32_t d = add({p.x, p.y, -hz}, n, {0, 1});
        mesh->indices.insert(mesh->indices.end(), {a, c, b, a, d, c});
    }
    return mesh;
}

const Art& art() {
    static const Art made = [] {
        Art a;
        a.cube = makeBoxMesh("cube", {1, 1, 1});
        a.block = makeBoxMesh("block", {1, 2, 1});
        a.holePlate = makeBoxMesh("hole_plate", {0.9f, 0.1f, 0.9f}, {0, 0.45f, 0});
        a.star = makeStarMesh("star", 0.35f, 0.15f, 0.1f);
        a.tile = tileTexture();
        a.pass = passTexture();
        a.hole = holeTexture();
        a.starTexture = starTexture();
        for (int i = 0; i < 9; ++i) a.skins[static_cast<std::size_t>(i)] = skinTexture(i);
        return a;
    }();
    return made;
}

}  // namespace tb::content
