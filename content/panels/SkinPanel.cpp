// The skin panel: the nine boxes in a grid, each in its own skin, locks over the boxes not yet
// owned, a frame on the chosen one, the random unlock by video, and the way back.
#include <string>

#include "content/SceneHelpers.h"
#include "content/panels/PanelArt.h"
#include "content/panels/Panels.h"
#include "core/TypeId.h"
#include "flow/Game.h"

namespace tb::content {

void buildSkinPanel(World& world, GameObject& canvas, Game& game) {
    const PanelArt& pa = panelArt();
    auto& root = fullScreen(world, "SkinUI", &canvas);
    image(root, Color(0.93f, 0.95f, 0.99f, 1)).blocksInput = true;
    auto& header = panel(world, "Header", &root, kTop, {0, -140}, {1080, 280}, kBlue, 0);
    label(world, "Title", &header.gameObject(), kCentre, {0, 20}, {900, 120}, "Box skins", 92,
          Color::white(), true);
    label(world, "Subtitle", &header.gameObject(), kCentre, {0, -70}, {900, 70},
          "Tap a box to wear it", 46, Color(1, 1, 1, 0.85f), true);

    const float cell = 300, gap = 330;
    game.Page1BoxBtns.clear();
    game.Page1LockBoxs.clear();
    for (int i = 0; i < kTypesIDCount; ++i) {
        const int row = i / 3, column = i % 3;
        const Vec2 at{(static_cast<float>(column) - 1.0f) * gap,
                      480.0f - static_cast<float>(row) * (gap + 40)};
        const std::string name(TypesIDName(static_cast<TypesID>(i)));
        auto& o = element(world, "BoxBtn" + name, &root, kCentre, at, {cell, cell + 40});
        image(o, Color::white(), 40);
        auto& b = o.addComponent<Button>();
        auto& tag = o.addComponent<TypeId>();
        tag.typeID = static_cast<TypesID>(i);
        tag.hasGetType = i == 0;
        boxPicture(world, "Box", &o, {0, 24}, cell * 0.78f, i);
        label(world, "Name", &o, kBottom, {0, 34}, {cell, 50}, name, 36, kInk, true);
        // The lock: the box greyed out under a padlock.
        auto& lock = panel(world, "Lock" + name, &o, kCentre, {0, 0}, {cell, cell + 40},
                           Color(0.1f, 0.12f, 0.2f, 0.55f), 40)
                         .gameObject();
        picture(world, "Padlock", &lock, kCentre, {0, 10}, {120, 120}, pa.padlock);
        b.onClick.add([&game, i] { game.OnClickSelectThisTypeBtn(i); }, &game);
        game.Page1BoxBtns.push_back(&b);
        game.Page1LockBoxs.push_back(&lock);
    }

    // The selection mark: a green frame with a tick, moved onto the chosen box's button.
    auto& mark = world.createObject("selectObj", &game.Page1BoxBtns[0]->gameObject());
    auto& rt = mark.addComponent<RectTransform>();
    rt.stretch();
    rt.sizeDelta = {28, 28};
    image(mark, kGreen).texture = pa.frame;
    auto& tick = panel(world, "Tick", &mark, kTopRight, {-20, -20}, {84, 84}, kGreen, 42);
    picture(world, "Check", &tick.gameObject(), kCentre, {0, 0}, {56, 56}, pa.check);
    game.selectObj = &mark.transform();

    Button& unlock =
        button(world, "VideoUnlockBtn", &root, kBottom, {0, 330}, {760, 160}, kGold, "", 52);
    if (auto* cap = unlock.gameObject().findChild("Caption")) cap->hide();
    auto& disc = panel(world, "PlayDisc", &unlock.gameObject(), kLeft, {90, 0}, {110, 110},
                       Color::white(), 55);
    picture(world, "Play", &disc.gameObject(), kCentre, {6, 0}, {60, 60}, pa.play, kDeepGold);
    label(world, "Caption", &unlock.gameObject(), kCentre, {70, 0}, {600, 140},
          "Unlock a random box", 46, Color::white(), true);
    game.VideoUnlockBtn = &unlock;

    game.QuitSkinBtn =
        &button(world, "QuitSkinBtn", &root, kBottom, {0, 140}, {420, 140}, kBlue, "Done", 60);
    game.QuitSkinBtn->gameObject().addComponent<BackButton>();
    game.SkinUI = &root;
    root.hide();
}

}  // namespace tb::content
