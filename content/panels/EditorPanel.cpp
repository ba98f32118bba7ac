// The level editor's panel on the 1080 x 1920 canvas: a title bar with the level picker, the
// solver's verdict under it, a tap target over every tile, and the action buttons below.
#include "content/panels/EditorPanel.h"

#include <string>

#include "content/EditorScene.h"
#include "content/SceneHelpers.h"
#include "platform/ui.h"
#include "tools/board.h"

namespace tb::content {

namespace {

// The editor's own shades: a dark title bar, a slightly firmer paper and a warmer gold.
const Color kBar = Color(0.13f, 0.17f, 0.27f, 0.92f);
const Color kEditorPaper = Color(1, 1, 1, 0.92f);
const Color kEditorGold = Color(1.0f, 0.72f, 0.2f);

const Color kGood = Color(0.25f, 0.7f, 0.35f);
const Color kBad = Color(0.9f, 0.3f, 0.3f);
const Color kWaiting = Color(0.95f, 0.65f, 0.2f);

// The shared pill button, its tap raising `tapped`.
Button& button(World& world, const std::string& name, GameObject* parent, Vec2 anchor,
               Vec2 position, Vec2 size, Color color, const std::string& caption, float fontSize,
               EditorPanelView& view, Event<>& tapped) {
    Button& b =
        content::button(world, name, parent, anchor, position, size, color, caption, fontSize);
    b.onClick.add([&tapped] { tapped.invoke(); }, &view);
    return b;
}

}  // namespace

EditorPanelView& EditorPanelView::build(World& world, GameObject& canvas) {
    auto& root = world.createObject("EditorUI", &canvas);
    root.addComponent<RectTransform>().stretch();
    auto& view = root.addComponent<EditorPanelView>();

    // Tap targets first, so everything else of the panel lies above them. Each follows its
    // tile on the screen (placed every frame) and shows a faint outline where the tile is
    // hidden, so an empty cell can be tapped too.
    auto& board = world.createObject("EditorBoard", &root);
    board.addComponent<RectTransform>().stretch();
    for (int i = 0; i < levels::kCells; ++i) {
        const int k = i + 1;
        auto& target = element(world, editorTileName(k), &board, kBottomLeft, {0, 0}, {100, 100});
        image(target, Color(1, 1, 1, 0));
        target.addComponent<Button>().onClick.add([&view, i] { view.tileTapped.invoke(i); }, &view);
        auto& ghost = world.createObject("Ghost", &target);
        auto& grt = ghost.addComponent<RectTransform>();
        grt.setAnchors({0.12f, 0.12f}, {0.88f, 0.88f});
        grt.sizeDelta = {0, 0};
        view.ghosts_.push_back(&image(ghost, Color(1, 1, 1, 0.28f), 10));
        view.targets_.push_back(target.getComponent<RectTransform>());
    }

    // Title bar: what this screen is, which level, and the way to the others.
    auto& bar = element(world, "EditorTitleBar", &root, kTop, {0, -125}, {1080, 250});
    image(bar, kBar);
    label(world, "EditorTitle", &bar, kTop, {0, -62}, {900, 90}, "Level editor", 66, Color::white(),
          true);
    view.level_ = &label(world, "EditorLevelText", &bar, kBottom, {0, 70}, {560, 80}, "Level 1", 50,
                         Color(0.85f, 0.9f, 1.0f), false);
    button(world, "EditorPrevBtn", &bar, kBottom, {-380, 70}, {150, 100}, kBlue, "<", 60, view,
           view.prevTapped);
    button(world, "EditorNextBtn", &bar, kBottom, {380, 70}, {150, 100}, kBlue, ">", 60, view,
           view.nextTapped);

    // The verdict, redone after every change.
    auto& badge = element(world, "EditorStatus", &root, kTop, {0, -330}, {760, 130});
    view.badge_ = &image(badge, kEditorGold, 40);
    view.status_ = &label(world, "EditorStatusText", &badge, kTop, {0, -40}, {720, 70},
                          "Not playable yet", 52, Color::white(), true);
    view.detail_ = &label(world, "EditorDetailText", &badge, kBottom, {0, 32}, {720, 50}, "", 36,
                          Color::white(), false);
    // Marks of the verdict, one shown at a time (tiny dots on the badge).
    auto mark = [&](const char* name, float x) {
        auto& m = element(world, name, &root, kTop, {x, -330}, {1, 1});
        m.hide();
        return &m;
    };
    view.solvable_ = mark("SolvableMark", -380);
    view.unsolvable_ = mark("UnsolvableMark", -380);
    view.unfinished_ = mark("UnfinishedMark", -380);

    // Below the board: how to edit, what just happened, and the actions.
    auto& foot = element(world, "EditorFooter", &root, kBottom, {0, 200}, {1080, 400});
    image(foot, kEditorPaper, 0);
    label(world, "EditorLegend", &foot, kTop, {0, -45}, {1040, 60},
          "Tap a tile: hidden > shown > start > hole", 38, kInk, false);
    view.message_ = &label(world, "EditorMessage", &foot, kTop, {0, -115}, {1040, 64},
                           "Tap a tile to change it", 42, kInk, true);
    const Vec2 size{300, 140};
    button(world, "HintBtn", &foot, kBottom, {-345, 110}, size, kEditorGold, "Hint", 52, view,
           view.hintTapped);
    button(world, "RestartBtn", &foot, kBottom, {0, 110}, size, kBlue, "Play-test", 52, view,
           view.restartTapped);
    button(world, "SaveBtn", &foot, kBottom, {345, 110}, size, kGreen, "Save", 52, view,
           view.saveTapped);
    return view;
}

void EditorPanelView::ShowLevel(int n, int last) {
    level_->text = n <= last ? "Level " + std::to_string(n) + " of " + std::to_string(last)
                             : "New level " + std::to_string(n);
}

void EditorPanelView::ShowVerdict(Verdict verdict, const std::string& detail) {
    solvable_->setShown(verdict == Verdict::Solvable);
    unsolvable_->setShown(verdict == Verdict::Unsolvable);
    unfinished_->setShown(verdict == Verdict::Unfinished);
    switch (verdict) {
        case Verdict::Solvable:
            status_->text = "Solvable";
            badge_->color = kGood;
            break;
        case Verdict::Unsolvable:
            status_->text = "Unsolvable";
            badge_->color = kBad;
            break;
        case Verdict::Unfinished:
            status_->text = "Not playable yet";
            badge_->color = kWaiting;
            break;
    }
    detail_->text = detail;
}

void EditorPanelView::ShowMessage(const std::string& text, Color color) {
    message_->text = text;
    message_->color = color;
}

void EditorPanelView::PlaceTarget(int index, Vec2 centre, Vec2 size, bool outlined) {
    if (index < 0 || index >= TargetCount()) return;
    const auto i = static_cast<std::size_t>(index);
    targets_[i]->anchoredPosition = centre;
    targets_[i]->sizeDelta = size;
    ghosts_[i]->color.a = outlined ? 0.25f : 0.0f;
}

}  // namespace tb::content
