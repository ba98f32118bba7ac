// The level map's button, panel and cards; replays go through the shared level's guest play.
#include "content/aids/LevelMap.h"

#include <algorithm>
#include <string>

#include "content/SceneHelpers.h"
#include "content/aids/AidIcons.h"
#include "content/aids/MoveCounter.h"
#include "content/aids/SharedLevel.h"
#include "flow/Game.h"
#include "tools/level_text.h"
#include "tools/solver.h"

namespace tb::content {

// Lays out a full-screen panel with one page's worth of cards, then reuses those cards for every
// page instead of making one per level. The open button and the arrows both end in ShowPage, which
// sets page_ and repaints the cards from the game's level list and the counter's stored bests. A
// tapped card knows only its slot, so OnCard works the level out again from page_ and hands a
// passed one to SharedLevel::Replay. The panel starts hidden, and its cards stay blank until Open
// has filled them.
LevelMap& LevelMap::build(World& world, GameObject& hud, GameObject& canvas, Game& game,
                          MoveCounter& counter, SharedLevel& shared) {
    auto& panel = fullScreen(world, "LevelMapUI", &canvas);
    image(panel, kDim).blocksInput = true;
    auto& map = panel.addComponent<LevelMap>();
    map.game_ = &game;
    map.counter_ = &counter;
    map.shared_ = &shared;
    map.panel_ = &panel;

    // The way in: under the gold coin at the top left of the home screen.
    Button& open =
        iconButton(world, "MapBtn", &hud, kTopLeft, {110, -450}, 120, kPurple, aidIcons().map);
    open.onClick.add([&map] { map.Open(); }, &map);

    auto& card = ui::builders::panel(world, "Card", &panel, kCentre, {0, 0}, {980, 1560}, kCard, 56)
                     .gameObject();
    auto& ribbon =
        ui::builders::panel(world, "Ribbon", &card, kTop, {0, -20}, {1020, 150}, kPurple, 75);
    caption(world, ribbon.gameObject(), "Your levels", 70);
    for (int i = 0; i < kPerPage; ++i) {
        const int col = i % kColumns, row = i / kColumns;
        // The 1.5 centres exactly four columns: col 0 to 3 give x = -337.5, -112.5, 112.5 and
        // 337.5. A change to kColumns needs a new offset here.
        const Vec2 at{(static_cast<float>(col) - 1.5f) * 225.0f,
                      -250.0f - static_cast<float>(row) * 230.0f};
        Button& b = button(world, "MapCard" + std::to_string(i + 1), &card, kTop, at, {200, 210},
                           kPaper, "", 40);
        Card c;
        c.object = &b.gameObject();
        c.face = b.gameObject().getComponent<Image>();
        c.face->cornerRadius = 30;
        c.number =
            &label(world, "Number", c.object, kCentre, {0, 30}, {190, 90}, "", 70, kInk, true);
        c.best = &label(world, "Best", c.object, kCentre, {0, -40}, {190, 50}, "", 34, kInk);
        auto& mark = ui::builders::panel(world, "ParMark", c.object, kCentre, {0, -80}, {110, 40},
                                         kGreen, 20);
        caption(world, mark.gameObject(), "PAR", 28);
        c.parMark = &mark.gameObject();
        // The slot is captured by value, not a level number, since the same card stands for
        // another level on each page.
        b.onClick.add([&map, i] { map.OnCard(i); }, &map);
        map.cards_.push_back(c);
    }
    Button& prev =
        button(world, "MapPrevBtn", &card, kBottom, {-300, 110}, {180, 150}, kBlue, "<", 70);
    Button& next =
        button(world, "MapNextBtn", &card, kBottom, {300, 110}, {180, 150}, kBlue, ">", 70);
    // At either end this asks for a page that does not exist; ShowPage clamps it.
    prev.onClick.add([&map] { map.ShowPage(map.page() - 1); }, &map);
    next.onClick.add([&map] { map.ShowPage(map.page() + 1); }, &map);
    map.prev_ = &prev.gameObject();
    map.next_ = &next.gameObject();
    map.pageText_ =
        &label(world, "MapPageText", &card, kBottom, {0, 110}, {300, 80}, "", 44, kInk, true);
    Button& close =
        button(world, "CloseMapBtn", &card, kTopRight, {-40, 40}, {130, 130}, kRed, "X", 56);
    close.gameObject().addComponent<BackButton>();
    close.onClick.add([&map] { map.Close(); }, &map);
    panel.hide();
    return map;
}

int LevelMap::LevelsShown() const {
    if (!game_) return 0;
    // std::clamp needs its upper bound to be no lower than its lower one, so the inner max keeps
    // the bounds valid for an empty list.
    return std::clamp(game_->UIShowLevelCount, 1,
                      std::max(1, static_cast<int>(game_->Levels.size())));
}

// Taking one off first keeps a full page together: level 20 gives 19 / 20 = page 0, level 21 gives
// page 1.
void LevelMap::Open() {
    // The page of the current level first.
    ShowPage((LevelsShown() - 1) / kPerPage);
    panel_->show();
}

void LevelMap::Close() {
    panel_->hide();
}

void LevelMap::ShowPage(int page) {
    const int shown = LevelsShown();
    // Rounds up, so a partly filled page counts: 41 levels give 60 / 20 = 3 pages.
    const int pages = (shown + kPerPage - 1) / kPerPage;
    page_ = std::clamp(page, 0, std::max(0, pages - 1));
    for (int i = 0; i < kPerPage; ++i) {
        Card& c = cards_[static_cast<std::size_t>(i)];
        // Pages and slots count from 0, levels from 1: page 1, slot 0 is level 21. OnCard repeats
        // this formula, so change both together.
        const int level = page_ * kPerPage + i + 1;
        if (level > shown) {
            c.object->hide();
            continue;
        }
        c.object->show();
        // Compared with the game's own count, not the clamped one: once that count is past the end
        // of the list, no card is marked current.
        const bool current = level == game_->UIShowLevelCount;
        c.face->color = current ? kGold : kPaper;
        c.number->text = std::to_string(level);
        const int best = counter_->Best(level);
        int par = -1;
        // The solver runs only for levels with a stored best, as par serves nothing but the mark.
        // An unreadable level line leaves par at -1, which keeps the mark off.
        if (best > 0) {
            const auto board =
                levels::readLevelLine(game_->Levels[static_cast<std::size_t>(level - 1)]);
            if (board) par = levels::solve(*board.board).length;
        }
        c.best->text = current ? "now" : best > 0 ? "best " + std::to_string(best) : "";
        c.parMark->setShown(best > 0 && par > 0 && best <= par);
    }
    pageText_->text = std::to_string(page_ + 1) + " / " + std::to_string(std::max(1, pages));
    prev_->setShown(page_ > 0);
    next_->setShown(page_ + 1 < pages);
}

void LevelMap::OnCard(int slot) {
    const int level = page_ * kPerPage + slot + 1;
    Close();
    // Replay starts only below the current level, so this tap can't load the player's own level as
    // a guest one.
    if (level >= game_->UIShowLevelCount) return;  // the current level is on the board
    shared_->Replay(level);
}

}  // namespace tb::content
