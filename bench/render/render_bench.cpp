// The desktop front end offscreen on llvmpipe: first frame, frames during rolls, memory, idle CPU.
//
//   build/<preset>/bench/render/bench_render     (sets SDL_VIDEODRIVER=offscreen itself)
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "content/MainScene.h"
#include "core/PlayerControl.h"
#include "frontends/desktop/desktop.h"
#include "frontends/desktop/sdl_audio.h"
#include "kits/disk_files.h"
#include "kits/sqlite_store.h"
#include "platform/log.h"
#include "platform/scene.h"

namespace tb {
namespace {

void offscreen() {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
}

std::string tempFolder(const char* name) {
    auto p = std::filesystem::temp_directory_path() / (std::string("tipbox_bench_") + name);
    std::filesystem::remove_all(p);
    std::filesystem::create_directories(p);
    return p.string();
}

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The main scene at level 1 on a real store, as the game builds it, then the desktop loop.
DesktopStats runLevelOne(const std::string& moves, int frames,
                         std::chrono::steady_clock::time_point start) {
    std::string folder = tempFolder("data");
    Log log;
    SqliteStore store(folder, &log);
    store.setInt("UIShowLevelCount", 1);
    DiskFiles files(TIPBOX_CONTENT_DIR, folder, &log);
    SdlAudio audio(&log);
    Services services;
    services.store = &store;
    services.files = &files;
    services.log = &log;
    services.audio = &audio;
    World world(services, 1);
    registerScenes(world);
    world.loadScene(kMainSceneName);
    PlayerControl* pc = nullptr;
    if (GameObject* block = world.findAny("Player")) pc = block->getComponent<PlayerControl>();
    DesktopOptions o;
    o.frames = frames;
    o.moves = moves;
    o.startTime = start;
    o.takesInput = [&world, pc] { return world.frameCount() > 0 && pc && pc->TakesInput(); };
    DesktopStats stats;
    runDesktop(world, o, &stats);
    return stats;
}

// Start to the first presented frame, the main scene's build included (in-process, so the
// executable's own loading is not in it; see the README for the whole process).
void BM_FirstFrame(benchmark::State& state) {
    offscreen();
    std::vector<double> window, renderer;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        DesktopStats s = runLevelOne("", 1, start);
        state.SetIterationTime(s.firstFrameMs / 1000.0);
        window.push_back(s.windowMs);
        renderer.push_back(s.rendererMs);
    }
    state.counters["window_ms"] = median(window);
    state.counters["renderer_ms"] = median(renderer);
}
BENCHMARK(BM_FirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(7);

// Frames while the block rolls back and forth on level 1 (540 x 960): input, the world's
// frame, drawing, the swap and GL finishing the frame. The median frame is the iteration time.
void BM_RollFrames(benchmark::State& state) {
    offscreen();
    std::string moves;
    for (int i = 0; i < 12; ++i) moves += "RL";
    for (auto _ : state) {
        DesktopStats s = runLevelOne(moves, 320, std::chrono::steady_clock::now());
        std::vector<double> rolling(s.frameMs.begin() + std::min<std::size_t>(5, s.frameMs.size()),
                                    s.frameMs.end());
        double med = median(rolling);
        std::sort(rolling.begin(), rolling.end());
        state.SetIterationTime(med / 1000.0);
        state.counters["p95_ms"] = rolling.empty() ? 0 : rolling[rolling.size() * 95 / 100];
        state.counters["frames"] = static_cast<double>(rolling.size());
    }
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    state.counters["peak_rss_mb"] = static_cast<double>(ru.ru_maxrss) / 1024.0;
}
BENCHMARK(BM_RollFrames)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

#ifdef TIPBOX_BINARY
double cpuSeconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string s((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto close = s.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream rest(s.substr(close + 2));
    std::string field;
    double utime = 0, stime = 0;
    for (int i = 3; i <= 15 && rest >> field; ++i) {
        if (i == 14) utime = std::stod(field);
        if (i == 15) stime = std::stod(field);
    }
    return (utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The real binary left alone at level 1 for 10 s after a second to settle: the CPU it used,
// as a percentage of one core.
void BM_IdleCpu(benchmark::State& state) {
    offscreen();
    for (auto _ : state) {
        std::string folder = tempFolder("idle");
        pid_t pid = fork();
        if (pid == 0) {
            int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(null, 2);
            execl(TIPBOX_BINARY, TIPBOX_BINARY, "--data-dir", folder.c_str(), "--level", "1",
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        std::this_thread::sleep_for(std::chrono::seconds(1));
        double before = cpuSeconds(pid);
        std::this_thread::sleep_for(std::chrono::seconds(10));
        double used = cpuSeconds(pid) - before;
        kill(pid, SIGTERM);
        int status = 0;
        waitpid(pid, &status, 0);
        state.SetIterationTime(used);
        state.counters["cpu_percent"] = used / 10.0 * 100.0;
    }
}
BENCHMARK(BM_IdleCpu)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
#endif

}  // namespace
}  // namespace tb
