// The move counter in the HUD's left column: moves of this attempt, par and best; the pass's
// record.
#include "content/aids/MoveCounter.h"

#include "content/SceneHelpers.h"
#include "content/aids/BlockPose.h"
#include "core/PlayerControl.h"
#include "flow/Game.h"
#include "platform/store.h"
#include "tools/solver.h"

namespace tb::content {

MoveCounter& MoveCounter::build(World& world, GameObject& hud, Game& game) {
    // The component stays on a holder that is always shown, so it can hide and show the card.
    // A card of three short lines in the left column under the level map's button: no board
    // reaches that far out (the widest rows start a third of a column further in), and the
    // top right holds the home screen's own buttons.
    auto& holder =
        element(world, "MoveCounterRoot", &hud, kTopLeft, {110, -625}, {kCardWidth, kCardHeight});
    auto& pill = panel(world, "MoveCounter", &holder, kCentre, {0, 0}, {kCardWidth, kCardHeight},
                       kPaper, 28);
    auto& counter = holder.addComponent<MoveCounter>();
    counter.pill_ = &pill.gameObject();
    counter.game_ = &game;
    counter.block_ = game.playerControl;
    counter.text_ = &label(world, "MoveCountText", &pill.gameObject(), kCentre, {0, 0},
                           {kCardWidth - 16, kCardHeight - 16}, "Moves 0", 30, kInk, true);
    // Listening from the build on, so a pass is recorded before the controller opens its panel.
    counter.steps_ = game.StepCountedEvent.subscribe([&counter] {
        ++counter.moves_;
        counter.Show();
    });
    counter.loads_ = game.LevelLoadedEvent.subscribe([&counter] { counter.OnLevelLoaded(); });
    if (game.playerControl)
        counter.passes_ =
            game.playerControl->PassLevelEvent.subscribe([&counter] { counter.OnPass(); });
    return counter;
}

int MoveCounter::Best(int level) const {
    return world().store().getInt(BestKey(level), 0);
}

void MoveCounter::OnLevelLoaded() {
    moves_ = 0;
    level_ = game_->guestLevelLine.empty() ? game_->CurrentLevelNumber() : guestLevel_;
    const std::optional<levels::Board> board = boardOnScreen(*game_);
    par_ = board ? levels::solve(*board).length : -1;
    Show();
}

void MoveCounter::TakeBack() {
    if (moves_ > 0) --moves_;
    Show();
}

void MoveCounter::OnPass() {
    PassRecord r;
    r.level = level_;
    r.moves = moves_;
    r.par = par_;
    r.parMet = par_ > 0 && moves_ <= par_;
    // A level without a number (a shared one) has no stored best.
    const int before = level_ > 0 ? Best(level_) : 0;
    r.newBest = level_ > 0 && moves_ > 0 && (before <= 0 || moves_ < before);
    if (r.newBest) world().store().setInt(BestKey(level_), moves_);
    r.best = r.newBest ? moves_ : before;
    lastPass_ = r;
    ++passSerial_;
    Show();
}

void MoveCounter::Show() {
    if (!text_) return;
    std::string s = "Moves " + std::to_string(moves_);
    if (par_ > 0) s += "\nPar " + std::to_string(par_);
    if (level_ > 0)
        if (const int best = Best(level_); best > 0) s += "\nBest " + std::to_string(best);
    text_->text = s;
}

void MoveCounter::onFrame() {
    // Part of play: not in the editor, which has its own verdict.
    const bool wanted = game_ && !game_->IsInEditorMode();
    if (pill_->shown() != wanted) pill_->setShown(wanted);
}

}  // namespace tb::content
