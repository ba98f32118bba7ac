// For the screenshot tests: whether a GL context can be made offscreen, and the PNG they read back.
// Header only, since only the suites that already link SDL and stb_image include it.
#pragma once

#include <gtest/gtest.h>

#include <SDL.h>
#include <stb_image.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "frontends/desktop/desktop.h"
#include "platform/math.h"
#include "platform/ui.h"

namespace tb::shots {

// Scripted runs render offscreen and play into the dummy sound driver.
inline void useOffscreenDrivers() {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
}

// Whether this machine can make any GL context at all, core 3.3 or else ES 3.0 (else the GL
// tests are skipped); `why` gets SDL's last complaint.
inline bool glContextPossible(std::string* why = nullptr) {
    useOffscreenDrivers();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        if (why) *why = SDL_GetError();
        return false;
    }
    bool ok = false;
    for (bool gles : {false, true}) {
        SDL_GL_ResetAttributes();
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                            gles ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, gles ? 0 : 3);
        SDL_Window* w =
            SDL_CreateWindow("probe", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (!w) {
            if (why) *why = SDL_GetError();
            continue;
        }
        if (SDL_GLContext c = SDL_GL_CreateContext(w)) {
            ok = true;
            SDL_GL_DeleteContext(c);
        } else if (why) {
            *why = SDL_GetError();
        }
        SDL_DestroyWindow(w);
        if (ok) break;
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return ok;
}

// A screenshot as RGBA bytes, top row first.
struct Png {
    int width = 0, height = 0;
    std::vector<unsigned char> px;
    bool load(const std::string& path) {
        int n = 0;
        unsigned char* data = stbi_load(path.c_str(), &width, &height, &n, 4);
        if (!data) return false;
        px.assign(data, data + static_cast<std::size_t>(width) * height * 4);
        stbi_image_free(data);
        return true;
    }
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    const unsigned char* pixel(int x, int y) const {
        return &px[(static_cast<std::size_t>(y) * width + x) * 4];
    }
    Color at(int x, int y) const {
        const unsigned char* p = pixel(x, y);
        return Color::rgb8(p[0], p[1], p[2]);
    }
    // The colour at a canvas point (1080 x 1920, origin bottom left).
    Color atCanvas(Vec2 p) const {
        const int x = static_cast<int>(p.x * width / 1080.0f);
        const int y = height - 1 - static_cast<int>(p.y * height / 1920.0f);
        return at(x, y);
    }
    // The pixels of a canvas rectangle (1080 x 1920 units, origin at the bottom left).
    std::vector<std::uint8_t> region(Rect r) const {
        std::vector<std::uint8_t> out;
        float k = static_cast<float>(width) / 1080.0f;
        int x0 = static_cast<int>(r.x * k), x1 = static_cast<int>((r.x + r.width) * k);
        int y0 = height - static_cast<int>((r.y + r.height) * k);
        int y1 = height - static_cast<int>(r.y * k);
        for (int y = std::max(0, y0); y < std::min(height, y1); ++y)
            for (int x = std::max(0, x0); x < std::min(width, x1); ++x)
                for (int c = 0; c < 4; ++c)
                    out.push_back(px[(static_cast<std::size_t>(y) * width + x) * 4 + c]);
        return out;
    }
};

// Draws the world's present state once at width x height into `path` and loads the picture.
inline Png shoot(World& world, const std::string& path, int width, int height) {
    DesktopOptions o;
    o.width = width;
    o.height = height;
    o.frames = 1;
    o.screenshotPath = path;
    EXPECT_EQ(runDesktop(world, o), kDesktopOk);
    Png png;
    EXPECT_TRUE(png.load(path)) << path;
    return png;
}

}  // namespace tb::shots
