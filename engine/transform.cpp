// Transforms: local pose, the cached world matrix and the ways game code turns and moves things.
#include <cmath>

#include "engine/world_state.h"
#include "platform/log.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace tb {

namespace {

// Inverse of an affine matrix (rotation, scale and shear in the upper 3x3, then translation).
Mat4 affineInverse(const Mat4& m) {
    float a = m.at(0, 0), b = m.at(0, 1), c = m.at(0, 2);
    float d = m.at(1, 0), e = m.at(1, 1), f = m.at(1, 2);
    float g = m.at(2, 0), h = m.at(2, 1), i = m.at(2, 2);
    // The first-row cofactors do double duty: they give the determinant below and, scaled by its
    // inverse, become the first column of the result.
    float A = e * i - f * h, B = -(d * i - f * g), C = d * h - e * g;
    float det = a * A + b * B + c * C;
    Mat4 o;
    // The determinant carries the product of the three scales, so a tiny uniform scale lands here
    // as well as zero: 0.00005 on every axis gives about 1.25e-13.
    if (std::fabs(det) < 1e-12f) {
        // A zero scale collapses the space; translate back and leave the rest alone.
        o.at(0, 3) = -m.at(0, 3), o.at(1, 3) = -m.at(1, 3), o.at(2, 3) = -m.at(2, 3);
        return o;
    }
    float inv = 1.0f / det;
    o.at(0, 0) = A * inv;
    o.at(0, 1) = -(b * i - c * h) * inv;
    o.at(0, 2) = (b * f - c * e) * inv;
    o.at(1, 0) = B * inv;
    o.at(1, 1) = (a * i - c * g) * inv;
    o.at(1, 2) = -(a * f - c * d) * inv;
    o.at(2, 0) = C * inv;
    o.at(2, 1) = -(a * h - b * g) * inv;
    o.at(2, 2) = (a * e - b * d) * inv;
    // The translation can only be inverted once the 3x3 part of o is filled in, because it has to
    // go through it. With scale 2 and x translation 6 the result is scale 0.5 and translation -3,
    // so world 10 maps to 2.
    Vec3 t{m.at(0, 3), m.at(1, 3), m.at(2, 3)};
    Vec3 it = o.transformVector(t);
    o.at(0, 3) = -it.x, o.at(1, 3) = -it.y, o.at(2, 3) = -it.z;
    return o;
}

// A divisor near zero hands back the numerator, so a parent flattened on one axis leaves the child
// a finite scale there.
float safeDiv(float a, float b) {
    return std::fabs(b) > 1e-12f ? a / b : a;
}

}  // namespace

// Setters only raise the flag; the matrix is rebuilt by the next localToWorld call. Between two
// reads the walk down the subtree is therefore paid for once, however many setters run.
void Transform::markDirty() {
    // A dirty transform's descendants are dirty already: any of them computed since would
    // have made this one clean again.
    if (worldDirty_) return;
    worldDirty_ = true;
    for (GameObject* c : owner_->children_) c->transform_.markDirty();
}

void Transform::setLocalPosition(Vec3 p) {
    localPosition_ = p;
    markDirty();
}

void Transform::setLocalRotation(const Quat& q) {
    // Unit length matters beyond this object: children use the conjugate of the world rotation as
    // its inverse, which holds only for unit quaternions.
    localRotation_ = q.normalized();
    markDirty();
}

void Transform::setLocalScale(Vec3 s) {
    localScale_ = s;
    markDirty();
}

Transform* Transform::parent() const {
    return owner_->parent_ ? &owner_->parent_->transform_ : nullptr;
}

// Rebuilds the cache on demand. The recursion cleans every ancestor before this transform, which
// keeps the rule markDirty relies on: a clean transform has no dirty ancestor.
Mat4 Transform::localToWorld() const {
    if (worldDirty_) {
        Mat4 local = Mat4::trs(localPosition_, localRotation_, localScale_);
        if (Transform* p = parent()) {
            worldMatrix_ = p->localToWorld() * local;
            // The rotation is cached as its own quaternion, since under a scaled parent it could
            // not be read back cleanly from the matrix.
            worldRotation_ = (p->rotation() * localRotation_).normalized();
        } else {
            worldMatrix_ = local;
            worldRotation_ = localRotation_;
        }
        worldDirty_ = false;
    }
    return worldMatrix_;
}

Mat4 Transform::worldToLocal() const {
    return affineInverse(localToWorld());
}

Vec3 Transform::position() const {
    // For a UI element the position is a canvas point worked out by the layout, not the matrix
    // translation.
    if (onCanvas_) return owner_->getComponent<RectTransform>()->canvasPosition();
    // Called for its side effect: it brings worldMatrix_ up to date before the translation column
    // is read.
    localToWorld();
    return {worldMatrix_.at(0, 3), worldMatrix_.at(1, 3), worldMatrix_.at(2, 3)};
}

void Transform::setPosition(Vec3 p) {
    if (onCanvas_)
        owner_->getComponent<RectTransform>()->setCanvasPosition(p);
    else if (Transform* par = parent())
        setLocalPosition(par->inverseTransformPoint(p));
    else
        setLocalPosition(p);
}

Quat Transform::rotation() const {
    localToWorld();
    return worldRotation_;
}

void Transform::setRotation(const Quat& q) {
    // World rotation is parent times local, so the local one is the parent's inverse times q, in
    // that order.
    if (Transform* par = parent())
        setLocalRotation(par->rotation().conjugate() * q);
    else
        setLocalRotation(q);
}

// Multiplies the scales axis by axis and ignores rotation: parent (2,1,1) and child (3,1,1) give
// (6,1,1). Under a turned, unevenly scaled parent this is only an approximation of the real
// stretch.
Vec3 Transform::lossyScale() const {
    if (Transform* par = parent()) return mul(par->lossyScale(), localScale_);
    return localScale_;
}

Vec3 Transform::transformPoint(Vec3 local) const {
    return localToWorld().transformPoint(local);
}

Vec3 Transform::inverseTransformPoint(Vec3 world) const {
    return worldToLocal().transformPoint(world);
}

// Only the rotation is applied, so the length stays the same whatever the scale.
Vec3 Transform::transformDirection(Vec3 local) const {
    return rotation() * local;
}

void Transform::translate(Vec3 worldDelta) {
    setPosition(position() + worldDelta);
}

void Transform::rotateAround(Vec3 point, Vec3 axis, float degrees) {
    if (length(axis) <= 0 || !std::isfinite(degrees)) return;
    // The offset from the point is turned and the object turns along with it: half a turn about y
    // around (1,0,0) takes (3,0,0) to (-1,0,0).
    Quat q = Quat::angleAxis(degrees, axis);
    Vec3 p = position();
    Quat r = rotation();
    setPosition(point + q * (p - point));
    setRotation(q * r);
}

void Transform::rotateLocal(Vec3 eulerDeg) {
    // Multiplying on the right turns about the object's own axes as they stand now, not the
    // parent's.
    setLocalRotation(localRotation_ * Quat::euler(eulerDeg));
}

void Transform::setParent(Transform* parent, bool keepWorldPose) {
    owner_->setParent(parent ? &parent->gameObject() : nullptr, keepWorldPose);
}

int Transform::childCount() const {
    return static_cast<int>(owner_->children_.size());
}

Transform& Transform::child(int index) const {
    // Out of range is a programming error; clamp rather than read past the end.
    auto& kids = owner_->children_;
    // A childless transform returns itself, so a loop that descends through child(0) has to check
    // childCount to end.
    if (kids.empty()) return const_cast<Transform&>(*this);
    if (index < 0) index = 0;
    if (index >= static_cast<int>(kids.size())) index = static_cast<int>(kids.size()) - 1;
    return kids[static_cast<std::size_t>(index)]->transform_;
}

Transform* Transform::find(std::string_view path) const {
    GameObject* o = owner_->findChild(path);
    return o ? &o->transform_ : nullptr;
}

// Reparenting, with the world pose kept (local values recomputed) or the local values kept.
void GameObject::setParent(GameObject* parent, bool keepWorldPose) {
    // Setting the same parent again leaves the sibling order alone. A destroyed object is already
    // out of its parent's list and waiting for removal.
    if (parent == parent_ || destroyed_) return;
    World::State& s = world_->state();
    if (parent) {
        if (&parent->world() != world_ || parent->destroyed_) {
            world_->log().warn("setParent: '" + name_ +
                               "' cannot go under a destroyed or foreign object");
            return;
        }
        // Starting at the new parent itself also catches an object put under itself. A cycle would
        // make every walk up or down the tree endless.
        for (GameObject* a = parent; a; a = a->parent_)
            if (a == this) {
                world_->log().warn("setParent: '" + name_ + "' cannot go under its own descendant");
                return;
            }
    }
    // The world pose has to be read before the links change, since each getter goes through the
    // current parent. Reading the rotation also cleans this transform, so markDirty below really
    // reaches the descendants.
    Vec3 worldPos = transform_.position();
    Quat worldRot = transform_.rotation();
    Vec3 worldScale = transform_.lossyScale();

    auto& from = parent_ ? parent_->children_ : s.roots;
    std::erase(from, this);
    parent_ = parent;
    (parent ? parent->children_ : s.roots).push_back(this);
    transform_.markDirty();

    if (keepWorldPose) {
        if (parent) {
            const Transform& pt = parent->transform_;
            // Undoes lossyScale: world scale 3 under parent scale 2 becomes local 1.5.
            Vec3 ps = pt.lossyScale();
            transform_.localPosition_ = pt.inverseTransformPoint(worldPos);
            transform_.localRotation_ = (pt.rotation().conjugate() * worldRot).normalized();
            transform_.localScale_ = {safeDiv(worldScale.x, ps.x), safeDiv(worldScale.y, ps.y),
                                      safeDiv(worldScale.z, ps.z)};
        } else {
            transform_.localPosition_ = worldPos;
            transform_.localRotation_ = worldRot;
            transform_.localScale_ = worldScale;
        }
        // The flag alone is enough: the descendants were marked above, and only the new parent's
        // chain has been read since.
        transform_.worldDirty_ = true;
    }
    // A UI element keeps its canvas point, which the 3D matrices above do not know.
    if (keepWorldPose && transform_.onCanvas_) transform_.setPosition(worldPos);
    // Shown in the tree may have changed with the new parent.
    s.refreshTree(*this);
}

}  // namespace tb
