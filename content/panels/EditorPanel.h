// The level editor's panel: title, level picker, solver verdict, tile targets and buttons.
#pragma once

#include <string>
#include <vector>

#include "platform/event.h"
#include "platform/graphics.h"
#include "platform/math.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace tb::content {

// The panel as the editor drives it: it calls these and listens to the taps, and reaches none
// of the panel's widgets.
class EditorPanel {
  public:
    enum class Verdict { Unfinished, Solvable, Unsolvable };

    virtual ~EditorPanel() = default;

    // "Level n of last", or "New level n" past the last.
    virtual void ShowLevel(int n, int last) = 0;
    // The solver's verdict on its badge, with what it found or what is missing.
    virtual void ShowVerdict(Verdict verdict, const std::string& detail) = 0;
    // What the last action did.
    virtual void ShowMessage(const std::string& text, Color color) = 0;
    // The tap target over tile `index` (0..53), at the tile's place on the canvas, faintly
    // outlined where the tile is hidden.
    virtual int TargetCount() const = 0;
    virtual void PlaceTarget(int index, Vec2 centre, Vec2 size, bool outlined) = 0;

    Event<int> tileTapped;  // 0..53
    Event<> prevTapped, nextTapped, hintTapped, restartTapped, saveTapped;
};

// The panel of an editor without one (a test's): shows nothing.
class NoEditorPanel final : public EditorPanel {
  public:
    void ShowLevel(int, int) override {}
    void ShowVerdict(Verdict, const std::string&) override {}
    void ShowMessage(const std::string&, Color) override {}
    int TargetCount() const override { return 0; }
    void PlaceTarget(int, Vec2, Vec2, bool) override {}
};

// On the panel's own object, "EditorUI", on the canvas; it builds its widgets and keeps them.
// One of the three verdict marks is shown at a time, so a trace of the panel tells the verdict.
class EditorPanelView final : public Component, public EditorPanel {
  public:
    static EditorPanelView& build(World& world, GameObject& canvas);

    void ShowLevel(int n, int last) override;
    void ShowVerdict(Verdict verdict, const std::string& detail) override;
    void ShowMessage(const std::string& text, Color color) override;
    int TargetCount() const override { return static_cast<int>(targets_.size()); }
    void PlaceTarget(int index, Vec2 centre, Vec2 size, bool outlined) override;

  private:
    Text* level_ = nullptr;
    Text* status_ = nullptr;
    Text* detail_ = nullptr;
    Text* message_ = nullptr;
    Image* badge_ = nullptr;
    GameObject* solvable_ = nullptr;
    GameObject* unsolvable_ = nullptr;
    GameObject* unfinished_ = nullptr;
    std::vector<RectTransform*> targets_;  // over tiles 1..54 (index 0..53)
    std::vector<Image*> ghosts_;           // their outlines
};

}  // namespace tb::content
