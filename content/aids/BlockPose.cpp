// Reads the block's lattice pose from the scene, the inverse of how a level load places it.
#include "content/aids/BlockPose.h"

#include <cmath>
#include <string>

#include "core/PlayerControl.h"
#include "flow/Game.h"
#include "flow/shared/MyData.h"
#include "platform/tween.h"
#include "tools/level_text.h"

namespace tb::content {

std::optional<levels::Board> boardOnScreen(const Game& game) {
    std::string line;
    for (std::size_t i = 0; i < game.GroundIDs.size(); ++i) {
        if (i) line += ',';
        line += game.GroundIDs[i];
    }
    levels::BoardResult read = levels::readLevelLine(line);
    if (!read || !levels::boardProblem(*read.board).empty()) return std::nullopt;
    return read.board;
}

std::optional<levels::BlockState> restingPose(const PlayerControl& block) {
    using State = PlayerControl::PlayerState;
    // Board space: tile (column, row) is centred on x = column - 2.5, z = 4 - row.
    const Vec3 p = block.transform().localPosition();
    levels::BlockState s;
    float column = p.x + 2.5f, row = 4.0f - p.z, height = 1.0f;
    switch (block.currentPlayState) {
        case State::Stand:
            s.orientation = levels::Orientation::Stand;
            height = 1.5f;
            break;
        case State::LieLeftRight:  // named by its left cell
            s.orientation = levels::Orientation::LieLeftRight;
            column -= 0.5f;
            break;
        case State::LieUpDown:  // named by its top cell
            s.orientation = levels::Orientation::LieUpDown;
            row -= 0.5f;
            break;
        default:
            return std::nullopt;
    }
    const float c = std::round(column), r = std::round(row);
    if (std::fabs(c - column) > 0.05f || std::fabs(r - row) > 0.05f ||
        std::fabs(p.y - height) > 0.05f)
        return std::nullopt;
    s.column = static_cast<int>(c), s.row = static_cast<int>(r);
    if (!levels::onGrid(s.row, s.column)) return std::nullopt;
    return s;
}

bool blockBusy(const PlayerControl& block) {
    if (block.isTurning || block.isPlayerDie || !MyData::CanTouch) return true;
    for (const char* name : PlayerControl::kMoveSequences)
        if (block.isSequenceRunning(name)) return true;
    return tween::countOf(block.gameObject()) > 0;
}

}  // namespace tb::content
