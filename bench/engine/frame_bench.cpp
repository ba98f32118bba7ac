// The cost of one frame() with a scene the size of the main scene: about 150 objects, 60 box
// colliders (a few triggers), a roll-like sequence and a few tweens running.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "platform/gestures.h"
#include "platform/graphics.h"
#include "platform/physics.h"
#include "platform/scene.h"
#include "platform/sequence.h"
#include "platform/tween.h"
#include "platform/ui.h"

namespace tb {
namespace {

// Rolls its object over a bottom edge in 10-degree steps, one per frame, back and forth, and
// asks for support below it as the block does.
class Roller : public Component {
  public:
    int rays = 0;
    Sequence roll() {
        float dir = 1;
        while (true) {
            Vec3 pivot = transform().position() + Vec3{0.5f * dir, -1, 0};
            for (int i = 0; i < 9; ++i) {
                transform().rotateAround(pivot, {0, 0, -dir}, 10);
                co_await wait(0.01);
            }
            rays += world().physics().raycast(transform().position(), Vec3::down(), 4,
                                              1u << layers::Ground)
                        ? 1
                        : 0;
            dir = -dir;
        }
    }
    void onStart() override { startSequence("Roll", roll()); }
};

// Keeps a relative shift going, as the surroundings do after every move.
class Drifter : public Component {
  public:
    float by = 0.3f;
    void onStart() override { next(); }
    void next() {
        by = -by;
        tween::moveLocalBy(transform(), Axis::X, by, 0.5f).onComplete([this] { next(); });
    }
};

void buildMainSizedScene(World& w) {
    GameObject& board = w.createObject("Board");
    for (int i = 0; i < 54; ++i) {
        GameObject& tile = w.createObject("Tile" + std::to_string(i), &board);
        tile.setLayer(layers::Ground);
        tile.transform().setLocalPosition({(i % 6) - 2.5f, 0, 4.0f - (i / 6)});
        tile.addComponent<BoxCollider>(Vec3{}, Vec3{1, 1, 1});
        tile.addComponent<MeshRenderer>();
    }
    GameObject& block = w.createObject("Block", &board);
    block.setLayer(layers::Player);
    block.transform().setLocalPosition({0, 1.5f, 0});
    block.addComponent<BoxCollider>(Vec3{}, Vec3{0.8f, 2.2f, 0.8f}, true);
    block.addComponent<MeshRenderer>();
    block.addComponent<Trail>();
    block.addComponent<Roller>();
    GameObject& hole = w.createObject("Hole", &board);
    hole.addComponent<BoxCollider>(Vec3{}, Vec3{0.6f, 1, 0.6f}, true);
    GameObject& holeGround = w.createObject("HoleGround", &hole);
    holeGround.setLayer(layers::Ground);
    holeGround.addComponent<BoxCollider>(Vec3{0, -2, 0}, Vec3{1, 1, 1});
    GameObject& stars = w.createObject("Stars", &board);
    for (int i = 0; i < 3; ++i) {
        GameObject& s = w.createObject("Star" + std::to_string(i), &stars);
        s.addComponent<BoxCollider>(Vec3{}, Vec3{0.5f, 0.5f, 0.5f}, true);
        s.addComponent<MeshRenderer>();
        tween::rotateLocalBy(s.transform(), {0, 360, 0}, 100.0f);
    }
    GameObject& out = w.createObject("OutGroundRoot");
    out.addComponent<Drifter>();
    for (int i = 0; i < 20; ++i) {
        GameObject& d = w.createObject("Decor" + std::to_string(i), &out);
        d.addComponent<MeshRenderer>();
    }
    w.createObject("Camera").addComponent<Camera>();
    w.createObject("Light").addComponent<Light>();

    GameObject& canvas = w.createObject("Canvas");
    canvas.addComponent<Canvas>();
    canvas.addComponent<RectTransform>().stretch();
    for (int p = 0; p < 6; ++p) {
        GameObject& panel = w.createObject("Panel" + std::to_string(p), &canvas);
        panel.addComponent<RectTransform>().stretch();
        panel.addComponent<Image>().blocksInput = p > 0;
        if (p > 1) panel.hide();
        for (int b = 0; b < 9; ++b) {
            GameObject& btn = w.createObject("Btn" + std::to_string(b), &panel);
            btn.addComponent<RectTransform>();
            btn.addComponent<Image>();
            btn.addComponent<Button>();
            btn.addComponent<Text>().text = "label";
        }
    }
}

void BM_Frame(benchmark::State& state) {
    World world;
    world.registerScene("Main", buildMainSizedScene);
    world.loadScene("Main");
    for (int i = 0; i < 120; ++i) world.frame(1.0 / 60);  // settle into the steady state
    for (auto _ : state) world.frame(1.0 / 60);
    state.counters["objects"] = static_cast<double>(world.objectCount());
}
BENCHMARK(BM_Frame);

// A frame with a swipe and a tap queued, as busy play has them.
void BM_FrameWithInput(benchmark::State& state) {
    World world;
    world.registerScene("Main", buildMainSizedScene);
    world.loadScene("Main");
    for (auto _ : state) {
        world.input().swipe(SwipeDirection::Right);
        world.input().tap({540, 960});
        world.frame(1.0 / 60);
    }
}
BENCHMARK(BM_FrameWithInput);

}  // namespace
}  // namespace tb
