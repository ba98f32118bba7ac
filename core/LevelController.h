// What the block and the stars need of the controller of their scene: the main Game today, the
// gold-based controller in its own scene. The scene set-up hands it to them; it is a component,
// so they hold it as a weak reference.
#pragma once

#include "core/TypeId.h"
#include "platform/scene.h"

class LevelController : public tb::Component {
  public:
    // The level number the player is on; levels 1 and 2 teach the moves.
    virtual int CurrentLevelNumber() const = 0;
    // The level editor is on: no tutorial limits, and finished rolls mark tiles instead of
    // passing.
    virtual bool IsInEditorMode() const = 0;
    // A 20-second challenge level, whose first accepted move starts the countdown.
    virtual bool IsChallengeLevel() const = 0;
    // Starts the challenge countdown as a sequence of the controller's own, so the controller
    // can stop it by name.
    virtual void StartCountdown() = 0;

    // An accepted move: counted for the daily step task.
    virtual void CountStep() = 0;
    // Accepted moves give a selection tick (refused ones follow the shared flag instead).
    virtual bool MoveHapticsOn() const = 0;

    // The block fell and is back in its resting state: bring the level back (or move on).
    virtual void RestartLevel() = 0;
    // The block stands on the hole: may the pass begin? (Not on a challenge already lost.)
    virtual bool MayPass() const { return true; }
    // The pass has played out; the block's PassLevelEvent hands over to this.
    virtual void OnPassLevel() = 0;
    // In the pass, when the block has dropped back onto the hole: every tile turns over.
    virtual void FlipingGrounds() = 0;

    // The tutorial's tips: hidden at a pass of levels 1 and 2; on level 2 the up-down tip
    // takes over once the block stands again after its two right rolls.
    virtual void HideTips() = 0;
    virtual void ShowUpDownTips() = 0;

    // The box the player wears (skin and colour choice).
    virtual TypesID WornBoxType() const = 0;
    // A star of the board was collected.
    virtual void AddStar() = 0;
};
