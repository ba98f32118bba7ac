// The level editor's behaviour: tap a tile to cycle its code, a live solver verdict, a hint
// that plays the best way, play-testing with the block, and the save into the level file.
#pragma once

#include <string>
#include <vector>

#include "content/panels/EditorPanel.h"
#include "platform/event.h"
#include "platform/graphics.h"
#include "platform/scene.h"
#include "platform/ui.h"
#include "tools/board.h"

class Game;
class PlayerControl;

namespace tb::content {

class LevelEditor : public Component {
  public:
    // Set by the scene.
    Game* game = nullptr;
    PlayerControl* block = nullptr;
    Camera* camera = nullptr;
    int level = 1;
    std::string levelFile;  // empty: the content's own level file

    // The panel, handed over by the scene before creation; its taps are the operations below.
    void AttachPanel(EditorPanel& panel);

    void onCreate() override;
    void onStart() override;
    void onFrame() override;

    // Editing, each also wired to a button of the panel.
    void OpenLevel(int n);
    void OnTapTile(int index);  // 0..53
    void OnClickHint();
    void OnClickRestart();
    void OnClickSave();
    void OnClickPrevLevel();
    void OnClickNextLevel();

    const std::vector<std::string>& codes() const { return codes_; }
    // The lattice board of the codes (unknown codes count as the tile's current look).
    levels::Board board() const;
    int optimalMoves() const { return optimal_; }  // -1 when not solvable
    // The message line under the board, in its colour (the solver's verdict, a save, a share).
    void Message(const std::string& text, Color color);

  private:
    void Apply();    // the codes onto the board, the block on the start
    void Analyse();  // solver verdict into the panel
    void PlaceTargets();
    bool Shown(int index) const;

    std::vector<std::string> codes_;
    bool opened_ = false;
    int optimal_ = -1;
    std::string hintMoves_;
    std::size_t hintNext_ = 0;
    bool reportedHole_ = false;
    int startTakenFrom_ = -1, startTakenBy_ = -1;
    NoEditorPanel noPanel_;
    EditorPanel* panel_ = &noPanel_;
    Subscription tile_, prev_, next_, hint_, restart_, save_;
};

}  // namespace tb::content
