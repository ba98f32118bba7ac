// How many samples a pixel gets: what the GL renderer affords, unless the player chose.
#pragma once

#include <string_view>

namespace tb {

// The samples a window asks for when nobody chose: software GL pays for every sample with
// pixel work on the CPU (four times the shading and a slower window), a GPU hardly at all.
constexpr int kHardwareMsaaSamples = 4;

// True for the rasterisers that run on the CPU, told by their GL_RENDERER string (Mesa's
// llvmpipe and softpipe, Google's SwiftShader, Microsoft's and Apple's software renderers).
bool softwareRasteriser(std::string_view glRenderer);

// The samples to ask for: `chosen` when it is 0 or more (a --msaa or a setting), else none on
// a software rasteriser and kHardwareMsaaSamples on anything else.
int multisampleSamples(std::string_view glRenderer, int chosen = -1);

// A chosen sample count from text ("0", "4", "auto"): -1 (the renderer decides) for "auto",
// empty or anything unreadable; counts above 16 are cut to 16.
int parseMsaaChoice(std::string_view text);

}  // namespace tb
