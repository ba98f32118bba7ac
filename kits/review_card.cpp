// The review card: built from plain UI elements on a canvas above the game, paused beneath it.
#include "kits/review_card.h"

#include "kits/kit_ui.h"
#include "platform/device.h"
#include "platform/log.h"
#include "platform/scene.h"
#include "platform/settings.h"
#include "platform/ui.h"

namespace tb {

namespace {

struct Card : ReviewCard {};

}  // namespace

class CardReviewClient : public ReviewClient {
  public:
    explicit CardReviewClient(CardReview& kit) : kit_(kit) {}

    std::shared_ptr<ReviewCardRequest> requestReviewFlow() override {
        auto op = std::make_shared<ReviewCardRequest>();
        World* w = kit_.attachedWorld();
        if (!w) {
            op->complete(ReviewErrorCode::ErrorRequestingFlow);
            return op;
        }
        // Answered on the game loop, as the service answers.
        w->post([op] { op->complete(ReviewErrorCode::NoError, std::make_shared<Card>()); });
        return op;
    }

    std::shared_ptr<ReviewLaunch> launchReviewFlow(std::shared_ptr<ReviewCard> card) override {
        if (!card || !kit_.attachedWorld()) {
            auto op = std::make_shared<ReviewLaunch>();
            op->complete(ReviewErrorCode::ErrorLaunchingFlow);
            return op;
        }
        return kit_.show();
    }

  private:
    CardReview& kit_;
};

std::unique_ptr<ReviewClient> CardReview::createClient() {
    return std::make_unique<CardReviewClient>(*this);
}

void CardReview::detach() {
    if (launch_) launch_->complete(ReviewErrorCode::NoError);
    launch_.reset();
    card_ = nullptr;  // the world takes its objects with it
    pausedByCard_ = false;
    Review::detach();
}

std::shared_ptr<ReviewLaunch> CardReview::show() {
    // One card at a time: a second launch waits for the same close.
    if (launch_ && card_) return launch_;
    World& w = *world_;
    launch_ = std::make_shared<ReviewLaunch>();

    using namespace kitui;
    const Color grey(0.45f, 0.48f, 0.55f);
    auto& root = w.createObject(kRootName);
    root.setKeepAcrossLoads(true);
    root.addComponent<Canvas>().sortOrder = kSortOrder;
    GameObject& panel = modalCard(w, root, {900, 760});
    panel.getComponent<Image>()->color = Color(1, 1, 1, 1);
    label(w, "Title", &panel, kTop, {0, -120}, {820, 110}, "Enjoying Tipbox?", 76, kInk, true);
    label(w, "Subtitle", &panel, kTop, {0, -220}, {820, 80}, "Tap a star to rate it on the store.",
          40, grey);
    for (int i = 0; i < 5; ++i) {
        auto& star = element(w, "Star" + std::to_string(i + 1), &panel, kCentre,
                             {static_cast<float>(i - 2) * 150.0f, -10}, {136, 136});
        image(star, Color(1.0f, 0.95f, 0.8f), 68);
        label(w, "Glyph", &star, kCentre, {0, 4}, {136, 136}, "\xE2\x98\x85", 104, kGold);
        star.addComponent<Button>().onClick.add([this, i] { rate(i + 1); });
    }
    button(w, "NotNowBtn", &panel, kBottom, {0, 120}, {420, 120}, kBlue, "Not now", 52,
           [this] { dismiss(); })
        .gameObject()
        .addComponent<BackButton>();  // back (Escape, a controller's B) declines too
    card_ = &root;

    // The card covers the game as the system's own card would: the game waits beneath it.
    if (!w.paused()) {
        w.setPaused(true);
        pausedByCard_ = true;
    }
    return launch_;
}

void CardReview::rate(int stars) {
    if (!card_ || !world_) return;
    std::string url = world_->settings().getString(kStoreUrlKey);
    world_->log().info("review: " + std::to_string(stars) + " stars, opening the store page");
    world_->device().openUrl(url);
    close();
}

void CardReview::dismiss() {
    if (!card_) return;
    close();
}

void CardReview::close() {
    // From the card's own button: removed once the tap's handlers are done.
    if (world_ && card_) kitui::destroySoon(*card_);
    card_ = nullptr;
    if (world_ && pausedByCard_) world_->setPaused(false);
    pausedByCard_ = false;
    if (launch_) launch_->complete(ReviewErrorCode::NoError);
    launch_.reset();
}

}  // namespace tb
