// The main scene's canvas in drawing order: the HUD, the home buttons, the IQ and rate panels,
// the panels of the game flow, the play aids, and the cover of a load over all of them.
#include "content/HudView.h"
#include "content/LevelEvents.h"
#include "content/MainSceneParts.h"
#include "content/aids/PlayAids.h"
#include "content/panels/HomePanels.h"
#include "content/panels/IQPanel.h"
#include "content/panels/Panels.h"
#include "content/panels/RatePanel.h"
#include "flow/Game.h"
#include "platform/ui.h"

namespace tb::content {

HudView& buildHud(World& world, Game& game) {
    auto& canvas = world.createObject("Canvas");
    canvas.addComponent<Canvas>();
    auto& hud = HudView::build(world, canvas);
    game.AttachHud(hud);

    // The home buttons, then the IQ and rate panels above the HUD.
    buildHomeButtons(world, hud, game);
    game.AttachIQPanel(IQPanelView::build(world, canvas));
    game.AttachRatePanel(RatePanelView::build(world, canvas));
    hud.buildLevelTotal(world);

    // The panels of the game flow, one file each, above the HUD.
    buildPanels(world, canvas, game);
    // The play aids (content/aids): HUD elements and the pass panel's par line.
    buildPlayAids(world, hud.gameObject(), game);
    // The funnel's level lines.
    LevelEvents::build(world, hud.gameObject(), game);

    // Last, so it covers everything while a level is put on the board.
    hud.buildCover(world, canvas);
    return hud;
}

}  // namespace tb::content
