// The free hint: a bulb in the HUD that shows the next optimal move as an arrow on the board.
#pragma once

#include <memory>
#include <optional>

#include "platform/event.h"
#include "platform/graphics.h"
#include "platform/scene.h"
#include "platform/tween.h"
#include "platform/ui.h"
#include "tools/board.h"

class Game;
class PlayerControl;

namespace tb::content {

class HintButton : public Component {
  public:
    // The player's setting: 0 takes the bulb off the HUD (a stored key of our own).
    static constexpr const char* kSettingKey = "hintButtonOn";
    static constexpr float kShowSeconds = 3.0f;
    static constexpr float kFadeSeconds = 0.35f;

    // Builds the bulb in the HUD and the arrow on the board; the component sits on
    // the bulb's holder.
    static HintButton& build(World& world, GameObject& hud, Game& game);

    // The tap: the next optimal move from where the block rests, shown as the arrow. None
    // (and nothing shown) while a move, fall or pass is under way or the hole is out of reach.
    std::optional<levels::Move> ShowHint();
    // The move the arrow shows now (none once it has begun to fade).
    std::optional<levels::Move> shownMove() const { return shown_; }
    bool arrowShown() const;

    bool isOn() const { return on_; }
    void SetOn(bool on);  // stored at once

    Event<char> HintShownEvent;  // the move's letter, for traces

    void onStart() override;
    void onFrame() override;

  private:
    void Fade();
    // The move the tutorial levels admit next (level 1 only rightward, level 2 its script).
    std::optional<levels::Move> TutorialMove() const;

    Game* game_ = nullptr;
    PlayerControl* block_ = nullptr;
    Button* button_ = nullptr;
    GameObject* arrow_ = nullptr;
    std::shared_ptr<Material> arrowMaterial_;
    std::optional<levels::Move> shown_;
    levels::BlockState shownFrom_;
    double shownAt_ = 0;
    bool on_ = true;
    TweenHandle fade_;
};

}  // namespace tb::content
