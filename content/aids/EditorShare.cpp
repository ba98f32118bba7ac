// The level editor's share button: checked by the solver, then the code and link shared.
#include "content/aids/EditorShare.h"

#include "content/LevelEditor.h"
#include "content/SceneHelpers.h"
#include "content/aids/AidIcons.h"
#include "content/aids/ShareLevelButton.h"
#include "platform/settings.h"
#include "platform/share.h"
#include "tools/board.h"
#include "tools/level_code.h"
#include "tools/solver.h"

namespace tb::content {

namespace {

// Why the board cannot be shared; empty when it can.
std::string RefusalOf(const levels::Board& board) {
    // Tested before the solver, so a board that fails here gets this message and the solver is
    // asked only about boards that pass.
    if (!levels::boardProblem(board).empty())
        return "Not shared: the level is not playable yet (it needs a start and a hole)";
    if (!levels::solve(board).solvable)
        return "Not shared: the solver finds no way to win this level";
    return {};
}

}  // namespace

EditorShare& EditorShare::build(World& world, GameObject& canvas, LevelEditor& editor) {
    // Without a title bar in the canvas's tree, the button hangs on the canvas itself, with the
    // same corner and offset.
    GameObject* bar = canvas.findInTree("EditorTitleBar");
    auto& share = canvas.addComponent<EditorShare>();
    share.editor_ = &editor;
    Button& b = iconButton(world, "EditorShareBtn", bar ? bar : &canvas, kTopRight, {-90, -80}, 120,
                           kBlue, aidIcons().share);
    b.onClick.add([&share] { share.Share(); }, &share);
    return share;
}

// Reads the editor's board afresh and solves it on every call, so edits count at once. Empty means
// refused or no editor, and Text() and Link() pass that on.
std::string EditorShare::Code() const {
    if (!editor_) return {};
    const levels::Board board = editor_->board();
    return RefusalOf(board).empty() ? levels::encodeLevelCode(board) : std::string();
}

std::string EditorShare::Text() const {
    const std::string code = Code();
    return code.empty() ? std::string() : "Can you win this Tipbox level? Code " + code;
}

std::string EditorShare::Link() const {
    const std::string code = Code();
    const std::string base = world().settings().getString(ShareLevelButton::kLinkBaseSetting);
    // Also empty when the link base setting is empty, even for a winnable level; Text() still
    // carries the code then.
    return code.empty() || base.empty() ? std::string() : levels::levelLink(base, code);
}

bool EditorShare::Share() {
    if (!editor_) return false;
    // Asked for here because Code() drops the reason. A successful share solves the board four
    // times: here, in Code(), and through Text() and Link().
    const std::string refusal = RefusalOf(editor_->board());
    if (!refusal.empty()) {
        editor_->Message(refusal, kRed);
        return false;
    }
    const std::string code = Code();
    (void)world().share().share(Text(), Link());
    editor_->Message("Shared as code " + code, kInk);
    return true;
}

}  // namespace tb::content
