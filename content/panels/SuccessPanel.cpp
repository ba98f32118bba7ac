// The success panel of a special level: its title, the IQ bonus after a challenge, and the gift
// area (the free SciBox, a box for a video, or a handful of stars) with its buttons.
#include "content/panels/SuccessPanel.h"

#include <string>

#include "content/ProceduralArt.h"
#include "content/SceneHelpers.h"
#include "content/panels/PanelArt.h"
#include "content/panels/Panels.h"
#include "content/panels/UnlockIQNotice.h"
#include "core/TypeId.h"
#include "platform/random.h"
#include "platform/tween.h"

namespace tb::content {

namespace {

// A star icon of the star gift: tiny at scale 1, so the gift's scales of 300, 200 and 100 are
// 120, 80 and 40 canvas units.
Template uiStarTemplate() {
    Template t;
    t.name = "StarObjInUI";
    auto icon = art().starIcon;
    // The icon is captured by value, because this runs later, when FlyStars makes a star from the
    // template, and by then the local is gone.
    t.build = [icon](GameObject& root) {
        auto& rt = root.addComponent<RectTransform>();
        rt.sizeDelta = {0.4f, 0.4f};
        auto& img = root.addComponent<Image>();
        img.texture = icon;
        img.color = kGold;
    };
    return t;
}

// A gold button with a play disc on the left. The button's own centred caption is hidden and
// replaced by one 55 units to the right, clear of the disc.
Button& videoButton(World& world, const std::string& name, GameObject* parent, Vec2 position,
                    const std::string& text) {
    Button& b = button(world, name, parent, kBottom, position, {640, 160}, kGold, "", 56);
    if (auto* cap = b.gameObject().findChild("Caption")) cap->hide();
    auto& o = b.gameObject();
    auto& disc = panel(world, "PlayDisc", &o, kLeft, {90, 0}, {110, 110}, Color::white(), 55);
    picture(world, "Play", &disc.gameObject(), kCentre, {6, 0}, {60, 60}, panelArt().play,
            kDeepGold);
    label(world, "Caption", &o, kCentre, {55, 0}, {480, 140}, text, 52, Color::white(), true);
    return b;
}

}  // namespace

// Builds the offers on top of each other in one gift area and hides them all at the end. The
// controller then picks what to see through Unwrap, the Offer methods and ShowWay.
SuccessPanelView& SuccessPanelView::build(World& world, GameObject& canvas) {
    const PanelArt& pa = panelArt();
    auto& root = fullScreen(world, "ChallengeSuccessUI", &canvas);
    image(root, kDim).blocksInput = true;
    auto& view = root.addComponent<SuccessPanelView>();
    auto& card = panel(world, "Card", &root, kCentre, {0, 20}, {920, 1360}, kCard, 64).gameObject();
    auto& ribbon = panel(world, "Ribbon", &card, kTop, {0, -20}, {1000, 170}, kPurple, 85);
    auto& title = fullScreen(world, "ChallengeSuccessTitleText", &ribbon.gameObject());
    auto& titleText = title.addComponent<Text>();
    titleText.text = "Get Rewards!";
    titleText.fontSize = 80;
    titleText.color = Color::white();
    titleText.bold = true;
    view.title_ = &titleText;

    // The IQ bonus of a challenge, counted up while the panel shows.
    auto& iq = panel(world, "ChallengeSuccessIQShowObj", &card, kTop, {0, -250}, {460, 120},
                     Color(0.93f, 0.9f, 1.0f), 60);
    label(world, "IQLabel", &iq.gameObject(), kLeft, {110, 0}, {180, 100}, "IQ", 64, kPurple, true);
    view.iqCount_ = &label(world, "ChallengeSuccessIQCountText", &iq.gameObject(), kCentre, {60, 0},
                           {260, 110}, "10", 80, kPurple, true);
    view.iqShow_ = &iq.gameObject();

    // The gift area: light, the offers, the gift to open.
    auto& area = element(world, "GiftArea", &card, kCentre, {0, 40}, {820, 640});
    view.light_ = &picture(world, "GiftBGLightObj", &area, kCentre, {0, 20}, {900, 900}, pa.rays,
                           Color(1.0f, 0.85f, 0.35f, 0.7f))
                       .gameObject();
    view.light_->addComponent<TurnWhileShown>();

    auto& sci = element(world, "GiftSciBoxFree", &area, kCentre, {0, 0}, {820, 640});
    boxPicture(world, "SciBox", &sci, {0, 60}, 340, static_cast<int>(TypesID::SciBox));
    label(world, "Name", &sci, kCentre, {0, -190}, {800, 90}, "A free SciBox for you!", 58, kInk,
          true);
    view.sciBox_ = &sci;

    auto& star = element(world, "GiftStar", &area, kCentre, {0, 0}, {820, 640});
    picture(world, "Star", &star, kCentre, {-110, 40}, {300, 300}, art().starIcon, kGold);
    view.starCount_ = &label(world, "GiftGetStarCountText", &star, kCentre, {140, 40}, {260, 200},
                             "20", 140, kDeepGold, true);
    label(world, "Name", &star, kCentre, {0, -190}, {800, 90}, "A handful of stars!", 58, kInk,
          true);
    view.star_ = &star;
    // The picture is looked up by name and used unchecked, so "Star" here must match the name
    // given a few lines above.
    view.starsFrom_ = &star.findChild("Star")->transform();
    view.starIcon_ = uiStarTemplate();

    // Walks the enum from SpeakerBox to GrassBox, so those values must stay in one unbroken run. A
    // gift's index counts from the start of that run: gift 0 is SpeakerBox, whatever its type
    // number is.
    for (int t = static_cast<int>(TypesID::SpeakerBox); t <= static_cast<int>(TypesID::GrassBox);
         ++t) {
        const std::string name(TypesIDName(static_cast<TypesID>(t)));
        auto& gift = element(world, "Gift" + name, &area, kCentre, {0, 0}, {820, 640});
        boxPicture(world, name, &gift, {0, 60}, 340, t);
        label(world, "Name", &gift, kCentre, {0, -190}, {800, 90}, "New box: " + name, 58, kInk,
              true);
        // Tells whoever gets this gift from Gift which box type it stands for.
        auto& tag = gift.addComponent<TypeId>();
        tag.typeID = static_cast<TypesID>(t);
        view.gifts_.push_back(&tag);
        gift.hide();
    }

    // The gift itself: tap to open.
    auto& open = element(world, "OpenGiftBtn", &area, kCentre, {0, 20}, {400, 400});
    // Created after the offers, so the closed gift is drawn over them.
    image(open, Color::white()).texture = pa.gift;
    view.open_ = &open.addComponent<Button>();
    label(world, "Caption", &open, kBottom, {0, -50}, {700, 90}, "Tap to open your gift!", 54, kInk,
          true);

    // The ways on, each shown when its offer is up.
    view.useSciBox_ =
        &button(world, "UseSciBoxBtn", &card, kBottom, {0, 200}, {560, 170}, kGreen, "Use it!", 66);
    // The three main ways share the foot of the card, so one of them is meant to show at a time.
    // This one sits a little higher because it is offered with "No thanks" below it: 160 high at
    // 220 covers 140 to 300, and the 90 high button at 75 covers 30 to 120.
    view.videoGetGift_ = &videoButton(world, "VideoGetGiftBtn", &card, {0, 220}, "Get it free");
    view.noThanks_ =
        &button(world, "NoThanksBtn", &card, kBottom, {0, 75}, {360, 90}, kGrey, "No thanks", 44);
    view.noThanks_->gameObject().addComponent<BackButton>();
    view.getStarGift_ = &button(world, "GetStarGiftBtn", &card, kBottom, {0, 200}, {560, 170},
                                kGreen, "Collect", 66);

    view.unlockIQ_ = &UnlockIQNoticeView::build(world, card);

    // The taps, in the order the controller once wired them.
    SuccessPanelView* v = &view;
    view.useSciBox_->onClick.add([v] { v->useSciBoxTapped.invoke(); }, v);
    view.videoGetGift_->onClick.add([v] { v->videoGetGiftTapped.invoke(); }, v);
    view.noThanks_->onClick.add([v] { v->noThanksTapped.invoke(); }, v);
    view.getStarGift_->onClick.add([v] { v->getStarGiftTapped.invoke(); }, v);
    view.open_->onClick.add([v] { v->openTapped.invoke(); }, v);

    // Hidden here, after everything is built, since the pointers are all set by now. The box gifts
    // are not in the list because the loop above hid each one as it was made.
    for (GameObject* o :
         {view.light_, view.sciBox_, view.star_, &view.open_->gameObject(),
          &view.useSciBox_->gameObject(), &view.videoGetGift_->gameObject(),
          &view.noThanks_->gameObject(), &view.getStarGift_->gameObject(), view.iqShow_})
        o->hide();
    root.hide();
    return view;
}

// Gives null for an index out of range, which OfferBox relies on.
TypeId* SuccessPanelView::Gift(int i) {
    return i >= 0 && i < GiftCount() ? gifts_[static_cast<std::size_t>(i)] : nullptr;
}

// The star gift's case leaves the switch and is returned at the end, so there is a button to
// return on every path.
Button& SuccessPanelView::way(Way w) const {
    switch (w) {
        case Way::OpenGift:
            return *open_;
        case Way::UseSciBox:
            return *useSciBox_;
        case Way::VideoGetGift:
            return *videoGetGift_;
        case Way::NoThanks:
            return *noThanks_;
        case Way::GetStarGift:
            break;
    }
    return *getStarGift_;
}

// Takes down the closed gift, the box offers and their buttons. The star offer and its "Collect"
// button are not touched here; TakeStars puts those away.
void SuccessPanelView::ClearGift() {
    light_->hide();
    sciBox_->hide();
    for (TypeId* gift : gifts_) gift->gameObject().hide();
    useSciBox_->gameObject().hide();
    videoGetGift_->gameObject().hide();
    noThanks_->gameObject().hide();
    open_->gameObject().hide();
}

// Hides the IQ bonus each time, so ShowIQ has to come after Show, not before it.
void SuccessPanelView::Show(bool rewardLevel) {
    title_->text = rewardLevel ? "Get Rewards!" : "Challenge Success!";
    iqShow_->hide();
    gameObject().show();
}

void SuccessPanelView::ShowIQ(int iq) {
    iqShow_->show();
    iqCount_->text = std::to_string(iq);
}

// Writes the new number and makes it pop: up to 1.5 times its size in 0.2 seconds, then back to 1
// in 0.1. It does not bring up the bonus itself, so ShowIQ comes first.
void SuccessPanelView::CountIQ(int iq) {
    iqCount_->text = std::to_string(iq);
    Transform* t = &iqCount_->transform();
    tween::scaleTo(*t, 1.5f, 0.2f).onComplete([t] { tween::scaleTo(*t, 1.0f, 0.1f); });
}

// Swaps the closed gift for the light and clears every offer left from before. The Offer call has
// to follow this one, or its offer would be hidden again.
void SuccessPanelView::Unwrap() {
    open_->gameObject().hide();
    light_->show();
    for (TypeId* gift : gifts_) gift->gameObject().hide();
    sciBox_->hide();
    star_->hide();
}

void SuccessPanelView::OfferSciBox() {
    sciBox_->show();
}

void SuccessPanelView::OfferStars(int count) {
    starCount_->text = std::to_string(count);
    star_->show();
}

void SuccessPanelView::OfferBox(int index) {
    // An index with no gift shows nothing.
    if (TypeId* gift = Gift(index)) gift->gameObject().show();
}

void SuccessPanelView::TakeStars() {
    getStarGift_->gameObject().hide();
    star_->hide();
    light_->hide();
}

// Starts the flights and returns at once, with the number of stars sent; arrived then runs once
// for each star as it reaches the counter. That second flight needs starsEnd, which
// PassEffectsView::build sets when the HUD is on the canvas. Without it arrived is not called.
int SuccessPanelView::FlyStars(int count, std::function<void()> arrived) {
    World& w = world();
    // The flying stars go under the gift area, not under the star offer, so hiding the offer with
    // TakeStars does not hide them.
    GameObject* area = star_->parent();
    Random& random = w.random();
    for (int k = 0; k < count; ++k) {
        // Each star waits its own time before leaving for the counter, so they arrive spread out.
        // The wait is never under 0.5 seconds, the length of the burst, so the two moves do not
        // overlap.
        const float d = random.range(0.5f, 1.0f);
        GameObject& icon = w.instantiate(starIcon_, area);
        Transform* t = &icon.transform();
        // Set in world space because the star picture has a different parent from the new icon.
        // The burst point is in the gift area's own space, up to 250 units from its centre each
        // way.
        t->setPosition(starsFrom_->position());
        const Vec3 burst{static_cast<float>(random.range(-250, 250)),
                         static_cast<float>(random.range(-250, 250)), 0.0f};
        // Out to the burst point, larger, then smaller; then on into the counter.
        tween::moveLocalTo(*t, burst, 0.5f);
        // Growing for 0.3 seconds and shrinking for 0.2 ends together with the 0.5 second burst.
        tween::scaleTo(*t, 300.0f, 0.3f).onComplete([t] { tween::scaleTo(*t, 200.0f, 0.2f); });
        if (starsEnd) tween::moveTo(*t, starsEnd->position(), 0.5f).setDelay(d).onComplete(arrived);
        GameObject* self = &icon;
        // Starts as the flight to the counter ends. With a wait of 0.7, the star leaves at 0.7,
        // arrives at 1.2, and has shrunk and is destroyed at 1.7.
        tween::scaleTo(*t, 100.0f, 0.5f).setDelay(d + 0.5f).onComplete([self] {
            // Gone once it has shrunk into the counter, so it is not seen on the next panel.
            self->world().destroy(*self);
        });
    }
    return count;
}

// Shows one button and leaves the others alone, so two can be up together, such as the video
// button and "No thanks".
void SuccessPanelView::ShowWay(Way w) {
    way(w).gameObject().show();
}

}  // namespace tb::content
