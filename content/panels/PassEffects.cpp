// The celebration bursts of the pass and success panels, the coin-fly layer that carries the
// reward's stars into the star counter, and what playing and hiding them does.
#include "content/panels/PassEffects.h"
#include "content/HudView.h"
#include "content/ProceduralArt.h"
#include "content/SceneHelpers.h"
#include "content/panels/PanelArt.h"
#include "content/panels/PassPanel.h"
#include "content/panels/SuccessPanel.h"
#include "presentation/Accessibility.h"

namespace tb::content {

PassEffectsView& PassEffectsView::build(World& world, GameObject& canvas) {
    auto& view = canvas.addComponent<PassEffectsView>();
    // Both burst from behind the reward figure near the top of the card.
    view.first_ = &buildBurst(world, "PassLevelFX1", canvas, BurstEffect::Kind::Sparkles, {0, 200})
                       .gameObject();
    view.second_ = &buildBurst(world, "PassLevelFX2", canvas, BurstEffect::Kind::Confetti, {0, 180})
                        .gameObject();

    // The stars fly from the pass panel's reward star to the star counter's icon.
    auto& layer = fullScreen(world, "CoinFly", &canvas);
    auto& fly = layer.addComponent<CoinFly>();
    fly.icon = art().starIcon;
    fly.color = kGold;
    fly.iconSize = 90;
    if (access::reducedMotion(world)) shortenFlight(fly);
    if (GameObject* pass = canvas.findInTree("PassLevelUI"))
        if (auto* panel = pass->getComponent<PassPanelView>())
            fly.startPoint = &panel->rewardStar();
    GameObject* hud = canvas.findChild("HUD");
    if (HudView* counter = hud ? hud->getComponent<HudView>() : nullptr) {
        fly.endPoint = &counter->starIcon();
        if (GameObject* success = canvas.findInTree("ChallengeSuccessUI"))
            if (auto* panel = success->getComponent<SuccessPanelView>())
                panel->starsEnd = &counter->starIcon();
    }
    view.fly_ = &fly;
    return view;
}

void PassEffectsView::Play(Burst burst) {
    GameObject* fx = burst == Burst::First ? first_ : second_;
    fx->hide();
    fx->show();
}

void PassEffectsView::HideBursts() {
    first_->hide();
    second_->hide();
}

void PassEffectsView::FlyStars(int count) {
    fly_->play(count);
}

}  // namespace tb::content
