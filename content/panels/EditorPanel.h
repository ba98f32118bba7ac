// The level editor's panel: title, level picker, solver verdict, tile targets and buttons.
#pragma once

namespace tb {
class World;
class GameObject;
namespace content {
class LevelEditor;

// Builds the panel on the canvas and wires it to the editor's fields and operations.
void buildEditorPanel(World& world, GameObject& canvas, LevelEditor& editor);

}  // namespace content
}  // namespace tb
