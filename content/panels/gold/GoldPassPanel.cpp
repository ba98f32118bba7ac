// The gold scene's pass panel: the gold offered for the level, the button that collects it,
// the two celebration effects behind the card and the coins that fly to the counter.
#include "content/panels/gold/GoldPassPanel.h"

#include <string>

#include "content/SceneHelpers.h"
#include "content/panels/gold/GoldUi.h"
#include "platform/coinfly.h"
#include "platform/tween.h"
#include "presentation/Accessibility.h"

namespace tb::content::gold {

namespace {

CoinBurst& buildEffect(World& world, GameObject& canvas, const std::string& name, int coins,
                       float raysSize) {
    auto& root = element(world, name, &canvas, kCentre, {0, 180}, {raysSize, raysSize});
    auto& burst = root.addComponent<CoinBurst>();
    if (raysSize > 0) {
        burst.rays = &picture(world, "Rays", &root, kCentre, {0, 0}, {raysSize, raysSize},
                              goldArt().rays, Color(1.0f, 0.9f, 0.45f, 0.9f));
    }
    for (int i = 0; i < coins; ++i)
        burst.coins.push_back(&picture(world, "Coin" + std::to_string(i), &root, kCentre, {0, 0},
                                       {104, 104}, goldArt().coin));
    root.hide();
    return burst;
}

}  // namespace

GoldPassPanelView& GoldPassPanelView::build(World& world, GameObject& canvas, Transform& goldIcon) {
    auto& pass = fullScreen(world, "PassLevelUI", &canvas);
    image(pass, kDim).blocksInput = true;
    auto& view = pass.addComponent<GoldPassPanelView>();
    // The effects go between the dimmed screen and the card: the first a burst of rays and a
    // ring of coins, the second a wider ring a moment later.
    view.fx1_ = &buildEffect(world, pass, "passLevelFX1", 10, 1100).gameObject();
    view.fx2_ = &buildEffect(world, pass, "passLevelFX2", 14, 0).gameObject();

    auto& card = panel(world, "Card", &pass, kCentre, {0, 40}, {840, 760}, kPaper, 60);
    GameObject& c = card.gameObject();
    label(world, "Title", &c, kTop, {0, -110}, {780, 110}, "Level complete!", 76, kInk, true);
    label(world, "Subtitle", &c, kTop, {0, -200}, {780, 60}, "Your reward", 44,
          Color(0.4f, 0.45f, 0.55f));
    auto& reward = element(world, "Reward", &c, kCentre, {0, 30}, {560, 180});
    image(reward, Color(1.0f, 0.95f, 0.8f), 90);
    auto& coin = picture(world, "RewardCoin", &reward, kLeft, {100, 0}, {130, 130}, goldArt().coin);
    view.reward_ = &label(world, "RewardGold", &reward, kCentre, {60, 0}, {340, 160}, "100", 120,
                          kDeepGold, true);
    view.next_ =
        &button(world, "NextLevelBtn", &c, kBottom, {0, 140}, {480, 150}, kGreen, "Collect", 62);
    view.next_->onClick.add([&view] { view.nextTapped.invoke(); }, &view);
    pass.hide();

    // The gold counter comes over the dimmed screen, so the coins are seen landing in it, and
    // it gives a little pulse for each coin.
    GameObject* counter = goldIcon.gameObject().parent();
    if (counter) {
        auto& layer = fullScreen(world, "GoldCountLayer", &canvas);
        counter->setParent(&layer, false);
    }

    // Over everything of the pass: the coins burst from the reward's coin and fly to the
    // counter's.
    auto& flyRoot = fullScreen(world, "GoldCoinFly", &canvas);
    auto& fly = flyRoot.addComponent<CoinFly>();
    fly.icon = goldArt().coin;
    fly.iconSize = 88;
    fly.spread = 220;
    fly.burstSeconds = 0.35f;
    fly.staggerSeconds = 0.45f;
    fly.flySeconds = 0.5f;
    if (access::reducedMotion(world)) shortenFlight(fly);
    fly.startPoint = &coin.transform();
    fly.endPoint = &goldIcon;
    view.coinFly_ = &fly;
    if (counter) {
        Transform* pulse = &counter->transform();
        fly.onIconArrived.add([pulse] {
            tween::scaleTo(*pulse, 1.12f, 0.06f).onComplete([pulse] {
                tween::scaleTo(*pulse, 1.0f, 0.08f);
            });
        });
    }
    return view;
}

void GoldPassPanelView::ShowReward(int gold) {
    reward_->text = std::to_string(gold);
}

void GoldPassPanelView::Show() {
    gameObject().show();
}

void GoldPassPanelView::Hide() {
    gameObject().hide();
}

void GoldPassPanelView::ShowFirstEffect() {
    fx1_->show();
}

void GoldPassPanelView::ShowSecondEffect() {
    fx2_->show();
}

void GoldPassPanelView::HideEffects() {
    fx1_->hide();
    fx2_->hide();
}

void GoldPassPanelView::ShowNextButton() {
    next_->gameObject().show();
}

void GoldPassPanelView::HideNextButton() {
    next_->gameObject().hide();
}

void GoldPassPanelView::FlyCoins(int count) {
    coinFly_->play(count);
}

}  // namespace tb::content::gold
