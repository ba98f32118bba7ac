// The scene renderer: draws what a World holds (meshes, trails, sky, UI) with GL ES 3.0 / WebGL2.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "frontends/render/gl.h"
#include "platform/math.h"

namespace tb {

class World;
class Log;

struct RendererOptions {
    // GLSL ES 3.00 shaders for a GLES 3.0 / WebGL2 context; GLSL 3.30 core otherwise.
    bool gles = false;
    std::string fontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    std::string boldFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    Log* log = nullptr;  // problems (a missing font, a bad mesh) are reported here, once each
    // The player's text size: texts grow by this much where their boxes have room (1: as
    // designed; FontAtlas::fittedFontSize).
    float textScale = 1.0f;
    // High contrast: texts drawn in the bold face wherever it fits their boxes.
    bool highContrast = false;
};

// Where the canvas (its shape in canvas units: 1080 x 1920 unless the world's screen says
// otherwise) lands in a drawable: the largest rectangle of that aspect, centred, which is the
// whole drawable when the shape was made for it (ui::canvasShapeFor); `scale` is drawable pixels
// per canvas unit. x, y from the bottom left (as GL).
struct Letterbox {
    int x = 0, y = 0, width = 0, height = 0;
    float scale = 0;
    float canvasWidth = 1080.0f, canvasHeight = 1920.0f;
};
Letterbox letterbox(int drawableWidth, int drawableHeight, float canvasWidth = 1080.0f,
                    float canvasHeight = 1920.0f);

// A pixel of the drawable (origin at the top left, as windows report it) in canvas units
// (origin at the bottom left); nothing when it falls on the bars outside the canvas.
std::optional<Vec2> canvasPointFromPixel(int drawableWidth, int drawableHeight, float px, float py,
                                         float canvasWidth = 1080.0f, float canvasHeight = 1920.0f);

class Renderer {
  public:
    struct Stats {
        int drawCalls = 0;
        int meshes = 0;
        int uiQuads = 0;
        int textureUploads = 0;   // since the start
        int meshUploads = 0;      // since the start
        int instanceUploads = 0;  // since the start: mesh passes whose objects changed
        // Programs built after the first frame for pixels that can do with less work (plain
        // fills, untextured flat faces), which drew through the general ones until then.
        int laterPrograms = 0;
        // Draws this frame of opaque groups merged into one world-space mesh, their objects
        // having stayed still for a few frames.
        int mergedDraws = 0;
    };

    Renderer();
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Needs a current context. Loads the GL functions (the loader is unused on the web),
    // builds the shaders and opens the fonts. False with a reason when GL is unusable; a
    // missing font only logs (texts are then not drawn).
    bool init(GlProcLoader loader, const RendererOptions& options, std::string* error = nullptr);
    bool ready() const;

    // Draws one frame of the world into the current framebuffer of the given size.
    void render(World& world, int drawableWidth, int drawableHeight);

    // While a pointer is held down here (canvas units), the button under it is drawn at its
    // pressed scale.
    void setPressedPoint(std::optional<Vec2> canvasPoint);

    // Hands the frame's commands to GL now (offscreen swaps do not, and queued frames pile up).
    void flush();
    // Waits until GL has finished every command given so far (for honest frame timings).
    void finish();

    // Reads the current framebuffer back as RGBA8, top row first, alpha forced opaque.
    bool readPixels(int width, int height, std::vector<std::uint8_t>& rgba);

    // True when the last frame showed something that changes with time alone (a trail
    // fading out), so the loop must not sleep yet.
    bool animating() const;

    const Stats& stats() const;
    // "GL_VENDOR | GL_RENDERER | GL_VERSION" of the context, for logs.
    std::string glDescription() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace tb
