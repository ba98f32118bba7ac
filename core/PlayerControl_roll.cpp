// The block's rolls (a quarter turn about a bottom edge, with a bounce when it lands from
// lying) and wobbles (a refused move leans and comes back).
#include <cmath>

#include "core/PlayerControl.h"
#include "platform/tween.h"
#include "presentation/Accessibility.h"

using namespace tb;
using PlayerState = PlayerControl::PlayerState;
using Direction = PlayerControl::Direction;

namespace {

Vec3 MoveVector(Direction d) {
    switch (d) {
        case Direction::Right:
            return {1, 0, 0};
        case Direction::Left:
            return {-1, 0, 0};
        case Direction::Up:
            return {0, 0, 1};
        case Direction::Down:
            return {0, 0, -1};
    }
    return {};
}

// The axis whose positive turn tips the block toward the move.
Vec3 ForwardAxis(Direction d) {
    switch (d) {
        case Direction::Right:
            return {0, 0, -1};
        case Direction::Left:
            return {0, 0, 1};
        case Direction::Up:
            return {1, 0, 0};
        case Direction::Down:
            return {-1, 0, 0};
    }
    return {};
}

bool AlongX(Direction d) {
    return d == Direction::Right || d == Direction::Left;
}

// True when the block lies along the axis of the move.
bool LiesAlongMove(PlayerState s, Direction d) {
    return (s == PlayerState::LieLeftRight && AlongX(d)) ||
           (s == PlayerState::LieUpDown && !AlongX(d));
}

// A bottom edge as an offset from the centre: h ahead (or behind) along the move, v below.
Vec3 EdgeOffset(PlayerState s, Direction d, bool leading) {
    float h = 0.5f, v = 0.5f;
    if (s == PlayerState::Stand) {
        v = 1.0f;
    } else if (LiesAlongMove(s, d)) {
        h = 1.0f;
    }
    return MoveVector(d) * (leading ? h : -h) + Vec3(0, -v, 0);
}

PlayerState RollTarget(PlayerState from, Direction d) {
    if (from == PlayerState::Stand)
        return AlongX(d) ? PlayerState::LieLeftRight : PlayerState::LieUpDown;
    if (LiesAlongMove(from, d)) return PlayerState::Stand;
    return from;  // lying across the move: rolls sideways and stays lying
}

// Rotation matrix entries rounded to -1, 0, 1 give the nearest quarter-turn pose.
Quat SnapQuarterTurns(const Quat& q) {
    Vec3 cols[3] = {q * Vec3(1, 0, 0), q * Vec3(0, 1, 0), q * Vec3(0, 0, 1)};
    float m[3][3];
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r) m[r][c] = std::round(cols[c][r]);
    const float trace = m[0][0] + m[1][1] + m[2][2];
    Quat out;
    if (trace > 0) {
        float s = std::sqrt(trace + 1.0f) * 2;
        out = {0.25f * s, (m[2][1] - m[1][2]) / s, (m[0][2] - m[2][0]) / s,
               (m[1][0] - m[0][1]) / s};
    } else if (m[0][0] > m[1][1] && m[0][0] > m[2][2]) {
        float s = std::sqrt(1.0f + m[0][0] - m[1][1] - m[2][2]) * 2;
        out = {(m[2][1] - m[1][2]) / s, 0.25f * s, (m[0][1] + m[1][0]) / s,
               (m[0][2] + m[2][0]) / s};
    } else if (m[1][1] > m[2][2]) {
        float s = std::sqrt(1.0f + m[1][1] - m[0][0] - m[2][2]) * 2;
        out = {(m[0][2] - m[2][0]) / s, (m[0][1] + m[1][0]) / s, 0.25f * s,
               (m[1][2] + m[2][1]) / s};
    } else {
        float s = std::sqrt(1.0f + m[2][2] - m[0][0] - m[1][1]) * 2;
        out = {(m[1][0] - m[0][1]) / s, (m[0][2] + m[2][0]) / s, (m[1][2] + m[2][1]) / s,
               0.25f * s};
    }
    return out.normalized();
}

}  // namespace

int& PlayerControl::AngleOf(Direction d) {
    switch (d) {
        case Direction::Right:
            return turnRightAngle;
        case Direction::Left:
            return turnLeftAngle;
        case Direction::Up:
            return turnUpAngle;
        case Direction::Down:
            break;
    }
    return turnDownAngle;
}

Vec3& PlayerControl::PivotOf(Direction d) {
    switch (d) {
        case Direction::Right:
            return TurnRightPoivt;
        case Direction::Left:
            return TurnLeftPoivt;
        case Direction::Up:
            return TurnUpPoivt;
        case Direction::Down:
            break;
    }
    return TurnDownPoivt;
}

Sequence PlayerControl::TurningRight() {
    return Turning(Direction::Right);
}
Sequence PlayerControl::TurningLeft() {
    return Turning(Direction::Left);
}
Sequence PlayerControl::TurningUp() {
    return Turning(Direction::Up);
}
Sequence PlayerControl::TurningDown() {
    return Turning(Direction::Down);
}
Sequence PlayerControl::CanNotTurnRight() {
    return CanNotTurn(Direction::Right);
}
Sequence PlayerControl::CanNotTurnLeft() {
    return CanNotTurn(Direction::Left);
}
Sequence PlayerControl::CanNotTurnUp() {
    return CanNotTurn(Direction::Up);
}
Sequence PlayerControl::CanNotTurnDown() {
    return CanNotTurn(Direction::Down);
}

Sequence PlayerControl::Turning(Direction d) {
    const PlayerState from = currentPlayState;
    const PlayerState target = RollTarget(from, d);
    const Vec3 forward = ForwardAxis(d);
    const Vec3 reverse = -forward;
    int& angle = AngleOf(d);
    Vec3& pivot = PivotOf(d);

    // Start step, inside the swipe: the first move of a challenge level starts its clock. The
    // clock runs on the controller, which owns it and may stop it by name.
    if (LevelController* controller = game.get();
        isFirstTurn && controller && controller->IsChallengeLevel()) {
        controller->StartCountdown();
        isFirstTurn = false;
    }
    isTurning = true;
    ResetTurnState();
    MoveOutGround(d);

    auto finish = [&] {
        isTurning = false;
        angle = 0;
        currentPlayState = nextPlayState;
        ResetTurnState();
        SnapToLattice();
        LevelController* controller = game.get();
        if (controller && controller->CurrentLevelNumber() == 2) {
            // The scripted level 2 hands back its next swipe after each scripted roll.
            if (d == Direction::Right && from == PlayerState::Stand) {
                level2CanMove = true;
            } else if (d == Direction::Right && from == PlayerState::LieLeftRight) {
                level2CanMove = true;
                controller->ShowUpDownTips();
            } else if (d == Direction::Down &&
                       (from == PlayerState::Stand || from == PlayerState::LieUpDown)) {
                level2CanMove = true;
            }
        }
        CheckIfPassLevelOrEditorLevels();
    };

    while (isTurning && !isPlayerDie) {
        co_await wait(0.01);

        if (firstTurn) {
            if (angle <= 89) {
                if (!getCurrentVectorA) {
                    pivot = transform().position() + EdgeOffset(from, d, true);
                    getCurrentVectorA = true;
                }
                transform().rotateAround(pivot, forward, 10);
                angle += 10;
            } else {
                // The landing: is there still ground under the block?
                nextPlayState = target;
                if (PlayerDie()) co_return;
                if (from == PlayerState::Stand) {
                    PlayBigSound();
                } else if (target == PlayerState::Stand || d == Direction::Up) {
                    PlayLowSound();
                } else {
                    PlayMidSound();
                }
                if (from == PlayerState::Stand || from == PlayerState::NotSure) {
                    finish();
                    co_return;
                }
                firstTurn = false;
                secondTurn = true;
            }
        }
        if (secondTurn) {  // overshoot 6 degrees about the new leading edge
            if (angle <= 95) {
                if (!getCurrentVectorB) {
                    pivot = transform().position() + EdgeOffset(target, d, true);
                    getCurrentVectorB = true;
                }
                transform().rotateAround(pivot, forward, 3);
                angle += 3;
            } else {
                secondTurn = false;
                thirdTurn = true;
            }
        }
        if (thirdTurn) {  // and back
            if (angle >= 91) {
                transform().rotateAround(pivot, reverse, 1);
                angle -= 1;
            } else {
                thirdTurn = false;
                forthTurn = true;
            }
        }
        if (forthTurn) {  // tilt 3 degrees back about the trailing edge
            if (angle >= 88) {
                if (!getCurrentVectorC) {
                    pivot = transform().position() + EdgeOffset(target, d, false);
                    getCurrentVectorC = true;
                }
                transform().rotateAround(pivot, reverse, 1);
                angle -= 1;
            } else {
                forthTurn = false;
                fivthTurn = true;
            }
        }
        if (fivthTurn) {  // and settle
            if (angle <= 89) {
                transform().rotateAround(pivot, forward, 1);
                angle += 1;
            } else {
                finish();
                co_return;
            }
        }
    }
}

Sequence PlayerControl::CanNotTurn(Direction d) {
    const PlayerState from = currentPlayState;
    const Vec3 forward = ForwardAxis(d);
    const Vec3 reverse = -forward;
    int& angle = AngleOf(d);
    Vec3& pivot = PivotOf(d);
    const Vec3 startPosition = transform().localPosition();
    const Quat startRotation = transform().localRotation();
    auto backToStart = [&] {
        // The turns sum to zero; put the pose back exactly so no drift builds up.
        transform().setLocalPosition(startPosition);
        transform().setLocalRotation(startRotation);
        ResetTurnState();
        isTurning = false;
    };

    isTurning = true;
    ResetTurnState();
    PlaySound(warnSound, 1.0f);

    while (!CanTurn(d) && !isPlayerDie) {
        co_await wait(0.01);

        if (firstTurn) {  // lean 4 degrees toward the refused move
            if (angle <= 3) {
                if (!getCurrentVectorA) {
                    pivot = transform().position() + EdgeOffset(from, d, true);
                    getCurrentVectorA = true;
                }
                transform().rotateAround(pivot, forward, 2);
                angle += 2;
            } else {
                firstTurn = false;
                secondTurn = true;
            }
        }
        if (secondTurn) {  // and back
            if (angle >= 1) {
                transform().rotateAround(pivot, reverse, 2);
                angle -= 2;
            } else {
                secondTurn = false;
                thirdTurn = true;
            }
        }
        if (thirdTurn) {  // lean 2 degrees the other way about the trailing edge
            if (angle >= -1) {
                if (!getCurrentVectorB) {
                    pivot = transform().position() + EdgeOffset(from, d, false);
                    getCurrentVectorB = true;
                }
                transform().rotateAround(pivot, reverse, 1);
                angle -= 1;
            } else {
                thirdTurn = false;
                forthTurn = true;
            }
        }
        if (forthTurn) {  // and back
            if (angle <= -1) {
                transform().rotateAround(pivot, forward, 1);
                angle += 1;
            } else {
                backToStart();
                co_return;
            }
        }
    }
    // Cut short (the move became possible under it): stand still and take swipes again,
    // rather than leave the block tilted and locked.
    if (!isPlayerDie) backToStart();
}

void PlayerControl::SnapToLattice() {
    transform().setLocalPosition(roundTo(transform().localPosition(), 0.5f));
    transform().setLocalRotation(SnapQuarterTurns(transform().localRotation()));
}

void PlayerControl::PlayBigSound() {
    PlaySound(moveSound, 1.0f);
}
void PlayerControl::PlayMidSound() {
    PlaySound(moveSound, 1.0f);
}
void PlayerControl::PlayLowSound() {
    PlaySound(moveSound, 1.0f);
}

void PlayerControl::MoveOutGroundRight() {
    MoveOutGround(Direction::Right);
}
void PlayerControl::MoveOutGroundLeft() {
    MoveOutGround(Direction::Left);
}
void PlayerControl::MoveOutGroundUp() {
    MoveOutGround(Direction::Up);
}
void PlayerControl::MoveOutGroundDown() {
    MoveOutGround(Direction::Down);
}

void PlayerControl::MoveOutGround(Direction d) {
    // The surroundings drift against the move by moveDis per unit the centre travels.
    if (!OutGroundRoot || currentPlayState == PlayerState::NotSure) return;
    if (access::reducedMotion(world())) return;  // the surroundings stay put
    const float travel =
        currentPlayState == PlayerState::Stand || LiesAlongMove(currentPlayState, d) ? 1.5f : 1.0f;
    const float sign = (d == Direction::Right || d == Direction::Up) ? -1.0f : 1.0f;
    tween::moveLocalBy(*OutGroundRoot, AlongX(d) ? Axis::X : Axis::Z, sign * travel * moveDis,
                       0.5f);
}
