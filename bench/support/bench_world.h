// The world the game benchmarks run in: the shipped content, a memory store seeded before the
// scene is built, a quiet log, and the scene loaded with its first frame already run.
// Header only: each benchmark program defines TIPBOX_CONTENT_DIR for itself.
#pragma once

#include <initializer_list>
#include <memory>
#include <utility>

#include "content/MainScene.h"
#include "kits/disk_files.h"
#include "platform/log.h"
#include "platform/scene.h"
#include "platform/store.h"

namespace tb::bench {

inline constexpr double kFrame = 1.0 / 60.0;

struct BenchWorld {
    explicit BenchWorld(const char* scene,
                        std::initializer_list<std::pair<const char*, int>> seed = {})
        : files(TIPBOX_CONTENT_DIR, "/nonexistent-tipbox-bench", &log) {
        for (const auto& [key, value] : seed) store.setInt(key, value);
        Services services;
        services.store = &store;
        services.files = &files;
        services.log = &log;
        world = std::make_unique<World>(services, 1);
        registerScenes(*world);
        world->loadScene(scene);
        world->frame(kFrame);  // for the main scene, the first level load
    }
    Log log;
    MemoryStore store;
    DiskFiles files;
    std::unique_ptr<World> world;
};

}  // namespace tb::bench
