// The scene renderer: sky, lit meshes, trails and the UI tree, read from the world every frame.
#include "frontends/render/renderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <tuple>
#include <unordered_map>

#include "frontends/render/font.h"
#include "frontends/render/painter.h"
#include "frontends/render/shaders.h"
#include "platform/graphics.h"
#include "platform/log.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace tb {

Letterbox letterbox(int drawableWidth, int drawableHeight, float canvasWidth, float canvasHeight) {
    Letterbox lb;
    if (!(canvasWidth > 0) || !(canvasHeight > 0) || !std::isfinite(canvasWidth) ||
        !std::isfinite(canvasHeight))
        canvasWidth = Canvas::kReferenceWidth, canvasHeight = Canvas::kReferenceHeight;
    lb.canvasWidth = canvasWidth;
    lb.canvasHeight = canvasHeight;
    if (drawableWidth <= 0 || drawableHeight <= 0) return lb;
    float s = std::min(static_cast<float>(drawableWidth) / canvasWidth,
                       static_cast<float>(drawableHeight) / canvasHeight);
    lb.width = std::max(1, static_cast<int>(std::lround(canvasWidth * s)));
    lb.height = std::max(1, static_cast<int>(std::lround(canvasHeight * s)));
    lb.width = std::min(lb.width, drawableWidth);
    lb.height = std::min(lb.height, drawableHeight);
    lb.x = (drawableWidth - lb.width) / 2;
    lb.y = (drawableHeight - lb.height) / 2;
    lb.scale = s;
    return lb;
}

std::optional<Vec2> canvasPointFromPixel(int drawableWidth, int drawableHeight, float px, float py,
                                         float canvasWidth, float canvasHeight) {
    Letterbox lb = letterbox(drawableWidth, drawableHeight, canvasWidth, canvasHeight);
    if (lb.scale <= 0) return std::nullopt;
    float gx = px - static_cast<float>(lb.x);
    float gy = (static_cast<float>(drawableHeight) - py) - static_cast<float>(lb.y);
    if (gx < 0 || gy < 0 || gx > static_cast<float>(lb.width) || gy > static_cast<float>(lb.height))
        return std::nullopt;
    return Vec2{gx * lb.canvasWidth / static_cast<float>(lb.width),
                gy * lb.canvasHeight / static_cast<float>(lb.height)};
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

// True when a mesh is a closed box: every position a corner of its bounds, and each of the six
// faces of the bounds covered by triangles of its area (so its picture is the bounds').
bool fillsItsBounds(const Mesh& m, bool indexed, Vec3 lo, Vec3 hi) {
    Vec3 size = hi - lo;
    if (!(size.x > 0 && size.y > 0 && size.z > 0)) return false;
    auto corner = [&](float v, float a, float b) { return v == a || v == b; };
    for (const Vertex& v : m.vertices)
        if (!corner(v.position.x, lo.x, hi.x) || !corner(v.position.y, lo.y, hi.y) ||
            !corner(v.position.z, lo.z, hi.z))
            return false;
    // Area per face of the bounds (-x, +x, -y, +y, -z, +z), from triangles lying in it.
    double area[6] = {0, 0, 0, 0, 0, 0};
    std::size_t n = indexed ? m.indices.size() : m.vertices.size();
    for (std::size_t k = 0; k + 2 < n; k += 3) {
        Vec3 p[3];
        for (int j = 0; j < 3; ++j) p[j] = m.vertices[indexed ? m.indices[k + j] : k + j].position;
        float a = 0.5f * length(cross(p[1] - p[0], p[2] - p[0]));
        const float pl[3][3] = {
            {p[0].x, p[1].x, p[2].x}, {p[0].y, p[1].y, p[2].y}, {p[0].z, p[1].z, p[2].z}};
        const float los[3] = {lo.x, lo.y, lo.z}, his[3] = {hi.x, hi.y, hi.z};
        for (int axis = 0; axis < 3; ++axis)
            for (int side = 0; side < 2; ++side) {
                float w = side ? his[axis] : los[axis];
                if (pl[axis][0] == w && pl[axis][1] == w && pl[axis][2] == w)
                    area[axis * 2 + side] += a;
            }
    }
    const double faces[3] = {static_cast<double>(size.y) * size.z,
                             static_cast<double>(size.x) * size.z,
                             static_cast<double>(size.x) * size.y};
    for (int f = 0; f < 6; ++f)
        if (std::fabs(area[f] - faces[f / 2]) > 1e-3 * faces[f / 2]) return false;
    return true;
}

// True when the box `lo`..`hi` under `toClip` lies wholly between the near and far planes and
// its picture covers the whole view: then nothing behind it can show, the sky included. The
// picture of a box is the convex hull of its corners' pictures; the view is covered when each
// of its four corners lies in a triangle of those points.
bool boxCoversView(const Mat4& toClip, Vec3 lo, Vec3 hi) {
    Vec2 pts[8];
    for (int i = 0; i < 8; ++i) {
        Vec3 c{i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z};
        float x =
            toClip.at(0, 0) * c.x + toClip.at(0, 1) * c.y + toClip.at(0, 2) * c.z + toClip.at(0, 3);
        float y =
            toClip.at(1, 0) * c.x + toClip.at(1, 1) * c.y + toClip.at(1, 2) * c.z + toClip.at(1, 3);
        float z =
            toClip.at(2, 0) * c.x + toClip.at(2, 1) * c.y + toClip.at(2, 2) * c.z + toClip.at(2, 3);
        float w =
            toClip.at(3, 0) * c.x + toClip.at(3, 1) * c.y + toClip.at(3, 2) * c.z + toClip.at(3, 3);
        if (!(w > 1e-6f) || !(z > -w) || !(z < w)) return false;
        pts[i] = {x / w, y / w};
    }
    auto side = [](Vec2 a, Vec2 b, Vec2 p) {
        return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
    };
    for (Vec2 q : {Vec2{-1, -1}, Vec2{1, -1}, Vec2{1, 1}, Vec2{-1, 1}}) {
        bool inside = false;
        for (int a = 0; a < 8 && !inside; ++a)
            for (int b = a + 1; b < 8 && !inside; ++b)
                for (int c = b + 1; c < 8 && !inside; ++c) {
                    float s1 = side(pts[a], pts[b], q), s2 = side(pts[b], pts[c], q),
                          s3 = side(pts[c], pts[a], q);
                    inside = (s1 >= 0 && s2 >= 0 && s3 >= 0) || (s1 <= 0 && s2 <= 0 && s3 <= 0);
                    // A degenerate triangle (all on a line) holds no area.
                    if (inside && side(pts[a], pts[b], pts[c]) == 0) inside = false;
                }
        if (!inside) return false;
    }
    return true;
}

// How a mesh's triangles turn, seen from outside, when it is a closed surface: every edge (by
// its end positions) met once by the same edge the other way. Then from outside its solid only
// the triangles turned to the eye can show, each hidden one lying behind one of them.
// +1: counter-clockwise, -1: clockwise, 0: open, mixed or flat (both sides are drawn).
int closedWinding(const Mesh& m, bool indexed) {
    std::size_t n = indexed ? m.indices.size() : m.vertices.size();
    if (n == 0 || n % 3 != 0) return 0;
    auto at = [&](std::size_t k) -> const Vec3& {
        return m.vertices[indexed ? m.indices[k] : k].position;
    };
    using Point = std::array<float, 3>;
    std::map<std::pair<Point, Point>, int> edges;  // directed edge: its count
    double volume = 0;                             // six times the enclosed volume, signed
    for (std::size_t k = 0; k < n; k += 3) {
        const Vec3 p[3] = {at(k), at(k + 1), at(k + 2)};
        if (length(cross(p[1] - p[0], p[2] - p[0])) <= 0) return 0;  // a flat triangle
        for (int j = 0; j < 3; ++j) {
            const Vec3& a = p[j];
            const Vec3& b = p[(j + 1) % 3];
            ++edges[{Point{a.x, a.y, a.z}, Point{b.x, b.y, b.z}}];
        }
        volume += static_cast<double>(dot(p[0], cross(p[1], p[2])));
    }
    for (const auto& [edge, count] : edges) {
        auto back = edges.find({edge.second, edge.first});
        if (back == edges.end() || back->second != count) return 0;
    }
    if (volume > 0) return 1;
    if (volume < 0) return -1;
    return 0;
}

// The side of a closed mesh's triangles to leave out under `toClip` (GL_BACK or GL_FRONT), or 0
// when both must be drawn: when the near plane could cut into the solid, the inside would show.
GLenum hiddenSide(int winding, const Mat4& toClip, Vec3 lo, Vec3 hi) {
    if (winding == 0) return 0;
    for (int i = 0; i < 8; ++i) {
        Vec3 c{i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z};
        float z =
            toClip.at(2, 0) * c.x + toClip.at(2, 1) * c.y + toClip.at(2, 2) * c.z + toClip.at(2, 3);
        float w =
            toClip.at(3, 0) * c.x + toClip.at(3, 1) * c.y + toClip.at(3, 2) * c.z + toClip.at(3, 3);
        if (!(w > 0) || !(z > -w)) return 0;
    }
    // Clip space is left-handed (the eye looks along +z), so a surface turning counter-clockwise
    // to the eye winds clockwise about its outside there. The map to clip space keeps how a
    // closed surface winds where its determinant is positive (w > 0 everywhere here), and
    // mirrors it where negative.
    auto det3 = [&](int r0, int r1, int r2, int c0, int c1, int c2) {
        auto a = [&](int r, int c) { return static_cast<double>(toClip.at(r, c)); };
        return a(r0, c0) * (a(r1, c1) * a(r2, c2) - a(r1, c2) * a(r2, c1)) -
               a(r0, c1) * (a(r1, c0) * a(r2, c2) - a(r1, c2) * a(r2, c0)) +
               a(r0, c2) * (a(r1, c0) * a(r2, c1) - a(r1, c1) * a(r2, c0));
    };
    double det =
        toClip.at(0, 0) * det3(1, 2, 3, 1, 2, 3) - toClip.at(0, 1) * det3(1, 2, 3, 0, 2, 3) +
        toClip.at(0, 2) * det3(1, 2, 3, 0, 1, 3) - toClip.at(0, 3) * det3(1, 2, 3, 0, 1, 2);
    if (!(det != 0) || !std::isfinite(det)) return 0;
    // GL's front faces turn counter-clockwise in the window.
    return (det > 0) != (winding > 0) ? GL_BACK : GL_FRONT;
}

// The vertices of a triangle list with exact repeats made one, and the list as indices into
// them. Flat-shaded meshes are often made a triangle at a time (three vertices of their own
// each); software GL shades each distinct index of an indexed draw once, so the welded mesh
// costs it fewer vertices for the same triangles, drawn to the same pixels.
using VertexBits = std::array<std::uint32_t, sizeof(Vertex) / sizeof(std::uint32_t)>;
struct VertexBitsHash {
    std::size_t operator()(const VertexBits& b) const {
        // 64-bit FNV-1a, folded to the platform's size_t (32 bits in the page's build).
        std::uint64_t h = 1469598103934665603ull;
        for (std::uint32_t w : b) h = (h ^ w) * 1099511628211ull;
        return static_cast<std::size_t>(h ^ (h >> 32));
    }
};

void weld(const Mesh& m, std::vector<Vertex>& vertices, std::vector<std::uint32_t>& indices) {
    static_assert(sizeof(Vertex) % sizeof(std::uint32_t) == 0, "a vertex is whole words");
    vertices.clear();
    indices.clear();
    const std::size_t n = m.indices.empty() ? m.vertices.size() : m.indices.size();
    indices.reserve(n);
    std::unordered_map<VertexBits, std::uint32_t, VertexBitsHash> seen;
    seen.reserve(n);
    for (std::size_t k = 0; k < n; ++k) {
        const Vertex& v = m.vertices[m.indices.empty() ? k : m.indices[k]];
        VertexBits key;
        std::memcpy(key.data(), &v, sizeof(Vertex));
        auto [it, fresh] = seen.emplace(key, static_cast<std::uint32_t>(vertices.size()));
        if (fresh) vertices.push_back(v);
        indices.push_back(it->second);
    }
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
        GLsizei count = 0;         // indices drawn
        bool indexed = false;      // the mesh as given had indices (its upload always has)
        bool flat = false;         // every triangle's vertices share its normal: light per vertex
        bool box = false;          // a closed box filling its bounds (the sky test relies on it)
        int winding = 0;           // closedWinding: how its closed surface turns seen from outside
        Vec3 min{}, max{};         // bounds of the positions
        std::uint64_t serial = 0;  // which upload this is, of all meshes'
        // The welded mesh, kept for merging still objects (small meshes only).
        std::vector<Vertex> vertices;
        std::vector<std::uint32_t> indices;
    };
    // A mesh program and where its uniforms are.
    struct MeshProgram {
        GLuint id = 0;
        GLint viewProj = -1, texture = -1, toLight = -1, lightColor = -1, ambient = -1;
    };
    // Flat faces take their light from the vertices; flat faces without a texture take their
    // whole colour from them, so their pixels sample nothing.
    enum MeshShading { kSmooth = 0, kFlat = 1, kPlain = 2, kShadings = 3 };
    // One object's pose and material colours, as the instanced attributes read them.
    struct Instance {
        float model[16];
        float normal[9];
        float color[4];
        float emission[4];  // w: 1 when unlit
    };
    // An opaque group whose objects have not moved for a few frames, drawn as one mesh in world
    // space holding only the triangles that face the eye: software GL transforms every vertex
    // of every instance, the triangles turned away included, before it culls them.
    struct MergedVertex {
        float position[3], normal[3], uv[2], color[4], emission[4];
    };
    struct Merged {
        GLuint vao = 0, vbo = 0, ibo = 0;
        GLsizei count = 0;                // indices
        std::uint64_t meshSerial = 0;     // of the mesh it was built from
        std::vector<Instance> instances;  // what it was built from
        Mat4 viewProj;
        int stillFrames = 0;  // frames in a row the group came the same
        bool built = false;
        std::uint64_t usedFrame = 0;
    };
    // Instances sharing a mesh, a texture and a pixel shader: one draw call.
    struct Group {
        MeshEntry* mesh;
        GLuint texture;
        int shading;
        GLenum cull;  // the side left out (opaque closed meshes), or 0
        std::size_t first = 0, count = 0;
        bool blended = false;
        Merged* merged = nullptr;  // drawn from this instead, when set
    };
    // Frames a group must stay the same before it is merged, so a moving object is not.
    static constexpr int kStillFrames = 3;
    // Meshes up to this many vertices are kept for merging, and a merged group holds at most
    // kMergedVertices before its triangles are left out (a few MiB at most).
    static constexpr std::size_t kMergeVertices = 512;
    static constexpr std::size_t kMergedVertices = 1 << 16;
    using MergeKey = std::tuple<std::size_t, const MeshEntry*, GLuint, int, GLenum>;
    std::map<MergeKey, Merged> merged;
    GLuint identityInstance = 0;  // one instance that leaves world space as it is
    std::uint64_t meshSerials = 0;
    std::vector<MergedVertex> mergedVertices;
    std::vector<std::uint32_t> mergedIndices, mergedRemap;
    void merge(Merged& mg, const MeshEntry& e, GLenum cull);
    void dropMerged(Merged& mg);
    // A buffer of instances for one mesh pass of the frame, and what it was last given, so a
    // pass whose objects did not change is not uploaded again.
    struct InstanceBuffer {
        GLuint vbo = 0;
        std::vector<Instance> uploaded;
    };

    RendererOptions options;
    bool ready = false;
    Stats stats;
    std::uint64_t frames = 0;

    MeshProgram meshPrograms[kShadings];
    bool meshProgramFailed[kShadings] = {false, false, false};
    bool wantPlain = false;  // a frame drew untextured flat faces through the flat program
    // A program was built since the shader compiler last let go of what it keeps between
    // builds (its built-in functions, about half a MiB), which it makes again when needed.
    bool compilerWarm = false;
    // Builds one program the frames so far could have used and did without, so the first frame
    // need not wait for it: true when it did.
    bool buildDeferredProgram();
    bool programOwed() const {
        return (wantPlain && !meshPrograms[kPlain].id && !meshProgramFailed[kPlain]) ||
               painter.fillProgramOwed();
    }
    // The program of a shading kind, built on first use; false when it cannot be built.
    bool meshProgram(int shading, std::string* error = nullptr);
    GLuint colorProgram = 0;
    bool colorProgramFailed = false;
    // The trails' program, built with the first trail (few scenes have one).
    bool trailProgram();
    std::vector<InstanceBuffer> instanceBuffers;
    std::size_t meshPass = 0;  // mesh passes so far this frame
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
    std::vector<Instance> instances;
    std::vector<Vertex> weldedVertices;
    std::vector<std::uint32_t> weldedIndices;
    std::vector<Group> groups;
    std::vector<std::pair<std::size_t, std::size_t>> members;  // (group, draw)
    std::vector<Trail*> trails;
    Camera* camera = nullptr;
    Light* light = nullptr;
    std::vector<float> trailVertices;
    bool animating = false;
    Letterbox lb;

    void report(const std::string& key, const std::string& text) {
        if (!reported.insert(key).second) return;
        if (options.log) options.log->warn("render: " + text);
    }

    GLuint texture(const std::shared_ptr<Texture>& t);

    // Small UI pictures share one texture, so a panel's icons go in one draw call instead of
    // one each (software GL pays for every draw on the calling thread). Each sits in a cell of
    // its own with its edge texels repeated around it, so linear sampling reads what clamping
    // its own texture read. The texture grows by rows between frames, never while quads
    // painted this frame hold places in it.
    struct UiAtlas {
        static constexpr int kCell = kMipmapAbove + 2;
        static constexpr int kColumns = 8, kMaxRows = 8;
        GLuint id = 0;
        int rows = 0;          // rows the GL texture holds
        bool wantRow = false;  // a picture found no free cell this frame
        struct Cell {
            std::weak_ptr<Texture> ref;
            std::uint64_t version = 0;
        };
        std::vector<Cell> cells;  // kColumns a row
        std::vector<std::uint8_t> scratch;
    };
    UiAtlas atlas;
    // The texture and uv rectangle (u0, v0 top left; u1, v1 bottom right) to draw `uv` of a UI
    // picture with: a cell of the atlas, or the picture's own texture.
    GLuint uiPicture(const std::shared_ptr<Texture>& t, float uv[4]);
    void uploadCell(std::size_t cell, const Texture& t);
    void growAtlas();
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
    // The backdrop: the farthest opaque thing when it is a plain box (flat faces, no texture)
    // that covers the whole view and turns one face to the eye, with everything else in
    // front of that face. That face has one colour wherever it shows, so the frame is cleared
    // with it and the box is not drawn (nor the sky, which it hides).
    struct Backdrop {
        const MeshRenderer* renderer = nullptr;
        Color color;
    };
    std::optional<Backdrop> findBackdrop(const Mat4& viewProj, Vec3 eye, const Lighting& lighting);
    const MeshRenderer* skipped = nullptr;  // the backdrop of this frame, not drawn
    // afterOpaque runs between the opaque and the blended meshes (the sky goes there), unless an
    // opaque box covers the whole view.
    void drawMeshes(std::vector<MeshDraw>& draws, const Mat4& view, const Mat4& viewProj,
                    const Lighting& lighting, const std::function<void()>& afterOpaque = {});
    void drawTrails(const Mat4& viewProj, Vec3 eye);
    void paintElement(const ui::Element& e, const Mat4& canvasMatrix);
    void paintFocusRing(const Button& button);
    void paintText(const Text& text, const Affine2& map, Rect box);
    float textScale = 1.0f;
    bool boldText = false;  // the high-contrast option: heavier strokes where they fit
    // What each text was last drawn from and with, so a text that stays as it was is neither
    // fitted nor measured and kerned again every frame. Baked glyphs keep their place in the
    // font's pages, so the kept quads stay right.
    struct KeptText {
        // The size and face the player's text size and contrast give (fittedStyle), and the
        // design they were worked out from.
        struct Fit {
            std::string text;
            float design = 0, width = 0, height = 0;
            bool bold = false;
            float size = 0;
            bool drawnBold = false;
        } fit;
        // The glyphs as last laid out, and what they were laid out from.
        std::string text;
        float size = 0, scale = 0;
        bool bold = false;
        TextAlign align = TextAlign::Left;
        Rect box;
        std::vector<render::PlacedGlyph> glyphs;
        std::uint64_t usedFrame = 0;
    };
    std::unordered_map<const Text*, KeptText> keptTexts;
    void drawModelView(const ui::Element& e, const ModelView& view, const Mat4& canvasMatrix);
};

bool Renderer::Impl::meshProgram(int shading, std::string* error) {
    MeshProgram& p = meshPrograms[shading];
    if (p.id) return true;
    if (meshProgramFailed[shading]) return false;
    std::string err;
    const char* fragment = shading == kSmooth ? render::kMeshFragment
                           : shading == kFlat ? render::kFlatFragment
                                              : render::kPlainFragment;
    p.id = render::buildProgram(options.gles, render::kMeshVertex, fragment, &err);
    compilerWarm = true;
    if (!p.id) {
        meshProgramFailed[shading] = true;
        report("program:" + std::to_string(shading), "mesh shader: " + err);
        if (error) *error = err;
        return false;
    }
    p.viewProj = glGetUniformLocation(p.id, "uViewProj");
    p.texture = glGetUniformLocation(p.id, "uTexture");
    p.toLight = glGetUniformLocation(p.id, "uToLight");
    p.lightColor = glGetUniformLocation(p.id, "uLightColor");
    p.ambient = glGetUniformLocation(p.id, "uAmbient");
    return true;
}

bool Renderer::Impl::buildDeferredProgram() {
    if (wantPlain && !meshPrograms[kPlain].id && !meshProgramFailed[kPlain]) {
        if (meshProgram(kPlain)) ++stats.laterPrograms;
        return true;
    }
    if (painter.buildFillProgram()) {
        compilerWarm = true;
        if (painter.error().empty())
            ++stats.laterPrograms;
        else
            report("painter", painter.error());
        return true;
    }
    return false;
}

bool Renderer::Impl::trailProgram() {
    if (colorProgram) return true;
    if (colorProgramFailed) return false;
    std::string err;
    colorProgram =
        render::buildProgram(options.gles, render::kColorVertex, render::kColorFragment, &err);
    compilerWarm = true;
    if (!colorProgram) {
        colorProgramFailed = true;
        report("program:trail", "trail shader: " + err);
        return false;
    }
    colorMatrix = glGetUniformLocation(colorProgram, "uMatrix");
    glGenVertexArrays(1, &colorVao);
    glGenBuffers(1, &colorVbo);
    glBindVertexArray(colorVao);
    glBindBuffer(GL_ARRAY_BUFFER, colorVbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 7 * sizeof(float), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, 7 * sizeof(float),
                          reinterpret_cast<const void*>(3 * sizeof(float)));
    glBindVertexArray(0);
    return true;
}

GLuint Renderer::Impl::texture(const std::shared_ptr<Texture>& t) {
    if (!t) return whiteRgba;
    t->paint();  // pixels owed to a painter are made before the upload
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

void Renderer::Impl::uploadCell(std::size_t cell, const Texture& t) {
    // The picture with a border of its own edge texels, one wide.
    const int w = t.width + 2, h = t.height + 2;
    atlas.scratch.resize(static_cast<std::size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        const int sy = std::clamp(y - 1, 0, t.height - 1);
        for (int x = 0; x < w; ++x) {
            const int sx = std::clamp(x - 1, 0, t.width - 1);
            std::memcpy(&atlas.scratch[(static_cast<std::size_t>(y) * w + x) * 4],
                        &t.pixels[(static_cast<std::size_t>(sy) * t.width + sx) * 4], 4);
        }
    }
    const int col = static_cast<int>(cell) % UiAtlas::kColumns;
    const int row = static_cast<int>(cell) / UiAtlas::kColumns;
    glBindTexture(GL_TEXTURE_2D, atlas.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, col * UiAtlas::kCell, row * UiAtlas::kCell, w, h, GL_RGBA,
                    GL_UNSIGNED_BYTE, atlas.scratch.data());
    ++stats.textureUploads;
}

void Renderer::Impl::growAtlas() {
    atlas.wantRow = false;
    if (atlas.rows >= UiAtlas::kMaxRows) return;
    if (!atlas.id) glGenTextures(1, &atlas.id);
    ++atlas.rows;
    atlas.cells.resize(static_cast<std::size_t>(atlas.rows) * UiAtlas::kColumns);
    glBindTexture(GL_TEXTURE_2D, atlas.id);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, UiAtlas::kColumns * UiAtlas::kCell,
                 atlas.rows * UiAtlas::kCell, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // The new storage starts empty: the pictures already placed go in again.
    for (std::size_t c = 0; c < atlas.cells.size(); ++c)
        if (auto t = atlas.cells[c].ref.lock()) uploadCell(c, *t);
}

GLuint Renderer::Impl::uiPicture(const std::shared_ptr<Texture>& t, float uv[4]) {
    t->paint();
    const bool fits = validTexture(*t) && t->smooth && !t->repeat && t->width <= kMipmapAbove &&
                      t->height <= kMipmapAbove;
    if (!fits) return texture(t);
    if (atlas.rows == 0) growAtlas();  // nothing holds a place in it yet
    std::size_t cell = atlas.cells.size(), free = atlas.cells.size();
    for (std::size_t c = 0; c < atlas.cells.size() && cell == atlas.cells.size(); ++c) {
        const auto placed = atlas.cells[c].ref.lock();
        if (placed == t)
            cell = c;
        else if (!placed && free == atlas.cells.size())
            free = c;
    }
    if (cell == atlas.cells.size()) {
        if (free == atlas.cells.size()) {
            // Its own texture this frame; a row more before the next one.
            atlas.wantRow = atlas.rows < UiAtlas::kMaxRows;
            return texture(t);
        }
        cell = free;
        atlas.cells[cell] = {t, 0};
    }
    if (atlas.cells[cell].version != t->version) {
        uploadCell(cell, *t);
        atlas.cells[cell].version = t->version;
    }
    const float width = static_cast<float>(UiAtlas::kColumns * UiAtlas::kCell);
    const float height = static_cast<float>(atlas.rows * UiAtlas::kCell);
    const float x0 =
        static_cast<float>(static_cast<int>(cell) % UiAtlas::kColumns * UiAtlas::kCell + 1);
    const float y0 =
        static_cast<float>(static_cast<int>(cell) / UiAtlas::kColumns * UiAtlas::kCell + 1);
    const float w = static_cast<float>(t->width), h = static_cast<float>(t->height);
    uv[0] = (x0 + uv[0] * w) / width;
    uv[2] = (x0 + uv[2] * w) / width;
    uv[1] = (y0 + uv[1] * h) / height;
    uv[3] = (y0 + uv[3] * h) / height;
    return atlas.id;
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
        // The instance attributes advance once per instance; each draw points them at its run.
        for (GLuint a = 3; a <= 11; ++a) {
            glEnableVertexAttribArray(a);
            glVertexAttribDivisor(a, 1);
        }
    } else {
        glBindVertexArray(e.vao);
        glBindBuffer(GL_ARRAY_BUFFER, e.vbo);
    }
    // Uploaded welded, always indexed; what follows reads the mesh as it was given.
    weld(*m, weldedVertices, weldedIndices);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(weldedVertices.size() * sizeof(Vertex)),
                 weldedVertices.data(), GL_STATIC_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(weldedIndices.size() * sizeof(std::uint32_t)),
                 weldedIndices.data(), GL_STATIC_DRAW);
    e.indexed = !m->indices.empty();
    glBindVertexArray(0);
    e.count = static_cast<GLsizei>(weldedIndices.size());
    e.serial = ++meshSerials;
    e.vertices.clear();
    e.indices.clear();
    if (weldedVertices.size() <= kMergeVertices) {
        e.vertices = weldedVertices;
        e.indices = weldedIndices;
    }
    e.flat = e.count % 3 == 0;
    auto vertexAt = [&](std::size_t k) -> const Vertex& {
        return m->vertices[e.indexed ? m->indices[k] : k];
    };
    for (std::size_t k = 0; e.flat && k < static_cast<std::size_t>(e.count); k += 3) {
        const Vec3& n0 = vertexAt(k).normal;
        e.flat = vertexAt(k + 1).normal == n0 && vertexAt(k + 2).normal == n0;
    }
    e.min = e.max = m->vertices.front().position;
    for (const Vertex& v : m->vertices) {
        e.min = {std::min(e.min.x, v.position.x), std::min(e.min.y, v.position.y),
                 std::min(e.min.z, v.position.z)};
        e.max = {std::max(e.max.x, v.position.x), std::max(e.max.y, v.position.y),
                 std::max(e.max.z, v.position.z)};
    }
    e.box = e.count % 3 == 0 && fillsItsBounds(*m, e.indexed, e.min, e.max);
    e.winding = closedWinding(*m, e.indexed);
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
    // Texts not drawn for a while (a Text's address may be a new one's by then).
    for (auto it = keptTexts.begin(); it != keptTexts.end();)
        it = it->second.usedFrame + 60 < frames ? keptTexts.erase(it) : std::next(it);
    // Merged groups not drawn for a while go first (they point at mesh entries).
    for (auto it = merged.begin(); it != merged.end();) {
        const MeshEntry* e = std::get<1>(it->first);
        if (it->second.usedFrame + 60 < frames || e->ref.expired()) {
            dropMerged(it->second);
            it = merged.erase(it);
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

void Renderer::Impl::dropMerged(Merged& mg) {
    if (mg.vao) glDeleteVertexArrays(1, &mg.vao);
    if (mg.vbo) glDeleteBuffers(1, &mg.vbo);
    if (mg.ibo) glDeleteBuffers(1, &mg.ibo);
    mg.vao = mg.vbo = mg.ibo = 0;
    mg.count = 0;
    mg.built = false;
}

// Builds a merged group from its instances: each kept triangle's vertices moved into world
// space with the instance's colours beside them. A triangle is left out only when the side
// culled is clearly the one it turns to the eye (its signed area in the view well past
// rounding), so what is left out GL would have culled: the same pixels.
void Renderer::Impl::merge(Merged& mg, const MeshEntry& e, GLenum cull) {
    mergedVertices.clear();
    mergedIndices.clear();
    const Mat4& vp = mg.viewProj;
    for (const Instance& in : mg.instances) {
        Mat4 model;
        std::copy(in.model, in.model + 16, model.m);
        mergedRemap.assign(e.vertices.size(), ~std::uint32_t{0});
        for (std::size_t k = 0; k + 2 < e.indices.size(); k += 3) {
            const std::uint32_t* tri = &e.indices[k];
            if (cull) {
                float x[3], y[3];
                bool behind = false;
                for (int j = 0; j < 3; ++j) {
                    const Vec3 w = model.transformPoint(e.vertices[tri[j]].position);
                    const float cx =
                        vp.at(0, 0) * w.x + vp.at(0, 1) * w.y + vp.at(0, 2) * w.z + vp.at(0, 3);
                    const float cy =
                        vp.at(1, 0) * w.x + vp.at(1, 1) * w.y + vp.at(1, 2) * w.z + vp.at(1, 3);
                    const float cw =
                        vp.at(3, 0) * w.x + vp.at(3, 1) * w.y + vp.at(3, 2) * w.z + vp.at(3, 3);
                    if (!(cw > 0)) behind = true;
                    x[j] = cx / cw, y[j] = cy / cw;
                }
                // Counter-clockwise in the window is positive; GL culls GL_BACK's clockwise.
                const float area = (x[1] - x[0]) * (y[2] - y[0]) - (x[2] - x[0]) * (y[1] - y[0]);
                constexpr float kClearly = 1e-5f;  // a pixel at 540 x 960 is 7.7e-6
                if (!behind && std::isfinite(area) &&
                    (cull == GL_BACK ? area < -kClearly : area > kClearly))
                    continue;
            }
            for (int j = 0; j < 3; ++j) {
                std::uint32_t& r = mergedRemap[tri[j]];
                if (r == ~std::uint32_t{0}) {
                    r = static_cast<std::uint32_t>(mergedVertices.size());
                    const Vertex& v = e.vertices[tri[j]];
                    const Vec3 w = model.transformPoint(v.position);
                    const float* n = in.normal;  // by columns
                    MergedVertex out;
                    out.position[0] = w.x, out.position[1] = w.y, out.position[2] = w.z;
                    for (int c = 0; c < 3; ++c)
                        out.normal[c] =
                            n[c] * v.normal.x + n[3 + c] * v.normal.y + n[6 + c] * v.normal.z;
                    out.uv[0] = v.uv.x, out.uv[1] = v.uv.y;
                    std::copy(in.color, in.color + 4, out.color);
                    std::copy(in.emission, in.emission + 4, out.emission);
                    mergedVertices.push_back(out);
                }
                mergedIndices.push_back(r);
            }
        }
    }
    mg.built = true;
    mg.count = static_cast<GLsizei>(mergedIndices.size());
    if (mergedIndices.empty()) return;
    if (!identityInstance) {
        Instance id{};
        const Mat4 one;
        std::copy(one.m, one.m + 16, id.model);
        id.normal[0] = id.normal[4] = id.normal[8] = 1;
        glGenBuffers(1, &identityInstance);
        glBindBuffer(GL_ARRAY_BUFFER, identityInstance);
        glBufferData(GL_ARRAY_BUFFER, sizeof(Instance), &id, GL_STATIC_DRAW);
    }
    if (!mg.vao) {
        glGenVertexArrays(1, &mg.vao);
        glGenBuffers(1, &mg.vbo);
        glGenBuffers(1, &mg.ibo);
        glBindVertexArray(mg.vao);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mg.ibo);
        glBindBuffer(GL_ARRAY_BUFFER, mg.vbo);
        constexpr GLsizei stride = sizeof(MergedVertex);
        auto field = [](std::size_t offset) { return reinterpret_cast<const void*>(offset); };
        const struct {
            GLuint index;
            GLint size;
            std::size_t offset;
        } perVertex[] = {{0, 3, offsetof(MergedVertex, position)},
                         {1, 3, offsetof(MergedVertex, normal)},
                         {2, 2, offsetof(MergedVertex, uv)},
                         {10, 4, offsetof(MergedVertex, color)},
                         {11, 4, offsetof(MergedVertex, emission)}};
        for (const auto& a : perVertex) {
            glEnableVertexAttribArray(a.index);
            glVertexAttribPointer(a.index, a.size, GL_FLOAT, GL_FALSE, stride, field(a.offset));
        }
        // The pose attributes read the one identity instance.
        glBindBuffer(GL_ARRAY_BUFFER, identityInstance);
        for (GLuint c = 0; c < 4; ++c) {
            glEnableVertexAttribArray(3 + c);
            glVertexAttribDivisor(3 + c, 1);
            glVertexAttribPointer(3 + c, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                                  field(offsetof(Instance, model) + c * 4 * sizeof(float)));
        }
        for (GLuint c = 0; c < 3; ++c) {
            glEnableVertexAttribArray(7 + c);
            glVertexAttribDivisor(7 + c, 1);
            glVertexAttribPointer(7 + c, 3, GL_FLOAT, GL_FALSE, sizeof(Instance),
                                  field(offsetof(Instance, normal) + c * 3 * sizeof(float)));
        }
    } else {
        glBindVertexArray(mg.vao);
    }
    glBindBuffer(GL_ARRAY_BUFFER, mg.vbo);
    glBufferData(GL_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(mergedVertices.size() * sizeof(MergedVertex)),
                 mergedVertices.data(), GL_STATIC_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(mergedIndices.size() * sizeof(std::uint32_t)),
                 mergedIndices.data(), GL_STATIC_DRAW);
    glBindVertexArray(0);
}

void Renderer::Impl::drawMeshes(std::vector<MeshDraw>& draws, const Mat4& view,
                                const Mat4& viewProj, const Lighting& lighting,
                                const std::function<void()>& afterOpaque) {
    // Blended: flagged transparent, or faded below full alpha so fades show.
    solid.clear();
    blended.clear();
    for (MeshDraw& d : draws) {
        if (d.renderer == skipped) continue;
        const Material* mat =
            d.renderer->materials.empty() ? nullptr : d.renderer->materials.front().get();
        Vec3 p = view.transformPoint({d.model.at(0, 3), d.model.at(1, 3), d.model.at(2, 3)});
        d.depth = p.z;
        if (mat && (mat->transparent || mat->color.a < 0.999f))
            blended.push_back(d);
        else
            solid.push_back(d);
    }
    // Opaque near to far, so the depth test spares the hidden pixels their shading.
    std::stable_sort(solid.begin(), solid.end(),
                     [](const MeshDraw& a, const MeshDraw& b) { return a.depth > b.depth; });
    // Far to near (view space looks down -z, so the most negative z first).
    std::stable_sort(blended.begin(), blended.end(),
                     [](const MeshDraw& a, const MeshDraw& b) { return a.depth < b.depth; });

    // Groups by mesh, texture and pixel shader. The opaque ones in the order of their nearest
    // member, each member near to far; the blended ones keep their far-to-near order, a run of
    // neighbours alike sharing a draw.
    static const Material kDefault;
    auto materialOf = [](const MeshDraw& d) -> const Material& {
        return d.renderer->materials.empty() || !d.renderer->materials.front()
                   ? kDefault
                   : *d.renderer->materials.front();
    };
    groups.clear();
    members.clear();
    std::size_t opaqueGroups = 0;
    for (int pass = 0; pass < 2; ++pass) {
        const std::vector<MeshDraw>& list = pass == 0 ? solid : blended;
        for (std::size_t i = 0; i < list.size(); ++i) {
            MeshEntry* e = mesh(list[i].renderer->mesh);
            if (!e) continue;
            GLuint tex = texture(materialOf(list[i]).mainTexture);
            // Untextured flat faces read the white texel through the flat program until their
            // own is built, a frame after the first (the same pixels).
            int shading = kSmooth;
            if (e->flat) {
                const bool plain = tex == whiteRgba;
                wantPlain = wantPlain || plain;
                shading = plain && meshPrograms[kPlain].id ? kPlain : kFlat;
            }
            // Opaque closed meshes skip the triangles turned away from the eye: hidden behind
            // their own, they cost software GL their setup and often their shading.
            GLenum cull =
                pass == 0 ? hiddenSide(e->winding, viewProj * list[i].model, e->min, e->max) : 0;
            std::size_t g = groups.size();
            if (pass == 0) {
                for (std::size_t k = 0; k < groups.size(); ++k)
                    if (groups[k].mesh == e && groups[k].texture == tex &&
                        groups[k].shading == shading && groups[k].cull == cull)
                        g = k;
            } else if (groups.size() > opaqueGroups) {
                const Group& last = groups.back();
                if (last.mesh == e && last.texture == tex && last.shading == shading)
                    g = groups.size() - 1;
            }
            if (g == groups.size()) groups.push_back({e, tex, shading, cull, 0, 0, pass == 1});
            ++groups[g].count;
            members.emplace_back(g, pass == 0 ? i : solid.size() + i);
        }
        if (pass == 0) opaqueGroups = groups.size();
    }
    if (groups.empty()) {
        if (afterOpaque && !skipped) afterOpaque();
        return;
    }
    std::stable_sort(members.begin(), members.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    instances.resize(members.size());
    for (std::size_t k = 0, g = ~std::size_t{0}; k < members.size(); ++k) {
        if (members[k].first != g) {
            g = members[k].first;
            groups[g].first = k;
        }
        std::size_t di = members[k].second;
        const MeshDraw& d = di < solid.size() ? solid[di] : blended[di - solid.size()];
        const Material& mat = materialOf(d);
        Instance& in = instances[k];
        std::copy(d.model.m, d.model.m + 16, in.model);
        normalMatrix(d.model, in.normal);
        in.color[0] = mat.color.r, in.color[1] = mat.color.g, in.color[2] = mat.color.b,
        in.color[3] = mat.color.a;
        in.emission[0] = mat.emission.r, in.emission[1] = mat.emission.g,
        in.emission[2] = mat.emission.b, in.emission[3] = mat.unlit ? 1.0f : 0.0f;
    }

    // The pass's instances, uploaded only when they differ from this pass's last frame.
    if (meshPass >= instanceBuffers.size()) instanceBuffers.emplace_back();
    InstanceBuffer& buffer = instanceBuffers[meshPass++];
    if (!buffer.vbo) glGenBuffers(1, &buffer.vbo);
    glBindBuffer(GL_ARRAY_BUFFER, buffer.vbo);
    const std::size_t bytes = instances.size() * sizeof(Instance);
    if (buffer.uploaded.size() != instances.size() ||
        std::memcmp(buffer.uploaded.data(), instances.data(), bytes) != 0) {
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), instances.data(),
                     GL_DYNAMIC_DRAW);
        buffer.uploaded = instances;
        ++stats.instanceUploads;
    }

    // Opaque groups that came the same for a few frames are drawn merged.
    for (std::size_t gi = 0; gi < opaqueGroups; ++gi) {
        Group& g = groups[gi];
        g.merged = nullptr;
        if (g.mesh->indices.empty() || g.count * g.mesh->vertices.size() > kMergedVertices)
            continue;
        Merged& mg = merged[MergeKey{meshPass - 1, g.mesh, g.texture, g.shading, g.cull}];
        mg.usedFrame = frames;
        const Instance* first = instances.data() + g.first;
        const bool same =
            mg.meshSerial == g.mesh->serial && mg.instances.size() == g.count &&
            std::memcmp(mg.instances.data(), first, g.count * sizeof(Instance)) == 0 &&
            (!g.cull || std::memcmp(mg.viewProj.m, viewProj.m, sizeof viewProj.m) == 0);
        if (!same) {
            mg.meshSerial = g.mesh->serial;
            mg.instances.assign(first, first + g.count);
            mg.viewProj = viewProj;
            mg.stillFrames = 0;
            mg.built = false;
            continue;
        }
        if (mg.stillFrames < kStillFrames) ++mg.stillFrames;
        if (mg.stillFrames < kStillFrames) continue;
        if (!mg.built) merge(mg, *g.mesh, g.cull);
        if (mg.count > 0) g.merged = &mg;
    }

    const Vec3& toLight = lighting.toLight;
    const Color& lc = lighting.color;
    float li = lighting.intensity;
    const Color& amb = lighting.ambient;
    // A pass's shading kinds get their programs now, the first time they are needed.
    bool needed[kShadings] = {false, false, false};
    for (Group& g : groups) {
        if (!meshProgram(g.shading)) g.shading = kFlat;  // another one failed: flat light
        needed[g.shading] = true;
    }
    for (int k = 0; k < kShadings; ++k) {
        if (!needed[k]) continue;
        const MeshProgram& p = meshPrograms[k];
        glUseProgram(p.id);
        glUniformMatrix4fv(p.viewProj, 1, GL_FALSE, viewProj.m);
        glUniform1i(p.texture, 0);
        glUniform3f(p.toLight, toLight.x, toLight.y, toLight.z);
        glUniform3f(p.lightColor, lc.r * li, lc.g * li, lc.b * li);
        glUniform3f(p.ambient, amb.r, amb.g, amb.b);
    }
    glActiveTexture(GL_TEXTURE0);

    int current = -1;
    GLenum culling = 0;  // GL_CULL_FACE is off between passes
    auto setCulling = [&](GLenum cull) {
        if (cull == culling) return;
        if (cull) {
            glEnable(GL_CULL_FACE);
            glCullFace(cull);
        } else {
            glDisable(GL_CULL_FACE);
        }
        culling = cull;
    };
    auto draw = [&](const Group& g) {
        if (g.shading != current) {
            current = g.shading;
            glUseProgram(meshPrograms[current].id);
        }
        if (g.merged) {
            glBindVertexArray(g.merged->vao);
            glBindTexture(GL_TEXTURE_2D, g.texture);
            setCulling(g.cull);
            glDrawElementsInstanced(GL_TRIANGLES, g.merged->count, GL_UNSIGNED_INT, nullptr, 1);
            ++stats.drawCalls;
            ++stats.mergedDraws;
            stats.meshes += static_cast<int>(g.count);
            return;
        }
        glBindVertexArray(g.mesh->vao);
        glBindBuffer(GL_ARRAY_BUFFER, buffer.vbo);
        auto at = [&](std::size_t field) {
            return reinterpret_cast<const void*>(g.first * sizeof(Instance) + field);
        };
        constexpr GLsizei stride = sizeof(Instance);
        for (GLuint c = 0; c < 4; ++c)
            glVertexAttribPointer(3 + c, 4, GL_FLOAT, GL_FALSE, stride,
                                  at(offsetof(Instance, model) + c * 4 * sizeof(float)));
        for (GLuint c = 0; c < 3; ++c)
            glVertexAttribPointer(7 + c, 3, GL_FLOAT, GL_FALSE, stride,
                                  at(offsetof(Instance, normal) + c * 3 * sizeof(float)));
        glVertexAttribPointer(10, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(Instance, color)));
        glVertexAttribPointer(11, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(Instance, emission)));
        glBindTexture(GL_TEXTURE_2D, g.texture);
        setCulling(g.cull);
        const auto n = static_cast<GLsizei>(g.count);
        glDrawElementsInstanced(GL_TRIANGLES, g.mesh->count, GL_UNSIGNED_INT, nullptr, n);
        ++stats.drawCalls;
        stats.meshes += n;
    };

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    for (std::size_t g = 0; g < opaqueGroups; ++g) draw(groups[g]);
    if (culling) {
        glDisable(GL_CULL_FACE);
        culling = 0;
    }
    // The sky is left out when an opaque box hides all of it (the sea, seen from above).
    bool covered = skipped != nullptr;
    for (std::size_t k = 0; k < members.size() && afterOpaque && !covered; ++k) {
        std::size_t di = members[k].second;
        if (di >= solid.size() || !groups[members[k].first].mesh->box) continue;
        const MeshEntry& e = *groups[members[k].first].mesh;
        covered = boxCoversView(viewProj * solid[di].model, e.min, e.max);
    }
    if (afterOpaque && !covered) {
        afterOpaque();
        current = -1;
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
    }
    if (groups.size() > opaqueGroups) {
        glEnable(GL_BLEND);
        glDepthMask(GL_FALSE);
        for (std::size_t g = opaqueGroups; g < groups.size(); ++g) draw(groups[g]);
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
    if (trailVertices.empty() || !trailProgram()) return;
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
    KeptText& kept = keptTexts[&text];
    kept.usedFrame = frames;
    float size = text.fontSize;
    bool bold = text.bold;
    if (textScale > 1.0f || boldText) {
        // Measured once per text, size and box.
        KeptText::Fit& f = kept.fit;
        if (f.text != text.text || f.design != text.fontSize || f.width != box.width ||
            f.height != box.height || f.bold != text.bold) {
            const render::FontAtlas::TextStyle style =
                fonts.fittedStyle(text.text, text.fontSize, text.bold, box, textScale, boldText);
            f = {text.text, text.fontSize, box.width, box.height,
                 text.bold, style.size,    style.bold};
        }
        size = f.size;
        bold = f.drawnBold;
    }
    const float scale = lb.scale * stretch;
    if (kept.text != text.text || kept.size != size || kept.scale != scale || kept.bold != bold ||
        kept.align != text.align || kept.box.x != box.x || kept.box.y != box.y ||
        kept.box.width != box.width || kept.box.height != box.height) {
        kept.glyphs.clear();
        fonts.layout(text.text, size, bold, text.align, box, scale, kept.glyphs);
        kept.text = text.text;
        kept.size = size, kept.scale = scale, kept.bold = bold, kept.align = text.align;
        kept.box = box;
    }
    for (const auto& g : kept.glyphs)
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
    float px = static_cast<float>(lb.width) / lb.canvasWidth;
    float py = static_cast<float>(lb.height) / lb.canvasHeight;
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
        Affine2{2.0f / lb.canvasWidth, 0, 0, 2.0f / lb.canvasHeight, -1, -1} * e.toCanvas *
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

void Renderer::Impl::paintFocusRing(const Button& button) {
    // A dark band with a light one inside it, clear of the button's edge, so the ring shows on
    // light panels and dark ones alike.
    const auto* rt = button.gameObject().getComponent<RectTransform>();
    if (!rt) return;
    Rect r = rt->screenRect();
    float wu, wv;
    fonts.whiteUv(wu, wv);
    GLuint white = fonts.whiteTexture();
    auto band = [&](float out, float thick, Color color) {
        Rect o{r.x - out, r.y - out, r.width + 2 * out, r.height + 2 * out};
        const Rect sides[4] = {{o.x, o.y, o.width, thick},
                               {o.x, o.y + o.height - thick, o.width, thick},
                               {o.x, o.y + thick, thick, o.height - 2 * thick},
                               {o.x + o.width - thick, o.y + thick, thick, o.height - 2 * thick}};
        for (const Rect& side : sides)
            painter.quad(white, render::QuadMode::Coverage, side, side, wu, wv, wu, wv, color,
                         color, 0);
    };
    band(18, 10, Color(0.05f, 0.05f, 0.12f, 1));
    band(10, 5, Color(1.0f, 0.85f, 0.1f, 1));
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
            float uv[4] = {0, 0, fill, 1};
            GLuint tex = uiPicture(img->texture, uv);
            painter.quad(tex, render::QuadMode::Image, map, area, r, uv[0], uv[1], uv[2], uv[3],
                         img->color, img->color, radius);
        } else {
            painter.quad(white, render::QuadMode::Coverage, map, area, r, wu, wv, wu, wv,
                         img->color, img->color, radius);
        }
    }
    if (auto* video = o.getComponent<VideoSurface>()) {
        // The frame now due, fitted inside the rectangle on a dark screen; without one (nothing
        // decoded yet, no player, a file that cannot be played) a play mark.
        Color screenColor(0.08f, 0.08f, 0.1f, 1);
        painter.quad(white, render::QuadMode::Coverage, map, r, r, wu, wv, wu, wv, screenColor,
                     screenColor, 0);
        if (video->picture && validTexture(*video->picture)) {
            const Texture& p = *video->picture;
            float k = std::min(r.width / static_cast<float>(p.width),
                               r.height / static_cast<float>(p.height));
            Rect fit{0, 0, p.width * k, p.height * k};
            fit.x = r.x + (r.width - fit.width) * 0.5f;
            fit.y = r.y + (r.height - fit.height) * 0.5f;
            painter.quad(texture(video->picture), render::QuadMode::Image, map, fit, fit, 0, 0, 1,
                         1, Color::white(), Color::white(), 0);
        } else {
            Text mark;
            mark.text = "\xE2\x96\xB6";  // U+25B6
            mark.fontSize = std::min(r.width, r.height) * 0.3f;
            mark.color = Color(0.6f, 0.6f, 0.65f, 1);
            paintText(mark, map, r);
        }
    }
    if (auto* mv = o.getComponent<ModelView>()) drawModelView(e, *mv, canvasMatrix);
    if (auto* text = o.getComponent<Text>()) paintText(*text, map, r);
}

std::optional<Renderer::Impl::Backdrop> Renderer::Impl::findBackdrop(const Mat4& viewProj, Vec3 eye,
                                                                     const Lighting& lighting) {
    static const Material kDefault;
    auto materialOf = [](const MeshDraw& d) -> const Material& {
        return d.renderer->materials.empty() || !d.renderer->materials.front()
                   ? kDefault
                   : *d.renderer->materials.front();
    };
    for (const MeshDraw& d : meshDraws) {
        const Material& mat = materialOf(d);
        if (mat.transparent || mat.color.a < 0.999f) continue;
        MeshEntry* e = mesh(d.renderer->mesh);
        if (!e || !e->flat || !e->box || texture(mat.mainTexture) != whiteRgba) continue;
        if (!boxCoversView(viewProj * d.model, e->min, e->max)) continue;
        // The eye outside the box along exactly one axis: one face turned to it.
        Vec3 local = d.renderer->transform().worldToLocal().transformPoint(eye);
        const float lo[3] = {e->min.x, e->min.y, e->min.z}, hi[3] = {e->max.x, e->max.y, e->max.z};
        const float at[3] = {local.x, local.y, local.z};
        int axis = -1, outside = 0;
        float sign = 0;
        for (int a = 0; a < 3; ++a) {
            if (at[a] < lo[a] || at[a] > hi[a]) {
                ++outside;
                axis = a;
                sign = at[a] > hi[a] ? 1.0f : -1.0f;
            }
        }
        if (outside != 1) continue;
        Vec3 n{axis == 0 ? sign : 0, axis == 1 ? sign : 0, axis == 2 ? sign : 0};
        Vec3 faceCentre = (e->min + e->max) * 0.5f;
        if (axis == 0) faceCentre.x = sign > 0 ? e->max.x : e->min.x;
        if (axis == 1) faceCentre.y = sign > 0 ? e->max.y : e->min.y;
        if (axis == 2) faceCentre.z = sign > 0 ? e->max.z : e->min.z;
        // The face's plane in the world, and everything else strictly on the eye's side of it.
        float nm[9];
        normalMatrix(d.model, nm);
        Vec3 wn{nm[0] * n.x + nm[3] * n.y + nm[6] * n.z, nm[1] * n.x + nm[4] * n.y + nm[7] * n.z,
                nm[2] * n.x + nm[5] * n.y + nm[8] * n.z};
        Vec3 p0 = d.model.transformPoint(faceCentre);
        float len = length(wn);
        if (!(len > 0)) continue;
        wn = wn / len;
        auto inFront = [&](Vec3 p, float margin) { return dot(wn, p - p0) > margin; };
        bool clear = true;
        for (const MeshDraw& other : meshDraws) {
            if (&other == &d || !clear) continue;
            MeshEntry* oe = mesh(other.renderer->mesh);
            if (!oe) continue;
            for (int i = 0; i < 8 && clear; ++i) {
                Vec3 c{i & 1 ? oe->max.x : oe->min.x, i & 2 ? oe->max.y : oe->min.y,
                       i & 4 ? oe->max.z : oe->min.z};
                clear = inFront(other.model.transformPoint(c), 0);
            }
        }
        for (Trail* t : trails) {
            float margin = std::max(t->startWidth, t->endWidth);
            for (const auto& q : t->points())
                if (!inFront(q.position, margin)) clear = false;
            if (!inFront(t->transform().position(), margin)) clear = false;
        }
        if (!clear) continue;
        // The colour the flat shader gives the face.
        float diffuse = std::max(dot(wn, lighting.toLight), 0.0f);
        Color light =
            mat.unlit
                ? Color(1, 1, 1, 1)
                : Color(lighting.ambient.r + lighting.color.r * lighting.intensity * diffuse,
                        lighting.ambient.g + lighting.color.g * lighting.intensity * diffuse,
                        lighting.ambient.b + lighting.color.b * lighting.intensity * diffuse, 1);
        Backdrop b;
        b.renderer = d.renderer;
        b.color = Color(std::min(mat.color.r * light.r + mat.emission.r, 1.0f),
                        std::min(mat.color.g * light.g + mat.emission.g, 1.0f),
                        std::min(mat.color.b * light.b + mat.emission.b, 1.0f), 1);
        return b;
    }
    return std::nullopt;
}

Renderer::Renderer() : impl_(std::make_unique<Impl>()) {}

Renderer::~Renderer() {
    // The context may already be gone when the window closed first; GL objects die with it.
}

bool Renderer::init(GlProcLoader loader, const RendererOptions& options, std::string* error) {
    Impl& m = *impl_;
    m.options = options;
    m.textScale = std::isfinite(options.textScale)
                      ? std::clamp(options.textScale, 1.0f, render::FontAtlas::kMaxTextScale)
                      : 1.0f;
    m.boldText = options.highContrast;
    m.ready = false;
    std::string err;
    if (!loadGl(loader, &err)) {
        if (error) *error = err;
        return false;
    }
    // The flat program is every other mesh program's fallback, so it must build; the others
    // wait for a mesh that needs them, and the trails' program for a trail (each costs software
    // GL about 2 ms to build).
    if (!m.meshProgram(Impl::kFlat, &err)) {
        if (error) *error = err;
        return false;
    }

    if (!m.painter.init(options.gles, &err)) {
        if (error) *error = err;
        return false;
    }

    const std::uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &m.whiteRgba);
    glBindTexture(GL_TEXTURE_2D, m.whiteRgba);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    // Sampled like the painted textures (one texel reads the same either way), so the first
    // frame's meshes share one compiled pixel shader whatever their texture.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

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
    // After the first frame, one program a frame for the pixels that can do with less work;
    // once none is owed, the compiler may let go of what it keeps (until the next build),
    // before this frame's drawing takes memory of its own.
    if (m.frames > 1) {
        m.buildDeferredProgram();
        if (m.compilerWarm && !m.programOwed()) {
            glReleaseShaderCompiler();
            m.compilerWarm = false;
        }
    }
    if (m.atlas.wantRow) m.growAtlas();
    m.stats.drawCalls = m.stats.meshes = m.stats.uiQuads = m.stats.mergedDraws = 0;
    m.meshPass = 0;
    m.painter.resetCounters();
    const CanvasShape& shape = world.canvasShape();
    m.lb = letterbox(drawableWidth, drawableHeight, shape.width, shape.height);

    m.meshDraws.clear();
    m.trails.clear();
    m.camera = nullptr;
    m.light = nullptr;
    m.animating = false;
    for (GameObject* root : world.roots()) m.collect(*root);
    m.pressedButton = nullptr;
    if (m.pressedPoint) m.pressedButton = ui::hitTest(world, *m.pressedPoint).button;

    Mat4 view, viewProj;
    Impl::Lighting lighting{};
    m.skipped = nullptr;
    std::optional<Impl::Backdrop> backdrop;
    if (m.camera) {
        float aspect = static_cast<float>(m.lb.width) / static_cast<float>(m.lb.height);
        view = m.camera->view();
        viewProj = m.camera->projection(aspect) * view;
        Vec3 travel = m.light ? m.light->direction() : Vec3{0.3f, -1.0f, 0.5f};
        lighting = m.sceneLighting(travel);
        backdrop = m.findBackdrop(viewProj, m.camera->transform().position(), lighting);
        if (backdrop) m.skipped = backdrop->renderer;
    }

    // The bars around the canvas, then everything inside it: a clear does both when there are
    // no bars.
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, drawableWidth, drawableHeight);
    glDepthMask(GL_TRUE);
    const bool bars = m.lb.width != drawableWidth || m.lb.height != drawableHeight;
    if (backdrop && !bars)
        glClearColor(backdrop->color.r, backdrop->color.g, backdrop->color.b, 1);
    else
        glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glViewport(m.lb.x, m.lb.y, m.lb.width, m.lb.height);
    glEnable(GL_SCISSOR_TEST);
    glScissor(m.lb.x, m.lb.y, m.lb.width, m.lb.height);
    if (backdrop && bars) {
        glClearColor(backdrop->color.r, backdrop->color.g, backdrop->color.b, 1);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);

    Mat4 canvasMatrix = Mat4::orthographic(0, m.lb.canvasWidth, 0, m.lb.canvasHeight, -1, 1);
    Rect full{0, 0, m.lb.canvasWidth, m.lb.canvasHeight};
    float wu, wv;
    m.fonts.whiteUv(wu, wv);
    m.painter.setWhite(m.fonts.whiteTexture(), wu, wv);

    // The sky gradient lies at the far plane and is drawn after the opaque meshes, so only the
    // pixels nothing covers are shaded for it; what blends comes after it.
    Color top = m.camera ? m.camera->background : Color(0.1f, 0.1f, 0.12f, 1);
    Color bottom = m.camera ? m.camera->backgroundBottom : top;
    auto sky = [&] {
        Mat4 atFar = canvasMatrix;
        atFar.at(2, 0) = atFar.at(2, 1) = atFar.at(2, 2) = 0;
        atFar.at(2, 3) = 1;  // z = w: depth 1, which only the cleared pixels still hold
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDepthMask(GL_FALSE);
        glDisable(GL_BLEND);
        m.painter.begin(atFar);
        m.painter.quad(m.fonts.whiteTexture(), render::QuadMode::Coverage, full, full, wu, wv, wu,
                       wv, top, bottom, 0);
        m.painter.end();
        glDepthMask(GL_TRUE);
    };

    if (m.camera) {
        m.drawMeshes(m.meshDraws, view, viewProj, lighting, sky);
        m.drawTrails(viewProj, m.camera->transform().position());
        m.skipped = nullptr;
    } else {
        sky();
    }

    // The UI, from the same walk the tap tests take, so pixels and taps agree.
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    m.painter.begin(canvasMatrix);
    ui::walk(
        world, [&](const ui::Element& e) { m.paintElement(e, canvasMatrix); }, m.pressedButton);
    if (Button* focused = ui::focusedButton(world)) m.paintFocusRing(*focused);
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
