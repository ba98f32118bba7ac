// The board under protanopia, deuteranopia and tritanopia: every colour the block can take (the
// eight skins' seventeen and the plain box's random ones), on the colours the renderer draws.
// The tops of the tiles and of the hole marker face the same light, so the picture shows each
// as its texture's texel times its material's colour times the shade the renderer gives an
// upward face (the scene light's ambient plus its diffuse part, each channel clipped at white);
// the test takes those products from the real scene's textures, colours and light.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "content/ProceduralArt.h"
#include "core/PlayerControl.h"
#include "core/TypeId.h"
#include "flow/Game.h"
#include "flow/shared/MyData.h"
#include "presentation/ColourVision.h"
#include "tests/support/world_rig.h"

using namespace tb;
using vision::Deficiency;

namespace {

std::string Board() {
    std::vector<std::string> rows(9, "111111");
    rows[4][2] = '2';
    rows[0][0] = '3';
    return TextOfLines({Line(rows), Line(rows), Line(rows)});
}

// The mean texel of a texture's region (u, v in 0..1).
Color texel(Texture& t, float u0, float v0, float u1, float v1) {
    t.paint();
    double sum[3] = {0, 0, 0};
    int n = 0;
    for (int y = static_cast<int>(v0 * t.height); y < static_cast<int>(v1 * t.height); ++y)
        for (int x = static_cast<int>(u0 * t.width); x < static_cast<int>(u1 * t.width); ++x) {
            const std::uint8_t* p = &t.pixels[static_cast<std::size_t>(y * t.width + x) * 4];
            for (int i = 0; i < 3; ++i) sum[i] += p[i] / 255.0;
            ++n;
        }
    return {static_cast<float>(sum[0] / n), static_cast<float>(sum[1] / n),
            static_cast<float>(sum[2] / n), 1};
}

Color times(Color a, Color b, Color shade) {
    return {std::min(1.0f, a.r * b.r * shade.r), std::min(1.0f, a.g * b.g * shade.g),
            std::min(1.0f, a.b * b.b * shade.b), 1};
}

// What the renderer's lit shader multiplies an upward face's colour by under the scene's light.
Color upwardShade(World& w) {
    for (GameObject* root : w.roots())
        if (Light* l = root->getComponentInChildren<Light>()) {
            const Vec3 toLight = -l->direction();
            const float diffuse = std::max(0.0f, toLight.y);
            return {l->ambient.r + l->color.r * l->intensity * diffuse,
                    l->ambient.g + l->color.g * l->intensity * diffuse,
                    l->ambient.b + l->color.b * l->intensity * diffuse, 1};
        }
    ADD_FAILURE() << "no light in the scene";
    return Color::white();
}

struct Named {
    std::string name;
    Color colour;
};

std::vector<Named> everyBlockColour(PlayerControl& pc) {
    std::vector<Named> out = {
        {"SciBox 1", pc.SciBoxColor1},         {"SciBox 2", pc.SciBoxColor2},
        {"SpeakerBox 1", pc.SpeakerBoxColor1}, {"SpeakerBox 2", pc.SpeakerBoxColor2},
        {"ColorBox 1", pc.ColorBoxColor1},     {"ColorBox 2", pc.ColorBoxColor2},
        {"ColorBox 3", pc.ColorBoxColor3},     {"ColorBox 4", pc.ColorBoxColor4},
        {"ColorBox 5", pc.ColorBoxColor5},     {"IronBox 1", pc.IronBoxColor1},
        {"IronBox 2", pc.IronBoxColor2},       {"MoneyBox", pc.MoneyBoxColor},
        {"StoneBox", pc.StoneBoxColor},        {"WoodBox 1", pc.WoodBoxColor1},
        {"WoodBox 2", pc.WoodBoxColor2},       {"GrassBox 1", pc.GrassBoxColor1},
        {"GrassBox 2", pc.GrassBoxColor2},
    };
    // The plain box: hue all round, saturation 0.6 to 0.9, value 0.7 to 0.9, at the corners.
    for (int h = 0; h < 72; ++h)
        for (float s : {0.6f, 0.9f})
            for (float v : {0.7f, 0.9f})
                out.push_back(
                    {"Default h" + std::to_string(h * 5), Color::fromHSV(h / 72.0f, s, v)});
    return out;
}

float contrastFor(Color a, Color b, Deficiency d) {
    return vision::contrastRatio(vision::simulate(a, d), vision::simulate(b, d));
}

}  // namespace

// The simulation keeps white white and greys grey, and a red and a green that differ for
// normal vision come near each other for the red-green deficiencies.
TEST(ColourVision, TheSimulationBehaves) {
    for (Deficiency d : vision::kDeficiencies) {
        const Color w = vision::simulate(Color::white(), d);
        EXPECT_NEAR(w.r, 1, 0.01f) << vision::nameOf(d);
        EXPECT_NEAR(w.g, 1, 0.01f) << vision::nameOf(d);
        EXPECT_NEAR(w.b, 1, 0.01f) << vision::nameOf(d);
    }
    const Color red(0.8f, 0.3f, 0.2f), green(0.45f, 0.5f, 0.2f);
    auto distance = [](Color a, Color b) {
        return std::fabs(a.r - b.r) + std::fabs(a.g - b.g) + std::fabs(a.b - b.b);
    };
    const float normal = distance(red, green);
    EXPECT_LT(distance(vision::simulate(red, Deficiency::Deuteranopia),
                       vision::simulate(green, Deficiency::Deuteranopia)),
              normal * 0.5f);
    EXPECT_NEAR(vision::contrastRatio(Color::white(), Color::black()), 21.0f, 0.01f);
}

// The marker parts from the tiles by at least 3:1 for every colour and every kind of vision:
// its dark centre always, and its edge (the frame in the block's colour, or the dark outline
// where that frame is too near the tiles). The block and the marker share their colour by
// design; the block stands two tiles high with shaded sides, the marker lies flat with a hole. The
// table of the worst contrast of the frame alone and of the marker's edge is printed.
TEST(ColourVision, TheHoleMarkerPartsFromTheTilesForEveryColour) {
    WorldRig w(WorldRig::board(Board()));
    PlayerControl& pc = w.player();
    const content::Art& art = content::art();
    // What the tiles' top shows: the texture's body under a white material.
    const Color tile = texel(*art.tile, 0.25f, 0.25f, 0.75f, 0.75f);
    EXPECT_NEAR(tile.r, vision::kTileTop.r, 0.015f);
    EXPECT_NEAR(tile.g, vision::kTileTop.g, 0.015f);
    EXPECT_NEAR(tile.b, vision::kTileTop.b, 0.015f);
    const Color frame = texel(*art.hole, 0.07f, 0.45f, 0.19f, 0.55f);         // the tinted band
    const Color centre = texel(*art.hole, 0.45f, 0.45f, 0.55f, 0.55f);        // the dark hole
    const Color outline = texel(*art.holeOutlined, 0.0f, 0.3f, 0.07f, 0.7f);  // the dark edge

    std::map<Deficiency, float> before, after;
    const Deficiency all[] = {Deficiency::None, Deficiency::Protanopia, Deficiency::Deuteranopia,
                              Deficiency::Tritanopia};
    for (Deficiency d : all) before[d] = after[d] = 99;
    int outlined = 0, colours = 0;
    for (const Named& c : everyBlockColour(pc)) {
        ++colours;
        const bool outline_ = vision::holeNeedsOutline(c.colour);
        outlined += outline_;
        for (Color shade : {upwardShade(w.world())}) {
            const Color tileSeen = times(tile, Color::white(), shade);
            const Color frameSeen = times(frame, c.colour, shade);
            const Color edgeSeen = outline_ ? times(outline, c.colour, shade) : frameSeen;
            const Color centreSeen = times(centre, c.colour, shade);
            for (Deficiency d : all) {
                const float f = contrastFor(frameSeen, tileSeen, d);
                const float e = contrastFor(edgeSeen, tileSeen, d);
                before[d] = std::min(before[d], f);
                after[d] = std::min(after[d], e);
                EXPECT_GE(e, vision::kMinContrast) << c.name << " " << vision::nameOf(d);
                EXPECT_GE(contrastFor(centreSeen, tileSeen, d), vision::kMinContrast) << c.name;
            }
        }
    }
    std::printf("colours %d, outlined %d\n%-14s %8s %8s\n", colours, outlined, "vision", "frame",
                "edge");
    for (Deficiency d : all)
        std::printf("%-14s %8.2f %8.2f\n", vision::nameOf(d), before[d], after[d]);
    EXPECT_GT(outlined, 0);
    EXPECT_LT(outlined, colours) << "colours far enough from the tiles keep the plain marker";
}

// The scene's block wears the outline on the marker exactly for the colours that need it.
TEST(ColourVision, TheMarkerWearsTheOutlineForColoursNearTheTiles) {
    WorldRig w(WorldRig::board(Board()));
    PlayerControl& pc = w.player();
    ASSERT_TRUE(pc.passLevelTriggerMaterial);
    ASSERT_TRUE(pc.holeOutlinedTexture);
    int plain = 0, outlined = 0;
    for (int type = 0; type < kTypesIDCount; ++type) {
        w.game().currentPlayerTypeID = static_cast<TypesID>(type);
        for (int i = 0; i < 20; ++i) {
            pc.UpdatePlayerType();
            const bool wears = pc.passLevelTriggerMaterial->mainTexture == pc.holeOutlinedTexture;
            EXPECT_EQ(wears, vision::holeNeedsOutline(MyData::PlayerColor)) << "type " << type;
            (wears ? outlined : plain) += 1;
        }
    }
    EXPECT_GT(outlined, 0);
    EXPECT_GT(plain, 0) << "the plain marker comes back after an outlined one";
}
