// Box and star meshes, tile, hole and skin textures, drawn pixel by pixel at start-up.
#include "content/ProceduralArt.h"

#include <algorithm>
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

// A soft shade that deepens toward the rim over `width`, smooth rather than a hard line.
float rimShade(float u, float v, float width) {
    float t = std::clamp(edgeDistance(u, v) / width, 0.0f, 1.0f);
    return t * t * (3 - 2 * t);  // 0 at the rim, 1 inside
}

std::shared_ptr<Texture> tileTexture() {
    // Near white with a faint mottle and a soft grey border, so neighbouring tiles part.
    return paint("tile", [](float u, float v, int x, int y) {
        Color base(0.97f, 0.97f, 0.98f, 1);
        base = mix(base, Color(0.92f, 0.93f, 0.95f, 1), hash01(x / 4, y / 4, 1) * 0.4f);
        return mix(Color(0.74f, 0.76f, 0.8f, 1), base, rimShade(u, v, 0.16f));
    });
}

std::shared_ptr<Texture> tileHighContrastTexture() {
    // High contrast: plain white with a dark edge, so every tile's outline stands out.
    return paint("tile_high_contrast", [](float u, float v, int, int) {
        return edgeDistance(u, v) < 0.07f ? Color(0.18f, 0.19f, 0.22f, 1) : Color(1, 1, 1, 1);
    });
}

std::shared_ptr<Texture> passTexture() {
    // A tile after a pass: the block's colour tints it, so it is drawn in greys: a bright
    // rounded inlay with a darker groove round it and a diamond in the middle.
    return paint("pass", [](float u, float v, int, int) {
        float du = std::fabs(u - 0.5f), dv = std::fabs(v - 0.5f);
        float box = std::max(du, dv);
        float diamond = du + dv;
        Color c = Color(0.82f, 0.82f, 0.82f, 1);
        if (box < 0.36f) c = Color(1, 1, 1, 1);
        if (box >= 0.3f && box < 0.36f) c = Color(0.62f, 0.62f, 0.62f, 1);
        if (diamond < 0.16f) c = Color(0.72f, 0.72f, 0.72f, 1);
        return mix(Color(0.55f, 0.55f, 0.55f, 1), c, rimShade(u, v, 0.12f));
    });
}

std::shared_ptr<Texture> holeTexture() {
    // A dark square in a frame; the block's colour tints the frame, the dark stays dark.
    return paint("hole", [](float u, float v, int, int) {
        float box = std::max(std::fabs(u - 0.5f), std::fabs(v - 0.5f));
        if (box < 0.3f) {
            float depth = std::clamp((0.3f - box) / 0.12f, 0.0f, 1.0f);  // darker inward
            return mix(Color(0.2f, 0.2f, 0.23f, 1), Color(0.05f, 0.05f, 0.07f, 1), depth);
        }
        if (box < 0.44f) return Color(1, 1, 1, 1);
        return Color(0.7f, 0.7f, 0.7f, 1);
    });
}

std::shared_ptr<Texture> holeOutlinedTexture() {
    // The same with a dark band round its edge: the marker parts from the white tiles by
    // lightness whatever the block's colour.
    return paint("hole_outlined", [](float u, float v, int, int) {
        float box = std::max(std::fabs(u - 0.5f), std::fabs(v - 0.5f));
        if (box < 0.3f) {
            float depth = std::clamp((0.3f - box) / 0.12f, 0.0f, 1.0f);
            return mix(Color(0.2f, 0.2f, 0.23f, 1), Color(0.05f, 0.05f, 0.07f, 1), depth);
        }
        if (box < 0.42f) return Color(1, 1, 1, 1);
        return Color(0.12f, 0.12f, 0.14f, 1);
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
        case 2:  // SpeakerBox: a cone in rings behind a perforated grille
            return paint("skin_speaker", [](float u, float v, int x, int y) {
                float r = std::hypot(u - 0.5f, v - 0.5f);
                if (r > 0.4f) {
                    bool hole = x % 4 == 1 && y % 4 == 1;
                    Color c = hole ? Color(0.05f, 0.05f, 0.06f, 1) : Color(0.2f, 0.2f, 0.22f, 1);
                    return bevel(c, u, v);
                }
                if (r > 0.36f) return Color(0.55f, 0.55f, 0.58f, 1);  // the cone's metal rim
                if (r < 0.08f) return Color(0.45f, 0.45f, 0.5f, 1);   // the dust cap
                int ring = static_cast<int>(r * 20);
                return ring % 2 ? Color(0.35f, 0.35f, 0.38f, 1) : Color(0.22f, 0.22f, 0.24f, 1);
            });
        case 3:  // ColorBox: bright diagonal stripes
            return paint("skin_color", [](float u, float v, int, int) {
                const Color stripes[5] = {Color(0.95f, 0.3f, 0.3f, 1), Color(1, 0.6f, 0.2f, 1),
                                          Color(1, 0.85f, 0.25f, 1), Color(0.3f, 0.75f, 0.35f, 1),
                                          Color(0.3f, 0.5f, 0.95f, 1)};
                int k = static_cast<int>((u + v) * 5.0f) % 5;
                return bevel(stripes[k], u, v);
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

constexpr int kIconSize = 128;
constexpr int kIconSamples = 3;  // per axis: edges are anti-aliased by coverage

// An icon: fn gives the grey level of a point in 0..1 uv (y down), or a negative value
// outside the shape; coverage over a few samples per pixel sets the alpha. Icons are the UI's
// only: painted when an element first shows one.
std::shared_ptr<Texture> icon(const std::string& name, std::function<float(float u, float v)> fn) {
    return std::make_shared<Texture>(
        name, kIconSize, kIconSize, [fn = std::move(fn)](Texture& tex) {
            const float step = 1.0f / (kIconSize * kIconSamples);
            for (int y = 0; y < kIconSize; ++y)
                for (int x = 0; x < kIconSize; ++x) {
                    float cover = 0, grey = 0;
                    for (int sy = 0; sy < kIconSamples; ++sy)
                        for (int sx = 0; sx < kIconSamples; ++sx) {
                            float g = fn((x * kIconSamples + sx + 0.5f) * step,
                                         (y * kIconSamples + sy + 0.5f) * step);
                            if (g >= 0) cover += 1, grey += g;
                        }
                    const float n = kIconSamples * kIconSamples;
                    float g = cover > 0 ? grey / cover : 1.0f;
                    tex.setPixel(x, y, Color(g, g, g, cover / n));
                }
        });
}

bool inStar(float u, float v, float outer, float inner) {
    const float x = u - 0.5f, y = 0.5f - v;
    const float r = std::hypot(x, y);
    if (r > outer) return false;
    // Fold the angle into one point's half-wedge and test against the edge from the point's
    // tip (angle 0) to the notch between points (36 degrees).
    float a = std::atan2(x, y) / kDegToRad;  // 0 at the top, clockwise
    a = std::fmod(std::fabs(a), 72.0f);
    if (a > 36.0f) a = 72.0f - a;
    const float tipX = 0, tipY = outer;
    const float notchX = inner * std::sin(36.0f * kDegToRad),
                notchY = inner * std::cos(36.0f * kDegToRad);
    const float px = r * std::sin(a * kDegToRad), py = r * std::cos(a * kDegToRad);
    // Inside when on the centre's side of the tip-notch line.
    const float side = (notchX - tipX) * (py - tipY) - (notchY - tipY) * (px - tipX);
    const float centreSide = (notchX - tipX) * (0 - tipY) - (notchY - tipY) * (0 - tipX);
    return side * centreSide >= 0;
}

std::shared_ptr<Texture> starIcon() {
    // Gold is the image's colour; a lighter middle gives it a little relief.
    return icon("icon_star", [](float u, float v) {
        if (!inStar(u, v, 0.48f, 0.2f)) return -1.0f;
        return inStar(u, v, 0.3f, 0.12f) ? 1.0f : 0.85f;
    });
}

// A ring segment about (cx, cy) facing +u, within +-45 degrees.
bool arc(float u, float v, float cx, float cy, float radius, float width) {
    const float x = u - cx, y = v - cy;
    const float r = std::hypot(x, y);
    return x > 0 && std::fabs(y) < x && std::fabs(r - radius) < width * 0.5f;
}

std::shared_ptr<Texture> speakerIcon() {
    return icon("icon_speaker", [](float u, float v) {
        const float dv = std::fabs(v - 0.5f);
        if (u >= 0.2f && u <= 0.36f && dv <= 0.11f) return 1.0f;                       // the magnet
        if (u > 0.36f && u <= 0.56f && dv <= 0.11f + (u - 0.36f) * 1.0f) return 1.0f;  // cone
        if (arc(u, v, 0.5f, 0.5f, 0.16f, 0.06f) || arc(u, v, 0.5f, 0.5f, 0.28f, 0.06f)) return 1.0f;
        return -1.0f;
    });
}

std::shared_ptr<Texture> vibrateIcon() {
    return icon("icon_vibrate", [](float u, float v) {
        const float du = std::fabs(u - 0.5f), dv = std::fabs(v - 0.5f);
        // The phone: an outline round its screen.
        if (du <= 0.14f && dv <= 0.26f) {
            return du > 0.095f || dv > 0.21f ? 1.0f : -1.0f;
        }
        // Shake marks either side: zig-zags.
        for (float side : {-1.0f, 1.0f})
            for (float off : {0.22f, 0.32f}) {
                if (off == 0.32f && dv > 0.12f) continue;
                if (dv > 0.2f) continue;
                const float zig = 0.025f * std::sin(v * 60.0f);
                if (std::fabs(u - (0.5f + side * off) - zig) < 0.025f) return 1.0f;
            }
        return -1.0f;
    });
}

std::shared_ptr<Texture> boxIcon() {
    // A cube seen from a corner: a pointy-topped hexagon of three shaded faces.
    return icon("icon_box", [](float u, float v) {
        const float x = u - 0.5f, y = 0.5f - v, r = 0.36f;
        const float ax = std::fabs(x);
        if (ax > r * 0.866f || std::fabs(y) + ax * 0.577f > r) return -1.0f;
        // Dark seams between the faces.
        const float seamTop = std::fabs(y - ax * 0.577f);
        if (seamTop < 0.012f && y >= -0.01f) return 0.45f;
        if (y < 0 && ax < 0.012f) return 0.45f;
        if (y > ax * 0.577f) return 1.0f;  // top face
        return x < 0 ? 0.86f : 0.7f;
    });
}

std::shared_ptr<Texture> offMark() {
    // A slash from top left to bottom right, red with a white edge so it reads on any button.
    return std::make_shared<Texture>("icon_off", kIconSize, kIconSize, [](Texture& tex) {
        for (int y = 0; y < kIconSize; ++y)
            for (int x = 0; x < kIconSize; ++x) {
                const float u = (x + 0.5f) / kIconSize, v = (y + 0.5f) / kIconSize;
                const float across = std::fabs((u - 0.5f) - (v - 0.5f)) * 0.7071f;
                const float along = std::fabs((u - 0.5f) + (v - 0.5f)) * 0.7071f;
                Color c(1, 1, 1, 0);
                if (along < 0.4f) {
                    if (across < 0.055f)
                        c = Color(0.9f, 0.2f, 0.2f, 1);
                    else if (across < 0.085f)
                        c = Color(1, 1, 1, std::clamp((0.085f - across) / 0.01f, 0.0f, 1.0f));
                }
                tex.setPixel(x, y, c);
            }
    });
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

std::shared_ptr<Mesh> makeBevelledBoxMesh(std::string name, Vec3 size, float bevel) {
    struct Face {
        Vec3 n, u, v;
    };
    const Face faces[6] = {
        {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
    };
    const Vec3 half = size * 0.5f;
    const float b = std::min({bevel, half.x * 0.5f, half.y * 0.5f, half.z * 0.5f});
    auto extent = [&](Vec3 axis) { return std::fabs(dot(axis, half)); };
    // Where a point falls in a face's texture (uv y 0 at the top), clamped onto the face.
    auto uvOn = [&](const Face& f, Vec3 p) {
        float u = dot(p, f.u) / (2 * extent(f.u)) + 0.5f;
        float v = dot(p, f.v) / (2 * extent(f.v)) + 0.5f;
        return Vec2{std::clamp(u, 0.0f, 1.0f), 1.0f - std::clamp(v, 0.0f, 1.0f)};
    };
    auto mesh = std::make_shared<Mesh>();
    mesh->name = std::move(name);
    // A triangle wound counter-clockwise as seen from outside, whichever order it comes in.
    auto tri = [&](Vec3 a, Vec3 c, Vec3 d, Vec3 n, Vec2 ua, Vec2 uc, Vec2 ud) {
        if (dot(cross(c - a, d - a), n) < 0) std::swap(c, d), std::swap(uc, ud);
        const auto base = static_cast<std::uint32_t>(mesh->vertices.size());
        mesh->vertices.push_back({a, n, ua});
        mesh->vertices.push_back({c, n, uc});
        mesh->vertices.push_back({d, n, ud});
        for (std::uint32_t i : {0u, 1u, 2u}) mesh->indices.push_back(base + i);
    };
    for (const Face& f : faces) {
        const float eu = extent(f.u) - b, ev = extent(f.v) - b, en = extent(f.n);
        Vec3 q[4];
        const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (int k = 0; k < 4; ++k)
            q[k] = f.n * en + f.u * (eu * corners[k][0]) + f.v * (ev * corners[k][1]);
        tri(q[0], q[1], q[2], f.n, uvOn(f, q[0]), uvOn(f, q[1]), uvOn(f, q[2]));
        tri(q[0], q[2], q[3], f.n, uvOn(f, q[0]), uvOn(f, q[2]), uvOn(f, q[3]));
    }
    // The edge cuts: one strip between each pair of neighbouring faces.
    for (int i = 0; i < 6; ++i)
        for (int j = i + 1; j < 6; ++j) {
            const Face &f1 = faces[i], &f2 = faces[j];
            if (std::fabs(dot(f1.n, f2.n)) > 0.5f) continue;
            const Vec3 a = cross(f1.n, f2.n);
            const float e1 = extent(f1.n), e2 = extent(f2.n), ea = extent(a) - b;
            const Vec3 n = normalize(f1.n + f2.n);
            Vec3 p[4] = {f1.n * e1 + f2.n * (e2 - b) - a * ea, f1.n * e1 + f2.n * (e2 - b) + a * ea,
                         f1.n * (e1 - b) + f2.n * e2 + a * ea,
                         f1.n * (e1 - b) + f2.n * e2 - a * ea};
            Vec2 uv[4];
            for (int k = 0; k < 4; ++k) uv[k] = uvOn(f1, p[k]);
            tri(p[0], p[1], p[2], n, uv[0], uv[1], uv[2]);
            tri(p[0], p[2], p[3], n, uv[0], uv[2], uv[3]);
        }
    // The corner cuts: a triangle where three strips meet.
    for (int c = 0; c < 8; ++c) {
        const Vec3 s{c & 1 ? 1.0f : -1.0f, c & 2 ? 1.0f : -1.0f, c & 4 ? 1.0f : -1.0f};
        const Vec3 in{half.x - b, half.y - b, half.z - b};
        Vec3 px{s.x * half.x, s.y * in.y, s.z * in.z}, py{s.x * in.x, s.y * half.y, s.z * in.z},
            pz{s.x * in.x, s.y * in.y, s.z * half.z};
        const Face& top = faces[s.y > 0 ? 2 : 3];
        tri(px, py, pz, normalize(s), uvOn(top, px), uvOn(top, py), uvOn(top, pz));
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
        a.tileCube = makeBevelledBoxMesh("tile_cube", {1, 1, 1}, 0.07f);
        a.block = makeBevelledBoxMesh("block", {1, 2, 1}, 0.08f);
        a.holePlate = makeBoxMesh("hole_plate", {0.9f, 0.1f, 0.9f}, {0, 0.45f, 0});
        a.star = makeStarMesh("star", 0.35f, 0.15f, 0.1f);
        a.tile = tileTexture();
        a.tileHighContrast = tileHighContrastTexture();
        a.pass = passTexture();
        a.hole = holeTexture();
        a.holeOutlined = holeOutlinedTexture();
        a.starTexture = starTexture();
        for (int i = 0; i < 9; ++i) a.skins[static_cast<std::size_t>(i)] = skinTexture(i);
        a.starIcon = starIcon();
        a.speakerIcon = speakerIcon();
        a.vibrateIcon = vibrateIcon();
        a.boxIcon = boxIcon();
        a.offMark = offMark();
        return a;
    }();
    return made;
}

}  // namespace tb::content
