// The block's state, placement, swipe input and move rules.
#include "core/PlayerControl.h"

#include "core/OwnMaterial.h"
#include "core/PassLevelTrigger.h"
#include "flow/shared/MyData.h"
#include "platform/gestures.h"
#include "platform/haptics.h"
#include "platform/physics.h"
#include "platform/store.h"
#include "platform/tween.h"
#include "presentation/SoundManager.h"

using namespace tb;

// This is narrower than the gate in onPhysicsStep, which tests only CanTouch; a swipe during a
// roll passes that gate and is dropped by the isTurning test in TryTurn.
bool PlayerControl::TakesInput() const {
    return !isTurning && MyData::CanTouch;
}

void PlayerControl::onCreate() {
    // The first block created keeps the slot, and onDestroy clears it only for its holder, so
    // destroying another block leaves the pointer valid.
    if (!instance) instance = this;
    if (auto* trail = gameObject().getComponentInChildren<Trail>(true)) trailRenderer = trail;
    SetTrailShown(false);
    if (passLevelTrigger)
        passLevelTriggerMaterial = TakeOwnMaterial(
            passLevelTrigger->gameObject().getComponentInChildren<MeshRenderer>(true));
}

void PlayerControl::onShow() {
    ResetTurnState();
    SettingDefaultState();
    UpdatePlayerType();
}

void PlayerControl::onDestroy() {
    if (instance == this) instance = nullptr;
}

// Rewinds the phase machine that Turning and CanNotTurn share: phase one active, pivots not yet
// taken, angles at zero. Both sequences hold references to an angle field, so this also zeroes
// their running count. isTurning and currentPlayState stay as they are, because Turning calls this
// right after raising isTurning and still needs the orientation.
void PlayerControl::ResetTurnState() {
    getCurrentVectorA = getCurrentVectorB = getCurrentVectorC = false;
    firstTurn = true;
    secondTurn = thirdTurn = forthTurn = fivthTurn = false;
    turnRightAngle = turnLeftAngle = turnUpAngle = turnDownAngle = 0;
}

void PlayerControl::SettingDefaultState() {
    TakePlayerMaterials();
    if (OutGroundRoot) OutGroundRoot->setLocalPosition(Vec3::zero());
    getCurrentVectorA = getCurrentVectorB = getCurrentVectorC = false;
    turnRightAngle = turnLeftAngle = turnUpAngle = turnDownAngle = 0;
    firstTurn = true;
    secondTurn = thirdTurn = forthTurn = fivthTurn = false;
    currentPlayState = PlayerState::Stand;
    // With NotSure, SupportOffsets yields no rays, so PlayerDie cannot report a fall until a roll
    // has set its landing state.
    nextPlayState = PlayerState::NotSure;
    SetTrailShown(false);
    isPlayerDie = false;
    MyData::isPassing = false;
    // Reopens input after a pass or a fall, both of which set CanTouch to false.
    MyData::CanTouch = true;
    // Only these three boxes take a new colour every level; the others keep theirs.
    LevelController* controller = game.get();
    int type = controller ? static_cast<int>(controller->WornBoxType()) : 0;
    if (type == static_cast<int>(TypesID::Default) || type == static_cast<int>(TypesID::SciBox) ||
        type == static_cast<int>(TypesID::SpeakerBox))
        ApplyTypeColor(type);
}

void PlayerControl::SettingPlayerPosAndState(Vec3 pos) {
    // A roll, wobble, fall or pass of the previous board must not carry on into this one.
    for (const char* name : kMoveSequences) stopSequence(name);
    // The fall and the launch run as tweens, outside the sequences stopped above. Left alive,
    // their completions could call RestartGame or raise PassLevelEvent on the new board.
    tween::killAll(gameObject());
    // A stopped roll never reaches its finish step, which normally lowers this flag; left up, it
    // would make TryTurn ignore every swipe.
    isTurning = false;

    // The unrotated pose is the standing one and has to agree with the Stand state that
    // SettingDefaultState sets below, since the move rules read the state and not the rotation.
    transform().setRotation(Quat::identity());
    transform().setPosition(pos);
    UpdatePlayerType();
    SettingDefaultState();
}

void PlayerControl::onPhysicsStep() {
    if (!MyData::CanTouch) return;
    auto& gestures = world().gestures();
    if (!gestures.hasGesture()) return;
    const SwipeDirection swipe = gestures.swipeDirection();
    LevelController* controller = game.get();
    // Without a controller the level counts as 0, which skips both tutorial branches and leaves
    // all four directions open.
    const int level = controller ? controller->CurrentLevelNumber() : 0;
    const bool editor = controller && controller->IsInEditorMode();

    if (!editor && level == 1) {
        if (swipe == SwipeDirection::Right) TryTurnRight();
        return;
    }
    if (!editor && level == 2) {
        // The scripted level: right, right, down, down, each handed back by its finished roll.
        if (level2Step < 1 || level2Step > 4 || !level2CanMove) return;
        // Steps 1 and 2 roll right (stand to lying, then lying to stand), steps 3 and 4 do the
        // same downward. After the fourth the step is 5, and the range test above ignores further
        // swipes.
        if (level2Step <= 2 && swipe == SwipeDirection::Right) {
            // Lowered before the roll starts, because the roll's finish step raises it again;
            // lowering it afterwards could overwrite that hand-back.
            level2CanMove = false;
            TryTurnRight();
            ++level2Step;
        } else if (level2Step >= 3 && swipe == SwipeDirection::Down) {
            level2CanMove = false;
            TryTurnDown();
            ++level2Step;
        }
        return;
    }
    switch (swipe) {
        case SwipeDirection::Right:
            TryTurnRight();
            break;
        case SwipeDirection::Left:
            TryTurnLeft();
            break;
        case SwipeDirection::Up:
            TryTurnUp();
            break;
        case SwipeDirection::Down:
            TryTurnDown();
            break;
        default:
            break;
    }
}

// Only records that the block touches the hole marker, which is also true while lying across it.
// CheckIfPassLevel reads the flag after a roll and adds the test for standing.
void PlayerControl::onTriggerBegin(GameObject& other) {
    if (other.name() == "PassLevel") canPassLevel = true;
}

void PlayerControl::onTriggerEnd(GameObject& other) {
    if (other.name() == "PassLevel") canPassLevel = false;
}

void PlayerControl::TryTurnRight() {
    TryTurn(Direction::Right);
}
void PlayerControl::TryTurnLeft() {
    TryTurn(Direction::Left);
}
void PlayerControl::TryTurnUp() {
    TryTurn(Direction::Up);
}
void PlayerControl::TryTurnDown() {
    TryTurn(Direction::Down);
}

// Each attempt ends in a roll or a wobble. Both raise isTurning before their first wait, so a
// swipe that is still held cannot start a second one. Only accepted moves are counted as steps.
void PlayerControl::TryTurn(Direction d) {
    if (isTurning) return;
    if (CanTurn(d)) {
        if (LevelController* controller = game.get()) {
            controller->CountStep();
            if (controller->MoveHapticsOn()) world().haptics().pulse(HapticKind::Selection);
        }
        switch (d) {
            case Direction::Right:
                // These names must match the entries of kMoveSequences, by which
                // SettingPlayerPosAndState stops a move still under way.
                startSequence("TurningRight", TurningRight());
                break;
            case Direction::Left:
                startSequence("TurningLeft", TurningLeft());
                break;
            case Direction::Up:
                startSequence("TurningUp", TurningUp());
                break;
            case Direction::Down:
                startSequence("TurningDown", TurningDown());
                break;
        }
    } else {
        if (MyData::CanHaptic == 1) world().haptics().pulse(HapticKind::Warning);
        switch (d) {
            case Direction::Right:
                startSequence("CanNotTurnRight", CanNotTurnRight());
                break;
            case Direction::Left:
                startSequence("CanNotTurnLeft", CanNotTurnLeft());
                break;
            case Direction::Up:
                startSequence("CanNotTurnUp", CanNotTurnUp());
                break;
            case Direction::Down:
                startSequence("CanNotTurnDown", CanNotTurnDown());
                break;
        }
    }
}

// CanNotTurn polls this on every pass of its loop and ends the wobble as soon as it turns true, so
// the check must stay free of side effects.
bool PlayerControl::CanTurn(Direction d) {
    switch (d) {
        case Direction::Right:
            return CanTurnRight();
        case Direction::Left:
            return CanTurnLeft();
        case Direction::Up:
            return CanTurnUp();
        case Direction::Down:
            return CanTurnDown();
    }
    return false;
}

// A move whose landing is a single cell (standing up, or rolling along a lying block's
// length) is never refused; only two-cell landings are tested.
bool PlayerControl::CanTurnRight() {
    switch (currentPlayState) {
        case PlayerState::Stand:
            return StandCanTurnRight();
        // Lying over x = 0 and 1 with its centre at 0.5, the block stands up on x = 2. That single
        // cell may be empty: the roll still runs, and PlayerDie then starts the fall.
        case PlayerState::LieLeftRight:
            return true;
        case PlayerState::LieUpDown:
            return LieUpDownCanTurnRight();
        default:
            // NotSure gives no landing cells to test, so the move is refused.
            return false;
    }
}

bool PlayerControl::CanTurnLeft() {
    switch (currentPlayState) {
        case PlayerState::Stand:
            return StandCanTurnLeft();
        case PlayerState::LieLeftRight:
            return true;
        case PlayerState::LieUpDown:
            return LieUpDownCanTurnLeft();
        default:
            return false;
    }
}

bool PlayerControl::CanTurnUp() {
    switch (currentPlayState) {
        case PlayerState::Stand:
            return StandCanTurnUp();
        case PlayerState::LieLeftRight:
            return LieLeftRightCanTurnUp();
        case PlayerState::LieUpDown:
            return true;
        default:
            return false;
    }
}

bool PlayerControl::CanTurnDown() {
    switch (currentPlayState) {
        case PlayerState::Stand:
            return StandCanTurnDown();
        case PlayerState::LieLeftRight:
            return LieLeftRightCanTurnDown();
        case PlayerState::LieUpDown:
            return true;
        default:
            return false;
    }
}

// From standing at x = 0 the roll lays the block over x = 1 and 2, hence offsets of one and two
// cells.
bool PlayerControl::StandCanTurnRight() {
    return TwoCellTest({1, 0, 0}, {2, 0, 0});
}
bool PlayerControl::StandCanTurnLeft() {
    return TwoCellTest({-1, 0, 0}, {-2, 0, 0});
}
bool PlayerControl::StandCanTurnUp() {
    return TwoCellTest({0, 0, 1}, {0, 0, 2});
}
bool PlayerControl::StandCanTurnDown() {
    return TwoCellTest({0, 0, -1}, {0, 0, -2});
}
bool PlayerControl::LieUpDownCanTurnRight() {
    return TwoCellTest({1, 0, 0.5f}, {1, 0, -0.5f});
}
bool PlayerControl::LieUpDownCanTurnLeft() {
    return TwoCellTest({-1, 0, 0.5f}, {-1, 0, -0.5f});
}
bool PlayerControl::LieLeftRightCanTurnUp() {
    return TwoCellTest({0.5f, 0, 1}, {-0.5f, 0, 1});
}
bool PlayerControl::LieLeftRightCanTurnDown() {
    return TwoCellTest({0.5f, 0, -1}, {-0.5f, 0, -1});
}

// With ground ending at x = 1, a block standing at x = 0 gets one hit and one miss and is refused.
// With ground ending at x = 0 both rays miss, the results are equal, and the block may roll off
// and fall.
bool PlayerControl::TwoCellTest(Vec3 offsetA, Vec3 offsetB) {
    // Legal when both landing cells have ground or neither has: never half over the edge.
    const Vec3 p = transform().position();
    return GroundBelow(p + offsetA, 2.0f) == GroundBelow(p + offsetB, 2.0f);
}

bool PlayerControl::GroundBelow(Vec3 origin, float reach, GameObject** hitObject) {
    auto hit =
        world().physics().raycast(origin, Vec3::down(), reach, Physics::layerMask({"Ground"}));
    // Written on a miss too, so a caller never keeps an object from an earlier ray.
    if (hitObject) *hitObject = hit ? hit->object : nullptr;
    return hit.has_value();
}

void PlayerControl::PlaySound(const std::shared_ptr<AudioClip>& clip, float vol) {
    if (SoundManager::instance) SoundManager::instance->Play2DSound(clip, vol, 0.0f);
}

void PlayerControl::SetTrailShown(bool shown) {
    if (!trailRenderer) return;
    trailRenderer->emitting = shown;
    // Stopping emission alone would leave the points already laid; clearing them keeps the streak
    // of a launch from following the block to its next place.
    if (!shown) trailRenderer->clearPoints();
}
