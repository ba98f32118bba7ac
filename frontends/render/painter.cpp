// The 2D painter's batching and its one draw call per texture run.
#include "frontends/render/painter.h"

#include <cstddef>

#include "frontends/render/shaders.h"

namespace tb::render {

bool Painter::init(bool gles, std::string* error) {
    program_ = buildProgram(gles, kUiVertex, kUiFragment, error);
    if (!program_) return false;
    matrixLoc_ = glGetUniformLocation(program_, "uMatrix");
    textureLoc_ = glGetUniformLocation(program_, "uTexture");
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    auto attrib = [](GLuint index, int size, std::size_t offset) {
        glEnableVertexAttribArray(index);
        glVertexAttribPointer(index, size, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                              reinterpret_cast<const void*>(offset));
    };
    attrib(0, 2, offsetof(Vertex, x));
    attrib(1, 2, offsetof(Vertex, u));
    attrib(2, 4, offsetof(Vertex, r));
    attrib(3, 4, offsetof(Vertex, sx));
    attrib(4, 2, offsetof(Vertex, radius));
    glBindVertexArray(0);
    return true;
}

void Painter::releaseGl() {
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
    if (program_) glDeleteProgram(program_);
    vbo_ = vao_ = program_ = 0;
    capacity_ = 0;
}

void Painter::begin(const Mat4& matrix) {
    matrix_ = matrix;
    vertices_.clear();
    batches_.clear();
}

void Painter::quad(GLuint texture, QuadMode mode, const Affine2& toCanvas, Rect area, Rect shape,
                   float u0, float v0, float u1, float v1, Color top, Color bottom, float radius) {
    if (!(area.width > 0) || !(area.height > 0)) return;
    if (batches_.empty() || batches_.back().texture != texture)
        batches_.push_back({texture, static_cast<int>(vertices_.size()), 0});
    Vec2 c = shape.center();
    float hx = shape.width * 0.5f, hy = shape.height * 0.5f;
    float m = mode == QuadMode::Coverage ? 1.0f : 0.0f;
    auto vertex = [&](float x, float y, float u, float v) {
        // The gradient runs over the shape, so a cut quad keeps the colours of the whole.
        float t = shape.height > 0 ? (y - shape.y) / shape.height : 0;
        Color col = Color::lerp(bottom, top, t);
        Vec2 p = toCanvas.apply({x, y});
        vertices_.push_back(
            {p.x, p.y, u, v, col.r, col.g, col.b, col.a, x - c.x, y - c.y, hx, hy, radius, m});
    };
    float x0 = area.x, y0 = area.y, x1 = area.x + area.width, y1 = area.y + area.height;
    // Canvas y grows upward, texture rows downward: the top edge takes v0.
    vertex(x0, y0, u0, v1);
    vertex(x1, y0, u1, v1);
    vertex(x1, y1, u1, v0);
    vertex(x0, y0, u0, v1);
    vertex(x1, y1, u1, v0);
    vertex(x0, y1, u0, v0);
    batches_.back().count += 6;
    ++quads_;
}

void Painter::end() {
    if (vertices_.empty()) return;
    glUseProgram(program_);
    glUniformMatrix4fv(matrixLoc_, 1, GL_FALSE, matrix_.m);
    glUniform1i(textureLoc_, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    std::size_t bytes = vertices_.size() * sizeof(Vertex);
    // A fresh store each pass (orphaning) so the driver never waits on the previous draws.
    if (vertices_.size() > capacity_) capacity_ = vertices_.size() * 2;
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity_ * sizeof(Vertex)), nullptr,
                 GL_DYNAMIC_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), vertices_.data());
    for (const Batch& b : batches_) {
        glBindTexture(GL_TEXTURE_2D, b.texture);
        glDrawArrays(GL_TRIANGLES, b.first, b.count);
        ++drawCalls_;
    }
    glBindVertexArray(0);
    vertices_.clear();
    batches_.clear();
}

}  // namespace tb::render
