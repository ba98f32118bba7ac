// The game-services kit: the local player's sign-in, leaderboards and achievements.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/kit.h"

namespace tb {

class GameServices : public WorldKit {
  public:
    // Makes this kit the platform's social provider.
    virtual void activate() = 0;
    virtual bool localUserAuthenticated() const = 0;
    // done(success) on the game loop.
    virtual void authenticate(std::function<void(bool success)> done) = 0;
    virtual void reportScore(std::int64_t score, const std::string& leaderboardId,
                             std::function<void(bool success)> done = {}) = 0;
    virtual void showLeaderboardUI(const std::string& leaderboardId = {}) = 0;
    virtual void showAchievementsUI() = 0;
};

}  // namespace tb
