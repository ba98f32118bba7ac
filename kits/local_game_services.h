// The game-services kit of this build: the local player's sign-in remembered in the store,
// leaderboard scores (best and latest, by leaderboard identifier) and a few achievements kept
// in the store, and the kit's own leaderboard and achievements panels.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/game_services.h"

namespace tb {

class GameObject;
class ServerScores;
struct ServerBoard;

class LocalGameServices : public GameServices {
  public:
    // Setting keys: the board the game reports to, and its title in the panel.
    static constexpr const char* kLeaderboardIdKey = "leaderboardId";
    static constexpr const char* kLeaderboardTitleKey = "leaderboardTitle";
    static constexpr const char* kSignedInKey = "GameServices.authenticated";
    // The game's server; set: scores also go there and the panel shows its board.
    static constexpr const char* kServerUrlKey = "gameServicesURL";

    LocalGameServices();
    ~LocalGameServices() override;

    struct Entry {
        std::int64_t score = 0;
        std::int64_t unixSeconds = 0;
    };
    struct Board {
        std::optional<Entry> best;
        std::optional<Entry> latest;
    };
    struct Achievement {
        std::string id;
        std::string title;
        std::string description;
        bool unlocked = false;
    };

    void detach() override;
    void activate() override { active_ = true; }
    bool localUserAuthenticated() const override;
    void authenticate(std::function<void(bool)> done) override;
    void reportScore(std::int64_t score, const std::string& leaderboardId,
                     std::function<void(bool)> done) override;
    // An empty identifier shows the board of the settings.
    void showLeaderboardUI(const std::string& leaderboardId) override;
    void showAchievementsUI() override;

    bool active() const { return active_; }
    int authenticateRequests() const { return authenticateRequests_; }
    Board board(const std::string& leaderboardId) const;
    std::vector<Achievement> achievements() const;
    // The panel on screen (leaderboard or achievements), closed by its button.
    GameObject* shownPanel() const { return panel_; }
    void closePanel();
    // The server side, once a score or the panel needed it; null without a server.
    ServerScores* serverScores() const { return server_.get(); }

  private:
    std::string defaultBoard() const;
    void unlock(const std::string& id);
    std::string dateText(std::int64_t unixSeconds) const;
    GameObject& openPanel(const std::string& name, const std::string& title, float height);
    ServerScores* server();
    void showServerBoard(const std::string& title, const ServerBoard& board);

    bool active_ = false;
    int authenticateRequests_ = 0;
    GameObject* panel_ = nullptr;
    int panelsOpened_ = 0;  // an answer for a panel closed since is dropped
    std::unique_ptr<ServerScores> server_;
};

}  // namespace tb
