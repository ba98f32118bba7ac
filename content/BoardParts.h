// The board pieces both scenes build alike: the hole marker, the block, camera and light.
#pragma once

#include "platform/math.h"
#include "platform/scene.h"

class PassLevelTrigger;
class PlayerControl;

namespace tb::content {

// The centre of board cell `cell` (0..53, the level line's order: column cell mod 6 left to
// right, row cell div 6 from the top) on the board's plane.
Vec3 tileCentre(int cell);

// The hole marker under the board: its plate, the "PassLevel" volume and the deep ground slab.
PassLevelTrigger& buildHoleMarker(World& world, GameObject& board);
// The block under the board with its skins, trail, volumes, colours and sounds.
PlayerControl& buildBlock(World& world, GameObject& board, PassLevelTrigger& hole,
                          Transform& outGroundRoot);
// "Main Camera" looking up the board from below its bottom edge, and the light.
void buildCameraAndLight(World& world);

}  // namespace tb::content
