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

// The parent is shown in the tree already, so the object's own flag decides.
void collectShown(GameObject& object, std::vector<BoxCollider*>& out) {
    if (!object.shown()) return;  // nothing below a hidden object is shown either
    for (const auto& c : object.components())
        if (auto* collider = dynamic_cast<BoxCollider*>(c.get())) out.push_back(collider);
    for (GameObject* child : object.children()) collectShown(*child, out);
}

// Every collider of an object shown in the tree, depth first over the roots.
std::vector<BoxCollider*> shownColliders(const World& world) {
    std::vector<BoxCollider*> out;
    for (GameObject* root : world.roots())
        if (root->shownInTree()) collectShown(*root, out);
    return out;
}

// A world box's axis-aligned bounds, for the broad phase.
struct Bounds {
    Vec3 min, max;
};

Bounds boundsOf(const WorldBox& box) {
    Vec3 e;
    for (const Vec3& h : box.half) {
        e.x += std::fabs(h.x);
        e.y += std::fabs(h.y);
        e.z += std::fabs(h.z);
    }
    return {box.center - e, box.center + e};
}

bool boundsMeet(const Bounds& a, const Bounds& b) {
    return a.min.x <= b.max.x && b.min.x <= a.max.x && a.min.y <= b.max.y && b.min.y <= a.max.y &&
           a.min.z <= b.max.z && b.min.z <= a.max.z;
}

// The broad phase: a uniform grid over the triggers' bounds, each cell listing the triggers
// that reach into it. Every collider looks only at the cells its bounds cover, so a round costs
// one look per collider plus the pairs that are near, instead of every pair.
class TriggerGrid {
  public:
    static constexpr int kMaxCellsPerAxis = 16;

    // `triggers` index `bounds`; only solid boxes are given.
    TriggerGrid(const std::vector<Bounds>& bounds, const std::vector<std::size_t>& triggers)
        : bounds_(bounds) {
        if (triggers.empty()) return;
        all_ = bounds[triggers[0]];
        std::vector<float> sizes;
        for (std::size_t t : triggers) {
            const Bounds& b = bounds[t];
            all_.min = {std::min(all_.min.x, b.min.x), std::min(all_.min.y, b.min.y),
                        std::min(all_.min.z, b.min.z)};
            all_.max = {std::max(all_.max.x, b.max.x), std::max(all_.max.y, b.max.y),
                        std::max(all_.max.z, b.max.z)};
            sizes.push_back(std::max({b.max.x - b.min.x, b.max.y - b.min.y, b.max.z - b.min.z}));
        }
        // Cells about the size of a typical trigger, but never more than the cap per axis.
        std::nth_element(sizes.begin(), sizes.begin() + sizes.size() / 2, sizes.end());
        float typical = std::max(sizes[sizes.size() / 2], 1e-3f);
        const float extent[3] = {all_.max.x - all_.min.x, all_.max.y - all_.min.y,
                                 all_.max.z - all_.min.z};
        for (int a = 0; a < 3; ++a) {
            cell_[a] = std::max(typical, extent[a] / kMaxCellsPerAxis);
            if (!std::isfinite(cell_[a]) || !(cell_[a] > 0)) cell_[a] = 1;
            dims_[a] =
                std::clamp(static_cast<int>(std::ceil(extent[a] / cell_[a])), 1, kMaxCellsPerAxis);
        }
        // Two passes into flat arrays: count per cell, then fill.
        std::size_t cellCount = static_cast<std::size_t>(dims_[0]) * dims_[1] * dims_[2];
        start_.assign(cellCount + 1, 0);
        for (int pass = 0; pass < 2; ++pass) {
            std::vector<std::size_t> fill(start_.begin(), start_.end() - 1);
            for (std::size_t t : triggers) {
                int lo[3], hi[3];
                cellRange(bounds[t], lo, hi);
                for (int x = lo[0]; x <= hi[0]; ++x)
                    for (int y = lo[1]; y <= hi[1]; ++y)
                        for (int z = lo[2]; z <= hi[2]; ++z) {
                            std::size_t c = index(x, y, z);
                            if (pass == 0)
                                ++start_[c + 1];
                            else
                                items_[fill[c]++] = t;
                        }
            }
            if (pass == 0) {
                for (std::size_t c = 0; c < cellCount; ++c) start_[c + 1] += start_[c];
                items_.resize(start_.back());
            }
        }
        seen_.assign(bounds.size(), kNever);
    }

    // Calls `near(t)` once for each trigger t whose bounds meet collider i's.
    template <class F>
    void forNear(std::size_t i, F&& near) {
        if (items_.empty() || !boundsMeet(bounds_[i], all_)) return;
        int lo[3], hi[3];
        cellRange(bounds_[i], lo, hi);
        for (int x = lo[0]; x <= hi[0]; ++x)
            for (int y = lo[1]; y <= hi[1]; ++y)
                for (int z = lo[2]; z <= hi[2]; ++z) {
                    std::size_t c = index(x, y, z);
                    for (std::size_t k = start_[c]; k < start_[c + 1]; ++k) {
                        std::size_t t = items_[k];
                        if (seen_[t] == i) continue;  // met in an earlier cell
                        seen_[t] = i;
                        if (boundsMeet(bounds_[i], bounds_[t])) near(t);
                    }
                }
    }

  private:
    static constexpr std::size_t kNever = static_cast<std::size_t>(-1);

    void cellRange(const Bounds& b, int lo[3], int hi[3]) const {
        const float mins[3] = {b.min.x - all_.min.x, b.min.y - all_.min.y, b.min.z - all_.min.z};
        const float maxs[3] = {b.max.x - all_.min.x, b.max.y - all_.min.y, b.max.z - all_.min.z};
        for (int a = 0; a < 3; ++a) {
            // Clamped as floats first: a far box must not overflow the conversion.
            float l = std::clamp(std::floor(mins[a] / cell_[a]), 0.0f, dims_[a] - 1.0f);
            float h = std::clamp(std::floor(maxs[a] / cell_[a]), 0.0f, dims_[a] - 1.0f);
            lo[a] = static_cast<int>(l);
            hi[a] = static_cast<int>(h);
        }
    }
    std::size_t index(int x, int y, int z) const {
        return (static_cast<std::size_t>(x) * dims_[1] + y) * dims_[2] + z;
    }

    const std::vector<Bounds>& bounds_;
    Bounds all_{};
    float cell_[3] = {1, 1, 1};
    int dims_[3] = {1, 1, 1};
    std::vector<std::size_t> start_, items_, seen_;
};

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
    std::vector<Bounds> bounds;
    std::vector<std::size_t> triggers;
    boxes.reserve(colliders.size());
    bounds.reserve(colliders.size());
    for (std::size_t i = 0; i < colliders.size(); ++i) {
        boxes.push_back(worldBoxOf(*colliders[i]));
        bounds.push_back(boundsOf(boxes.back()));
        if (colliders[i]->isTrigger && boxes.back().solid) triggers.push_back(i);
    }
    // Which sides of the earlier contacts are still shown: only those few are looked up.
    std::set<ColliderKey> shown;
    {
        std::set<ColliderKey> wanted;
        for (const Contact& c : contacts_) {
            wanted.insert(keyOf(c.a, c.aObject));
            wanted.insert(keyOf(c.b, c.bObject));
        }
        if (!wanted.empty())
            for (BoxCollider* c : colliders) {
                ColliderKey key = keyOf(c, c->gameObject().id());
                if (wanted.count(key)) shown.insert(key);
            }
    }

    // Pairs with a trigger whose bounds meet, each once as (lower index, higher index), then
    // in that order: the order the notices go out in is the order of the tree.
    std::vector<std::pair<std::size_t, std::size_t>> candidates;
    TriggerGrid grid(bounds, triggers);
    for (std::size_t i = 0; i < colliders.size(); ++i) {
        if (!boxes[i].solid) continue;
        const bool iTrigger = colliders[i]->isTrigger;
        grid.forNear(i, [&](std::size_t t) {
            if (t == i || (iTrigger && t < i)) return;  // a pair of triggers is met from both
            candidates.emplace_back(std::min(i, t), std::max(i, t));
        });
    }
    std::sort(candidates.begin(), candidates.end());

    std::vector<Contact> now;
    std::set<PairKey> nowKeys;
    for (auto [i, j] : candidates) {
        BoxCollider* x = colliders[i];
        BoxCollider* y = colliders[j];
        if (&x->gameObject() == &y->gameObject()) continue;
        if (!overlaps(boxes[i], boxes[j])) continue;
        if (!x->isTrigger) std::swap(x, y);  // the trigger's side is told first
        Contact c{x, y, x->gameObject().id(), y->gameObject().id()};
        now.push_back(c);
        nowKeys.insert(pairKey(keyOf(c.a, c.aObject), keyOf(c.b, c.bObject)));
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
