// The success panel of a special level: its title, the IQ bonus after a challenge, and the gift
// area (the free SciBox, a box for a video, or a handful of stars) with its buttons.
#include <string>

#include "content/ProceduralArt.h"
#include "content/SceneHelpers.h"
#include "content/panels/PanelArt.h"
#include "content/panels/Panels.h"
#include "content/panels/UnlockIQNotice.h"
#include "core/TypeId.h"
#include "flow/Game.h"

namespace tb::content {

namespace {

// A star icon of the star gift: tiny at scale 1, so the gift's scales of 300, 200 and 100 are
// 120, 80 and 40 canvas units.
Template uiStarTemplate() {
    Template t;
    t.name = "StarObjInUI";
    auto icon = art().starIcon;
    t.build = [icon](GameObject& root) {
        auto& rt = root.addComponent<RectTransform>();
        rt.sizeDelta = {0.4f, 0.4f};
        auto& img = root.addComponent<Image>();
        img.texture = icon;
        img.color = kGold;
    };
    return t;
}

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

void buildSuccessPanel(World& world, GameObject& canvas, Game& game) {
    const PanelArt& pa = panelArt();
    auto& root = fullScreen(world, "ChallengeSuccessUI", &canvas);
    image(root, kDim).blocksInput = true;
    auto& card = panel(world, "Card", &root, kCentre, {0, 20}, {920, 1360}, kCard, 64).gameObject();
    auto& ribbon = panel(world, "Ribbon", &card, kTop, {0, -20}, {1000, 170}, kPurple, 85);
    auto& title = fullScreen(world, "ChallengeSuccessTitleText", &ribbon.gameObject());
    auto& titleText = title.addComponent<Text>();
    titleText.text = "Get Rewards!";
    titleText.fontSize = 80;
    titleText.color = Color::white();
    titleText.bold = true;
    game.ChallengeSuccessTitleText = &titleText;

    // The IQ bonus of a challenge, counted up while the panel shows.
    auto& iq = panel(world, "ChallengeSuccessIQShowObj", &card, kTop, {0, -250}, {460, 120},
                     Color(0.93f, 0.9f, 1.0f), 60);
    label(world, "IQLabel", &iq.gameObject(), kLeft, {110, 0}, {180, 100}, "IQ", 64, kPurple, true);
    game.ChallengeSuccessIQCountText =
        &label(world, "ChallengeSuccessIQCountText", &iq.gameObject(), kCentre, {60, 0}, {260, 110},
               "10", 80, kPurple, true);
    game.ChallengeSuccessIQShowObj = &iq.gameObject();

    // The gift area: light, the offers, the gift to open.
    auto& area = element(world, "GiftArea", &card, kCentre, {0, 40}, {820, 640});
    game.GiftBGLightObj = &picture(world, "GiftBGLightObj", &area, kCentre, {0, 20}, {900, 900},
                                   pa.rays, Color(1.0f, 0.85f, 0.35f, 0.7f))
                               .gameObject();
    game.GiftBGLightObj->addComponent<TurnWhileShown>();

    auto& sci = element(world, "GiftSciBoxFree", &area, kCentre, {0, 0}, {820, 640});
    boxPicture(world, "SciBox", &sci, {0, 60}, 340, static_cast<int>(TypesID::SciBox));
    label(world, "Name", &sci, kCentre, {0, -190}, {800, 90}, "A free SciBox for you!", 58, kInk,
          true);
    game.GiftSciBoxFree = &sci;

    auto& star = element(world, "GiftStar", &area, kCentre, {0, 0}, {820, 640});
    picture(world, "Star", &star, kCentre, {-110, 40}, {300, 300}, art().starIcon, kGold);
    game.GiftGetStarCountText = &label(world, "GiftGetStarCountText", &star, kCentre, {140, 40},
                                       {260, 200}, "20", 140, kDeepGold, true);
    label(world, "Name", &star, kCentre, {0, -190}, {800, 90}, "A handful of stars!", 58, kInk,
          true);
    game.GiftStar = &star;
    game.StarBombFromPos = &star.findChild("Star")->transform();
    game.StarObjInUI = uiStarTemplate();

    game.playerTypeGifts.clear();
    for (int t = static_cast<int>(TypesID::SpeakerBox); t <= static_cast<int>(TypesID::GrassBox);
         ++t) {
        const std::string name(TypesIDName(static_cast<TypesID>(t)));
        auto& gift = element(world, "Gift" + name, &area, kCentre, {0, 0}, {820, 640});
        boxPicture(world, name, &gift, {0, 60}, 340, t);
        label(world, "Name", &gift, kCentre, {0, -190}, {800, 90}, "New box: " + name, 58, kInk,
              true);
        auto& tag = gift.addComponent<TypeId>();
        tag.typeID = static_cast<TypesID>(t);
        game.playerTypeGifts.push_back(&tag);
        gift.hide();
    }

    // The gift itself: tap to open.
    auto& open = element(world, "OpenGiftBtn", &area, kCentre, {0, 20}, {400, 400});
    image(open, Color::white()).texture = pa.gift;
    game.OpenGiftBtn = &open.addComponent<Button>();
    label(world, "Caption", &open, kBottom, {0, -50}, {700, 90}, "Tap to open your gift!", 54, kInk,
          true);

    // The ways on, each shown when its offer is up.
    game.UseSciBoxBtn =
        &button(world, "UseSciBoxBtn", &card, kBottom, {0, 200}, {560, 170}, kGreen, "Use it!", 66);
    game.VideoGetGiftBtn = &videoButton(world, "VideoGetGiftBtn", &card, {0, 220}, "Get it free");
    game.NoThanksBtn =
        &button(world, "NoThanksBtn", &card, kBottom, {0, 75}, {360, 90}, kGrey, "No thanks", 44);
    game.NoThanksBtn->gameObject().addComponent<BackButton>();
    game.GetStarGiftBtn = &button(world, "GetStarGiftBtn", &card, kBottom, {0, 200}, {560, 170},
                                  kGreen, "Collect", 66);

    game.AttachUnlockIQNotice(UnlockIQNoticeView::build(world, card));

    for (GameObject* o : {game.GiftBGLightObj, game.GiftSciBoxFree, game.GiftStar,
                          &game.OpenGiftBtn->gameObject(), &game.UseSciBoxBtn->gameObject(),
                          &game.VideoGetGiftBtn->gameObject(), &game.NoThanksBtn->gameObject(),
                          &game.GetStarGiftBtn->gameObject(), game.ChallengeSuccessIQShowObj})
        o->hide();
    game.ChallengeSuccessUI = &root;
    root.hide();
}

}  // namespace tb::content
