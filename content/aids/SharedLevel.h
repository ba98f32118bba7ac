// A level shared by a code: checked, played outside the player's progress, its own small pass
// panel with the way back; a refused code is told in a notice and changes nothing.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/event.h"
#include "platform/scene.h"
#include "platform/tween.h"
#include "platform/ui.h"
#include "tools/board.h"

class Game;

namespace tb::content {

class MoveCounter;

class SharedLevel : public Component {
  public:
    static constexpr float kNoticeSeconds = 3.0f;

    static SharedLevel& build(World& world, GameObject& canvas, Game& game, MoveCounter& counter);

    // Plays the code's level; false and the reason in the notice when it is refused.
    bool PlayCode(std::string_view code);
    // Replays a passed level of the list (the level map's tap): the same guest play, with the
    // level's number kept for its best.
    bool Replay(int level);
    int replayLevel() const { return replayLevel_; }
    // Plays the day's level (the daily card's "Play"): the same guest play, titled by the day;
    // at its pass `onPass` keeps the day's best and streak and gives the panel's line of them.
    bool PlayDaily(const levels::Board& board, std::string title,
                   std::function<std::string()> onPass);
    bool playingDaily() const { return playing() && onDailyPass_ != nullptr; }
    // Back to the player's own level (the pass panel's button).
    void BackToOwnLevel();
    bool playing() const;
    const std::string& refusal() const { return refusal_; }

    Event<const std::string&, const std::string&> PlayedEvent;  // code, refusal (empty: taken)

  private:
    void OnGuestPass();
    void OnLoaded();

    Game* game_ = nullptr;
    MoveCounter* counter_ = nullptr;
    GameObject* panel_ = nullptr;
    Text* title_ = nullptr;
    Text* result_ = nullptr;
    Text* backText_ = nullptr;
    Text* extra_ = nullptr;  // the daily's best and streak
    std::string dailyTitle_;
    std::function<std::string()> onDailyPass_;
    GameObject* notice_ = nullptr;
    Text* noticeText_ = nullptr;
    TweenHandle noticeHide_;
    std::string refusal_;
    int replayLevel_ = 0;
    Subscription passes_, loads_;
};

}  // namespace tb::content
