// Colour vision: how the board's colours look under protanopia, deuteranopia and tritanopia,
// and whether the hole marker's colour alone parts it from the tiles.
#pragma once

#include "platform/math.h"

namespace tb::vision {

enum class Deficiency { None, Protanopia, Deuteranopia, Tritanopia };
inline constexpr Deficiency kDeficiencies[] = {Deficiency::Protanopia, Deficiency::Deuteranopia,
                                               Deficiency::Tritanopia};
const char* nameOf(Deficiency d);

// An sRGB colour as a viewer with the deficiency sees it (Machado, Oliveira and Fernandes
// 2009, severity 1.0, applied in linear RGB), back in sRGB; alpha is kept.
Color simulate(Color srgb, Deficiency d);
// The WCAG 2 contrast ratio of two sRGB colours (1 to 21).
float contrastRatio(Color a, Color b);
// The lowest contrast of the two colours for normal vision and each deficiency.
float worstContrast(Color a, Color b);

// The ratio below which two parts of the board are not told apart by colour: the 3:1 that
// graphical objects need (WCAG 2.1, 1.4.11).
inline constexpr float kMinContrast = 3.0f;
// The top of a tile as drawn: the tile texture's body under a white material.
inline constexpr Color kTileTop{0.95f, 0.95f, 0.965f, 1};
// The hole marker's frame takes the block's colour; where that colour parts from the tiles by
// less than kMinContrast for anyone, the marker gets a dark outline, a cue without hue.
bool holeNeedsOutline(Color blockColour);

}  // namespace tb::vision
