// What the renderer draws: meshes, textures, materials, cameras, lights and trails.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/math.h"
#include "platform/scene.h"

namespace tb {

// RGBA8 pixels, row 0 at the top. Bump `version` after changing pixels so the renderer
// uploads them again.
struct Texture {
    using Painter = std::function<void(Texture&)>;

    std::string name;
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // width * height * 4; empty while a painter is owed
    bool repeat = false;
    bool smooth = true;
    std::uint64_t version = 1;

    Texture() = default;
    Texture(std::string n, int w, int h)
        : name(std::move(n)), width(w), height(h), pixels(w * h * 4, 255) {}
    // Painted on first use: no pixels until paint(), which fills them (255 beforehand) with
    // `painter`. The UI's pictures are made so and painted when an element first shows one
    // (ui::walk), as most panels never open in a run of the game. The renderer paints any it
    // is about to upload, so one worn by a mesh works too, painted in the frame that first
    // draws it (which the UI's walk spares the first frame).
    Texture(std::string n, int w, int h, Painter painter)
        : name(std::move(n)), width(w), height(h), painter_(std::move(painter)) {}
    // Paints the pixels if they are still owed (and bumps `version`); a no-op after that.
    // Called by whoever draws, one thread at a time, as the world is.
    void paint() {
        if (!painter_) return;
        Painter p = std::move(painter_);
        painter_ = nullptr;
        pixels.assign(static_cast<std::size_t>(width) * height * 4, 255);
        p(*this);
        touch();
    }
    bool painted() const { return !painter_; }
    void setPixel(int x, int y, Color c) {
        auto clamp8 = [](float v) {
            return static_cast<std::uint8_t>(v <= 0 ? 0 : v >= 1 ? 255 : v * 255.0f + 0.5f);
        };
        std::size_t i = (static_cast<std::size_t>(y) * width + x) * 4;
        pixels[i] = clamp8(c.r), pixels[i + 1] = clamp8(c.g), pixels[i + 2] = clamp8(c.b),
        pixels[i + 3] = clamp8(c.a);
    }
    void touch() { ++version; }

  private:
    Painter painter_;
};

struct Vertex {
    Vec3 position;
    Vec3 normal;
    Vec2 uv;
};

// Triangle list. Bump `version` after changing it.
struct Mesh {
    std::string name;
    std::vector<Vertex> vertices;
    std::vector<std::uint32_t> indices;
    std::uint64_t version = 1;
};

struct Material {
    std::string name;
    Color color = Color::white();
    std::shared_ptr<Texture> mainTexture;
    bool unlit = false;        // ignores lighting (sky, glows)
    bool transparent = false;  // alpha-blended, drawn after opaque meshes
    Color emission = Color::clear();
};

// Draws a mesh with one material (or one per submesh; the first is used for a single mesh).
class MeshRenderer : public Component {
  public:
    std::shared_ptr<Mesh> mesh;
    std::vector<std::shared_ptr<Material>> materials;

    MeshRenderer() = default;
    MeshRenderer(std::shared_ptr<Mesh> m, std::shared_ptr<Material> mat) : mesh(std::move(m)) {
        materials.push_back(std::move(mat));
    }
    // The first material (created on demand).
    Material& material() {
        if (materials.empty()) materials.push_back(std::make_shared<Material>());
        return *materials.front();
    }
};

// A ribbon that follows the object while emitting; points fade out after `time` seconds.
class Trail : public Component {
  public:
    float time = 0.5f;
    float startWidth = 0.6f;
    float endWidth = 0.0f;
    Color color = Color::white();
    bool emitting = true;

    struct Point {
        Vec3 position;
        double born;  // game time in seconds
    };
    const std::deque<Point>& points() const { return points_; }
    void clearPoints() { points_.clear(); }

    void onFrame() override;
    void onHide() override { points_.clear(); }

  private:
    std::deque<Point> points_;
};

// Looks along its local +z with local +y up and local +x to the right of the picture: an
// unturned camera looks toward world +z, with +x on the right, as the board is laid out.
// view() ignores scale.
class Camera : public Component {
  public:
    float fieldOfView = 60.0f;  // vertical, degrees
    float nearClip = 0.1f;
    float farClip = 200.0f;
    Color background = Color::rgb8(120, 180, 230);
    Color backgroundBottom = Color::rgb8(200, 230, 250);  // sky gradient toward the bottom
    // The narrowest picture (width over height) the framing is made for: on a narrower screen
    // the view keeps this picture's width and shows more above and below, so what it frames
    // keeps its place across the screen; on a wider one the field of view holds.
    float framedAspect = 1080.0f / 1920.0f;
    Mat4 view() const;
    Mat4 projection(float aspect) const;
};

// A directional key light (along the object's forward axis) with ambient fill.
class Light : public Component {
  public:
    Color color = Color::white();
    float intensity = 0.8f;
    Color ambient = Color(0.45f, 0.45f, 0.5f, 1);
    Vec3 direction() const;
};

}  // namespace tb
