// Meshes and textures of the main scene, made by code at start-up (there are no art files).
#pragma once

#include <array>
#include <memory>
#include <string>

#include "platform/graphics.h"
#include "platform/math.h"

namespace tb::content {

// An axis-aligned box with per-face normals and 0..1 uvs on every face.
std::shared_ptr<Mesh> makeBoxMesh(std::string name, Vec3 size, Vec3 centre = {});
// The same box with its twelve edges cut at 45 degrees `bevel` deep, so edges catch the
// light; the faces keep their 0..1 uvs over the whole face and the cuts show the rim texels.
std::shared_ptr<Mesh> makeBevelledBoxMesh(std::string name, Vec3 size, float bevel);
// A five-pointed star in the x-y plane, extruded along z, centred on the origin.
std::shared_ptr<Mesh> makeStarMesh(std::string name, float outerRadius, float innerRadius,
                                   float thickness);

// Everything the main scene draws with. Meshes and textures are never changed after they are
// made, so one set serves every world of the process; materials are made per scene.
struct Art {
    std::shared_ptr<Mesh> cube;       // 1 x 1 x 1: scenery
    std::shared_ptr<Mesh> tileCube;   // 1 x 1 x 1 with bevelled edges: the tiles
    std::shared_ptr<Mesh> block;      // 1 x 2 x 1: the block's skins
    std::shared_ptr<Mesh> holePlate;  // the hole marker's plate, its top at tile-top height
    std::shared_ptr<Mesh> star;
    std::shared_ptr<Texture> tile;
    std::shared_ptr<Texture> tileHighContrast;  // white with a dark edge (the high-contrast option)
    std::shared_ptr<Texture> pass;  // a tile after a pass, tinted with the block's colour
    std::shared_ptr<Texture> hole;
    std::shared_ptr<Texture> holeOutlined;  // with a dark edge, for colours near the tiles'
    std::shared_ptr<Texture> starTexture;
    std::array<std::shared_ptr<Texture>, 9> skins;  // in box-type order, Default first
    // HUD icons: white shapes on clear, tinted by the image's colour.
    std::shared_ptr<Texture> starIcon;     // a five-pointed star
    std::shared_ptr<Texture> speakerIcon;  // a speaker with sound waves
    std::shared_ptr<Texture> vibrateIcon;  // a phone between shake marks
    std::shared_ptr<Texture> boxIcon;      // a shaded cube
    std::shared_ptr<Texture> offMark;      // a red slash: the feature is switched off
};

// Built on first use (a few milliseconds), then shared.
const Art& art();

}  // namespace tb::content
