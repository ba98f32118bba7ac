// Box colliders, ray queries against layers, and trigger contacts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/math.h"
#include "platform/scene.h"

namespace tb {

// A box in the object's local space (centre and size), under its world transform with
// rotation and scale. Its layer is the object's layer. Triggers report overlaps.
class BoxCollider : public Component {
  public:
    Vec3 center{};
    Vec3 size{1, 1, 1};
    bool isTrigger = false;

    BoxCollider() = default;
    BoxCollider(Vec3 c, Vec3 s, bool trigger = false) : center(c), size(s), isTrigger(trigger) {}
    void onHide() override;
    void onDestroy() override;
};

struct RayHit {
    GameObject* object = nullptr;
    BoxCollider* collider = nullptr;
    Vec3 point{};
    float distance = 0;
};

constexpr std::uint32_t kAllLayers = 0xffffffffu;

class Physics {
  public:
    explicit Physics(World& world) : world_(world) {}
    // Layer index of a name ("Default", "Ground", "Player", "UI"); -1 when unknown.
    static int nameToLayer(std::string_view name);
    static std::uint32_t layerMask(std::initializer_list<std::string_view> names);

    // Nearest hit among shown colliders (triggers included) of the masked layers within
    // maxDistance; a box the ray starts inside is not hit.
    std::optional<RayHit> raycast(Vec3 origin, Vec3 direction, float maxDistance,
                                  std::uint32_t layerMask = kAllLayers) const;
    // Every hit, nearest first.
    std::vector<RayHit> raycastAll(Vec3 origin, Vec3 direction, float maxDistance,
                                   std::uint32_t layerMask = kAllLayers) const;
    // Objects whose colliders a trigger overlaps now (after the last physics step).
    std::vector<GameObject*> contactsOf(const BoxCollider& trigger) const;

    // Called by the world after each physics step: tests every shown trigger against every
    // other shown collider (oriented boxes, strict overlap) and sends begin/end.
    void updateContacts();
    // A collider left the world (hidden or destroyed): its overlaps end without notification.
    void forget(const BoxCollider& collider);

  private:
    // One overlapping pair of colliders. A collider is named by its address and its object's id,
    // so a stale entry can never be taken for a new collider at a reused address.
    struct Contact {
        const BoxCollider* a = nullptr;  // a trigger
        const BoxCollider* b = nullptr;  // the other collider (trigger or solid)
        std::uint64_t aObject = 0;
        std::uint64_t bObject = 0;
    };
    // A begin or end waiting to be sent; forget() cancels it when one side leaves meanwhile.
    struct Notice {
        Contact contact;
        bool begin = false;
        bool cancelled = false;
    };
    bool noticeLive(const Notice& notice) const;
    void send(std::size_t noticeIndex);

    World& world_;
    std::vector<Contact> contacts_;  // overlapping now, in the order they began
    std::vector<Notice> notices_;    // only filled while updateContacts sends
    bool updating_ = false;
};

}  // namespace tb
