// The daily card: waits for the server's date, makes the day's level on a worker (or in slices
// of frames), plays it through the shared level's guest play, and keeps its best and streak.
#include "content/aids/DailyCard.h"

#include <algorithm>
#include <cstdio>

#include "content/SceneHelpers.h"
#include "content/aids/MoveCounter.h"
#include "content/aids/SharedLevel.h"
#include "flow/Game.h"
#include "flow/shared/MyData.h"
#include "platform/stepped_job.h"
#include "platform/store.h"
#include "services/Ads.h"
#include "time/DateTime.h"
#include "time/MyDailyRewards.h"
#include "tools/level_code.h"

namespace tb::content {

namespace {

struct Day {
    int year = 0, month = 0, day = 0;
};

std::optional<Day> dayOf(const std::string& key) {
    Day d;
    char tail = 0;
    if (key.size() != 10 ||
        std::sscanf(key.c_str(), "%4d-%2d-%2d%c", &d.year, &d.month, &d.day, &tail) != 3)
        return std::nullopt;
    if (!DateTime::fromCivil(d.year, d.month, d.day)) return std::nullopt;
    return d;
}

// Days since 0001-01-01: consecutive calendar days differ by one, across months and years.
std::optional<long long> dayNumber(const std::string& key) {
    const auto d = dayOf(key);
    if (!d) return std::nullopt;
    return DateTime::fromCivil(d->year, d->month, d->day)->ticks() / DateTime::kTicksPerDay;
}

std::string keyOf(int year, int month, int day) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, day);
    return text;
}

std::string shownDate(const std::string& key) {
    static constexpr const char* kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const auto d = dayOf(key);
    if (!d) return key;
    return std::to_string(d->day) + " " + kMonths[d->month - 1] + " " + std::to_string(d->year);
}

const char* const kDot = "  \xC2\xB7  ";

}  // namespace

// The day's level made away from the frame (tb::SteppedJob): on a worker thread, or a little at
// a time in the frames' own time. Dropping it stops the worker within a few boards.
class DailyCard::Job {
  public:
    Job(const Day& d, bool onWorker)
        : maker_(d.year, d.month, d.day),
          work_([this](int boards) { return maker_.work(boards); }, onWorker && !maker_.done(), 32,
                1) {}

    // Asked once a frame: true once the level is made.
    bool poll() { return work_.poll(); }
    // Waits for the worker, or makes the rest at once.
    void finish() { work_.finish(); }
    // Once poll() has said so.
    const std::optional<levels::DailyLevel>& result() const { return maker_.result(); }

  private:
    levels::DailyLevelMaker maker_;  // before the job, which works on it
    SteppedJob work_;
};

DailyCard& DailyCard::build(World& world, GameObject& hud, Game& game, MoveCounter& counter,
                            SharedLevel& shared) {
    // A strip above the home button, clear of the board (the largest boards end above it), of
    // the aids at the sides and of the level row and the stars at the top.
    auto& root = element(world, "DailyCardRoot", &hud, kBottom, {0, 410}, {10, 10});
    auto& daily = root.addComponent<DailyCard>();
    daily.game_ = &game;
    daily.counter_ = &counter;
    daily.shared_ = &shared;

    auto& card =
        ui::builders::panel(world, "DailyCard", &root, kCentre, {0, 0}, {900, 200}, kCard, 48)
            .gameObject();
    label(world, "DailyTitle", &card, kCentre, {-170, 52}, {500, 56}, "Daily puzzle", 40, kDeepGold,
          true, TextAlign::Left);
    daily.dateText_ = &label(world, "DailyDateText", &card, kCentre, {-170, 0}, {500, 50},
                             "No date yet", 36, kInk, true, TextAlign::Left);
    daily.statsText_ = &label(world, "DailyStatsText", &card, kCentre, {-170, -52}, {500, 46}, "",
                              30, kInk, false, TextAlign::Left);
    daily.stateText_ = &label(world, "DailyStateText", &card, kCentre, {270, 0}, {320, 60},
                              "Waiting for the date", 30, kInk);
    Button& play =
        button(world, "DailyPlayBtn", &card, kCentre, {290, 0}, {250, 144}, kGreen, "Play", 52);
    play.onClick.add([&daily] { daily.Play(); }, &daily);
    daily.playBtn_ = &play.gameObject();
    daily.playBtn_->hide();
    daily.card_ = &card;
    // A load puts the tips up: the card steps aside in that frame, not the next.
    daily.loads_ = game.LevelLoadedEvent.subscribe([&daily] { daily.Place(); });
    return daily;
}

DailyCard::~DailyCard() = default;

std::optional<std::string> DailyCard::ServerDate() const {
    const MyDailyRewards* time = dateSource      ? dateSource
                                 : Ads::instance ? Ads::instance->myDailyRewards
                                                 : nullptr;
    // Only a date the server gave: not the device's clock (without net time), and not the
    // minimum date a header that did not read leaves behind.
    if (!time || !time->useNetTime || !time->isInitialized) return std::nullopt;
    const DateTime& now = time->NowDateTime;
    if (now.year() <= 1) return std::nullopt;
    return keyOf(now.year(), now.month(), now.day());
}

void DailyCard::StartMaking(const std::string& date) {
    date_ = date;
    level_.reset();
    stopSequence("MakeDailyLevel");
    job_.reset();
    const auto day = dayOf(date);
    if (!day) {
        stage_ = Stage::NoLevel;
        return;
    }
    job_ = std::make_shared<Job>(*day, makeOnWorker);
    stage_ = Stage::Making;
    // Waited on by a sequence, so the frames keep coming while it is made (an idle page or
    // desktop draws none, and the slices need them).
    startSequence("MakeDailyLevel", Making(job_));
}

Sequence DailyCard::Making(std::shared_ptr<Job> job) {
    Job* pending = job.get();
    co_await until([pending] { return pending->poll(); });
    if (job_ == job) TakeMade();
}

std::string DailyCard::Code() const {
    return level_ ? levels::encodeLevelCode(level_->board) : std::string();
}

int DailyCard::Best() const {
    const Store& store = world().store();
    if (date_.empty() || store.getString(kBestDateKey) != date_) return 0;
    return store.getInt(kBestKey, 0);
}

int DailyCard::Streak() const {
    const Store& store = world().store();
    const auto last = dayNumber(store.getString(kLastSolvedKey));
    const auto today = dayNumber(date_);
    if (!last || !today) return 0;
    // Solved today or yesterday: the streak still stands (a later stored day, a date that
    // went back, leaves it too); a day between missed breaks it.
    if (*today - *last > 1) return 0;
    return store.getInt(kStreakKey, 0);
}

bool DailyCard::Play() {
    if (stage_ != Stage::Ready || !level_ || MyData::isPassing) return false;
    playingDate_ = date_;
    shared_->PlayDaily(level_->board, "Daily puzzle solved!", [this] { return OnDailyPass(); });
    PlayedEvent.invoke(date_, Code());
    return true;
}

std::string DailyCard::OnDailyPass() {
    const std::string day = playingDate_;
    const auto dayNo = dayNumber(day);
    const int moves = counter_->lastPass() ? counter_->lastPass()->moves : 0;
    Store& store = world().store();

    // The best of the day; a level of an earlier day won late does not take a later day's.
    const std::string bestDay = store.getString(kBestDateKey);
    const auto bestDayNo = dayNumber(bestDay);
    int best = bestDay == day ? store.getInt(kBestKey, 0) : 0;
    if (moves > 0 && (!bestDayNo || !dayNo || *bestDayNo <= *dayNo) &&
        (best == 0 || moves < best)) {
        store.setInt(kBestKey, moves);
        store.setString(kBestDateKey, day);
        best = moves;
    }

    // The streak: the day after the last one solved adds one, a gap starts again at one, the
    // same day again counts once.
    const auto last = dayNumber(store.getString(kLastSolvedKey));
    int streak = store.getInt(kStreakKey, 0);
    if (dayNo) {
        if (!last || *dayNo - *last > 1) {
            streak = 1;
        } else if (*dayNo - *last == 1) {
            ++streak;
        } else if (*dayNo == *last) {
            streak = std::max(streak, 1);
        }
        if (!last || *dayNo >= *last) {
            store.setInt(kStreakKey, streak);
            store.setString(kLastSolvedKey, day);
        }
    }
    PassedEvent.invoke(day, moves, best, streak);
    shownKey_.clear();
    Show();
    return "Best " + std::to_string(best) + kDot + std::to_string(streak) +
           (streak == 1 ? " day in a row" : " days in a row");
}

void DailyCard::Show() {
    // Drawn again only when the stage or the day changes, or a pass stored something.
    const std::string key = std::to_string(static_cast<int>(stage_)) + date_;
    if (key == shownKey_) return;
    shownKey_ = key;
    const int best = stage_ == Stage::WaitingForDate ? 0 : Best();
    const int streak = stage_ == Stage::WaitingForDate ? 0 : Streak();
    dateText_->text = date_.empty() ? std::string("No date yet") : shownDate(date_);
    const bool ready = stage_ == Stage::Ready;
    stateText_->text = stage_ == Stage::WaitingForDate ? "Waiting for the date"
                       : stage_ == Stage::Making       ? "Making the level..."
                                                       : "No puzzle today";
    if (stateText_->gameObject().shown() == ready) stateText_->gameObject().setShown(!ready);
    if (playBtn_->shown() != ready) playBtn_->setShown(ready);
    statsText_->text = stage_ == Stage::WaitingForDate
                           ? std::string()
                           : (best > 0 ? "Best " + std::to_string(best) : std::string("Best -")) +
                                 kDot + "Streak " + std::to_string(streak);
}

void DailyCard::TakeMade() {
    level_ = job_->result();
    job_.reset();
    stage_ = level_ ? Stage::Ready : Stage::NoLevel;
    if (level_) ReadyEvent.invoke(date_, Code());
    Show();
}

bool DailyCard::FinishMaking() {
    if (stage_ == Stage::Making && job_) {
        stopSequence("MakeDailyLevel");
        job_->finish();
        TakeMade();
    }
    return stage_ == Stage::Ready;
}

void DailyCard::onFrame() {
    // The first date, or a later fetch's new day.
    if (const auto date = ServerDate(); date && *date != date_) StartMaking(*date);
    Show();
    Place();
}

void DailyCard::Place() {
    // Away in the editor, while a guest level (the day's too) is on the board, and while a
    // tip of the tutorial or of a new feature takes its place on the screen.
    if (game_ && tips_.empty())
        for (const char* name : {"TipsUI", "SkinTipsUI", "IQTipsUI"})
            if (GameObject* tip = game_->world().findAny(name)) tips_.push_back(tip);
    bool tipUp = false;
    for (const GameObject* tip : tips_) tipUp = tipUp || tip->shown();
    const bool wanted = game_ && !game_->IsInEditorMode() && !shared_->playing() && !tipUp;
    if (card_->shown() != wanted) card_->setShown(wanted);
}

}  // namespace tb::content
