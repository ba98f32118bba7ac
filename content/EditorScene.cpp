// The editor's scene: the main scene built as usual, switched into editing mode, its HUD
// replaced by the editor's panel.
#include "content/EditorScene.h"

#include "content/LevelEditor.h"
#include "content/MainScene.h"
#include "content/aids/EditorShare.h"
#include "content/panels/EditorPanel.h"
#include "core/PlayerControl.h"
#include "flow/Game.h"
#include "platform/graphics.h"
#include "platform/scene.h"

using namespace tb;

void buildEditorScene(World& w, const EditorSceneOptions& options) {
    // One build around the main scene's: the mode is set before the controller's creation.
    w.beginBuild();
    buildMainScene(w);
    GameObject* gameObject = w.findAny("Game");
    Game* game = gameObject ? gameObject->getComponent<Game>() : nullptr;
    GameObject* canvas = w.findAny("Canvas");
    if (game && canvas) {
        game->isInEditorMode = true;
        if (GameObject* hud = canvas->findChild("HUD")) hud->hide();
        auto& editor = gameObject->addComponent<content::LevelEditor>();
        editor.game = game;
        editor.block = game->playerControl;
        editor.level = options.level;
        editor.levelFile = options.levelFile;
        if (GameObject* cam = w.findAny("Main Camera")) editor.camera = cam->getComponent<Camera>();
        editor.AttachPanel(content::EditorPanelView::build(w, *canvas));
        content::EditorShare::build(w, *canvas, editor);
        // The black screen of each load stays the topmost.
        if (GameObject* cover = canvas->findChild("BlackScreen")) cover->setAsLastSibling();
    }
    w.endBuild();
}

void registerEditorScene(World& world, EditorSceneOptions options) {
    world.registerScene(kEditorSceneName, [options](World& w) { buildEditorScene(w, options); });
}
