// The 2D painter's batching and its one instanced draw call per texture run.
#include "frontends/render/painter.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "frontends/render/shaders.h"

namespace tb::render {

namespace {

// The two triangles of a quad, as corners (0 or 1 along each edge), in the order the quads
// were always cut: bottom left, bottom right, top right; bottom left, top right, top left.
const float kCorners[12] = {0, 0, 1, 0, 1, 1, 0, 0, 1, 1, 0, 1};

}  // namespace

// Builds a variant once and remembers either result: a non-zero id answers true at once, and a
// failed build answers false without compiling again until releaseGl() resets the entry. Only
// init() and buildFillProgram() come here; end() takes what is already built, so drawing does not
// wait for a compile.
bool Painter::program(int variant) {
    Program& p = programs_[variant];
    if (p.id) return true;
    if (p.failed) return false;
    std::string err;
    p.id = buildProgram(gles_, kUiVertex, kUiFragment, &err, uiFragmentDefines(variant));
    if (!p.id) {
        p.failed = true;
        error_ = std::string(variant == kFill ? "fill" : "UI") + " shader: " + err;
        return false;
    }
    // A program without one of these uniforms gets location -1, and GL ignores values set there,
    // so end() can treat both variants alike.
    p.matrix = glGetUniformLocation(p.id, "uMatrix");
    p.texture = glGetUniformLocation(p.id, "uTexture");
    return true;
}

// Needs a current context and a filled function table. Only the textured program is required,
// since it can draw the fills as well. On failure nothing but the error text is left behind,
// because the vertex array and buffer are made after the build.
bool Painter::init(bool gles, std::string* error) {
    gles_ = gles;
    if (!program(kTextured)) {
        if (error) *error = error_;
        return false;
    }
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &cornerVbo_);
    // The vertex array records the attribute setup made while it is bound. Attribute 0 keeps
    // pointing at the corner buffer even when end() later binds another array buffer.
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, cornerVbo_);
    glBufferData(GL_ARRAY_BUFFER, sizeof kCorners, kCorners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
    // Attributes 1 to 7 step once per quad instead of once per corner. They get no pointers here
    // because buffer and offset change with each batch; the range must match the seven pointers
    // set in end().
    for (GLuint a = 1; a <= 7; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribDivisor(a, 1);
    }
    glBindVertexArray(0);
    return true;
}

// True means that a build was attempted, even one that failed. After a failure the program is no
// longer owed, so the work is not repeated, and the caller learns the reason from error().
bool Painter::buildFillProgram() {
    if (!fillProgramOwed()) return false;
    program(kFill);
    return true;
}

// The context that made these objects must still be current.
void Painter::releaseGl() {
    for (PassBuffer& p : passes_)
        if (p.vbo) glDeleteBuffers(1, &p.vbo);
    // This also drops the copies of what was uploaded, so a later pass cannot match old contents
    // and skip filling its new buffer.
    passes_.clear();
    if (cornerVbo_) glDeleteBuffers(1, &cornerVbo_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
    for (Program& p : programs_)
        if (p.id) glDeleteProgram(p.id);
    // Clears the failed flags along with the ids, so a later init() may try both programs again.
    for (Program& p : programs_) p = Program{};
    cornerVbo_ = vao_ = 0;
}

void Painter::begin(const Mat4& matrix) {
    matrix_ = matrix;
    pending_.clear();
    bounds_.clear();
    batchOf_.clear();
    batches_.clear();
    for (auto& r : runQuads_) r.clear();
}

void Painter::quad(GLuint texture, QuadMode mode, const Affine2& toCanvas, Rect area, Rect shape,
                   float u0, float v0, float u1, float v1, Color top, Color bottom, float radius) {
    if (!(area.width > 0) || !(area.height > 0)) return;
    // A fill reading only the white texel multiplies by one: it needs nothing sampled.
    const bool fill = mode == QuadMode::Coverage && texture == white_ && u0 == whiteU_ &&
                      u1 == whiteU_ && v0 == whiteV_ && v1 == whiteV_;
    const int variant = fill ? kFill : kTextured;
    if (fill) texture = 0;
    Vec2 c = shape.center();
    float x0 = area.x, y0 = area.y, x1 = area.x + area.width, y1 = area.y + area.height;
    // The gradient runs over the shape, so a cut quad keeps the colours of the whole.
    auto colourAt = [&](float y) {
        float t = shape.height > 0 ? (y - shape.y) / shape.height : 0;
        return Color::lerp(bottom, top, t);
    };
    Color cb = colourAt(y0), ct = colourAt(y1);
    Vec2 p = toCanvas.apply({x0, y0});
    Vec2 px = toCanvas.apply({x1, y0});
    Vec2 py = toCanvas.apply({x0, y1});
    Quad q;
    q.x = p.x, q.y = p.y;
    q.ex = px.x - p.x, q.ey = px.y - p.y;
    q.fx = py.x - p.x, q.fy = py.y - p.y;
    // Canvas y grows upward, texture rows downward: the top edge takes v0.
    q.u0 = u0, q.v0 = v1, q.u1 = u1, q.v1 = v0;
    q.bottom[0] = cb.r, q.bottom[1] = cb.g, q.bottom[2] = cb.b, q.bottom[3] = cb.a;
    q.top[0] = ct.r, q.top[1] = ct.g, q.top[2] = ct.b, q.top[3] = ct.a;
    q.sx = x0 - c.x, q.sy = y0 - c.y, q.w = area.width, q.h = area.height;
    q.hx = shape.width * 0.5f, q.hy = shape.height * 0.5f;
    q.radius = radius;
    q.mode = mode == QuadMode::Coverage ? 1.0f : 0.0f;

    // Each change of texture or shader is a draw call of its own, which software GL pays for
    // on the calling thread. The quad goes into the latest run of its kind that nothing painted
    // after it covers: where it overlaps no later quad, drawing it earlier leaves every pixel
    // blended in the same order. The box is widened a little against rounding at shared edges.
    Vec2 pxy = toCanvas.apply({x1, y1});
    constexpr float kMargin = 1.0f;
    Bounds box{
        std::min({p.x, px.x, py.x, pxy.x}) - kMargin, std::min({p.y, px.y, py.y, pxy.y}) - kMargin,
        std::max({p.x, px.x, py.x, pxy.x}) + kMargin, std::max({p.y, px.y, py.y, pxy.y}) + kMargin};
    auto overlaps = [&](const Bounds& o) {
        return box.x0 < o.x1 && o.x0 < box.x1 && box.y0 < o.y1 && o.y0 < box.y1;
    };
    // At most 16 runs back, and only the quads of runs whose box it touches are looked at.
    constexpr int kLookBack = 16;
    int target = -1;
    const int last = static_cast<int>(batches_.size()) - 1;
    for (int b = last; b >= 0 && b >= last - kLookBack; --b) {
        const Batch& run = batches_[static_cast<std::size_t>(b)];
        if (run.texture == texture && run.variant == variant) {
            target = b;
            break;
        }
        // Run b is drawn after any run before it: the quad may pass it only if it covers none
        // of its quads.
        if (!overlaps(run.box)) continue;
        bool blocked = false;
        for (std::size_t i : runQuads_[static_cast<std::size_t>(b)])
            blocked = blocked || overlaps(bounds_[i]);
        if (blocked) break;
    }
    if (target < 0) {
        target = static_cast<int>(batches_.size());
        batches_.push_back({texture, variant, 0, 0, box});
        if (runQuads_.size() < batches_.size()) runQuads_.emplace_back();
    }
    runQuads_[static_cast<std::size_t>(target)].push_back(pending_.size());
    Batch& run = batches_[static_cast<std::size_t>(target)];
    run.box = {std::min(run.box.x0, box.x0), std::min(run.box.y0, box.y0),
               std::max(run.box.x1, box.x1), std::max(run.box.y1, box.y1)};
    ++run.count;
    pending_.push_back(q);
    bounds_.push_back(box);
    batchOf_.push_back(target);
    ++quads_;
}

void Painter::end() {
    if (pending_.empty()) return;
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(vao_);
    if (pass_ >= static_cast<int>(passes_.size())) passes_.emplace_back();
    PassBuffer& buffer = passes_[pass_++];
    if (!buffer.vbo) glGenBuffers(1, &buffer.vbo);
    glBindBuffer(GL_ARRAY_BUFFER, buffer.vbo);
    // Run by run, each run's quads in the order they were painted.
    int first = 0;
    for (Batch& b : batches_) {
        b.first = first;
        first += b.count;
        b.count = 0;
    }
    ordered_.resize(pending_.size());
    for (std::size_t i = 0; i < pending_.size(); ++i) {
        Batch& b = batches_[static_cast<std::size_t>(batchOf_[i])];
        ordered_[static_cast<std::size_t>(b.first + b.count++)] = pending_[i];
    }
    const std::size_t bytes = ordered_.size() * sizeof(Quad);
    if (buffer.uploaded.size() != ordered_.size() ||
        std::memcmp(buffer.uploaded.data(), ordered_.data(), bytes) != 0) {
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), ordered_.data(),
                     GL_DYNAMIC_DRAW);
        buffer.uploaded = ordered_;
        ++uploads_;
    }
    constexpr GLsizei stride = sizeof(Quad);
    bool set[kVariants] = {};
    int current = -1;
    for (const Batch& b : batches_) {
        // Fills go through the textured program, on the white texel, until theirs is built.
        const int variant = programs_[b.variant].id ? b.variant : kTextured;
        const GLuint texture = variant == kFill ? 0 : b.texture ? b.texture : white_;
        Program& p = programs_[variant];
        if (!p.id) continue;
        if (variant != current) {
            current = variant;
            glUseProgram(p.id);
            if (!set[current]) {
                set[current] = true;
                glUniformMatrix4fv(p.matrix, 1, GL_FALSE, matrix_.m);
                glUniform1i(p.texture, 0);
            }
        }
        auto at = [&](std::size_t field) {
            return reinterpret_cast<const void*>(static_cast<std::size_t>(b.first) * stride +
                                                 field);
        };
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, at(offsetof(Quad, x)));
        glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(Quad, ex)));
        glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(Quad, u0)));
        glVertexAttribPointer(4, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(Quad, bottom)));
        glVertexAttribPointer(5, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(Quad, top)));
        glVertexAttribPointer(6, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(Quad, sx)));
        glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(Quad, hx)));
        if (texture) glBindTexture(GL_TEXTURE_2D, texture);
        glDrawArraysInstanced(GL_TRIANGLES, 0, 6, b.count);
        ++drawCalls_;
    }
    glBindVertexArray(0);
    pending_.clear();
    bounds_.clear();
    batchOf_.clear();
    batches_.clear();
    for (auto& r : runQuads_) r.clear();
}

}  // namespace tb::render
