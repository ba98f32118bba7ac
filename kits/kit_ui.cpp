// The kits' shared screen pieces, built from the same UI parts as the game's panels.
#include "kits/kit_ui.h"

#include <algorithm>
#include <cstdint>

namespace tb::kitui {

// Builds the screen pieces the kits share: a root object to hang them on, canvases, buttons and
// dialog cards, plus a way to remove them. hostRoot uses the given host while it is alive, then a
// surviving root of that name, and creates one only when both are lacking, so repeated calls do
// not pile up roots.
GameObject& hostRoot(World& world, GameObject* host, const std::string& ownName) {
    if (host && !host->isDestroyed()) return *host;
    for (GameObject* root : world.roots())
        if (root->name() == ownName && root->keepAcrossLoads() && !root->isDestroyed())
            return *root;
    GameObject& root = world.createObject(ownName);
    root.setKeepAcrossLoads(true);
    return root;
}

GameObject& canvas(World& world, GameObject& root, const std::string& name, int sortOrder) {
    GameObject& o = world.createObject(name, &root);
    o.addComponent<Canvas>().sortOrder = sortOrder;
    // Starts hidden; the caller has to show it.
    o.hide();
    return o;
}

Button& button(World& world, const std::string& name, GameObject* parent, Vec2 anchor,
               Vec2 position, Vec2 size, Color color, const std::string& text, float fontSize,
               std::function<void()> onClick) {
    auto& o = element(world, name, parent, anchor, position, size);
    image(o, color, std::min(size.x, size.y) * 0.5f);
    auto& b = o.addComponent<Button>();
    b.minTapSize = 144;  // 48 CSS px on a 360 px phone: a slim button still takes a thumb's tap
    caption(world, o, text, fontSize);
    if (onClick) b.onClick.add(std::move(onClick));
    return b;
}

namespace {
GameObject* findById(GameObject& o, std::uint64_t id) {
    if (o.id() == id) return &o;
    for (GameObject* c : o.children())
        if (GameObject* g = findById(*c, id)) return g;
    return nullptr;
}
}  // namespace

// Inside a frame the world destroys the object directly. Outside one it is hidden at once and
// destroyed by a posted task, which looks it up by id because the object may be gone by then.
void destroySoon(GameObject& o) {
    World& w = o.world();
    if (o.isDestroyed()) return;
    if (w.inFrame()) {
        w.destroy(o);
        return;
    }
    o.hide();
    w.post([&w, id = o.id()] {
        for (GameObject* root : w.roots())
            if (GameObject* g = findById(*root, id)) {
                w.destroy(*g);
                return;
            }
    });
}

GameObject& modalCard(World& world, GameObject& parent, Vec2 cardSize) {
    auto& backdrop = fullScreen(world, "Backdrop", &parent);
    // The backdrop blocks input, so taps beside the card do not reach what lies behind it.
    image(backdrop, kDim).blocksInput = true;
    return panel(world, "Card", &backdrop, kCentre, {0, 0}, cardSize, kPaper, 60).gameObject();
}

}  // namespace tb::kitui
