// What a finished roll leads to: the fall and restart, the pass and its launch, editor marks.
#include "core/CubeSet.h"
#include "core/PlayerControl.h"
#include "flow/shared/MyData.h"
#include "platform/haptics.h"
#include "platform/physics.h"
#include "platform/store.h"
#include "platform/tween.h"

using namespace tb;
using PlayerState = PlayerControl::PlayerState;

namespace {
// The support rays of an orientation, as offsets from the block's centre.
int SupportOffsets(PlayerState s, Vec3 out[2]) {
    switch (s) {
        case PlayerState::Stand:
            out[0] = {0, 0, 0};
            return 1;
        case PlayerState::LieLeftRight:
            out[0] = {-0.5f, 0, 0};
            out[1] = {0.5f, 0, 0};
            return 2;
        case PlayerState::LieUpDown:
            out[0] = {0, 0, 0.5f};
            out[1] = {0, 0, -0.5f};
            return 2;
        default:
            return 0;
    }
}

CubeSet* TileOf(GameObject* object) {
    for (GameObject* o = object; o; o = o->parent())
        if (auto* tile = o->getComponent<CubeSet>()) return tile;
    return nullptr;
}
}  // namespace

bool PlayerControl::PlayerDie() {
    if (isPlayerDie) {
        PlaySound(dieSound, 1.0f);
        world().haptics().pulse(HapticKind::HeavyImpact);
        return true;
    }
    Vec3 offsets[2];
    const int rays = SupportOffsets(nextPlayState, offsets);
    if (rays == 0) return false;
    // A standing block reaches 3 below the tile tops (the hole's slab), a lying one 1.5.
    const float reach = nextPlayState == PlayerState::Stand ? 4.0f : 2.0f;
    const Vec3 centre = transform().position();
    for (int i = 0; i < rays; ++i)
        if (GroundBelow(centre + offsets[i], reach)) return false;

    isPlayerDie = true;
    MyData::CanTouch = false;
    tween::moveTo(transform(), centre - Vec3(0, 30, 0), 2.0f)
        .setEase(Ease::OutQuad)
        .onComplete([this] { RestartGame(); });
    PlaySound(dieSound, 1.0f);
    // The fall is felt whatever the haptic switches say.
    world().haptics().pulse(HapticKind::HeavyImpact);
    return true;
}

void PlayerControl::RestartGame() {
    SetTrailShown(false);
    ResetTurnState();
    isPlayerDie = false;
    currentPlayState = PlayerState::Stand;
    nextPlayState = PlayerState::NotSure;
    MyData::CanTouch = true;
    isTurning = false;
    if (LevelController* controller = game.get()) controller->RestartLevel();
}

void PlayerControl::CheckIfPassLevelOrEditorLevels() {
    LevelController* controller = game.get();
    if (!controller || !controller->IsInEditorMode()) {
        CheckIfPassLevel();
        return;
    }
    // Editor: mark the tiles the block now lies or stands on.
    Vec3 offsets[2];
    const int rays = SupportOffsets(currentPlayState, offsets);
    const Vec3 centre = transform().position();
    for (int i = 0; i < rays; ++i) {
        GameObject* hit = nullptr;
        if (GroundBelow(centre + offsets[i], 2.0f, &hit))
            if (CubeSet* tile = TileOf(hit)) tile->SetID(1);
    }
}

void PlayerControl::CheckIfPassLevel() {
    // Lying across the hole is no pass.
    if (!canPassLevel || currentPlayState != PlayerState::Stand) return;
    LevelController* controller = game.get();
    // A challenge whose time ran out during the roll is lost: no pass on top of the loss.
    if (controller && !controller->MayPass()) return;
    MyData::isPassing = true;
    if (controller &&
        (controller->CurrentLevelNumber() == 1 || controller->CurrentLevelNumber() == 2))
        controller->HideTips();
    startSequence("MovingUp", MovingUp());
}

Sequence PlayerControl::MovingUp() {
    MyData::CanTouch = false;
    co_await wait(0.2);
    PlaySound(jumpSound, 0.4f);
    tween::rotateLocalBy(transform(), Vec3(0, 0, -360), 0.5f);
    tween::moveLocalBy(transform(), Axis::Y, 2.0f, 0.3f).onComplete([this] {
        // Back down onto the hole, then every tile turns over and the block launches.
        tween::moveLocalBy(transform(), Axis::Y, -2.0f, 0.3f).onComplete([this] {
            PlayLowSound();
            if (LevelController* controller = game.get()) controller->FlipingGrounds();
            SetTrailShown(true);
            tween::delayedCall(gameObject(), 0.5f, [this] { PlaySound(launchSound, 0.3f); });
            tween::moveLocalBy(transform(), Axis::Y, 30.0f, 1.0f).setDelay(0.5f).onComplete([this] {
                PassLevelEvent.invoke();
            });
        });
    });
}
