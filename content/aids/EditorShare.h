// The level editor's share button: the level being edited as a code and a link, through the
// share sheet; a level the solver cannot win is refused with a message saying so.
#pragma once

#include <string>

#include "platform/scene.h"
#include "platform/ui.h"

namespace tb::content {

class LevelEditor;

class EditorShare : public Component {
  public:
    // On the editor's canvas, at the title bar's right.
    static EditorShare& build(World& world, GameObject& canvas, LevelEditor& editor);

    // The text and the link for the level being edited; empty while it cannot be won.
    std::string Text() const;
    std::string Link() const;
    // Shares it, or says in the editor's message why not; true when offered to the sheet.
    bool Share();

  private:
    std::string Code() const;
    LevelEditor* editor_ = nullptr;
};

}  // namespace tb::content
