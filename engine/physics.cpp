// Ray queries and trigger contacts over the box colliders of the shown objects.
#include "platform/physics.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <set>
#include <utility>

#include "engine/world_state.h"

namespace tb {
namespace {

// A ray whose origin lies this close to a box (in units of the box's half size) counts as
// starting inside it: rays that start on a face never hit that box.
constexpr float kSurfaceTolerance = 1e-5f;
// Hits exactly at the maximum distance count; this absorbs the float noise of that "exactly".
constexpr float kReachTolerance = 1e-5f;
// Boxes must interpenetrate by more than this (world units) to overlap, so flush faces that a
// rotation has nudged by float noise still only touch.
constexpr float kOverlapEpsilon = 1e-4f;

// A collider in world space: centre and three half-edge vectors. Under a non-uniformly scaled,
// rotated parent the edges are not perpendicular, so everything below works for
// parallelepipeds.
struct WorldBox {
    Vec3 center;
    Vec3 half[3];
    Vec3 inverseRows[3];  // dot(inverseRows[i], p - center) is p's coordinate i, the box is [-1, 1]
    float reach = 0;      // bounding-sphere radius
    bool solid = false;   // false: no volume (zero size or scale); hit by nothing, overlaps nothing
};

WorldBox worldBoxOf(const BoxCollider& collider) {
    WorldBox box;
    Mat4 m = collider.transform().localToWorld();
    box.center = m.transformPoint(collider.center);
    Vec3 h{std::fabs(collider.size.x) * 0.5f, std::fabs(collider.size.y) * 0.5f,
           std::fabs(collider.size.z) * 0.5f};
    box.half[0] = m.transformVector({h.x, 0, 0});
    box.half[1] = m.transformVector({0, h.y, 0});
    box.half[2] = m.transformVector({0, 0, h.z});
    float l0 = length(box.half[0]), l1 = length(box.half[1]), l2 = length(box.half[2]);
    Vec3 c12 = cross(box.half[1], box.half[2]);
    Vec3 c20 = cross(box.half[2], box.half[0]);
    Vec3 c01 = cross(box.half[0], box.half[1]);
    float det = dot(box.half[0], c12);
    bool finite = std::isfinite(det) && std::isfinite(box.center.x) &&
                  std::isfinite(box.center.y) && std::isfinite(box.center.z);
    if (!finite || !(std::fabs(det) > 1e-6f * l0 * l1 * l2) || !(l0 > 0 && l1 > 0 && l2 > 0))
        return box;
    box.inverseRows[0] = c12 / det;
    box.inverseRows[1] = c20 / det;
    box.inverseRows[2] = c01 / det;
    box.reach = l0 + l1 + l2;
    box.solid = true;
    return box;
}

// Distance along a unit direction to where the ray enters the box; none when it misses or
// starts inside (or on the surface).
std::optional<float> rayEntry(const WorldBox& box, Vec3 origin, Vec3 direction) {
    Vec3 rel = origin - box.center;
    float tNear = -std::numeric_limits<float>::infinity();
    float tFar = std::numeric_limits<float>::infinity();
    bool inside = true;
    for (const Vec3& row : box.inverseRows) {
        float o = dot(row, rel);
        float d = dot(row, direction);
        if (std::fabs(o) > 1 + kSurfaceTolerance) inside = false;
        if (d == 0) {
            if (std::fabs(o) > 1) return std::nullopt;  // parallel to this slab and outside it
            continue;
        }
        float t1 = (-1 - o) / d, t2 = (1 - o) / d;
        if (t1 > t2) std::swap(t1, t2);
        tNear = std::max(tNear, t1);
        tFar = std::min(tFar, t2);
    }
    if (inside || !(tNear <= tFar) || !(tNear > 0)) return std::nullopt;
    return tNear;
}

// Separating-axis test of two boxes: 3 face normals each and the 9 edge-pair crosses. Strict:
// an axis on which they only touch (within kOverlapEpsilon) separates them.
bool overlaps(const WorldBox& a, const WorldBox& b) {
    Vec3 d = b.center - a.center;
    if (length(d) >= a.reach + b.reach) return false;
    auto separates = [&](Vec3 axis) {
        float len = length(axis);
        if (!(len > 1e-6f)) return false;  // parallel edges give no axis; the face axes cover it
        axis = axis / len;
        float ra = std::fabs(dot(a.half[0], axis)) + std::fabs(dot(a.half[1], axis)) +
                   std::fabs(dot(a.half[2], axis));
        float rb = std::fabs(dot(b.half[0], axis)) + std::fabs(dot(b.half[1], axis)) +
                   std::fabs(dot(b.half[2], axis));
        return std::fabs(dot(d, axis)) >= ra + rb - kOverlapEpsilon;
    };
    for (int i = 0; i < 3; ++i) {
        if (separates(a.inverseRows[i]) || separates(b.inverseRows[i])) return false;
    }
    for (int i = 0; i < 3; ++i) {
        Vec3 ea = normalize(a.half[i]);
        for (int j = 0; j < 3; ++j)
            if (separates(cross(ea, normalize(b.half[j])))) return false;
    }
    return true;
}

void collectShown(GameObject& object, std::vector<BoxCollider*>& out) {
    if (!object.shownInTree()) return;  // nothing below a hidden object is shown either
    for (BoxCollider* c : object.getComponents<BoxCollider>()) out.push_back(c);
    for (GameObject* child : object.children()) collectShown(*child, out);
}

// Every collider of an object shown in the tree, depth first over the roots.
std::vector<BoxCollider*> shownColliders(const World& world) {
    std::vector<BoxCollider*> out;
    for (GameObject* root : world.roots()) collectShown(*root, out);
    return out;
}

bool inMask(const GameObject& object, std::uint32_t mask) {
    int layer = object.layer();
    return layer >= 0 && layer < 32 && (mask & (1u << layer)) != 0;
}

bool finite(Vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Identity of a collider for comparing contact sets across steps without touching it.
using ColliderKey = std::pair<std::uint64_t, std::uintptr_t>;
ColliderKey keyOf(const BoxCollider* collider, std::uint64_t objectId) {
    return {objectId, reinterpret_cast<std::uintptr_t>(collider)};
}
using PairKey = std::pair<ColliderKey, ColliderKey>;
PairKey pairKey(ColliderKey x, ColliderKey y) {
    return x < y ? PairKey{x, y} : PairKey{y, x};
}

}  // namespace

void BoxCollider::onHide() {
    world().physics().forget(*this);
}
void BoxCollider::onDestroy() {
    world().physics().forget(*this);
}

int Physics::nameToLayer(std::string_view name) {
    if (name == "Default") return layers::Default;
    if (name == "UI") return layers::UI;
    if (name == "Ground") return layers::Ground;
    if (name == "Player") return layers::Player;
    return -1;
}

std::uint32_t Physics::layerMask(std::initializer_list<std::string_view> names) {
    std::uint32_t mask = 0;
    for (std::string_view name : names) {
        int layer = nameToLayer(name);
        if (layer >= 0) mask |= 1u << layer;
    }
    return mask;
}

std::vector<RayHit> Physics::raycastAll(Vec3 origin, Vec3 direction, float maxDistance,
                                        std::uint32_t layerMask) const {
    std::vector<RayHit> hits;
    Vec3 dir = normalize(direction);
    if (!finite(origin) || !finite(dir) || dir == Vec3{} || !(maxDistance >= 0)) return hits;
    for (BoxCollider* collider : shownColliders(world_)) {
        GameObject& object = collider->gameObject();
        if (!inMask(object, layerMask)) continue;
        WorldBox box = worldBoxOf(*collider);
        if (!box.solid) continue;
        std::optional<float> t = rayEntry(box, origin, dir);
        if (!t || *t > maxDistance + kReachTolerance) continue;
        hits.push_back({&object, collider, origin + dir * *t, *t});
    }
    // Stable: equally near hits keep the tree order, so results never depend on the sort.
    std::stable_sort(hits.begin(), hits.end(),
                     [](const RayHit& x, const RayHit& y) { return x.distance < y.distance; });
    return hits;
}

std::optional<RayHit> Physics::raycast(Vec3 origin, Vec3 direction, float maxDistance,
                                       std::uint32_t layerMask) const {
    std::vector<RayHit> hits = raycastAll(origin, direction, maxDistance, layerMask);
    if (hits.empty()) return std::nullopt;
    return hits.front();
}

std::vector<GameObject*> Physics::contactsOf(const BoxCollider& trigger) const {
    std::vector<GameObject*> out;
    for (const Contact& c : contacts_) {
        const BoxCollider* other = c.a == &trigger ? c.b : (c.b == &trigger ? c.a : nullptr);
        if (!other) continue;
        GameObject* object = &other->gameObject();
        if (object->isDestroyed()) continue;
        if (std::find(out.begin(), out.end(), object) == out.end()) out.push_back(object);
    }
    return out;
}

void Physics::forget(const BoxCollider& collider) {
    contacts_.erase(
        std::remove_if(contacts_.begin(), contacts_.end(),
                       [&](const Contact& c) { return c.a == &collider || c.b == &collider; }),
        contacts_.end());
    for (Notice& n : notices_)
        if (n.contact.a == &collider || n.contact.b == &collider) n.cancelled = true;
}

void Physics::updateContacts() {
    // A contact handler cannot start another round inside this one; the next step does it.
    if (updating_) return;
    updating_ = true;
    // Destroyed objects stay allocated until the last notice is out (released after `reset`).
    DispatchHold hold(world_.state());
    struct Reset {
        Physics& p;
        ~Reset() {
            p.notices_.clear();
            p.updating_ = false;
        }
    } reset{*this};

    std::vector<BoxCollider*> colliders = shownColliders(world_);
    std::vector<WorldBox> boxes;
    boxes.reserve(colliders.size());
    std::set<ColliderKey> shown;
    for (BoxCollider* c : colliders) {
        boxes.push_back(worldBoxOf(*c));
        shown.insert(keyOf(c, c->gameObject().id()));
    }

    std::vector<Contact> now;
    std::set<PairKey> nowKeys;
    for (std::size_t i = 0; i < colliders.size(); ++i) {
        for (std::size_t j = i + 1; j < colliders.size(); ++j) {
            BoxCollider* x = colliders[i];
            BoxCollider* y = colliders[j];
            if (!x->isTrigger && !y->isTrigger) continue;
            if (&x->gameObject() == &y->gameObject()) continue;
            if (!boxes[i].solid || !boxes[j].solid || !overlaps(boxes[i], boxes[j])) continue;
            if (!x->isTrigger) std::swap(x, y);  // the trigger's side is told first
            Contact c{x, y, x->gameObject().id(), y->gameObject().id()};
            now.push_back(c);
            nowKeys.insert(pairKey(keyOf(c.a, c.aObject), keyOf(c.b, c.bObject)));
        }
    }

    // Ends: pairs that no longer overlap while both sides are still shown. A side that left
    // the world (hidden, destroyed) drops its pairs silently, whether or not forget() ran.
    std::vector<Contact> kept;
    std::set<PairKey> oldKeys;
    for (const Contact& c : contacts_) {
        PairKey key = pairKey(keyOf(c.a, c.aObject), keyOf(c.b, c.bObject));
        oldKeys.insert(key);
        if (nowKeys.count(key)) {
            kept.push_back(c);
        } else if (shown.count(keyOf(c.a, c.aObject)) && shown.count(keyOf(c.b, c.bObject))) {
            notices_.push_back({c, false, false});
        }
    }
    for (const Contact& c : now) {
        if (oldKeys.count(pairKey(keyOf(c.a, c.aObject), keyOf(c.b, c.bObject)))) continue;
        kept.push_back(c);
        notices_.push_back({c, true, false});
    }
    // Contacts are told per pair of objects: an object with several colliders (the block's
    // volumes) begins with its first overlapping collider and ends with its last.
    auto objectPair = [](const Contact& c) {
        return c.aObject < c.bObject ? std::pair{c.aObject, c.bObject}
                                     : std::pair{c.bObject, c.aObject};
    };
    std::set<std::pair<std::uint64_t, std::uint64_t>> before, after, told;
    for (const Contact& c : contacts_)
        if (shown.count(keyOf(c.a, c.aObject)) && shown.count(keyOf(c.b, c.bObject)))
            before.insert(objectPair(c));
    for (const Contact& c : kept) after.insert(objectPair(c));
    std::vector<Notice> perObject;
    for (const Notice& n : notices_) {
        auto pair = objectPair(n.contact);
        if (n.begin ? before.count(pair) : after.count(pair)) continue;
        if (!told.insert(pair).second) continue;
        perObject.push_back(n);
    }
    notices_ = std::move(perObject);
    contacts_ = std::move(kept);

    // Handlers may hide or destroy anything; forget() then cancels the affected notices.
    for (std::size_t i = 0; i < notices_.size(); ++i) send(i);
}

bool Physics::noticeLive(const Notice& notice) const {
    if (notice.cancelled) return false;  // checked first: the colliders may be gone
    const GameObject& a = notice.contact.a->gameObject();
    const GameObject& b = notice.contact.b->gameObject();
    return !a.isDestroyed() && !b.isDestroyed() && a.shownInTree() && b.shownInTree();
}

void Physics::send(std::size_t index) {
    for (int side = 0; side < 2; ++side) {
        if (!noticeLive(notices_[index])) return;
        const Contact& c = notices_[index].contact;
        GameObject& self = (side == 0 ? c.a : c.b)->gameObject();
        GameObject& other = (side == 0 ? c.b : c.a)->gameObject();
        bool begin = notices_[index].begin;
        // A snapshot: handlers may add components while we go through them.
        std::vector<Component*> targets;
        for (const auto& component : self.components()) targets.push_back(component.get());
        for (Component* component : targets) {
            if (!noticeLive(notices_[index])) return;
            // A throwing handler is logged and the others still hear of the contact.
            if (begin)
                world_.state().call("onTriggerBegin", [&] { component->onTriggerBegin(other); });
            else
                world_.state().call("onTriggerEnd", [&] { component->onTriggerEnd(other); });
        }
    }
}

}  // namespace tb
