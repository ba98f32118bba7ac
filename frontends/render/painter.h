// The 2D painter: batches UI quads (rounded rectangles, images, glyphs) and draws them in order.
#pragma once

#include <string>
#include <vector>

#include "frontends/render/gl.h"
#include "platform/math.h"
#include "platform/ui.h"

namespace tb::render {

enum class QuadMode { Image = 0, Coverage = 1 };  // rgba texture, or alpha from an R8 atlas

class Painter {
  public:
    Painter() = default;
    ~Painter() = default;
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;

    // Builds the program that draws every quad; false with the reason when it cannot be built.
    bool init(bool gles, std::string* error);
    // Builds the plain fills' own program, which samples nothing, if it is not built yet: true
    // when it did that work. Until then the fills read the white texel through the textured
    // program, with the same pixels; the start-up leaves it for a frame after the first.
    bool buildFillProgram();
    bool fillProgramOwed() const { return !programs_[kFill].id && !programs_[kFill].failed; }
    // The texture and texel that are white all over: a coverage quad reading only that texel is
    // a plain fill, drawn without sampling.
    void setWhite(GLuint texture, float u, float v) { white_ = texture, whiteU_ = u, whiteV_ = v; }
    void releaseGl();

    // Collects quads for one pass; `matrix` maps canvas units to clip space.
    void begin(const Mat4& matrix);
    // Draws `area` of the rectangle `shape` (the two differ when a fill cuts the shape), both
    // in an element's own units, through its map to the canvas: the quad's four corners are
    // mapped, while the corner radius rounds `shape` and the gradient runs in the element's
    // units, so a turned or narrowed element keeps its look. uv (u0, v0) is the top left.
    // Colours at the top and bottom edges of `shape` give vertical gradients.
    void quad(GLuint texture, QuadMode mode, const Affine2& toCanvas, Rect area, Rect shape,
              float u0, float v0, float u1, float v1, Color top, Color bottom, float radius);
    // The same in canvas units.
    void quad(GLuint texture, QuadMode mode, Rect area, Rect shape, float u0, float v0, float u1,
              float v1, Color top, Color bottom, float radius) {
        quad(texture, mode, Affine2{}, area, shape, u0, v0, u1, v1, top, bottom, radius);
    }
    // Uploads the pass and draws it: one instanced draw call per run of quads sharing a texture
    // and a pixel shader. A quad joins an earlier run of its texture and shader when it overlaps
    // none of the quads painted since that run, so what overlaps keeps its order. A pass that
    // holds what the same pass of the last frame held is not uploaded again.
    void end();
    // Why the fills' program could not be built (the textured one then draws them), or empty.
    const std::string& error() const { return error_; }

    int drawCalls() const { return drawCalls_; }
    int quads() const { return quads_; }
    int uploads() const { return uploads_; }  // since the start
    // A new frame: counters to zero, passes counted from the first again.
    void resetCounters() { drawCalls_ = quads_ = pass_ = 0; }

  private:
    // One quad, as the vertex shader's instanced attributes read it: the mapped corner of the
    // area at its bottom left and the mapped edges, so any affine map keeps its shape.
    struct Quad {
        float x, y, ex, ey, fx, fy;  // corner, the edge along x, the edge along y (canvas)
        float u0, v0, u1, v1;        // uv at the bottom left and the top right corners
        float bottom[4], top[4];     // colours at the area's bottom and top edges
        float sx, sy, w, h;          // the corner's offset from the shape's centre, area size
        float hx, hy, radius, mode;  // half the shape's size (element units), corner radius, mode
    };
    // The pixel shader of a quad: the plain fills' or the textured one.
    enum Variant { kFill = 0, kTextured = 1, kVariants = 2 };
    // The canvas box a quad's pixels lie in.
    struct Bounds {
        float x0, y0, x1, y1;
    };
    struct Batch {
        GLuint texture;  // 0 for plain fills
        int variant;
        int first, count;  // the run's place in the drawn order (set when the pass ends)
        Bounds box;        // around all its quads
    };
    struct Program {
        GLuint id = 0;
        GLint matrix = -1, texture = -1;
        bool failed = false;
    };
    bool program(int variant);
    struct PassBuffer {
        GLuint vbo = 0;
        std::vector<Quad> uploaded;
    };
    bool gles_ = false;
    Program programs_[kVariants];
    GLuint vao_ = 0, cornerVbo_ = 0;
    GLuint white_ = 0;
    float whiteU_ = -1, whiteV_ = -1;
    std::string error_;
    Mat4 matrix_;
    std::vector<Quad> pending_;   // in the order painted
    std::vector<Bounds> bounds_;  // each pending quad's box
    std::vector<int> batchOf_;    // each pending quad's run
    // Each run's pending quads (kept from pass to pass for their room).
    std::vector<std::vector<std::size_t>> runQuads_;
    std::vector<Quad> ordered_;  // the pass run by run, as uploaded
    std::vector<Batch> batches_;
    std::vector<PassBuffer> passes_;
    int pass_ = 0;
    int drawCalls_ = 0, quads_ = 0, uploads_ = 0;
};

}  // namespace tb::render
