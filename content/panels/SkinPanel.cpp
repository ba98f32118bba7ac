// The skin panel's layout, and its locks and selection mark.
#include "content/panels/SkinPanel.h"

#include <string>

#include "content/SceneHelpers.h"
#include "content/panels/PanelArt.h"
#include "content/panels/Panels.h"
#include "core/TypeId.h"

namespace tb::content {

// One index runs through the whole panel: box i shows type i, its button is boxes_[i], its lock is
// locks_[i], and boxTapped reports i. The two lists are filled in the same pass of the loop and
// must stay in step.
SkinPanelView& SkinPanelView::build(World& world, GameObject& canvas) {
    const PanelArt& pa = panelArt();
    auto& root = fullScreen(world, "SkinUI", &canvas);
    image(root, Color(0.93f, 0.95f, 0.99f, 1)).blocksInput = true;
    auto& view = root.addComponent<SkinPanelView>();
    auto& header = panel(world, "Header", &root, kTop, {0, -140}, {1080, 280}, kBlue, 0);
    label(world, "Title", &header.gameObject(), kCentre, {0, 20}, {900, 120}, "Box skins", 92,
          Color::white(), true);
    label(world, "Subtitle", &header.gameObject(), kCentre, {0, -70}, {900, 70},
          "Tap a box to wear it", 46, Color(1, 1, 1, 0.85f), true);

    // The gap is the distance from one box's centre to the next, not the space between them: 330
    // less the box's 300 leaves 30. Rows are 370 apart for boxes 340 high, which leaves 30 as
    // well.
    const float cell = 300, gap = 330;
    for (int i = 0; i < kTypesIDCount; ++i) {
        const int row = i / 3, column = i % 3;
        // Box 0 is at (-330, 480), box 4 at (0, 110) and box 8 at (330, -260).
        const Vec2 at{(static_cast<float>(column) - 1.0f) * gap,
                      480.0f - static_cast<float>(row) * (gap + 40)};
        const std::string name(TypesIDName(static_cast<TypesID>(i)));
        auto& o = element(world, "BoxBtn" + name, &root, kCentre, at, {cell, cell + 40});
        image(o, Color::white(), 40);
        auto& b = o.addComponent<Button>();
        auto& tag = o.addComponent<TypeId>();
        tag.typeID = static_cast<TypesID>(i);
        // The first box starts out owned; the others start without the flag.
        tag.hasGetType = i == 0;
        boxPicture(world, "Box", &o, {0, 24}, cell * 0.78f, i);
        label(world, "Name", &o, kBottom, {0, 34}, {cell, 50}, name, 36, kInk, true);
        // The lock: the box greyed out under a padlock.
        auto& lock = panel(world, "Lock" + name, &o, kCentre, {0, 0}, {cell, cell + 40},
                           Color(0.1f, 0.12f, 0.2f, 0.55f), 40)
                         .gameObject();
        picture(world, "Padlock", &lock, kCentre, {0, 10}, {120, 120}, pa.padlock);
        b.onClick.add([&view, i] { view.boxTapped.invoke(i); }, &view);
        view.boxes_.push_back(&b);
        // Nothing here hides the lock, so each box looks locked until SetLocked says otherwise,
        // the first one included.
        view.locks_.push_back(&lock);
    }

    // The selection mark: a green frame with a tick, moved onto the chosen box's button.
    auto& mark = world.createObject("selectObj", &view.boxes_[0]->gameObject());
    // The mark starts on box 0, so there has to be at least one box by now.
    auto& rt = mark.addComponent<RectTransform>();
    rt.stretch();
    // On a stretched rect this is added to the parent's size: 28 makes the frame 328 by 368 around
    // a box of 300 by 340, 14 over on each side.
    rt.sizeDelta = {28, 28};
    image(mark, kGreen).texture = pa.frame;
    auto& tick = panel(world, "Tick", &mark, kTopRight, {-20, -20}, {84, 84}, kGreen, 42);
    picture(world, "Check", &tick.gameObject(), kCentre, {0, 0}, {56, 56}, pa.check);
    view.mark_ = &mark.transform();

    Button& unlock =
        button(world, "VideoUnlockBtn", &root, kBottom, {0, 330}, {760, 160}, kGold, "", 52);
    // The button's own centred caption is hidden, and one set further right is added below to
    // leave room for the play disc. The search comes first, while there is still a single
    // "Caption" to find.
    if (auto* cap = unlock.gameObject().findChild("Caption")) cap->hide();
    auto& disc = panel(world, "PlayDisc", &unlock.gameObject(), kLeft, {90, 0}, {110, 110},
                       Color::white(), 55);
    picture(world, "Play", &disc.gameObject(), kCentre, {6, 0}, {60, 60}, pa.play, kDeepGold);
    label(world, "Caption", &unlock.gameObject(), kCentre, {70, 0}, {600, 140},
          "Unlock a random box", 46, Color::white(), true);
    unlock.onClick.add([&view] { view.unlockTapped.invoke(); }, &view);
    view.unlock_ = &unlock;

    Button& quit =
        button(world, "QuitSkinBtn", &root, kBottom, {0, 140}, {420, 140}, kBlue, "Done", 60);
    quit.gameObject().addComponent<BackButton>();
    quit.onClick.add([&view] { view.quitTapped.invoke(); }, &view);
    root.hide();
    return view;
}

// Gives null for an index outside the grid, so callers have to check.
TypeId* SkinPanelView::Box(int i) const {
    if (i < 0 || i >= BoxCount()) return nullptr;
    return boxes_[static_cast<std::size_t>(i)]->gameObject().getComponent<TypeId>();
}

// An index outside the list is ignored.
void SkinPanelView::SetLocked(int i, bool locked) {
    if (i >= 0 && i < static_cast<int>(locks_.size()))
        locks_[static_cast<std::size_t>(i)]->setShown(locked);
}

// Moves the one mark between boxes by changing its parent. It does not look at locks or ownership;
// that is up to the caller.
void SkinPanelView::Mark(int i) {
    if (i < 0 || i >= BoxCount()) return;
    mark_->setParent(&boxes_[static_cast<std::size_t>(i)]->transform(), false);
    // The mark keeps its local values under the new parent, so both its position and its anchored
    // offset are cleared to centre it on the box.
    mark_->setLocalPosition(Vec3::zero());
    if (auto* rt = mark_->gameObject().getComponent<RectTransform>()) rt->anchoredPosition = {};
}

}  // namespace tb::content
