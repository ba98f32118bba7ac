// The daily puzzle's card on the home screen: the server's date, the day's level made off the
// frame once that date is known, "Play", the day's best and the streak of days solved.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/event.h"
#include "platform/scene.h"
#include "platform/sequence.h"
#include "platform/ui.h"
#include "tools/daily_level.h"

class Game;

namespace tb {
class MyDailyRewards;
}

namespace tb::content {

class MoveCounter;
class SharedLevel;

class DailyCard : public Component {
  public:
    // Keys of our own: the best of the day it was made on, and the streak with its last day.
    static constexpr const char* kBestKey = "dailyBest";
    static constexpr const char* kBestDateKey = "dailyBestDate";
    static constexpr const char* kStreakKey = "dailyStreak";
    static constexpr const char* kLastSolvedKey = "dailyLastSolved";

    enum class Stage { WaitingForDate, Making, Ready, NoLevel };

    static DailyCard& build(World& world, GameObject& hud, Game& game, MoveCounter& counter,
                            SharedLevel& shared);
    ~DailyCard() override;

    Stage stage() const { return stage_; }
    // The server's date the card is for ("YYYY-MM-DD"); empty while it waits.
    const std::string& date() const { return date_; }
    // Once Ready: the day's level and its code.
    const std::optional<levels::DailyLevel>& level() const { return level_; }
    std::string Code() const;
    // The stored best of the card's day (0: not solved that day) and the streak as of that day
    // (0 once a day was missed).
    int Best() const;
    int Streak() const;

    // For scripts and tests only (the game never waits): the making brought to its end now,
    // as if frames had gone on until then. True when the level is ready.
    bool FinishMaking();

    // "Play": the day's level on the board as a guest level; false while it is not ready.
    bool Play();

    // Where the day's level is made: a worker thread, or slices of frames where there is none
    // (the page without threads). Tests may choose either.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    bool makeOnWorker = false;
#else
    bool makeOnWorker = true;
#endif
    // The server time the card learns the date from; by default the ad manager's.
    MyDailyRewards* dateSource = nullptr;

    Event<const std::string&, const std::string&> ReadyEvent;   // date, code
    Event<const std::string&, const std::string&> PlayedEvent;  // date, code
    Event<const std::string&, int, int, int> PassedEvent;       // date, moves, best, streak

    void onFrame() override;

    class Job;

  private:
    std::optional<std::string> ServerDate() const;
    void StartMaking(const std::string& date);
    void TakeMade();
    void Place();
    Sequence Making(std::shared_ptr<Job> job);
    std::string OnDailyPass();
    void Show();

    Game* game_ = nullptr;
    // The HUD's tips the card steps aside for, found by name once.
    std::vector<GameObject*> tips_;
    MoveCounter* counter_ = nullptr;
    SharedLevel* shared_ = nullptr;
    GameObject* card_ = nullptr;
    Text* dateText_ = nullptr;
    Text* stateText_ = nullptr;
    Text* statsText_ = nullptr;
    GameObject* playBtn_ = nullptr;
    Stage stage_ = Stage::WaitingForDate;
    std::string date_;
    std::string playingDate_;  // the day of the level on the board
    std::optional<levels::DailyLevel> level_;
    std::shared_ptr<Job> job_;
    std::string shownKey_;  // what the card's texts were last drawn from
    Subscription loads_;
};

}  // namespace tb::content
