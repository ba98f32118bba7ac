// The block: orientation, swipes to move attempts, the move rules, rolls, wobbles, pass, fall
// and skins.
#pragma once

#include <memory>
#include <vector>

#include "core/LevelController.h"
#include "platform/audio.h"
#include "platform/event.h"
#include "platform/graphics.h"
#include "platform/math.h"
#include "platform/scene.h"
#include "platform/sequence.h"

class PassLevelTrigger;

class PlayerControl : public tb::Component {
  public:
    enum class PlayerState : int { NotSure = 0, Stand = 1, LieLeftRight = 2, LieUpDown = 3 };

    // Skins, children of the block; exactly one is shown.
    tb::GameObject* DefaultTypeObj = nullptr;
    tb::GameObject* SciBoxTypeObj = nullptr;
    tb::GameObject* SpeakerBoxTypeObj = nullptr;
    tb::GameObject* ColorBoxTypeObj = nullptr;
    tb::GameObject* IronBoxTypeObj = nullptr;
    tb::GameObject* MoneyBoxTypeObj = nullptr;
    tb::GameObject* StoneBoxTypeObj = nullptr;
    tb::GameObject* WoodBoxTypeObj = nullptr;
    tb::GameObject* GrassBoxTypeObj = nullptr;
    tb::Ref<LevelController> game;       // the controller of the block's scene, set by the scene
    tb::Trail* trailRenderer = nullptr;  // taken from the block at creation
    tb::Transform* OutGroundRoot = nullptr;
    PassLevelTrigger* passLevelTrigger = nullptr;
    std::shared_ptr<tb::Material> passLevelTriggerMaterial;  // taken at creation
    // The hole marker's picture with a dark outline, worn instead of its own where the block's
    // colour does not part the marker from the tiles for every kind of colour vision.
    std::shared_ptr<tb::Texture> holeOutlinedTexture;
    bool alwaysOutlineHole = false;  // the high-contrast option: whatever the colour
    bool isPlayerDie = false;
    tb::Event<> PassLevelEvent;  // raised once per pass, when the launch has played out
    tb::Color SciBoxColor1, SciBoxColor2;
    tb::Color SpeakerBoxColor1, SpeakerBoxColor2;
    tb::Color ColorBoxColor1, ColorBoxColor2, ColorBoxColor3, ColorBoxColor4, ColorBoxColor5;
    tb::Color IronBoxColor1, IronBoxColor2;
    tb::Color MoneyBoxColor;
    tb::Color StoneBoxColor;
    tb::Color WoodBoxColor1, WoodBoxColor2;
    tb::Color GrassBoxColor1, GrassBoxColor2;
    PlayerState currentPlayState = PlayerState::Stand;
    PlayerState nextPlayState = PlayerState::NotSure;
    tb::Vec3 TurnRightPoivt, TurnLeftPoivt, TurnUpPoivt, TurnDownPoivt;
    int turnRightAngle = 0, turnLeftAngle = 0, turnUpAngle = 0, turnDownAngle = 0;
    bool isTurning = false;
    bool isFirstTurn = true;
    bool canPassLevel = false;
    bool firstTurn = true, secondTurn = false, thirdTurn = false, forthTurn = false,
         fivthTurn = false;
    bool getCurrentVectorA = false, getCurrentVectorB = false, getCurrentVectorC = false;
    std::vector<std::shared_ptr<tb::Material>> playerMaterials;
    float colorH = 0, colorS = 0, colorV = 0;
    std::shared_ptr<tb::AudioClip> jumpSound, launchSound, dieSound, moveSound, warnSound;
    static inline PlayerControl* instance = nullptr;

    // The sequences of a roll and of a wobble, by direction (right, left, up, down), and every
    // sequence a move runs under: those eight and the pass's rise.
    static constexpr const char* kRollSequences[4] = {"TurningRight", "TurningLeft", "TurningUp",
                                                      "TurningDown"};
    static constexpr const char* kWobbleSequences[4] = {"CanNotTurnRight", "CanNotTurnLeft",
                                                        "CanNotTurnUp", "CanNotTurnDown"};
    static constexpr const char* kMoveSequences[9] = {
        kRollSequences[0],   kRollSequences[1],   kRollSequences[2],
        kRollSequences[3],   kWobbleSequences[0], kWobbleSequences[1],
        kWobbleSequences[2], kWobbleSequences[3], "MovingUp"};

    // The block takes a swipe: it rests and the game lets touches through.
    bool TakesInput() const;
    int level2Step = 1;
    bool level2CanMove = true;
    float moveDis = 0.2f;

    // Lifecycle.
    void onCreate() override;
    void onShow() override;
    void onDestroy() override;
    void onPhysicsStep() override;
    void onTriggerBegin(tb::GameObject& other) override;
    void onTriggerEnd(tb::GameObject& other) override;

    // State and placement.
    void ResetTurnState();
    void SettingDefaultState();
    void SettingPlayerPosAndState(tb::Vec3 pos);

    // Move attempts and rules.
    void TryTurnRight();
    void TryTurnLeft();
    void TryTurnUp();
    void TryTurnDown();
    bool CanTurnRight();
    bool CanTurnLeft();
    bool CanTurnUp();
    bool CanTurnDown();
    bool StandCanTurnRight();
    bool StandCanTurnLeft();
    bool StandCanTurnUp();
    bool StandCanTurnDown();
    bool LieUpDownCanTurnRight();
    bool LieUpDownCanTurnLeft();
    bool LieLeftRightCanTurnUp();
    bool LieLeftRightCanTurnDown();

    // Rolls and wobbles (sequences started by their own names).
    tb::Sequence TurningRight();
    tb::Sequence TurningLeft();
    tb::Sequence TurningUp();
    tb::Sequence TurningDown();
    tb::Sequence CanNotTurnRight();
    tb::Sequence CanNotTurnLeft();
    tb::Sequence CanNotTurnUp();
    tb::Sequence CanNotTurnDown();
    void PlayBigSound();
    void PlayMidSound();
    void PlayLowSound();
    void MoveOutGroundRight();
    void MoveOutGroundLeft();
    void MoveOutGroundUp();
    void MoveOutGroundDown();

    // Pass, fall and restart.
    bool PlayerDie();
    void RestartGame();
    void CheckIfPassLevelOrEditorLevels();
    void CheckIfPassLevel();
    tb::Sequence MovingUp();

    // Skins and colours.
    void UpdatePlayerType();

    // The four move directions, in the order of the swipe codes' meaning.
    enum class Direction { Right, Left, Up, Down };

  private:
    std::shared_ptr<tb::Texture> holePlainTexture_;  // the marker's own picture, kept for the swap
    // One move attempt in a direction (the four TryTurn* share it).
    void TryTurn(Direction d);
    bool CanTurn(Direction d);
    tb::Sequence Turning(Direction d);
    tb::Sequence CanNotTurn(Direction d);
    void MoveOutGround(Direction d);
    int& AngleOf(Direction d);
    tb::Vec3& PivotOf(Direction d);
    // Two rays down of length 2 from the block's centre plus each offset: equal hits allow.
    bool TwoCellTest(tb::Vec3 offsetA, tb::Vec3 offsetB);
    bool GroundBelow(tb::Vec3 origin, float reach, tb::GameObject** hitObject = nullptr);
    // Puts the block exactly on its lattice pose after a roll.
    void SnapToLattice();
    void PlaySound(const std::shared_ptr<tb::AudioClip>& clip, float vol);
    void SetTrailShown(bool shown);
    // The colour choice of a box type, applied to the shared colour, hole marker and skin.
    void ApplyTypeColor(int type);
    tb::Color ChooseTypeColor(int type);
    void TakePlayerMaterials();
};
