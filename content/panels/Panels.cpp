// The order the panels are drawn in, and the box picture the gift area and skin panel share.
#include "content/panels/Panels.h"

#include "content/ProceduralArt.h"
#include "content/SceneHelpers.h"
#include "flow/Game.h"

namespace tb::content {

void buildPanels(World& world, GameObject& canvas, Game& game) {
    buildPassPanel(world, canvas, game);
    buildSuccessPanel(world, canvas, game);
    buildLossPanel(world, canvas, game);
    buildSkinPanel(world, canvas, game);
    buildEffects(world, canvas, game);
    buildVideoTips(world, canvas, game);
}

GameObject& boxPicture(World& world, const std::string& name, GameObject* parent, Vec2 position,
                       float size, int type) {
    auto& root = element(world, name, parent, kCentre, position, {size, size});
    // A soft shadow under the box, then the box's face in its own skin.
    panel(world, "Shadow", &root, kBottom, {0, size * 0.1f}, {size * 0.84f, size * 0.12f},
          Color(0, 0, 0, 0.16f), size * 0.06f);
    const auto& skins = art().skins;
    const int t = type >= 0 && type < static_cast<int>(skins.size()) ? type : 0;
    auto& face = picture(world, "Face", &root, kCentre, {0, size * 0.06f},
                         {size * 0.78f, size * 0.78f}, skins[static_cast<std::size_t>(t)]);
    face.cornerRadius = size * 0.08f;
    return root;
}

}  // namespace tb::content
