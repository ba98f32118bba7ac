// The celebration bursts of the pass and success panels, and the coin-fly layer that carries
// the reward's stars into the star counter.
#include "content/HudView.h"
#include "content/ProceduralArt.h"
#include "content/SceneHelpers.h"
#include "content/panels/PanelArt.h"
#include "content/panels/Panels.h"
#include "content/panels/PassPanel.h"
#include "content/panels/SuccessPanel.h"
#include "flow/Game.h"
#include "platform/coinfly.h"
#include "presentation/Accessibility.h"

namespace tb::content {

void buildEffects(World& world, GameObject& canvas, Game& game) {
    // Both burst from behind the reward figure near the top of the card.
    game.PassLevelFX1 =
        &buildBurst(world, "PassLevelFX1", canvas, BurstEffect::Kind::Sparkles, {0, 200})
             .gameObject();
    game.PassLevelFX2 =
        &buildBurst(world, "PassLevelFX2", canvas, BurstEffect::Kind::Confetti, {0, 180})
             .gameObject();

    // The stars fly from the pass panel's reward star to the star counter's icon.
    auto& layer = fullScreen(world, "CoinFly", &canvas);
    auto& fly = layer.addComponent<CoinFly>();
    fly.icon = art().starIcon;
    fly.color = kGold;
    fly.iconSize = 90;
    if (access::reducedMotion(world)) shortenFlight(fly);
    if (GameObject* pass = canvas.findInTree("PassLevelUI"))
        if (auto* view = pass->getComponent<PassPanelView>()) fly.startPoint = &view->rewardStar();
    GameObject* hud = canvas.findChild("HUD");
    if (HudView* view = hud ? hud->getComponent<HudView>() : nullptr) {
        fly.endPoint = &view->starIcon();
        if (GameObject* success = canvas.findInTree("ChallengeSuccessUI"))
            if (auto* panel = success->getComponent<SuccessPanelView>())
                panel->starsEnd = &view->starIcon();
    }
    game.coinFly = &fly;
}

}  // namespace tb::content
