// The scene renderer: sky, lit meshes, trails and the UI tree, read from the world every frame.
#include "frontends/render/renderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <set>
#include <unordered_map>

#include "frontends/render/font.h"
#include "frontends/render/painter.h"
#include "frontends/render/shaders.h"
#include "platform/graphics.h"
#include "platform/log.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace tb {

Letterbox letterbox(int drawableWidth, int drawableHeight) {
    Letterbox lb;
    if (drawableWidth <= 0 || drawableHeight <= 0) return lb;
    float s = std::min(static_cast<float>(drawableWidth) / Canvas::kReferenceWidth,
                       static_cast<float>(drawableHeight) / Canvas::kReferenceHeight);
    lb.width = std::max(1, static_cast<int>(std::lround(Canvas::kReferenceWidth * s)));
    lb.height = std::max(1, static_cast<int>(std::lround(Canvas::kReferenceHeight * s)));
    lb.width = std::min(lb.width, drawableWidth);
    lb.height = std::min(lb.height, drawableHeight);
    lb.x = (drawableWidth - lb.width) / 2;
    lb.y = (drawableHeight - lb.height) / 2;
    lb.scale = s;
    return lb;
}

std::optional<Vec2> canvasPointFromPixel(int drawableWidth, int drawableHeight, float px,
                                         float py) {
    Letterbox lb = letterbox(drawableWidth, drawableHeight);
    if (lb.scale <= 0) return std::nullopt;
    float gx = px - static_cast<float>(lb.x);
    float gy = (static_cast<float>(drawableHeight) - py) - static_cast<float>(lb.y);
    if (gx < 0 || gy < 0 || gx > static_cast<float>(lb.width) || gy > static_cast<float>(lb.height))
        return std::nullopt;
    return Vec2{gx * Canvas::kReferenceWidth / static_cast<float>(lb.width),
                gy * Canvas::kReferenceHeight / static_cast<float>(lb.height)};
}

namespace {

// Inverse transpose of the model matrix's upper 3x3, column-major, for normals under
// non-uniform scale.
void normalMatrix(const Mat4& m, float out[9]) {
    float a = m.at(0, 0), b = m.at(0, 1), c = m.at(0, 2);
    float d = m.at(1, 0), e = m.at(1, 1), f = m.at(1, 2);
    float g = m.at(2, 0), h = m.at(2, 1), i = m.at(2, 2);
    float cof[3][3] = {{e * i - f * h, -(d * i - f * g), d * h - e * g},
                       {-(b * i - c * h), a * i - c * g, -(a * h - b * g)},
                       {b * f - c * e, -(a * f - c * d), a * e - b * d}};
    float det = a * cof[0][0] + b * cof[0][1] + c * cof[0][2];
    if (std::fabs(det) < 1e-12f) {
        for (int k = 0; k < 9; ++k) out[k] = (k % 4 == 0) ? 1.0f : 0.0f;
        return;
    }
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) out[col * 3 + row] = cof[row][col] / det;
}

// Small textures are drawn near their own size, so they skip mipmaps: trilinear sampling
// also costs software GL about 100 ms of shader compilation on the first frame.
constexpr int kMipmapAbove = 128;

bool validTexture(const Texture& t) {
    return t.width > 0 && t.height > 0 && t.width <= 8192 && t.height <= 8192 &&
           t.pixels.size() >= static_cast<std::size_t>(t.width) * t.height * 4;
}

struct MeshDraw {
    MeshRenderer* renderer;
    Mat4 model;
    float depth;  // view-space distance, for sorting blended meshes
};

}  // namespace

struct Renderer::Impl {
    struct TextureEntry {
        std::weak_ptr<Texture> ref;
        GLuint id = 0;
        std::uint64_t version = 0;
        int width = 0, height = 0;
        bool valid = false;
    };
    struct MeshEntry {
        std::weak_ptr<Mesh> ref;
        GLuint vao = 0, vbo = 0, ibo = 0;
        std::uint64_t version = 0;
        GLsizei count = 0;
        bool indexed = false;
    };

    RendererOptions options;
    bool ready = false;
    Stats stats;
    std::uint64_t frames = 0;

    GLuint meshProgram = 0, colorProgram = 0;
    struct {
        GLint model, viewProj, normal, texture, color, emission, toLight, lightColor, ambient,
            unlit;
    } mu{};
    GLint colorMatrix = -1;
    GLuint colorVao = 0, colorVbo = 0;
    std::size_t colorCapacity = 0;
    GLuint whiteRgba = 0;

    render::Painter painter;
    render::FontAtlas fonts;
    std::unordered_map<const Texture*, TextureEntry> textures;
    std::unordered_map<const Mesh*, MeshEntry> meshes;
    std::set<std::string> reported;

    std::optional<Vec2> pressedPoint;
    Button* pressedButton = nullptr;

    // Per-frame scratch.
    std::vector<MeshDraw> meshDraws, modelDraws, solid, blended;
    std::vector<Trail*> trails;
    Camera* camera = nullptr;
    Light* light = nullptr;
    std::vector<render::PlacedGlyph> glyphs;
    std::vector<float> trailVertices;
    bool animating = false;
    Letterbox lb;

    void report(const std::string& key, const std::string& text) {
        if (!reported.insert(key).second) return;
        if (options.log) options.log->warn("render: " + text);
    }

    GLuint texture(const std::shared_ptr<Texture>& t);
    MeshEntry* mesh(const std::shared_ptr<Mesh>& m);
    void sweep();
    // Where the light comes from and what it adds, for one list of meshes.
    struct Lighting {
        Vec3 toLight;
        Color color, ambient;
        float intensity;
    };
    Lighting sceneLighting(Vec3 travel) const;

    void collect(GameObject& o);
    void drawMeshes(std::vector<MeshDraw>& draws, const Mat4& view, const Mat4& viewProj,
                    const Lighting& lighting);
    void drawTrails(const Mat4& viewProj, Vec3 eye);
    void paintElement(const ui::Element& e, const Mat4& canvasMatrix);
    void paintText(const Text& text, const Affine2& map, Rect box);
    void drawModelView(const ui::Element& e, const ModelView& view, const Mat4& canvasMatrix);
};

GLuint Renderer::Impl::texture(const std::shared_ptr<Texture>& t) {
    if (!t) return whiteRgba;
    TextureEntry& e = textures[t.get()];
    // A texture freed and another made at the same address must not inherit the old upload.
    bool same = !e.ref.expired() && e.ref.lock() == t;
    if (same && e.version == t->version) return e.valid ? e.id : whiteRgba;
    e.ref = t;
    e.version = t->version;
    if (!validTexture(*t)) {
        e.valid = false;
        report("texture:" + t->name, "texture \"" + t->name + "\" has no usable pixels");
        return whiteRgba;
    }
    if (!e.id) glGenTextures(1, &e.id);
    glBindTexture(GL_TEXTURE_2D, e.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (e.valid && e.width == t->width && e.height == t->height) {
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, t->width, t->height, GL_RGBA, GL_UNSIGNED_BYTE,
                        t->pixels.data());
    } else {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t->width, t->height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     t->pixels.data());
    }
    GLint wrap = t->repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    if (t->smooth && std::max(t->width, t->height) > kMipmapAbove) {
        glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    } else if (t->smooth) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    } else {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    }
    e.width = t->width;
    e.height = t->height;
    e.valid = true;
    ++stats.textureUploads;
    return e.id;
}

Renderer::Impl::MeshEntry* Renderer::Impl::mesh(const std::shared_ptr<Mesh>& m) {
    if (!m) return nullptr;
    MeshEntry& e = meshes[m.get()];
    bool same = !e.ref.expired() && e.ref.lock() == m;
    if (same && e.version == m->version) return e.count > 0 ? &e : nullptr;
    e.ref = m;
    e.version = m->version;
    e.count = 0;
    std::size_t n = m->vertices.size();
    bool ok = n > 0;
    for (std::uint32_t i : m->indices)
        if (i >= n) ok = false;
    if (!ok) {
        report("mesh:" + m->name, "mesh \"" + m->name + "\" is empty or indexes past its vertices");
        return nullptr;
    }
    if (!e.vao) {
        glGenVertexArrays(1, &e.vao);
        glGenBuffers(1, &e.vbo);
        glGenBuffers(1, &e.ibo);
        glBindVertexArray(e.vao);
        glBindBuffer(GL_ARRAY_BUFFER, e.vbo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, e.ibo);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                              reinterpret_cast<const void*>(offsetof(Vertex, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                              reinterpret_cast<const void*>(offsetof(Vertex, normal)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                              reinterpret_cast<const void*>(offsetof(Vertex, uv)));
    } else {
        glBindVertexArray(e.vao);
        glBindBuffer(GL_ARRAY_BUFFER, e.vbo);
    }
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(n * sizeof(Vertex)), m->vertices.data(),
                 GL_STATIC_DRAW);
    e.indexed = !m->indices.empty();
    if (e.indexed)
        glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(m->indices.size() * sizeof(std::uint32_t)),
                     m->indices.data(), GL_STATIC_DRAW);
    glBindVertexArray(0);
    e.count = static_cast<GLsizei>(e.indexed ? m->indices.size() : n);
    ++stats.meshUploads;
    return &e;
}

// Frees the GL side of textures and meshes whose scene objects are gone.
void Renderer::Impl::sweep() {
    for (auto it = textures.begin(); it != textures.end();) {
        if (it->second.ref.expired()) {
            if (it->second.id) glDeleteTextures(1, &it->second.id);
            it = textures.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = meshes.begin(); it != meshes.end();) {
        if (it->second.ref.expired()) {
            MeshEntry& e = it->second;
            if (e.vao) glDeleteVertexArrays(1, &e.vao);
            if (e.vbo) glDeleteBuffers(1, &e.vbo);
            if (e.ibo) glDeleteBuffers(1, &e.ibo);
            it = meshes.erase(it);
        } else {
            ++it;
        }
    }
}

// Walks the shown part of the tree: 3D parts into the draw lists, canvases set aside for the
// UI pass (their subtrees are painted, not lit).
void Renderer::Impl::collect(GameObject& o) {
    if (!o.shown() || o.isDestroyed()) return;
    for (const auto& c : o.components()) {
        Component* comp = c.get();
        // The UI pass draws these (a model view's meshes belong to its panel).
        if (dynamic_cast<Canvas*>(comp) || dynamic_cast<ModelView*>(comp)) return;
        if (auto* mr = dynamic_cast<MeshRenderer*>(comp)) {
            if (mr->mesh) meshDraws.push_back({mr, o.transform().localToWorld(), 0});
        } else if (auto* tr = dynamic_cast<Trail*>(comp)) {
            trails.push_back(tr);
        } else if (auto* cam = dynamic_cast<Camera*>(comp)) {
            if (!camera) camera = cam;
        } else if (auto* li = dynamic_cast<Light*>(comp)) {
            if (!light) light = li;
        }
    }
    for (GameObject* child : o.children()) collect(*child);
}

Renderer::Impl::Lighting Renderer::Impl::sceneLighting(Vec3 travel) const {
    Lighting l;
    l.toLight = -normalize(travel);
    if (length(l.toLight) < 0.5f) l.toLight = normalize(Vec3{-0.3f, 1.0f, -0.5f});
    l.color = light ? light->color : Color::white();
    l.intensity = light ? light->intensity : 0.8f;
    l.ambient = light ? light->ambient : Color(0.45f, 0.45f, 0.5f, 1);
    return l;
}

void Renderer::Impl::drawMeshes(std::vector<MeshDraw>& draws, const Mat4& view,
                                const Mat4& viewProj, const Lighting& lighting) {
    // Blended: flagged transparent, or faded below full alpha so fades show.
    solid.clear();
    blended.clear();
    for (MeshDraw& d : draws) {
        const Material* mat =
            d.renderer->materials.empty() ? nullptr : d.renderer->materials.front().get();
        if (mat && (mat->transparent || mat->color.a < 0.999f)) {
            Vec3 p = view.transformPoint({d.model.at(0, 3), d.model.at(1, 3), d.model.at(2, 3)});
            d.depth = p.z;
            blended.push_back(d);
        } else {
            solid.push_back(d);
        }
    }
    // Far to near (view space looks down -z, so the most negative z first).
    std::stable_sort(blended.begin(), blended.end(),
                     [](const MeshDraw& a, const MeshDraw& b) { return a.depth < b.depth; });

    glUseProgram(meshProgram);
    glUniformMatrix4fv(mu.viewProj, 1, GL_FALSE, viewProj.m);
    glUniform1i(mu.texture, 0);
    glActiveTexture(GL_TEXTURE0);
    const Vec3& toLight = lighting.toLight;
    const Color& lc = lighting.color;
    float li = lighting.intensity;
    const Color& amb = lighting.ambient;
    glUniform3f(mu.toLight, toLight.x, toLight.y, toLight.z);
    glUniform3f(mu.lightColor, lc.r * li, lc.g * li, lc.b * li);
    glUniform3f(mu.ambient, amb.r, amb.g, amb.b);

    static const Material kDefault;
    auto draw = [&](const MeshDraw& d) {
        MeshEntry* e = mesh(d.renderer->mesh);
        if (!e) return;
        const Material& mat = d.renderer->materials.empty() || !d.renderer->materials.front()
                                  ? kDefault
                                  : *d.renderer->materials.front();
        float nm[9];
        normalMatrix(d.model, nm);
        glUniformMatrix4fv(mu.model, 1, GL_FALSE, d.model.m);
        glUniformMatrix3fv(mu.normal, 1, GL_FALSE, nm);
        glUniform4f(mu.color, mat.color.r, mat.color.g, mat.color.b, mat.color.a);
        glUniform3f(mu.emission, mat.emission.r, mat.emission.g, mat.emission.b);
        glUniform1f(mu.unlit, mat.unlit ? 1.0f : 0.0f);
        glBindTexture(GL_TEXTURE_2D, texture(mat.mainTexture));
        glBindVertexArray(e->vao);
        if (e->indexed)
            glDrawElements(GL_TRIANGLES, e->count, GL_UNSIGNED_INT, nullptr);
        else
            glDrawArrays(GL_TRIANGLES, 0, e->count);
        ++stats.drawCalls;
        ++stats.meshes;
    };

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    for (const MeshDraw& d : solid) draw(d);
    if (!blended.empty()) {
        glEnable(GL_BLEND);
        glDepthMask(GL_FALSE);
        for (const MeshDraw& d : blended) draw(d);
        glDepthMask(GL_TRUE);
    }
    glBindVertexArray(0);
}

// Trails as camera-facing ribbons: width from startWidth (newest) to endWidth (oldest),
// fading out with age.
void Renderer::Impl::drawTrails(const Mat4& viewProj, Vec3 eye) {
    trailVertices.clear();
    for (Trail* t : trails)
        if (!t->points().empty()) animating = true;
    struct P {
        Vec3 p;
        float age;
    };
    std::vector<P> pts;
    for (Trail* t : trails) {
        const auto& src = t->points();
        double now = t->world().time();
        float life = t->time > 0 ? t->time : 0.001f;
        pts.clear();
        bool newestLast = src.empty() || src.back().born >= src.front().born;
        auto add = [&](const Trail::Point& q) {
            float age = static_cast<float>(now - q.born);
            if (age < life) pts.push_back({q.position, std::max(age, 0.0f)});
        };
        if (newestLast) {
            for (const auto& q : src) add(q);
        } else {
            for (auto it = src.rbegin(); it != src.rend(); ++it) add(*it);
        }
        if (t->emitting) pts.push_back({t->transform().position(), 0});
        if (pts.size() < 2) continue;
        Vec3 lastSide{0, 0, 0};
        std::vector<Vec3> left(pts.size()), right(pts.size());
        std::vector<Color> col(pts.size());
        for (std::size_t i = 0; i < pts.size(); ++i) {
            Vec3 a = pts[i > 0 ? i - 1 : i].p, b = pts[i + 1 < pts.size() ? i + 1 : i].p;
            Vec3 side = normalize(cross(b - a, eye - pts[i].p));
            if (length(side) < 0.5f) side = lastSide;
            lastSide = side;
            float f = std::clamp(pts[i].age / life, 0.0f, 1.0f);
            float w = (t->startWidth + (t->endWidth - t->startWidth) * f) * 0.5f;
            left[i] = pts[i].p - side * w;
            right[i] = pts[i].p + side * w;
            col[i] = t->color;
            col[i].a *= 1.0f - f;
        }
        auto push = [&](Vec3 p, Color c) {
            trailVertices.insert(trailVertices.end(), {p.x, p.y, p.z, c.r, c.g, c.b, c.a});
        };
        for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
            push(left[i], col[i]);
            push(right[i], col[i]);
            push(right[i + 1], col[i + 1]);
            push(left[i], col[i]);
            push(right[i + 1], col[i + 1]);
            push(left[i + 1], col[i + 1]);
        }
    }
    if (trailVertices.empty()) return;
    glUseProgram(colorProgram);
    glUniformMatrix4fv(colorMatrix, 1, GL_FALSE, viewProj.m);
    glBindVertexArray(colorVao);
    glBindBuffer(GL_ARRAY_BUFFER, colorVbo);
    std::size_t bytes = trailVertices.size() * sizeof(float);
    if (bytes > colorCapacity) colorCapacity = bytes * 2;
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(colorCapacity), nullptr, GL_DYNAMIC_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), trailVertices.data());
    glEnable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(trailVertices.size() / 7));
    glDepthMask(GL_TRUE);
    glBindVertexArray(0);
    ++stats.drawCalls;
}

void Renderer::Impl::paintText(const Text& text, const Affine2& map, Rect box) {
    if (text.text.empty() || text.color.a <= 0) return;
    // Laid out in the element's own units and mapped with it; baked for the larger of the map's
    // two stretches, so a card narrowed about y keeps its text sharp up and down.
    float stretch = std::max(std::hypot(map.a, map.b), std::hypot(map.c, map.d));
    if (!(stretch > 1e-4f) || !std::isfinite(stretch)) return;
    glyphs.clear();
    fonts.layout(text.text, text.fontSize, text.bold, text.align, box, lb.scale * stretch, glyphs);
    for (const auto& g : glyphs)
        painter.quad(fonts.pageTexture(g.page), render::QuadMode::Coverage, map, g.rect, g.rect,
                     g.u0, g.v0, g.u1, g.v1, text.color, text.color, 0);
}

namespace {

// The meshes under a model view, with their poses relative to it; UI elements beneath it are
// the walker's, not the model's.
void gatherModel(const GameObject& o, const Mat4& toView, std::vector<MeshDraw>& out) {
    for (GameObject* child : o.children()) {
        if (!child->shown() || child->isDestroyed() || child->getComponent<RectTransform>() ||
            child->getComponent<Canvas>())
            continue;
        const Transform& t = child->transform();
        Mat4 model = toView * Mat4::trs(t.localPosition(), t.localRotation(), t.localScale());
        for (MeshRenderer* mr : child->getComponents<MeshRenderer>())
            if (mr->mesh) out.push_back({mr, model, 0});
        gatherModel(*child, model, out);
    }
}

}  // namespace

// A model view's meshes inside its element: drawn now, between what the panel painted before
// and after it, through the element's map (so it narrows and turns with its card), cut to the
// element's box on screen, over a depth buffer cleared there.
void Renderer::Impl::drawModelView(const ui::Element& e, const ModelView& mv,
                                   const Mat4& canvasMatrix) {
    const Rect& r = e.rect;
    if (!(r.width > 0) || !(r.height > 0) || !e.toCanvas.inverse()) return;
    modelDraws.clear();
    Mat4 toFocus = Mat4::trs(mv.focus, Quat::euler(mv.turn), Vec3::one());
    Mat4 fromFocus = Mat4::trs(-mv.focus, Quat{}, Vec3::one());
    gatherModel(mv.gameObject(), toFocus * fromFocus, modelDraws);
    if (modelDraws.empty()) return;

    // The element's box in drawable pixels, inside the letterbox.
    float px = static_cast<float>(lb.width) / Canvas::kReferenceWidth;
    float py = static_cast<float>(lb.height) / Canvas::kReferenceHeight;
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (Vec2 c : {Vec2{r.x, r.y}, Vec2{r.x + r.width, r.y}, Vec2{r.x + r.width, r.y + r.height},
                   Vec2{r.x, r.y + r.height}}) {
        Vec2 p = e.toCanvas.apply(c);
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    }
    int sx0 = std::max(lb.x, lb.x + static_cast<int>(std::floor(x0 * px)));
    int sy0 = std::max(lb.y, lb.y + static_cast<int>(std::floor(y0 * py)));
    int sx1 = std::min(lb.x + lb.width, lb.x + static_cast<int>(std::ceil(x1 * px)));
    int sy1 = std::min(lb.y + lb.height, lb.y + static_cast<int>(std::ceil(y1 * py)));
    if (sx1 <= sx0 || sy1 <= sy0) return;

    // The little camera: at the focus minus `distance` along z, looking along +z with the view
    // mirrored in z, as the scene's camera is, so the model looks as it does on the board.
    float dist = std::isfinite(mv.distance) && mv.distance > 0.01f ? mv.distance : 5.0f;
    Vec3 eye = mv.focus - Vec3{0, 0, dist};
    Mat4 flipZ;
    flipZ.at(2, 2) = -1;
    Mat4 view = flipZ * Mat4::trs(-eye, Quat{}, Vec3::one());
    float fov = std::isfinite(mv.fieldOfView) ? std::clamp(mv.fieldOfView, 1.0f, 179.0f) : 30.0f;
    Mat4 proj = Mat4::perspective(fov, r.width / r.height, dist * 0.05f, dist * 20.0f + 10.0f);
    // The view's picture fills the element's rectangle; then the element's map, then the canvas.
    Affine2 toNdc =
        Affine2{2.0f / Canvas::kReferenceWidth, 0, 0, 2.0f / Canvas::kReferenceHeight, -1, -1} *
        e.toCanvas *
        Affine2{r.width * 0.5f, 0, 0, r.height * 0.5f, r.x + r.width * 0.5f, r.y + r.height * 0.5f};
    Mat4 place;
    place.at(0, 0) = toNdc.a, place.at(0, 1) = toNdc.c, place.at(0, 3) = toNdc.tx;
    place.at(1, 0) = toNdc.b, place.at(1, 1) = toNdc.d, place.at(1, 3) = toNdc.ty;
    Mat4 viewProj = place * proj * view;

    painter.end();  // what the panel painted so far lies under the model
    glScissor(sx0, sy0, sx1 - sx0, sy1 - sy0);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    drawMeshes(modelDraws, view, viewProj, sceneLighting(mv.lightDirection));
    glScissor(lb.x, lb.y, lb.width, lb.height);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    painter.begin(canvasMatrix);
}

void Renderer::Impl::paintElement(const ui::Element& e, const Mat4& canvasMatrix) {
    GameObject& o = *e.object;
    const Rect& r = e.rect;
    const Affine2& map = e.toCanvas;
    float wu, wv;
    fonts.whiteUv(wu, wv);
    GLuint white = fonts.whiteTexture();
    if (auto* img = o.getComponent<Image>(); img && img->color.a > 0) {
        float fill = std::clamp(img->fillAmount, 0.0f, 1.0f);
        Rect area = r;
        area.width *= fill;
        float radius = std::clamp(img->cornerRadius, 0.0f, std::min(r.width, r.height) * 0.5f);
        if (img->texture && validTexture(*img->texture)) {
            painter.quad(texture(img->texture), render::QuadMode::Image, map, area, r, 0, 0, fill,
                         1, img->color, img->color, radius);
        } else {
            painter.quad(white, render::QuadMode::Coverage, map, area, r, wu, wv, wu, wv,
                         img->color, img->color, radius);
        }
    }
    if (o.getComponent<VideoSurface>()) {
        // No decoder yet: a dark screen with a play mark where the video would run.
        Color screenColor(0.08f, 0.08f, 0.1f, 1);
        painter.quad(white, render::QuadMode::Coverage, map, r, r, wu, wv, wu, wv, screenColor,
                     screenColor, 0);
        Text mark;
        mark.text = "\xE2\x96\xB6";  // U+25B6
        mark.fontSize = std::min(r.width, r.height) * 0.3f;
        mark.color = Color(0.6f, 0.6f, 0.65f, 1);
        paintText(mark, map, r);
    }
    if (auto* mv = o.getComponent<ModelView>()) drawModelView(e, *mv, canvasMatrix);
    if (auto* text = o.getComponent<Text>()) paintText(*text, map, r);
}

Renderer::Renderer() : impl_(std::make_unique<Impl>()) {}

Renderer::~Renderer() {
    // The context may already be gone when the window closed first; GL objects die with it.
}

bool Renderer::init(GlProcLoader loader, const RendererOptions& options, std::string* error) {
    Impl& m = *impl_;
    m.options = options;
    m.ready = false;
    std::string err;
    if (!loadGl(loader, &err)) {
        if (error) *error = err;
        return false;
    }
    m.meshProgram =
        render::buildProgram(options.gles, render::kMeshVertex, render::kMeshFragment, &err);
    if (!m.meshProgram) {
        if (error) *error = err;
        return false;
    }
    m.mu.model = glGetUniformLocation(m.meshProgram, "uModel");
    m.mu.viewProj = glGetUniformLocation(m.meshProgram, "uViewProj");
    m.mu.normal = glGetUniformLocation(m.meshProgram, "uNormalMatrix");
    m.mu.texture = glGetUniformLocation(m.meshProgram, "uTexture");
    m.mu.color = glGetUniformLocation(m.meshProgram, "uColor");
    m.mu.emission = glGetUniformLocation(m.meshProgram, "uEmission");
    m.mu.toLight = glGetUniformLocation(m.meshProgram, "uToLight");
    m.mu.lightColor = glGetUniformLocation(m.meshProgram, "uLightColor");
    m.mu.ambient = glGetUniformLocation(m.meshProgram, "uAmbient");
    m.mu.unlit = glGetUniformLocation(m.meshProgram, "uUnlit");

    m.colorProgram =
        render::buildProgram(options.gles, render::kColorVertex, render::kColorFragment, &err);
    if (!m.colorProgram) {
        if (error) *error = err;
        return false;
    }
    m.colorMatrix = glGetUniformLocation(m.colorProgram, "uMatrix");
    glGenVertexArrays(1, &m.colorVao);
    glGenBuffers(1, &m.colorVbo);
    glBindVertexArray(m.colorVao);
    glBindBuffer(GL_ARRAY_BUFFER, m.colorVbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 7 * sizeof(float), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, 7 * sizeof(float),
                          reinterpret_cast<const void*>(3 * sizeof(float)));
    glBindVertexArray(0);

    if (!m.painter.init(options.gles, &err)) {
        if (error) *error = err;
        return false;
    }

    const std::uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &m.whiteRgba);
    glBindTexture(GL_TEXTURE_2D, m.whiteRgba);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    std::string fontErr;
    if (!m.fonts.load(render::FaceStyle::Regular, options.fontPath, &fontErr))
        m.report("font", fontErr + "; texts are drawn in the bold face or not at all");
    if (!m.fonts.load(render::FaceStyle::Bold, options.boldFontPath, &fontErr))
        m.report("bold", fontErr + "; bold texts use the regular face");
    m.ready = true;
    return true;
}

bool Renderer::ready() const {
    return impl_->ready;
}

void Renderer::setPressedPoint(std::optional<Vec2> canvasPoint) {
    impl_->pressedPoint = canvasPoint;
}

bool Renderer::animating() const {
    return impl_->animating;
}

const Renderer::Stats& Renderer::stats() const {
    return impl_->stats;
}

std::string Renderer::glDescription() const {
    if (!impl_->ready) return "no context";
    auto str = [](GLenum e) {
        const GLubyte* s = glGetString(e);
        return s ? std::string(reinterpret_cast<const char*>(s)) : std::string("?");
    };
    return str(GL_VENDOR) + " | " + str(GL_RENDERER) + " | " + str(GL_VERSION);
}

void Renderer::render(World& world, int drawableWidth, int drawableHeight) {
    Impl& m = *impl_;
    if (!m.ready || drawableWidth <= 0 || drawableHeight <= 0) return;
    ++m.frames;
    m.stats.drawCalls = m.stats.meshes = m.stats.uiQuads = 0;
    m.painter.resetCounters();
    m.lb = letterbox(drawableWidth, drawableHeight);

    m.meshDraws.clear();
    m.trails.clear();
    m.camera = nullptr;
    m.light = nullptr;
    m.animating = false;
    for (GameObject* root : world.roots()) m.collect(*root);
    m.pressedButton = nullptr;
    if (m.pressedPoint) m.pressedButton = ui::hitTest(world, *m.pressedPoint).button;

    // The bars around the canvas, then everything inside it.
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, drawableWidth, drawableHeight);
    glDepthMask(GL_TRUE);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glViewport(m.lb.x, m.lb.y, m.lb.width, m.lb.height);
    glEnable(GL_SCISSOR_TEST);
    glScissor(m.lb.x, m.lb.y, m.lb.width, m.lb.height);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);

    Mat4 canvasMatrix =
        Mat4::orthographic(0, Canvas::kReferenceWidth, 0, Canvas::kReferenceHeight, -1, 1);
    Rect full{0, 0, Canvas::kReferenceWidth, Canvas::kReferenceHeight};
    float wu, wv;
    m.fonts.whiteUv(wu, wv);

    // Sky gradient.
    Color top = m.camera ? m.camera->background : Color(0.1f, 0.1f, 0.12f, 1);
    Color bottom = m.camera ? m.camera->backgroundBottom : top;
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    m.painter.begin(canvasMatrix);
    m.painter.quad(m.fonts.whiteTexture(), render::QuadMode::Coverage, full, full, wu, wv, wu, wv,
                   top, bottom, 0);
    m.painter.end();

    if (m.camera) {
        float aspect = static_cast<float>(m.lb.width) / static_cast<float>(m.lb.height);
        Mat4 view = m.camera->view();
        Mat4 viewProj = m.camera->projection(aspect) * view;
        Vec3 travel = m.light ? m.light->direction() : Vec3{0.3f, -1.0f, 0.5f};
        m.drawMeshes(m.meshDraws, view, viewProj, m.sceneLighting(travel));
        m.drawTrails(viewProj, m.camera->transform().position());
    }

    // The UI, from the same walk the tap tests take, so pixels and taps agree.
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    m.painter.begin(canvasMatrix);
    ui::walk(
        world, [&](const ui::Element& e) { m.paintElement(e, canvasMatrix); }, m.pressedButton);
    m.painter.end();

    glDisable(GL_SCISSOR_TEST);
    m.stats.drawCalls += m.painter.drawCalls();
    m.stats.uiQuads = m.painter.quads();
    if (m.frames % 300 == 0) m.sweep();
}

void Renderer::flush() {
    if (impl_->ready) glFlush();
}

void Renderer::finish() {
    if (impl_->ready) glFinish();
}

bool Renderer::readPixels(int width, int height, std::vector<std::uint8_t>& rgba) {
    if (!impl_->ready || width <= 0 || height <= 0) return false;
    std::size_t row = static_cast<std::size_t>(width) * 4;
    std::vector<std::uint8_t> raw(row * static_cast<std::size_t>(height));
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
    }  // drop errors of earlier calls so the check below is about the read
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    if (glGetError() != GL_NO_ERROR) return false;
    rgba.resize(raw.size());
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* src = raw.data() + static_cast<std::size_t>(height - 1 - y) * row;
        std::uint8_t* dst = rgba.data() + static_cast<std::size_t>(y) * row;
        for (std::size_t i = 0; i < row; i += 4) {
            dst[i] = src[i], dst[i + 1] = src[i + 1], dst[i + 2] = src[i + 2], dst[i + 3] = 255;
        }
    }
    return true;
}

}  // namespace tb
