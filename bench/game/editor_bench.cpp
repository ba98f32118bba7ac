// What the level editor and the level sources cost: one tile change (codes onto the board and
// the solver's verdict), one frame of the editor (its 54 tap targets follow the tiles), and
// the check a fetched or cached level text of the shipped size passes before it is used.
#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "content/EditorScene.h"
#include "content/LevelEditor.h"
#include "flow/sources/LevelTextCheck.h"
#include "kits/disk_files.h"
#include "platform/log.h"
#include "platform/scene.h"
#include "platform/store.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

struct EditorBench {
    explicit EditorBench(int level) : files(TIPBOX_CONTENT_DIR, "/nonexistent-tipbox-bench", &log) {
        tb::Services services;
        services.store = &store;
        services.files = &files;
        services.log = &log;
        world = std::make_unique<tb::World>(services, 1);
        EditorSceneOptions options;
        options.level = level;
        registerEditorScene(*world, options);
        world->loadScene(kEditorSceneName);
        world->frame(kFrame);
        if (tb::GameObject* g = world->findAny("Game"))
            editor = g->getComponent<tb::content::LevelEditor>();
    }
    tb::Log log;
    tb::MemoryStore store;
    tb::DiskFiles files;
    std::unique_ptr<tb::World> world;
    tb::content::LevelEditor* editor = nullptr;
};

void BM_EditorTileChange(benchmark::State& state) {
    EditorBench b(14);
    if (!b.editor) {
        state.SkipWithError("no editor in the scene");
        return;
    }
    // Four taps bring a tile round to its code again; a tile away from start and hole.
    int taps = 0;
    for (auto _ : state) {
        b.editor->OnTapTile(0);
        ++taps;
    }
    benchmark::DoNotOptimize(b.editor->optimalMoves());
    state.counters["taps"] = taps;
}
BENCHMARK(BM_EditorTileChange)->Unit(benchmark::kMicrosecond);

void BM_EditorFrame(benchmark::State& state) {
    EditorBench b(14);
    for (auto _ : state) b.world->frame(kFrame);
}
BENCHMARK(BM_EditorFrame)->Unit(benchmark::kMicrosecond);

void BM_CheckShippedLevelText(benchmark::State& state) {
    std::ifstream in(std::string(TIPBOX_CONTENT_DIR) + "/Resources/LevelData.txt");
    std::stringstream s;
    s << in.rdbuf();
    const std::string text = s.str();
    for (auto _ : state) {
        LevelTextCheck::Result r = LevelTextCheck::Check(text);
        benchmark::DoNotOptimize(r.levels);
    }
}
BENCHMARK(BM_CheckShippedLevelText)->Unit(benchmark::kMillisecond);

}  // namespace
