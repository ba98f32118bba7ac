// Undo and restart in the HUD: a history of the block's rests in this attempt, tipped back
// one move at a time, and the start put back at once.
#include "content/aids/UndoRestart.h"

#include <cmath>

#include "content/SceneHelpers.h"
#include "content/aids/AidIcons.h"
#include "content/aids/BlockPose.h"
#include "content/aids/MoveCounter.h"
#include "core/PlayerControl.h"
#include "flow/Game.h"
#include "flow/shared/MyData.h"
#include "platform/tween.h"

namespace tb::content {

namespace {

using State = PlayerControl::PlayerState;

// How far a resting block reaches from its centre along x (or z) on the board.
float reach(int state, bool alongX) {
    if (state == static_cast<int>(State::LieLeftRight)) return alongX ? 1.0f : 0.5f;
    if (state == static_cast<int>(State::LieUpDown)) return alongX ? 0.5f : 1.0f;
    return 0.5f;
}

}  // namespace

UndoRestart& UndoRestart::build(World& world, GameObject& hud, Game& game, MoveCounter& counter) {
    auto& holder = element(world, "UndoRestartRoot", &hud, kBottomLeft, {110, 720}, {144, 304});
    auto& aids = holder.addComponent<UndoRestart>();
    aids.game_ = &game;
    aids.block_ = game.playerControl;
    aids.counter_ = &counter;
    Button& undo =
        iconButton(world, "UndoBtn", &holder, kCentre, {0, -80}, 144, kBlue, aidIcons().undo);
    Button& restart =
        iconButton(world, "RestartBtn", &holder, kCentre, {0, 80}, 144, kBlue, aidIcons().restart);
    undo.onClick.add([&aids] { aids.Undo(); }, &aids);
    restart.onClick.add([&aids] { aids.Restart(); }, &aids);
    aids.undoBtn_ = &undo.gameObject();
    aids.restartBtn_ = &restart.gameObject();

    // The rest before each counted move; a load starts the history afresh.
    aids.steps_ = game.StepCountedEvent.subscribe([&aids] {
        if (auto rest = aids.RestNow()) aids.history_.push_back(*rest);
    });
    aids.loads_ = game.LevelLoadedEvent.subscribe([&aids] { aids.history_.clear(); });
    return aids;
}

std::optional<UndoRestart::Rest> UndoRestart::RestNow() const {
    if (!block_ || !restingPose(*block_)) return std::nullopt;
    Rest r;
    r.position = block_->transform().localPosition();
    r.rotation = block_->transform().localRotation();
    r.state = static_cast<int>(block_->currentPlayState);
    return r;
}

bool UndoRestart::Available() const {
    // Not in the editor (it has its own play-test), not while the block passes.
    if (!game_ || !block_ || game_->IsInEditorMode()) return false;
    if (MyData::isPassing || block_->isSequenceRunning("MovingUp")) return false;
    return !tipping_;
}

bool UndoRestart::mayUndo() const {
    if (!Available() || history_.empty()) return false;
    // A fall may be undone while the block drops; otherwise it must rest.
    return block_->isPlayerDie || !blockBusy(*block_);
}

bool UndoRestart::mayRestart() const {
    return Available() && (block_->isPlayerDie || !blockBusy(*block_));
}

void UndoRestart::PutBack(const Rest& rest) {
    PlayerControl& b = *block_;
    for (const char* name : PlayerControl::kMoveSequences) b.stopSequence(name);
    tween::killAll(b.gameObject());  // a fall's drop, and with it the restart it would call
    b.transform().setLocalPosition(rest.position);
    b.transform().setLocalRotation(rest.rotation);
    b.ResetTurnState();
    b.currentPlayState = static_cast<State>(rest.state);
    b.nextPlayState = State::NotSure;
    b.isTurning = false;
    b.isPlayerDie = false;
    MyData::CanTouch = true;
}

bool UndoRestart::Undo() {
    if (!mayUndo()) return false;
    const Rest to = history_.back();
    history_.pop_back();
    game_->UncountStep();
    counter_->TakeBack();
    UsedEvent.invoke("undo");
    // Level 2's tutorial takes its four moves in order: one step of it back.
    if (game_->CurrentLevelNumber() == 2 && block_->level2Step > 1) --block_->level2Step;
    const std::optional<Rest> from = RestNow();
    // Which way the undone move went: from the rest before it to where the block is now.
    const Vec3 d = block_->transform().localPosition() - to.position;
    const bool alongX = std::fabs(d.x) >= std::fabs(d.z);
    const float forward = alongX ? (d.x > 0 ? 1.0f : -1.0f) : (d.z > 0 ? 1.0f : -1.0f);
    const Vec3 dir = alongX ? Vec3(forward, 0, 0) : Vec3(0, 0, forward);
    // The surroundings drifted against the move (by moveDis per unit the centre travelled);
    // the same drift the other way adds up with it to where they were.
    if (block_->OutGroundRoot) {
        const bool along = (to.state == static_cast<int>(State::LieLeftRight) && alongX) ||
                           (to.state == static_cast<int>(State::LieUpDown) && !alongX);
        const float travel = to.state == static_cast<int>(State::Stand) || along ? 1.5f : 1.0f;
        tween::moveLocalBy(*block_->OutGroundRoot, alongX ? Axis::X : Axis::Z,
                           forward * travel * block_->moveDis, 0.5f);
    }
    if (block_->isPlayerDie || !from) {
        // After a fall: back where it stood, at once.
        PutBack(to);
        return true;
    }
    // The roll backwards: about the edge between the two rests, a quarter turn.
    Vec3 pivot = to.position + dir * reach(to.state, alongX);
    pivot.y = 0.5f;  // the tiles' tops
    const Vec3 axis = alongX ? Vec3(0, 0, 1) : Vec3(1, 0, 0);
    // The sign that carries the earlier rest onto the later one; the way back turns against it.
    const Vec3 ahead = pivot + Quat::angleAxis(90, axis) * (to.position - pivot);
    const Vec3 off = ahead - from->position;
    const float turn = off.x * off.x + off.y * off.y + off.z * off.z < 0.01f ? 90.0f : -90.0f;
    tipping_ = true;
    block_->isTurning = true;
    startSequence("UndoTip", TipBack(*from, to, pivot, axis, -turn));
    return true;
}

Sequence UndoRestart::TipBack(Rest from, Rest to, Vec3 pivot, Vec3 axis, float degrees) {
    for (int k = 1; k < kTipFrames; ++k) {
        co_await nextFrame();
        const Quat q = Quat::angleAxis(degrees * static_cast<float>(k) / kTipFrames, axis);
        block_->transform().setLocalPosition(pivot + q * (from.position - pivot));
        block_->transform().setLocalRotation(q * from.rotation);
    }
    co_await nextFrame();
    PutBack(to);
    tipping_ = false;
}

bool UndoRestart::Restart() {
    if (!mayRestart()) return false;
    UsedEvent.invoke("restart");
    // The level put back as a fall's restart puts it, without the fall: the same board, the
    // block on the start. A reward level stays this level (its fall would move on).
    tween::killAll(block_->gameObject());
    block_->isPlayerDie = false;
    block_->isTurning = false;
    MyData::CanTouch = true;
    if (game_->CurrentLevelNumber() == 2) block_->level2Step = 1, block_->level2CanMove = true;
    game_->LoadLevel(game_->CurrentLevelNumber());
    return true;
}

void UndoRestart::onFrame() {
    // Shown all through play (a tap during a pass does nothing), not in the editor.
    const bool wanted = game_ && !game_->IsInEditorMode();
    if (undoBtn_->shown() != wanted) undoBtn_->setShown(wanted);
    if (restartBtn_->shown() != wanted) restartBtn_->setShown(wanted);
}

}  // namespace tb::content
