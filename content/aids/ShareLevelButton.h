// The pass panel's share button: the level just won as a code and a link, through the share
// sheet. A small component of its own on the pass panel's object.
#pragma once

#include <string>

#include "platform/math.h"
#include "platform/scene.h"
#include "platform/ui.h"

class Game;

namespace tb::content {

class ShareLevelButton : public Component {
  public:
    // The deployment setting with the page's address the links start with; not set: the code
    // is shared alone, in the text.
    static constexpr const char* kLinkBaseSetting = "levelLinkBase";

    // On a panel's "Card" (the panel itself when it has none), under `buttonName`, at the
    // card's top right unless told where.
    static ShareLevelButton& build(World& world, GameObject& passPanel, Game& game,
                                   const std::string& buttonName = "ShareLevelBtn",
                                   Vec2 anchor = ui::builders::kTopRight,
                                   Vec2 position = {-100, -270});

    // The text and the link the button shares for the level on the board (empty when none).
    std::string Text() const;
    std::string Link() const;
    void Share();

  private:
    std::string Code() const;
    Game* game_ = nullptr;
};

}  // namespace tb::content
