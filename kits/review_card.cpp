// The review card: built from plain UI elements on a canvas above the game, paused beneath it.
#include "kits/review_card.h"

#include "platform/device.h"
#include "platform/log.h"
#include "platform/scene.h"
#include "platform/settings.h"
#include "platform/ui.h"

namespace tb {

namespace {

struct Card : ReviewCard {};

GameObject& element(World& world, const std::string& name, GameObject* parent, Vec2 anchor,
                    Vec2 position, Vec2 size) {
    auto& o = world.createObject(name, parent);
    auto& rt = o.addComponent<RectTransform>();
    rt.setAnchors(anchor, anchor);
    rt.anchoredPosition = position;
    rt.sizeDelta = size;
    return o;
}

Text& textOn(GameObject& o, const std::string& text, float size, Color color, bool bold) {
    auto& t = o.addComponent<Text>();
    t.text = text;
    t.fontSize = size;
    t.color = color;
    t.bold = bold;
    return t;
}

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

    const Color ink(0.16f, 0.2f, 0.3f), gold(1.0f, 0.78f, 0.2f), grey(0.55f, 0.58f, 0.64f);
    auto& root = w.createObject(kRootName);
    root.setKeepAcrossLoads(true);
    root.addComponent<Canvas>().sortOrder = kSortOrder;
    auto& dim = w.createObject("Dim", &root);
    dim.addComponent<RectTransform>().stretch();
    auto& dimImage = dim.addComponent<Image>();
    dimImage.color = Color(0.05f, 0.07f, 0.12f, 0.65f);
    dimImage.blocksInput = true;

    const Vec2 centre{0.5f, 0.5f}, top{0.5f, 1.0f}, bottom{0.5f, 0.0f};
    auto& panel = element(w, "Panel", &root, centre, {0, 40}, {900, 760});
    auto& panelImage = panel.addComponent<Image>();
    panelImage.color = Color(1, 1, 1, 1);
    panelImage.cornerRadius = 48;
    textOn(element(w, "Title", &panel, top, {0, -120}, {820, 110}), "Enjoying Tipbox?", 76, ink,
           true);
    textOn(element(w, "Subtitle", &panel, top, {0, -220}, {820, 80}),
           "Tap a star to rate it on the store.", 40, grey, false);
    for (int i = 0; i < 5; ++i) {
        auto& star = element(w, "Star" + std::to_string(i + 1), &panel, centre,
                             {static_cast<float>(i - 2) * 150.0f, -10}, {136, 136});
        auto& disc = star.addComponent<Image>();
        disc.color = Color(1.0f, 0.95f, 0.8f);
        disc.cornerRadius = 68;
        textOn(element(w, "Glyph", &star, centre, {0, 4}, {136, 136}), "\xE2\x98\x85", 104, gold,
               false);
        star.addComponent<Button>().onClick.add([this, i] { rate(i + 1); });
    }
    auto& later = element(w, "NotNowBtn", &panel, bottom, {0, 120}, {420, 120});
    auto& laterImage = later.addComponent<Image>();
    laterImage.color = Color(0.3f, 0.6f, 0.95f);
    laterImage.cornerRadius = 60;
    textOn(element(w, "Caption", &later, centre, {0, 0}, {420, 120}), "Not now", 52, Color::white(),
           true);
    later.addComponent<Button>().onClick.add([this] { dismiss(); });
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
    if (world_ && card_) world_->destroy(*card_);
    card_ = nullptr;
    if (world_ && pausedByCard_) world_->setPaused(false);
    pausedByCard_ = false;
    if (launch_) launch_->complete(ReviewErrorCode::NoError);
    launch_.reset();
}

}  // namespace tb
