// Local sign-in, scores and achievements in the store, and their panels.
#include "kits/local_game_services.h"

#include <cstdio>
#include <nlohmann/json.hpp>

#include "kits/kit_ui.h"
#include "kits/server_scores.h"
#include "platform/calendar.h"
#include "platform/device.h"
#include "platform/scene.h"
#include "platform/settings.h"
#include "platform/store.h"
#include "platform/web.h"

namespace tb {

using namespace kitui;

namespace {

// Keeps the player's sign-in flag, best and latest scores and achievement flags in the world's
// store, and builds the panels that show them. A reported score is stored locally first, then
// passed to a server if the settings name one. The leaderboard panel follows the same order: it
// opens with the stored scores and is rebuilt if the server's board arrives while it is still
// open. Both panels go through one open step, which closes the previous panel and raises the
// counter that late answers are checked against.
struct AchievementInfo {
    const char* id;
    const char* title;
    const char* description;
};
// The ids are part of the store keys and must match the strings passed to unlock(); renaming one
// makes an achievement already earned read as locked.
const AchievementInfo kAchievements[] = {
    {"signed_in", "Welcome", "Sign in to the game services"},
    {"first_score", "On the board", "Put a first score on the leaderboard"},
    {"score_100", "Sharp mind", "Reach a best score of 100"},
};

std::string boardKey(const std::string& id) {
    return "Leaderboard." + id;
}
std::string achievementKey(const std::string& id) {
    return "Achievement." + id;
}

// Yields an entry only when both fields are present as integers, so a damaged "best" does not take
// a good "latest" with it.
std::optional<LocalGameServices::Entry> readEntry(const nlohmann::json& j, const char* name) {
    auto it = j.find(name);
    if (it == j.end() || !it->is_object()) return std::nullopt;
    auto score = it->find("score"), time = it->find("time");
    if (score == it->end() || time == it->end() || !score->is_number_integer() ||
        !time->is_number_integer())
        return std::nullopt;
    return LocalGameServices::Entry{score->get<std::int64_t>(), time->get<std::int64_t>()};
}

}  // namespace

LocalGameServices::LocalGameServices() = default;
LocalGameServices::~LocalGameServices() = default;

// Created on first need. Until the setting holds a web address each call reads it again and
// returns null; once created, the object keeps its address until detach().
ServerScores* LocalGameServices::server() {
    if (!world_) return nullptr;
    if (!server_) {
        std::string url = world_->settings().getString(kServerUrlKey);
        if (!isWebAddress(url)) return nullptr;
        server_ = std::make_unique<ServerScores>(url);
    }
    return server_.get();
}

// The panel is only forgotten here, not destroyed.
void LocalGameServices::detach() {
    if (server_) server_->cancel();
    server_.reset();
    panel_ = nullptr;
    GameServices::detach();
}

bool LocalGameServices::localUserAuthenticated() const {
    return world_ && world_->store().getInt(kSignedInKey, 0) == 1;
}

// A call without a world is still counted, but its callback is not run. Otherwise the callback is
// posted, so it does not run inside this call.
void LocalGameServices::authenticate(std::function<void(bool)> done) {
    ++authenticateRequests_;
    if (!world_) return;
    // The local player needs no account: signing in always succeeds and is remembered.
    world_->store().setInt(kSignedInKey, 1);
    unlock("signed_in");
    if (done) world_->post([done] { done(true); });
}

LocalGameServices::Board LocalGameServices::board(const std::string& leaderboardId) const {
    Board b;
    if (!world_) return b;
    nlohmann::json j =
        nlohmann::json::parse(world_->store().getString(boardKey(leaderboardId)), nullptr, false);
    if (j.is_discarded() || !j.is_object()) return b;  // none yet, or a damaged value
    b.best = readEntry(j, "best");
    b.latest = readEntry(j, "latest");
    return b;
}

// An empty identifier falls back to the board of the settings; if that is empty too, nothing is
// stored and the callback gets false. True means stored locally, whatever the server does with the
// score.
void LocalGameServices::reportScore(std::int64_t score, const std::string& leaderboardId,
                                    std::function<void(bool)> done) {
    if (!world_) return;
    World& w = *world_;
    std::string id = leaderboardId.empty() ? defaultBoard() : leaderboardId;
    bool ok = !id.empty();
    if (ok) {
        Board b = board(id);
        // Microseconds are cut down to the whole seconds that Entry keeps.
        Entry now{score, w.device().nowMicros() / 1000000};
        b.latest = now;
        // Strictly greater, so a tie keeps the earlier date: with a best of 120, another 120
        // changes only the latest entry. A missing or unreadable best is replaced by the new
        // score.
        if (!b.best || score > b.best->score) b.best = now;
        nlohmann::json j{{"best", {{"score", b.best->score}, {"time", b.best->unixSeconds}}},
                         {"latest", {{"score", now.score}, {"time", now.unixSeconds}}}};
        w.store().setString(boardKey(id), j.dump());
        unlock("first_score");
        // Tests the best, not the new score: a report of 40 on a board whose best is 130 still
        // unlocks it. Unlocking again just writes the same 1.
        if (b.best->score >= 100) unlock("score_100");
        // The local list is the answer; the server's board follows when it is reachable.
        if (ServerScores* remote = server()) remote->submit(w, score, id);
    }
    if (done) w.post([done, ok] { done(ok); });
}

// Without a world the full list is still returned, with each entry locked.
std::vector<LocalGameServices::Achievement> LocalGameServices::achievements() const {
    std::vector<Achievement> out;
    for (const auto& a : kAchievements)
        out.push_back({a.id, a.title, a.description,
                       world_ && world_->store().getInt(achievementKey(a.id), 0) == 1});
    return out;
}

void LocalGameServices::unlock(const std::string& id) {
    if (world_) world_->store().setInt(achievementKey(id), 1);
}

std::string LocalGameServices::defaultBoard() const {
    return world_ ? world_->settings().getString(kLeaderboardIdKey) : std::string();
}

std::string LocalGameServices::dateText(std::int64_t unixSeconds) const {
    // The offset is asked for the entry's own time, not for the present.
    std::int64_t local =
        unixSeconds + (world_ ? world_->device().localOffsetSeconds(unixSeconds) : 0);
    // Rounds down for negative times too, which keeps the seconds of the day in 0 to 86399. For
    // local = -1 this gives day -1 and second 86399, shown as 23:59; plain division would give day
    // 0 and second -1.
    std::int64_t days = local >= 0 ? local / 86400 : (local - 86399) / 86400;
    std::int64_t secs = local - days * 86400;
    int year = 0, month = 0, day = 0;
    civilFromDays(days, year, month, day);
    char text[40];
    // For example, second 45296 of the day gives 12:34.
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", year, month, day,
                  static_cast<int>(secs / 3600), static_cast<int>(secs / 60 % 60));
    return text;
}

// Usually runs from the panel's own Close button, hence the deferred removal. Clearing the pointer
// at once makes a second call harmless.
void LocalGameServices::closePanel() {
    if (panel_ && world_) destroySoon(*panel_);
    panel_ = nullptr;
}

// Needs a world; callers check first. The new canvas stays hidden until the caller has filled it
// and calls show() on panel_.
GameObject& LocalGameServices::openPanel(const std::string& name, const std::string& title,
                                         float height) {
    closePanel();
    ++panelsOpened_;
    World& w = *world_;
    GameObject& root = hostRoot(w, overlayHost_, "GameServicesKit");
    GameObject& c = canvas(w, root, name, kPanelSortOrder);
    GameObject& card = modalCard(w, c, {900, height});
    label(w, "Title", &card, kTop, {0, -100}, {840, 110}, title, 72, kInk, true);
    button(w, "CloseBtn", &card, kBottom, {0, 120}, {400, 130}, kBlue, "Close", 54,
           [this] { closePanel(); })
        .gameObject()
        .addComponent<BackButton>();  // the phone's back closes it too
    // The canvas is kept, not the card, so showing and closing act on the backdrop and the card
    // together.
    panel_ = &c;
    return card;
}

void LocalGameServices::showLeaderboardUI(const std::string& leaderboardId) {
    if (!world_) return;
    World& w = *world_;
    std::string id = leaderboardId.empty() ? defaultBoard() : leaderboardId;
    GameObject& card = openPanel("LeaderboardPanel", "Leaderboard", 1000);
    // Without a title in the settings, the board's identifier is shown.
    std::string boardTitle = w.settings().getString(kLeaderboardTitleKey, id);
    label(w, "Board", &card, kTop, {0, -195}, {840, 60}, boardTitle, 44,
          Color(kInk.r, kInk.g, kInk.b, 0.7f));
    label(w, "Player", &card, kTop, {0, -265}, {840, 60},
          localUserAuthenticated() ? "You, signed in on this device" : "Not signed in", 38, kInk);

    Board b = board(id);
    float y = -390;
    // Each call moves y down for the next row: Best sits at -390, Latest at -570. A missing entry
    // is drawn with dashes.
    auto row = [&](const std::string& name, const std::optional<Entry>& e, Color colour) {
        auto& r =
            kitui::panel(w, name + "Row", &card, kTop, {0, y}, {800, 150}, colour, 40).gameObject();
        label(w, "Name", &r, {0, 0.5f}, {230, 22}, {420, 60}, name, 44, Color::white(), true,
              TextAlign::Left);
        label(w, "Date", &r, {0, 0.5f}, {230, -32}, {420, 50},
              e ? dateText(e->unixSeconds) : std::string("-"), 30, Color(1, 1, 1, 0.85f), false,
              TextAlign::Left);
        label(w, "Score", &r, {1, 0.5f}, {-140, 0}, {240, 110}, e ? std::to_string(e->score) : "-",
              80, Color::white(), true, TextAlign::Right);
        y -= 180;
    };
    if (!b.best && !b.latest) {
        label(w, "Empty", &card, kCentre, {0, 0}, {800, 100}, "No scores yet", 52, kInk, true);
    } else {
        row("Best", b.best, kGold);
        row("Latest", b.latest, kGreen);
    }
    // Shown before the server is asked, so the local scores do not wait for the network.
    panel_->show();
    if (ServerScores* remote = server()) {
        // Closing does not change the counter, so the answer needs both checks: panel_ catches a
        // panel closed since, the number one opened in its place. If this is panel 3 and another
        // has opened as 4, the answer is dropped. No board in the answer leaves the local scores
        // up.
        const int opened = panelsOpened_;
        remote->fetchBoard(w, id, [this, opened, boardTitle](std::optional<ServerBoard> board) {
            if (board && panel_ && opened == panelsOpened_) showServerBoard(boardTitle, *board);
        });
    }
}

// Replaces the local panel with a new, taller one instead of editing its rows; opening it also
// raises the counter, so other pending answers no longer match.
void LocalGameServices::showServerBoard(const std::string& title, const ServerBoard& board) {
    World& w = *world_;
    GameObject& card = openPanel("LeaderboardPanel", "Leaderboard", 1300);
    label(w, "Board", &card, kTop, {0, -195}, {840, 60}, title, 44,
          Color(kInk.r, kInk.g, kInk.b, 0.7f));
    float y = -300;
    auto row = [&](const std::string& name, const ServerBoardRow& r) {
        auto& line =
            kitui::panel(w, name, &card, kTop, {0, y}, {800, 120}, r.you ? kGold : kGreen, 36)
                .gameObject();
        label(w, "Rank", &line, {0, 0.5f}, {90, 0}, {140, 90}, "#" + std::to_string(r.rank), 48,
              Color::white(), true);
        label(w, "Player", &line, {0, 0.5f}, {380, 0}, {420, 70}, r.you ? "You" : r.player, 40,
              Color::white(), false, TextAlign::Left);
        label(w, "Score", &line, {1, 0.5f}, {-130, 0}, {220, 90}, std::to_string(r.score), 60,
              Color::white(), true, TextAlign::Right);
        y -= 140;
    };
    if (board.top.empty())
        label(w, "Empty", &card, kCentre, {0, 0}, {800, 100}, "No scores yet", 52, kInk, true);
    for (std::size_t i = 0; i < board.top.size(); ++i)
        row("Top" + std::to_string(i + 1), board.top[i]);
    // The player's own row is added below the list only when the top rows do not already contain
    // it, so it is not shown twice.
    bool youInTop = false;
    for (const ServerBoardRow& r : board.top) youInTop = youInTop || r.you;
    if (board.you && !youInTop) {
        // A small extra gap sets the player's place apart: after three top rows y is -720, and the
        // row goes to -740.
        y -= 20;
        row("YourPlace", *board.you);
    }
    panel_->show();
}

void LocalGameServices::showAchievementsUI() {
    if (!world_) return;
    World& w = *world_;
    std::vector<Achievement> list = achievements();
    GameObject& card = openPanel("AchievementsPanel", "Achievements", 1000);
    // Three achievements fill rows at -290, -490 and -690. The card's height is fixed at 1000, so
    // a fourth at -890 would land on the Close button; a longer table needs a taller card.
    float y = -290;
    for (const Achievement& a : list) {
        auto& r = kitui::panel(w, a.id, &card, kTop, {0, y}, {800, 170},
                               a.unlocked ? kGreen : Color(0.6f, 0.63f, 0.7f), 40)
                      .gameObject();
        label(w, "Title", &r, {0, 0.5f}, {420, 28}, {720, 64}, a.title, 48, Color::white(), true,
              TextAlign::Left);
        label(w, "Description", &r, {0, 0.5f}, {420, -34}, {720, 50}, a.description, 30,
              Color(1, 1, 1, 0.9f), false, TextAlign::Left);
        label(w, "State", &r, {1, 0.5f}, {-110, 0}, {200, 60}, a.unlocked ? "Done" : "Locked", 34,
              Color::white(), true);
        y -= 200;
    }
    panel_->show();
}

}  // namespace tb
