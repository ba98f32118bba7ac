// The level editor at work: codes per tile, the board kept in step with them, the solver's
// verdict after each change, hints, play-tests and saves.
#include "content/LevelEditor.h"

#include <algorithm>
#include <cmath>

#include "core/CubeSet.h"
#include "core/PlayerControl.h"
#include "flow/Game.h"
#include "flow/shared/MyData.h"
#include "platform/gestures.h"
#include "tools/solver.h"

namespace tb::content {

namespace {

constexpr int kTiles = levels::kCells;
const Color kGood = Color(0.25f, 0.7f, 0.35f);
const Color kBad = Color(0.9f, 0.3f, 0.3f);
const Color kInk = Color(0.16f, 0.2f, 0.3f);

bool Known(const std::string& code) {
    return code == "0" || code == "1" || code == "2" || code == "3";
}

void SetShown(GameObject* o, bool shown) {
    if (o) o->setShown(shown);
}

// A world point on the screen's canvas, as the renderer draws the camera's view.
bool ToCanvas(const Camera& camera, Vec3 p, Vec2& out) {
    const CanvasShape& shape = camera.world().canvasShape();
    const Mat4 m = camera.projection(shape.width / shape.height) * camera.view();
    float clip[4];
    for (int r = 0; r < 4; ++r)
        clip[r] = m.at(r, 0) * p.x + m.at(r, 1) * p.y + m.at(r, 2) * p.z + m.at(r, 3);
    if (clip[3] <= 1e-4f) return false;
    out = {(clip[0] / clip[3] * 0.5f + 0.5f) * shape.width,
           (clip[1] / clip[3] * 0.5f + 0.5f) * shape.height};
    return true;
}

}  // namespace

void LevelEditor::AttachPanel(EditorPanel& panel) {
    panel_ = &panel;
    tile_ = panel.tileTapped.subscribe([this](int i) { OnTapTile(i); });
    prev_ = panel.prevTapped.subscribe([this] { OnClickPrevLevel(); });
    next_ = panel.nextTapped.subscribe([this] { OnClickNextLevel(); });
    hint_ = panel.hintTapped.subscribe([this] { OnClickHint(); });
    restart_ = panel.restartTapped.subscribe([this] { OnClickRestart(); });
    save_ = panel.saveTapped.subscribe([this] { OnClickSave(); });
}

void LevelEditor::onCreate() {
    if (!game) return;
    // A level file of one's own: read and saved instead of the content's.
    if (!levelFile.empty()) {
        game->LocalLevelDataPath = levelFile;
        game->fileName = levelFile;
        game->ReadLevelsData();
    }
}

void LevelEditor::onStart() {
    // After the controller's own start (its first load): the editor's level replaces it.
    if (!opened_) OpenLevel(level);
}

bool LevelEditor::Shown(int i) const {
    const std::string& code = codes_[static_cast<std::size_t>(i)];
    if (code == "1" || code == "2") return true;
    if (code == "0" || code == "3") return false;
    CubeSet* tile = game ? game->Grounds[static_cast<std::size_t>(i)] : nullptr;
    return tile && tile->gameObject().shown();
}

levels::Board LevelEditor::board() const {
    levels::Board b;
    for (int i = 0; i < kTiles && i < static_cast<int>(codes_.size()); ++i) {
        b.tiles[static_cast<std::size_t>(i)] = Shown(i);
        if (codes_[static_cast<std::size_t>(i)] == "2") b.start = i;
        if (codes_[static_cast<std::size_t>(i)] == "3") b.hole = i;
    }
    return b;
}

void LevelEditor::OpenLevel(int n) {
    if (!game) return;
    const int last = game->maxLevelCount;
    n = std::clamp(n, 1, last + 1);
    level = n;
    opened_ = true;
    // In memory only: the editor never stores the player's progress.
    game->UIShowLevelCount = n;
    if (n <= last) {
        game->LoadLevel(n);
        codes_ = game->GroundIDs;
    } else {
        codes_.clear();  // a new level after the last: a blank board
    }
    codes_.resize(kTiles);
    for (std::string& code : codes_)
        if (code.empty()) code = "0";
    panel_->ShowLevel(n, last);
    Apply();
    Analyse();
    Message(n <= last ? "Tap a tile to change it" : "A blank board: tap tiles to build a level",
            kInk);
}

void LevelEditor::Apply() {
    if (!game) return;
    hintMoves_.clear();
    hintNext_ = 0;
    reportedHole_ = false;
    int start = -1;
    for (int i = 0; i < kTiles && i < static_cast<int>(game->Grounds.size()); ++i) {
        CubeSet* tile = game->Grounds[static_cast<std::size_t>(i)];
        const std::string& code = codes_[static_cast<std::size_t>(i)];
        if (!tile) continue;
        if (code == "1" || code == "2") tile->gameObject().show();
        if (code == "0" || code == "3") tile->gameObject().hide();
        if (code == "2") start = i;
        if (code == "3" && game->passLevelTriggerObj) {
            game->passLevelTriggerObj->setPosition(tile->transform().position());
            game->passLevelTriggerObj->gameObject().show();
        }
    }
    if (game->passLevelTriggerObj)
        SetShown(&game->passLevelTriggerObj->gameObject(),
                 std::find(codes_.begin(), codes_.end(), "3") != codes_.end());
    if (block) {
        block->gameObject().setShown(start >= 0);
        if (start >= 0) {
            CubeSet* tile = game->Grounds[static_cast<std::size_t>(start)];
            block->SettingPlayerPosAndState(tile->transform().position() + Vec3(0, 1.5f, 0));
        }
    }
    // The save joins these; a load (after a fall) that replaces them is undone next frame.
    game->GroundIDs = codes_;
    MyData::CanTouch = true;
}

void LevelEditor::Analyse() {
    const levels::Board b = board();
    const std::string problem = levels::boardProblem(b);
    levels::Solution solution;
    if (problem.empty()) solution = levels::solve(b);
    optimal_ = solution.solvable ? solution.length : -1;
    EditorPanel::Verdict verdict = EditorPanel::Verdict::Unfinished;
    std::string detail;
    if (!problem.empty()) {
        if (b.start < 0 && b.hole < 0)
            detail = "Place a start and a hole";
        else if (b.start < 0)
            detail = "Place a start";
        else if (b.hole < 0)
            detail = "Place a hole";
        else
            detail = problem;
    } else if (solution.solvable) {
        verdict = EditorPanel::Verdict::Solvable;
        detail = "Best way: " + std::to_string(solution.length) +
                 (solution.length == 1 ? " move" : " moves");
    } else {
        verdict = EditorPanel::Verdict::Unsolvable;
        detail = "No way from the start into the hole";
    }
    panel_->ShowVerdict(verdict, detail);
}

void LevelEditor::Message(const std::string& text, Color color) {
    panel_->ShowMessage(text, color);
}

void LevelEditor::OnTapTile(int index) {
    if (index < 0 || index >= kTiles || codes_.empty()) return;
    std::string& code = codes_[static_cast<std::size_t>(index)];
    // Hidden, shown, start, hole, and round again; a code the file had that we do not know
    // starts the round as hidden.
    std::string next = code == "0" ? "1" : code == "1" ? "2" : code == "2" ? "3" : "0";
    if (!Known(code)) next = "0";
    // One start and one hole: the old one becomes a shown tile. A start only passed through
    // on the way to the hole gives the start back to the tile it was taken from.
    const bool passingThrough = code == "2" && next == "3" && startTakenBy_ == index;
    int takenFrom = -1;
    if (next == "2" || next == "3")
        for (int i = 0; i < kTiles; ++i)
            if (i != index && codes_[static_cast<std::size_t>(i)] == next) {
                codes_[static_cast<std::size_t>(i)] = "1";
                if (next == "2") takenFrom = i;
            }
    if (passingThrough && startTakenFrom_ >= 0 &&
        codes_[static_cast<std::size_t>(startTakenFrom_)] == "1")
        codes_[static_cast<std::size_t>(startTakenFrom_)] = "2";
    startTakenFrom_ = takenFrom;
    startTakenBy_ = takenFrom >= 0 ? index : -1;
    code = next;
    Apply();
    Analyse();
    static const char* const kNames[4] = {"hidden", "shown", "the start", "the hole"};
    Message("Tile " + std::to_string(index + 1) + " is " + kNames[next[0] - '0'], kInk);
}

void LevelEditor::OnClickHint() {
    const levels::Board b = board();
    if (!levels::boardProblem(b).empty() || optimal_ < 0) {
        Message("No hint: the level cannot be won yet", kBad);
        return;
    }
    Apply();  // from the start
    hintMoves_ = levels::solve(b).moves;
    hintNext_ = 0;
    Message("Hint: " + hintMoves_, kGood);
}

void LevelEditor::OnClickRestart() {
    Apply();
    Message("Play-test: swipe or use the arrow keys", kInk);
}

void LevelEditor::OnClickSave() {
    if (!game) return;
    const levels::Board b = board();
    if (b.start < 0 || b.hole < 0) {
        Message(b.start < 0 && b.hole < 0 ? "Not saved: place a start and a hole first"
                : b.start < 0             ? "Not saved: place a start first"
                                          : "Not saved: place a hole first",
                kBad);
        return;
    }
    const int before = game->maxLevelCount;
    game->GroundIDs = codes_;
    game->SaveLevelData(level);
    if (game->maxLevelCount != before + 1) {
        Message("Not saved: the level file cannot be read or written", kBad);
        return;
    }
    const int savedAs = level <= before ? std::max(level, 1) : game->maxLevelCount;
    level = savedAs;
    panel_->ShowLevel(savedAs, game->maxLevelCount);
    Message(savedAs <= before ? "Saved as level " + std::to_string(savedAs) + "; the old one is " +
                                    std::to_string(savedAs + 1)
                              : "Saved as level " + std::to_string(savedAs),
            kGood);
}

void LevelEditor::OnClickPrevLevel() {
    OpenLevel(level - 1);
}

void LevelEditor::OnClickNextLevel() {
    OpenLevel(level + 1);
}

void LevelEditor::PlaceTargets() {
    if (!camera || !game) return;
    // Where the block is on the screen: outlines there would be drawn over it.
    Rect blockRect{0, 0, -1, -1};
    if (block && block->gameObject().shown()) {
        float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
        for (int k = 0; k < 8; ++k) {
            const Vec3 corner{k & 1 ? 0.5f : -0.5f, k & 2 ? 1.0f : -1.0f, k & 4 ? 0.5f : -0.5f};
            Vec2 p;
            if (!ToCanvas(*camera, block->transform().transformPoint(corner), p)) continue;
            x0 = std::min(x0, p.x), y0 = std::min(y0, p.y);
            x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
        }
        if (x1 > x0) blockRect = {x0, y0, x1 - x0, y1 - y0};
    }
    for (int i = 0; i < kTiles && i < panel_->TargetCount(); ++i) {
        CubeSet* tile = game->Grounds[static_cast<std::size_t>(i)];
        if (!tile) continue;
        // The tile's top face: its centre and the spans of one tile across and up the board.
        const Vec3 top = tile->transform().position() + Vec3(0, 0.5f, 0);
        Vec2 c, right, up;
        if (!ToCanvas(*camera, top, c) || !ToCanvas(*camera, top + Vec3(0.5f, 0, 0), right) ||
            !ToCanvas(*camera, top + Vec3(0, 0, 0.5f), up))
            continue;
        // Faded rather than hidden, so the trace of the panel stays about the panel.
        const bool ghost = !Shown(i) && codes_[static_cast<std::size_t>(i)] != "3" &&
                           !(blockRect.width > 0 && blockRect.contains(c));
        panel_->PlaceTarget(i, c, {std::fabs(right.x - c.x) * 1.9f, std::fabs(up.y - c.y) * 1.9f},
                            ghost);
    }
}

void LevelEditor::onFrame() {
    if (!game) return;
    if (!opened_) OpenLevel(level);
    // A load (the restart after a fall) put the file's line back: the edited level returns.
    if (game->GroundIDs != codes_ && !(block && block->isPlayerDie)) {
        Apply();
        Message("Fell off: back at the start", kInk);
    }
    PlaceTargets();

    if (!block) return;
    const bool atRest = !block->isTurning && !block->isPlayerDie && MyData::CanTouch;
    if (hintNext_ < hintMoves_.size() && atRest && world().input().empty()) {
        if (auto d = swipeFromLetter(hintMoves_[hintNext_])) world().input().swipe(*d);
        ++hintNext_;
    }
    // The editor's block never passes; standing on the hole is the play-test's win.
    if (atRest && game->passLevelTriggerObj && game->passLevelTriggerObj->gameObject().shown() &&
        block->currentPlayState == PlayerControl::PlayerState::Stand) {
        const Vec3 d = block->transform().position() - game->passLevelTriggerObj->position();
        const bool onHole = std::fabs(d.x) < 0.2f && std::fabs(d.z) < 0.2f;
        if (onHole && !reportedHole_) {
            reportedHole_ = true;
            Message("In the hole: the level is won!", kGood);
        }
        if (!onHole) reportedHole_ = false;
    }
}

}  // namespace tb::content
