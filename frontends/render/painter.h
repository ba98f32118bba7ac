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

    bool init(bool gles, std::string* error);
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
    // Uploads the pass and draws it: one instanced draw call per run of quads sharing a texture.
    // A pass that holds what the same pass of the last frame held is not uploaded again.
    void end();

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
    struct Batch {
        GLuint texture;
        int first, count;
    };
    struct PassBuffer {
        GLuint vbo = 0;
        std::vector<Quad> uploaded;
    };
    GLuint program_ = 0, vao_ = 0, cornerVbo_ = 0;
    GLint matrixLoc_ = -1, textureLoc_ = -1;
    Mat4 matrix_;
    std::vector<Quad> pending_;
    std::vector<Batch> batches_;
    std::vector<PassBuffer> passes_;
    int pass_ = 0;
    int drawCalls_ = 0, quads_ = 0, uploads_ = 0;
};

}  // namespace tb::render
