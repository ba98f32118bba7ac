// How many samples a pixel gets: what the GL renderer affords, unless the player chose.
#include "frontends/render/multisampling.h"

#include <cctype>

namespace tb {

namespace {

bool containsNoCase(std::string_view text, std::string_view word) {
    if (word.size() > text.size()) return false;
    for (std::size_t i = 0; i + word.size() <= text.size(); ++i) {
        std::size_t k = 0;
        while (k < word.size() && std::tolower(static_cast<unsigned char>(text[i + k])) ==
                                      std::tolower(static_cast<unsigned char>(word[k])))
            ++k;
        if (k == word.size()) return true;
    }
    return false;
}

}  // namespace

bool softwareRasteriser(std::string_view glRenderer) {
    // "llvmpipe (LLVM 15.0.6, 256 bits)", "softpipe", "ANGLE (Google, Vulkan 1.3.0
    // (SwiftShader Device (Subzero) ...))", "Apple Software Renderer", "GDI Generic" and
    // "Microsoft Basic Render Driver" (Windows without a driver).
    for (std::string_view name :
         {"llvmpipe", "softpipe", "swiftshader", "software rasterizer", "software renderer",
          "gdi generic", "basic render driver", "lavapipe"})
        if (containsNoCase(glRenderer, name)) return true;
    return false;
}

int multisampleSamples(std::string_view glRenderer, int chosen) {
    if (chosen >= 0) return chosen;
    return softwareRasteriser(glRenderer) ? 0 : kHardwareMsaaSamples;
}

int parseMsaaChoice(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    if (text.empty() || text.size() > 6) return -1;
    int n = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return -1;
        n = n * 10 + (c - '0');
    }
    return n > 16 ? 16 : n;
}

}  // namespace tb
