// What every service kit shares: the world it serves is handed to it when the world is built.
#pragma once

namespace tb {

class World;
class GameObject;

// A kit that runs beside the game loop (delivers callbacks through World::post, puts its own
// overlay on a kept root). The world attaches each kit of its services once it exists and
// detaches them before it goes; a kit made for one world serves only that one.
class WorldKit {
  public:
    virtual ~WorldKit() = default;
    virtual void attach(World& world) { world_ = &world; }
    virtual void detach() { world_ = nullptr; }
    World* attachedWorld() const { return world_; }
    // The kept root the kit puts its overlays on (the game's ad manager object); a kit
    // without one makes a kept root of its own when it first needs to draw.
    void setOverlayHost(GameObject* host) { overlayHost_ = host; }
    GameObject* overlayHost() const { return overlayHost_; }

  protected:
    World* world_ = nullptr;
    GameObject* overlayHost_ = nullptr;
};

}  // namespace tb
