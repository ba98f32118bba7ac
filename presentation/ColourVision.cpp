// Colour-vision simulation (Machado et al. 2009) and WCAG contrast for the board's colours.
#include "presentation/ColourVision.h"

#include <algorithm>
#include <cmath>

namespace tb::vision {

namespace {

float toLinear(float c) {
    c = std::clamp(c, 0.0f, 1.0f);
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

float toSrgb(float c) {
    c = std::clamp(c, 0.0f, 1.0f);
    return c <= 0.0031308f ? c * 12.92f : 1.055f * std::pow(c, 1.0f / 2.4f) - 0.055f;
}

// Severity 1.0 rows of the paper's table, for linear RGB.
constexpr float kProtan[3][3] = {{0.152286f, 1.052583f, -0.204868f},
                                 {0.114503f, 0.786281f, 0.099216f},
                                 {-0.003882f, -0.048116f, 1.051998f}};
constexpr float kDeutan[3][3] = {{0.367322f, 0.860646f, -0.227968f},
                                 {0.280085f, 0.672501f, 0.047413f},
                                 {-0.011820f, 0.042940f, 0.968881f}};
constexpr float kTritan[3][3] = {{1.255528f, -0.076749f, -0.178779f},
                                 {-0.078411f, 0.930809f, 0.147602f},
                                 {0.004733f, 0.691367f, 0.303900f}};

float luminance(Color c) {
    return 0.2126f * toLinear(c.r) + 0.7152f * toLinear(c.g) + 0.0722f * toLinear(c.b);
}

}  // namespace

const char* nameOf(Deficiency d) {
    switch (d) {
        case Deficiency::None:
            return "normal";
        case Deficiency::Protanopia:
            return "protanopia";
        case Deficiency::Deuteranopia:
            return "deuteranopia";
        case Deficiency::Tritanopia:
            return "tritanopia";
    }
    return "?";
}

Color simulate(Color srgb, Deficiency d) {
    const float(*m)[3] = d == Deficiency::Protanopia     ? kProtan
                         : d == Deficiency::Deuteranopia ? kDeutan
                         : d == Deficiency::Tritanopia   ? kTritan
                                                         : nullptr;
    if (!m) return srgb;
    const float l[3] = {toLinear(srgb.r), toLinear(srgb.g), toLinear(srgb.b)};
    float o[3];
    for (int i = 0; i < 3; ++i) o[i] = m[i][0] * l[0] + m[i][1] * l[1] + m[i][2] * l[2];
    return {toSrgb(o[0]), toSrgb(o[1]), toSrgb(o[2]), srgb.a};
}

float contrastRatio(Color a, Color b) {
    const float la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

float worstContrast(Color a, Color b) {
    float worst = contrastRatio(a, b);
    for (Deficiency d : kDeficiencies)
        worst = std::min(worst, contrastRatio(simulate(a, d), simulate(b, d)));
    return worst;
}

bool holeNeedsOutline(Color blockColour) {
    // Over the light the board's tops may get (a shade a little under and over full, each
    // channel clipped at white as the screen clips it), so a colour near the line is outlined.
    auto lit = [](Color c, float shade) {
        return Color{std::min(1.0f, c.r * shade), std::min(1.0f, c.g * shade),
                     std::min(1.0f, c.b * shade), 1};
    };
    for (float shade : {0.9f, 1.0f, 1.2f})
        if (worstContrast(lit(blockColour, shade), lit(kTileTop, shade)) < kMinContrast)
            return true;
    return false;
}

}  // namespace tb::vision
