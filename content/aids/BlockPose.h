// The block and board of the main scene as the lattice model sees them, for the play aids.
#pragma once

#include <optional>

#include "tools/board.h"

class Game;
class PlayerControl;

namespace tb::content {

// The level on the board now (the codes the latest load or the editor put there); none when
// they make no playable board.
std::optional<levels::Board> boardOnScreen(const Game& game);

// Where the block rests, read from its orientation and its place in the board's space; none
// while it is between poses or off the lattice (falling).
std::optional<levels::BlockState> restingPose(const PlayerControl& block);

// A move, a fall or a pass is under way, or the game holds touches back.
bool blockBusy(const PlayerControl& block);

}  // namespace tb::content
