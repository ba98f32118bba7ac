// PNG writing for --screenshot; the one translation unit with stb_image_write's implementation.
#include "frontends/desktop/screenshot.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace tb {

// Checks that the buffer covers the whole picture, then has stb_image_write encode it to the path.
bool writePng(const std::string& path, int width, int height, const std::vector<std::uint8_t>& rgba,
              std::string* error) {
    // The product is taken in size_t because a large picture's byte count could overflow int;
    // surplus bytes are ignored.
    if (width <= 0 || height <= 0 ||
        rgba.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) {
        if (error) *error = "no pixels to write";
        return false;
    }
    if (!stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4)) {
        if (error) *error = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace tb
