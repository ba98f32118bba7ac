// What the scene's visual components compute for the renderer: trail points, camera matrices,
// the key light's direction.
#include "platform/graphics.h"

#include <algorithm>
#include <cmath>

namespace tb {

namespace {
constexpr float kTrailMinStep = 0.05f;         // a new point once the object moved this far
constexpr std::size_t kTrailMaxPoints = 1024;  // bounds memory whatever `time` says
}  // namespace

void Trail::onFrame() {
    double now = world().time();
    while (!points_.empty() && now - points_.front().born > static_cast<double>(time))
        points_.pop_front();
    if (!emitting) return;
    Vec3 p = transform().position();
    if (points_.empty() || distance(points_.back().position, p) >= kTrailMinStep)
        points_.push_back({p, now});
    while (points_.size() > kTrailMaxPoints) points_.pop_front();
}

// The camera looks along its local +z with its local +y up and its local +x to the right of
// the picture, so the world shows as the game's axes have it: x to the right, y up, z away.
// Those axes make a mirrored (left-handed) picture of GL's eye space, which looks along -z:
// the view flips z. The renderer draws without face culling, so the flipped winding of
// triangles does not matter.
Mat4 Camera::view() const {
    Quat inv = transform().rotation().conjugate();
    Mat4 toCamera = Mat4::trs(inv * -transform().position(), inv, Vec3::one());
    Mat4 flipZ;
    flipZ.at(2, 2) = -1;
    return flipZ * toCamera;
}

Mat4 Camera::projection(float aspect) const {
    float a = aspect > 0 && std::isfinite(aspect) ? aspect : 1.0f;
    float n = nearClip > 0 ? nearClip : 0.01f;
    float f = farClip > n ? farClip : n + 1.0f;
    float fov = std::clamp(fieldOfView, 1.0f, 179.0f);
    if (framedAspect > 0 && std::isfinite(framedAspect) && a < framedAspect) {
        // The same half-width at unit distance as the framed picture: tan(v'/2) a = tan(v/2) f.
        constexpr float kDegrees = 57.29577951f;
        float half = std::tan(fov * 0.5f / kDegrees) * framedAspect / a;
        fov = std::clamp(2.0f * std::atan(half) * kDegrees, 1.0f, 179.0f);
    }
    return Mat4::perspective(fov, a, n, f);
}

// The way the light travels: the object's local +z in world space.
Vec3 Light::direction() const {
    return normalize(transform().rotation() * Vec3::forward());
}

}  // namespace tb
