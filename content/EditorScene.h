// The level editor: the main scene's board in editing mode, with its own panel on top.
#pragma once

#include <string>

namespace tb {
class World;
}

inline constexpr const char* kEditorSceneName = "Editor";

struct EditorSceneOptions {
    int level = 1;          // the level opened first; one past the last opens a blank board
    std::string levelFile;  // the file read and saved; empty: the content's own level file
};

// The object name of the editor's tap target over board tile k (1..54, the level line's order).
inline std::string editorTileName(int k) {
    return "EditorTile" + std::to_string(k);
}

// Builds the editor's scene into the world: the main scene with the editor on it.
void buildEditorScene(tb::World& world, const EditorSceneOptions& options);

// Registers the editor's scene under kEditorSceneName (the main scene with the editor on it).
void registerEditorScene(tb::World& world, EditorSceneOptions options);
