// The order the panels are drawn in, and the box picture the gift area and skin panel share.
#include "content/panels/Panels.h"

#include "content/MainSceneParts.h"
#include "content/ProceduralArt.h"
#include "content/SceneHelpers.h"
#include "content/panels/LossPanel.h"
#include "content/panels/PassEffects.h"
#include "content/panels/PassPanel.h"
#include "content/panels/SkinPanel.h"
#include "content/panels/SuccessPanel.h"
#include "content/panels/UnlockIQNotice.h"
#include "content/panels/VideoTips.h"
#include "core/UIDefaultPlayerColor.h"
#include "flow/Game.h"
#include "platform/graphics.h"
#include "platform/ui.h"

namespace tb::content {

void buildPanels(World& world, GameObject& canvas, Game& game) {
    game.AttachPassPanel(PassPanelView::build(world, canvas));
    auto& success = SuccessPanelView::build(world, canvas);
    game.AttachSuccessPanel(success);
    game.AttachUnlockIQNotice(success.unlockIQNotice());
    game.AttachLossPanel(LossPanelView::build(world, canvas));
    game.AttachSkinPanel(SkinPanelView::build(world, canvas));
    game.AttachPassEffects(PassEffectsView::build(world, canvas));
    game.AttachVideoTips(VideoTipsView::build(world, canvas));
}

GameObject& boxPicture(World& world, const std::string& name, GameObject* parent, Vec2 position,
                       float size, int type) {
    auto& root = element(world, name, parent, kCentre, position, {size, size});
    // A soft shadow under the box, then the box itself in its own skin, drawn in 3D and
    // turned a little so two faces and the top show.
    panel(world, "Shadow", &root, kBottom, {0, size * 0.1f}, {size * 0.5f, size * 0.09f},
          Color(0, 0, 0, 0.16f), size * 0.05f);
    auto& view = world.createObject("View", &root);
    view.addComponent<RectTransform>().stretch();
    auto& mv = view.addComponent<ModelView>();
    mv.distance = 4.8f;
    mv.turn = {-15, 30, 0};
    const auto& skins = art().skins;
    const int t = type >= 0 && type < static_cast<int>(skins.size()) ? type : 0;
    auto& box = world.createObject("Box", &view);
    box.addComponent<MeshRenderer>(art().block, makeMaterial("panel" + name, Color::white(),
                                                             skins[static_cast<std::size_t>(t)]));
    // The plain box has no colour of its own: in a menu it keeps changing colour.
    if (t == 0) view.addComponent<UIDefaultPlayerColor>();
    return root;
}

}  // namespace tb::content
