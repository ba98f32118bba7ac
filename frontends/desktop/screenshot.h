// PNG files of rendered frames (stb_image_write).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tb {

// Writes RGBA8 pixels (top row first) as a PNG; false with a reason on failure.
bool writePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgba,
              std::string* error);

}  // namespace tb
