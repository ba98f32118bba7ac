// The free hint's bulb and arrow: the solver's first move from the block's resting pose.
#include "content/aids/HintButton.h"

#include "content/MainSceneParts.h"
#include "content/SceneHelpers.h"
#include "content/aids/BlockPose.h"
#include "content/panels/HomePanels.h"
#include "core/PlayerControl.h"
#include "flow/Game.h"
#include "flow/shared/MyData.h"
#include "platform/store.h"
#include "tools/solver.h"

namespace tb::content {

namespace {

// Board space: +x is right on screen, +z is up (toward row 0).
Vec3 directionOf(levels::Move move) {
    switch (move) {
        case levels::Move::Right:
            return {1, 0, 0};
        case levels::Move::Left:
            return {-1, 0, 0};
        case levels::Move::Up:
            return {0, 0, 1};
        case levels::Move::Down:
            return {0, 0, -1};
    }
    return {};
}

// The centre of the cells under the block and how far its footprint reaches along `dir`.
Vec3 footprintCentre(const levels::BlockState& s) {
    Vec3 c{static_cast<float>(s.column) - 2.5f, 0, 4.0f - static_cast<float>(s.row)};
    if (s.orientation == levels::Orientation::LieLeftRight) c.x += 0.5f;
    if (s.orientation == levels::Orientation::LieUpDown) c.z -= 0.5f;
    return c;
}
float reachAlong(const levels::BlockState& s, levels::Move move) {
    const bool alongX = move == levels::Move::Right || move == levels::Move::Left;
    if (s.orientation == levels::Orientation::LieLeftRight && alongX) return 1.0f;
    if (s.orientation == levels::Orientation::LieUpDown && !alongX) return 1.0f;
    return 0.5f;
}

}  // namespace

HintButton& HintButton::build(World& world, GameObject& hud, Game& game) {
    // The component stays on a holder that is always shown, so it can hide and show the bulb.
    auto& holder = element(world, "HintRoot", &hud, kBottomRight, {-110, 640}, {144, 144});
    Button& bulb = iconButton(world, "HintBulbBtn", &holder, kCentre, {0, 0}, 144,
                              Color(1.0f, 0.72f, 0.2f), homeIcons().bulb);
    auto& hint = holder.addComponent<HintButton>();
    hint.game_ = &game;
    hint.block_ = game.playerControl;
    hint.button_ = &bulb;
    bulb.onClick.add([&hint] { hint.ShowHint(); }, &hint);

    // The arrow lies on the board, a shaft and a two-stroke head along its local +x, turned
    // to the move. Its own material: the block's colour, faded out by itself.
    GameObject* board = game.playerControl ? game.playerControl->gameObject().parent() : nullptr;
    hint.arrowMaterial_ = makeMaterial("hint_arrow", Color(1, 1, 1, 0.95f));
    hint.arrowMaterial_->unlit = true;
    hint.arrowMaterial_->transparent = true;
    auto& arrow = world.createObject("HintArrow", board);
    addBox(world, "Shaft", &arrow, {-0.15f, 0, 0}, {0.75f, 0.06f, 0.22f}, hint.arrowMaterial_);
    for (float side : {1.0f, -1.0f}) {
        auto& head = addBox(world, side > 0 ? "HeadA" : "HeadB", &arrow, {0.2f, 0, side * 0.12f},
                            {0.4f, 0.06f, 0.16f}, hint.arrowMaterial_);
        head.transform().setLocalRotation(Quat::angleAxis(side * 42.0f, {0, 1, 0}));
    }
    arrow.hide();
    hint.arrow_ = &arrow;
    return hint;
}

void HintButton::onStart() {
    on_ = world().store().getInt(kSettingKey, 1) != 0;
}

void HintButton::SetOn(bool on) {
    on_ = on;
    world().store().setInt(kSettingKey, on ? 1 : 0);
    if (!on) Fade();
}

bool HintButton::arrowShown() const {
    return arrow_ && arrow_->shown();
}

std::optional<levels::Move> HintButton::TutorialMove() const {
    if (!game_ || game_->IsInEditorMode() || !block_) return std::nullopt;
    const int level = game_->CurrentLevelNumber();
    if (level == 1) return levels::Move::Right;
    if (level == 2 && block_->level2Step >= 1 && block_->level2Step <= 4)
        return block_->level2Step <= 2 ? levels::Move::Right : levels::Move::Down;
    return std::nullopt;
}

std::optional<levels::Move> HintButton::ShowHint() {
    if (!on_ || !game_ || !block_ || blockBusy(*block_)) return std::nullopt;
    const std::optional<levels::Board> board = boardOnScreen(*game_);
    const std::optional<levels::BlockState> pose = restingPose(*block_);
    if (!board || !pose) return std::nullopt;
    std::optional<levels::Move> move = TutorialMove();
    if (!move) move = levels::hint(*board, *pose);
    if (!move) return std::nullopt;

    fade_.kill();
    Color colour = MyData::PlayerColor;
    if (colour.a <= 0) colour = Color(1, 1, 1);
    colour.a = 0.95f;
    arrowMaterial_->color = colour;
    const Vec3 dir = directionOf(*move);
    const float reach = reachAlong(*pose, *move);
    // Just beyond the block's edge and a little above the tiles, so it reads on empty space too.
    arrow_->transform().setLocalPosition(footprintCentre(*pose) + dir * (reach + 0.55f) +
                                         Vec3(0, 0.56f, 0));
    float turn = 0;
    if (*move == levels::Move::Left) turn = 180;
    if (*move == levels::Move::Up) turn = -90;
    if (*move == levels::Move::Down) turn = 90;
    arrow_->transform().setLocalRotation(Quat::angleAxis(turn, {0, 1, 0}));
    arrow_->show();
    shown_ = move;
    shownFrom_ = *pose;
    shownAt_ = world().time();
    HintShownEvent.invoke(levels::letterOf(*move));
    return move;
}

void HintButton::Fade() {
    shown_.reset();
    if (!arrowShown() || fade_.alive()) return;
    Color clear = arrowMaterial_->color;
    clear.a = 0;
    fade_ = tween::colorTo(*arrowMaterial_, *arrow_, clear, kFadeSeconds);
    fade_.onComplete([this] { arrow_->hide(); });
}

void HintButton::onFrame() {
    // The bulb is for play: not in the editor (it has its own), not when switched off.
    const bool wanted = on_ && game_ && !game_->IsInEditorMode();
    if (button_->gameObject().shown() != wanted) button_->gameObject().setShown(wanted);
    if (!shown_) return;
    // Gone with the move it shows (or any other), with a fall or a new level, or after a while.
    const std::optional<levels::BlockState> pose = restingPose(*block_);
    if (block_->isTurning || block_->isPlayerDie || !pose || !(*pose == shownFrom_) ||
        world().time() - shownAt_ >= kShowSeconds)
        Fade();
}

}  // namespace tb::content
