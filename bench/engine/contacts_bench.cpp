// The cost of one round of trigger contacts as the number of solid colliders grows: the board
// (54 tiles, the block's three trigger volumes, the hole and three stars) plus N extra boxes.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/physics.h"
#include "platform/scene.h"

namespace tb {
namespace {

void buildBoard(World& w, int extra) {
    GameObject& board = w.createObject("Board");
    for (int i = 0; i < 54; ++i) {
        GameObject& tile = w.createObject("Tile" + std::to_string(i), &board);
        tile.setLayer(layers::Ground);
        tile.transform().setLocalPosition({(i % 6) - 2.5f, 0, 4.0f - (i / 6)});
        tile.addComponent<BoxCollider>(Vec3{}, Vec3{1, 1, 1});
    }
    GameObject& block = w.createObject("Block", &board);
    block.setLayer(layers::Player);
    block.transform().setLocalPosition({0.5f, 1.5f, 0});
    block.addComponent<BoxCollider>(Vec3{}, Vec3{0.8f, 2.2f, 0.8f}, true);
    block.addComponent<BoxCollider>(Vec3{}, Vec3{1.2f, 2.0f, 0.8f}, true);
    block.addComponent<BoxCollider>(Vec3{}, Vec3{0.8f, 2.0f, 1.2f}, true);
    GameObject& hole = w.createObject("Hole", &board);
    hole.transform().setLocalPosition({1.5f, 0, 1});
    hole.addComponent<BoxCollider>(Vec3{}, Vec3{0.6f, 1, 0.6f}, true);
    GameObject& slab = w.createObject("HoleGround", &hole);
    slab.setLayer(layers::Ground);
    slab.addComponent<BoxCollider>(Vec3{0, -2, 0}, Vec3{1, 1, 1});
    for (int i = 0; i < 3; ++i) {
        GameObject& s = w.createObject("Star" + std::to_string(i), &board);
        s.transform().setLocalPosition({-1.5f + i, 1, -2});
        s.addComponent<BoxCollider>(Vec3{}, Vec3{0.5f, 0.5f, 0.5f}, true);
    }
    // The extra boxes: a field of small solid decorations at tile height, the board inside it,
    // a few turned, over a square that grows with their number (so the density stays).
    GameObject& field = w.createObject("Field");
    int side = 1;
    while (side * side < extra) ++side;
    for (int i = 0; i < extra; ++i) {
        GameObject& d = w.createObject("Decor" + std::to_string(i), &field);
        d.transform().setLocalPosition({static_cast<float>(i % side) * 1.5f - side * 0.75f, 0.0f,
                                        static_cast<float>(i / side) * 1.5f - side * 0.75f});
        if (i % 7 == 0) d.transform().setLocalRotation(Quat::euler({0, 30, 0}));
        d.addComponent<BoxCollider>(Vec3{}, Vec3{0.9f, 0.9f, 0.9f});
    }
}

void BM_UpdateContacts(benchmark::State& state) {
    World world;
    int extra = static_cast<int>(state.range(0));
    buildBoard(world, extra);
    world.physics().updateContacts();  // the begins go out once
    for (auto _ : state) world.physics().updateContacts();
    const int colliders = 54 + 3 + 1 + 1 + 3 + extra;
    state.counters["colliders"] = colliders;
    state.SetComplexityN(colliders);
}
BENCHMARK(BM_UpdateContacts)
    ->Arg(0)
    ->Arg(500)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(4000)
    ->Unit(benchmark::kMicrosecond)
    ->Complexity();

}  // namespace
}  // namespace tb
