// The house-ad panels and the more-games panel on canvases of their own above the HUD.
#include "content/panels/ServicePanels.h"

#include <algorithm>
#include <string>

#include "content/ProceduralAudio.h"
#include "content/SceneHelpers.h"
#include "platform/ui.h"
#include "services/MyAds.h"
#include "services/MyMoreGames.h"
#include "services/MyReviewManager.h"
#include "services/VeskNativeShare.h"

namespace tb::content {

namespace {

// The ad cards' own shades, a little apart from the HUD's.
const Color kAdGrey = Color(0.45f, 0.48f, 0.55f);
const Color kAdCard = Color(1, 1, 1, 1);
const Color kAdGreen = Color(0.25f, 0.75f, 0.4f);
const Color kAdDim = Color(0.05f, 0.07f, 0.12f, 0.7f);

// The shared label, aligned as asked.
Text& text(World& world, const std::string& name, GameObject* parent, Vec2 anchor, Vec2 position,
           Vec2 size, const std::string& value, float fontSize, Color color, bool bold,
           TextAlign align = TextAlign::Center) {
    // The shared label takes no alignment, so it is set on the finished text.
    Text& t = label(world, name, parent, anchor, position, size, value, fontSize, color, bold);
    t.align = align;
    return t;
}

// A full-canvas layer for one group of panels, so each group keeps its place in the draw order.
GameObject& layer(World& world, const std::string& name, GameObject& keptCanvas) {
    return fullScreen(world, name, &keptCanvas);
}

// The little "AD" tag and the "GET" pill every house ad carries.
void adMarks(World& world, GameObject& card, Vec2 getPosition) {
    // The tag hangs from the card's top left corner and the pill from its bottom right, so the
    // same marks fit cards with different contents.
    auto& tag = element(world, "AdTag", &card, kTopLeft, {70, -44}, {84, 46});
    image(tag, Color(0.98f, 0.75f, 0.2f), 12);
    text(world, "Caption", &tag, kCentre, {0, 0}, {84, 46}, "AD", 30, kInk, true);
    auto& get = element(world, "GetPill", &card, kBottomRight, getPosition, {200, 84});
    image(get, kAdGreen, 42);
    text(world, "Caption", &get, kCentre, {0, 0}, {200, 84}, "GET", 44, Color::white(), true);
}

// The path stays unset here; HouseAdPanelView::Show fills it in before the card is shown.
VideoSurface& videoSurface(World& world, GameObject& card, Vec2 anchor, Vec2 position, Vec2 size) {
    auto& o = element(world, "VideoPlayer", &card, anchor, position, size);
    auto& v = o.addComponent<VideoSurface>();
    v.playing = true;  // plays whenever its panel is shown, from the start, looping and muted
    v.loop = true;
    return v;
}

}  // namespace

// The view is built first and then handed to the manager, which also gets the button sound from
// here.
void buildHouseAdPanels(World& world, GameObject& keptCanvas, MyAds& ads) {
    ads.AttachPanel(HouseAdPanelView::build(world, keptCanvas));
    ads.buttonSound = sounds().button;
}

// Builds both cards at the same place on one layer. The layer itself stays up; each card is hidden
// and shown by its own object, so at most one should be up at a time.
HouseAdPanelView& HouseAdPanelView::build(World& world, GameObject& keptCanvas) {
    auto& root = layer(world, "HouseAds", keptCanvas);
    auto& view = root.addComponent<HouseAdPanelView>();

    // Both cards sit below the level-passed panel's button and above the banner's strip.
    constexpr Vec2 kCardPlace{0, 330}, kCardSize{980, 340};

    // HPAD: a 16:9 video on the left, the name, title and "GET" on the right.
    auto& h = element(world, "HPADBtn", &root, kBottom, kCardPlace, kCardSize);
    image(h, kAdCard, 40);
    view.wide_.button = &h.addComponent<Button>();
    view.wide_.button->pressedScale = 0.97f;
    view.wide_.button->onClick.add([&view] { view.wideTapped.invoke(); }, &view);
    // Measured from the card's left edge to the video's centre: 534 wide at 287 covers 20 to 554,
    // and 300 high in a card of 340 leaves 20 above and below. The texts, 380 wide at 774, then
    // run from 584 to 964 in a card of 980.
    view.wide_.video = &videoSurface(world, h, kLeft, {287, 0}, {534, 300});
    view.wide_.name = &text(world, "NameText", &h, kTopLeft, {774, -70}, {380, 70}, "", 50, kInk,
                            true, TextAlign::Left);
    view.wide_.title = &text(world, "TitleText", &h, kTopLeft, {774, -150}, {380, 90}, "", 28,
                             kAdGrey, false, TextAlign::Left);
    adMarks(world, h, {-120, 70});
    h.hide();

    // SPAD: a square video on the left, the texts beside it.
    auto& s = element(world, "SPADBtn", &root, kBottom, kCardPlace, kCardSize);
    image(s, kAdCard, 40);
    view.square_.button = &s.addComponent<Button>();
    view.square_.button->pressedScale = 0.97f;
    view.square_.button->onClick.add([&view] { view.squareTapped.invoke(); }, &view);
    // The square version of the same sums: the video covers 20 to 320, and the texts, 600 wide at
    // 660, run from 360 to 960.
    view.square_.video = &videoSurface(world, s, kLeft, {170, 0}, {300, 300});
    view.square_.name = &text(world, "NameText", &s, kTopLeft, {660, -80}, {600, 80}, "", 54, kInk,
                              true, TextAlign::Left);
    view.square_.title = &text(world, "TitleText", &s, kTopLeft, {660, -160}, {600, 70}, "", 32,
                               kAdGrey, false, TextAlign::Left);
    adMarks(world, s, {-120, 70});
    s.hide();
    return view;
}

// Fills the chosen card before showing it, because the video starts when its card appears and
// needs its path by then. The other card is hidden last, since both occupy the same place.
void HouseAdPanelView::Show(Card card, const std::string& videoPath, const std::string& name,
                            const std::string& title) {
    Face& shown = Of(card);
    shown.video->path = videoPath;
    shown.name->text = name;
    shown.title->text = title;
    shown.button->gameObject().show();
    Hide(card == Card::Wide ? Card::Square : Card::Wide);
}

// The button sits on the card's own object, so hiding that object takes the video, the texts and
// the marks with it. Hiding a card that is already hidden changes nothing.
void HouseAdPanelView::Hide(Card card) {
    Of(card).button->gameObject().hide();
}

void HouseAdPanelView::HideAll() {
    Hide(Card::Wide);
    Hide(Card::Square);
}

void buildMoreGamesPanel(World& world, GameObject& keptCanvas, MyMoreGames& moreGames) {
    moreGames.AttachPanel(MoreGamesPanelView::build(world, keptCanvas));
}

// The view sits on "MyMoreGamesUI", one level below the layer, so its Show and Hide switch the
// dimmed backdrop and the card together while the layer stays up.
MoreGamesPanelView& MoreGamesPanelView::build(World& world, GameObject& keptCanvas) {
    auto& root = layer(world, "MoreGames", keptCanvas);
    auto& ui = element(world, "MyMoreGamesUI", &root, kCentre, {0, 0}, {0, 0});
    // Replaces the zero size given above with the layer's full area, so the backdrop covers the
    // whole canvas and stops taps from reaching what lies behind.
    ui.getComponent<RectTransform>()->stretch();
    image(ui, kAdDim).blocksInput = true;
    auto& view = ui.addComponent<MoreGamesPanelView>();

    auto& card = element(world, "Card", &ui, kCentre, {0, 0}, {980, 1420});
    image(card, Color(0.96f, 0.97f, 1.0f), 56);
    text(world, "Title", &card, kTop, {0, -110}, {900, 110}, "More Games", 84, kInk, true);
    text(world, "Subtitle", &card, kTop, {0, -200}, {900, 60}, "Free puzzles from the Tipbox team",
         38, kAdGrey, false);

    auto& close = element(world, "CloseMoreGamesBtn", &card, kTopRight, {-80, -80}, {100, 100});
    image(close, Color(0.92f, 0.3f, 0.3f), 50);
    text(world, "Caption", &close, kCentre, {0, 2}, {100, 100}, "\xE2\x9C\x95", 56, Color::white(),
         true);
    Button& closeBtn = close.addComponent<Button>();
    // The tap area has a minimum of its own, apart from the drawn size of 100 units.
    closeBtn.minTapSize = kMinThumbTarget;
    closeBtn.onClick.add([&view] { view.closeTapped.invoke(); }, &view);
    close.addComponent<BackButton>();

    // The slot list: its children's order is what the "NO.k" labels count.
    auto& list = element(world, "SlotList", &card, kTop, {0, -780}, {900, 1020});
    text(world, "Hint", &card, kBottom, {0, 90}, {900, 60}, "Tap a game to open its store page", 36,
         kAdGrey, false);
    // What differs from tile to tile. An entry's index is its slot number, the value slotTapped
    // reports, so moving an entry changes which slot its tile stands for.
    struct SlotLook {
        const char* name;
        Color color;
    };
    // In the order of MoreGamesPanel::Slot.
    const SlotLook slots[kSlotCount] = {
        {"Ambrel", Color(0.95f, 0.45f, 0.35f)}, {"Brisko", Color(0.98f, 0.7f, 0.2f)},
        {"Cadrel", Color(0.45f, 0.78f, 0.35f)}, {"Dunmo", Color(0.25f, 0.7f, 0.75f)},
        {"Elvot", Color(0.3f, 0.55f, 0.95f)},   {"Fennic", Color(0.55f, 0.45f, 0.9f)},
        {"Gorvin", Color(0.85f, 0.4f, 0.75f)},  {"Hestle", Color(0.55f, 0.6f, 0.68f)},
        {"Iskar", Color(0.8f, 0.55f, 0.3f)},
    };
    for (int i = 0; i < kSlotCount; ++i) {
        const SlotLook& look = slots[i];
        // Column and row are taken relative to the middle tile: slot 0 lands at (-300, 340), slot
        // 4 at (0, 0) and slot 8 at (300, -340). This holds for three columns and three rows.
        const float x = static_cast<float>(i % 3 - 1) * 300.0f;
        const float y = static_cast<float>(1 - i / 3) * 340.0f;
        auto& tile =
            element(world, std::string(look.name) + "Btn", &list, kCentre, {x, y}, {272, 312});
        image(tile, Color::white(), 36);
        // The index is captured by value, because the tap comes long after the loop variable is
        // gone.
        tile.addComponent<Button>().onClick.add([&view, i] { view.slotTapped.invoke(i); }, &view);
        auto& icon = element(world, "Icon", &tile, kTop, {0, -110}, {172, 172});
        image(icon, look.color, 40);
        // Takes the first byte of the name as the letter on the icon, so a name must not be empty
        // and must begin with a plain ASCII character.
        text(world, "Initial", &icon, kCentre, {0, 0}, {172, 172}, std::string(1, look.name[0]),
             110, Color::white(), true);
        text(world, "Name", &tile, kBottom, {0, 78}, {260, 56}, look.name, 42, kInk, true);
        auto& id = element(world, "IDText", &tile, kBottom, {0, 30}, {260, 44});
        // The label's text is not set here, just its look. Its number follows the tile's place in
        // the list, so tiles have to be created in slot order.
        auto& idText = id.addComponent<Text>();
        idText.fontSize = 32;
        idText.color = kBlue;
        idText.bold = true;
        id.addComponent<MoreGamesIDValue>();
    }
    ui.hide();
    return view;
}

// The managers are added first because the panel builders take them by reference. They live on the
// ad manager's object, while their panels go onto the kept canvas.
void addCrossPromotion(World& world, GameObject& adsObject, GameObject& keptCanvas) {
    auto& ads = adsObject.addComponent<MyAds>();
    auto& moreGames = adsObject.addComponent<MyMoreGames>();
    adsObject.addComponent<MyReviewManager>();
    buildHouseAdPanels(world, keptCanvas, ads);
    buildMoreGamesPanel(world, keptCanvas, moreGames);
}

// Looks through the world's root objects by name and stops if the bridge is there already, so
// repeated calls are harmless. One that is marked destroyed but still listed does not count, and a
// new one is made beside it.
void buildNativeShare(World& world) {
    for (GameObject* root : world.roots())
        if (root->name() == "VeskNativeShare" && !root->isDestroyed()) return;
    // Created without a parent, which is what lets the search above find it among the roots.
    world.createObject("VeskNativeShare").addComponent<VeskNativeShare>();
}

}  // namespace tb::content
