// The social-network kit: start-up, app activation and sharing a link.
#pragma once

#include <functional>
#include <string>

#include "platform/kit.h"

namespace tb {

struct ShareResult {
    bool cancelled = false;
    std::string error;   // empty when nothing went wrong
    std::string postId;  // empty when the network gives none
};

class Social : public WorldKit {
  public:
    virtual bool isInitialized() const = 0;
    // onInit runs on the game loop when start-up has ended (isInitialized() tells how);
    // onHideGame(false) when the kit's own screen covers the game, (true) when it is gone.
    virtual void init(std::function<void()> onInit,
                      std::function<void(bool isGameShown)> onHideGame) = 0;
    // The kit's app-launch event.
    virtual void activateApp() = 0;
    virtual void shareLink(const std::string& url, const std::string& title,
                           const std::string& description, const std::string& photoUrl,
                           std::function<void(const ShareResult&)> done) = 0;
};

}  // namespace tb
