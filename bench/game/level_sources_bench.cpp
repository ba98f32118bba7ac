// A fetched level text in the real main scene: the longest frame while one arrives and is
// checked, and the start of a later run that finds it cached. The texts are the shipped levels
// over and over: 10,000 levels (the most a text may hold) and 77,672 (8 MiB, the web's cap).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "content/MainScene.h"
#include "flow/Game.h"
#include "flow/levels/LevelText.h"
#include "kits/disk_files.h"
#include "platform/log.h"
#include "platform/scene.h"
#include "platform/store.h"
#include "platform/web.h"

namespace {

using Clock = std::chrono::steady_clock;

// Answers every GET with the same text at the next poll, as a server next door would; an
// answer over the request's cap is refused as the real kits refuse it.
class InstantWeb : public tb::Web {
  public:
    explicit InstantWeb(const std::string* body) : body_(body) {}
    std::shared_ptr<tb::WebRequest> get(std::string url, tb::WebOptions options) override {
        auto r = std::make_shared<tb::WebRequest>(std::move(url));
        pending_.push_back({r, options.maxBodyBytes});
        return r;
    }
    void poll() override {
        for (auto& p : pending_) {
            tb::WebResponse response;
            if (body_->size() > p.cap) {
                response.outcome = tb::WebOutcome::DataProcessingError;
                response.error = "body over the cap";
            } else {
                response.outcome = tb::WebOutcome::Success;
                response.status = 200;
                response.body = *body_;
            }
            p.request->complete(std::move(response));
        }
        pending_.clear();
    }
    std::size_t inFlight() const override { return pending_.size(); }

  private:
    struct Pending {
        std::shared_ptr<tb::WebRequest> request;
        std::size_t cap;
    };
    const std::string* body_;
    std::vector<Pending> pending_;
};

std::string levelsText(int count) {
    std::vector<std::string> shipped = LevelText::SplitAt(
        *tb::DiskFiles(TIPBOX_CONTENT_DIR, "/nonexistent")
             .readText(std::string(TIPBOX_CONTENT_DIR) + "/Resources/LevelData.txt"),
        '\n');
    shipped.pop_back();
    std::string out;
    for (int i = 0; i < count; ++i)
        out += shipped[static_cast<std::size_t>(i) % shipped.size()] + "\n";
    return out;
}

struct TempFolder {
    std::string path;
    TempFolder() {
        char name[] = "/tmp/tipbox-bench-levels-XXXXXX";
        path = mkdtemp(name) ? name : "";
    }
    ~TempFolder() {
        if (!path.empty()) std::filesystem::remove_all(path);
    }
};

struct Run {
    Run(const std::string& folder, const std::string* body)
        : files(TIPBOX_CONTENT_DIR, folder, &log), web(body) {
        tb::Services services;
        services.store = &store;
        services.files = &files;
        services.log = &log;
        services.web = &web;
        world = std::make_unique<tb::World>(services, 1);
        registerScenes(*world);
        world->loadScene(kMainSceneName);
        world->frame(1.0 / 60.0);
    }
    // Fetches the text and steps frames until it is cached: the longest of those frames.
    double fetch() {
        Game& game = *Game::instance;
        game.LevelConfigURL = "https://levels.example/LevelConfig.txt";
        game.DownloadLevelConfigTxt();
        double longest = 0;
        for (int i = 0; i < 100000 && (game.isSequenceRunning("DownloadTxt") ||
                                       game.isSequenceRunning("LoadLocalTxt"));
             ++i) {
            auto t0 = Clock::now();
            world->frame(1.0 / 60.0);
            longest = std::max(longest, std::chrono::duration<double>(Clock::now() - t0).count());
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return longest;
    }
    tb::Log log;
    tb::MemoryStore store;
    tb::DiskFiles files;
    InstantWeb web;
    std::unique_ptr<tb::World> world;
};

void BM_LongestFrameWhileAFetchedTextIsChecked(benchmark::State& state) {
    const std::string text = levelsText(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        TempFolder folder;
        Run run(folder.path, &text);
        state.SetIterationTime(run.fetch());
    }
}
BENCHMARK(BM_LongestFrameWhileAFetchedTextIsChecked)
    ->Arg(10000)
    ->Arg(77672)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// A start (scene built, first level loaded, first frame) on a data folder where an earlier
// run fetched the text.
void BM_StartWithAFetchedTextCached(benchmark::State& state) {
    const std::string text = levelsText(static_cast<int>(state.range(0)));
    const std::string none;
    for (auto _ : state) {
        state.PauseTiming();
        TempFolder folder;
        { Run(folder.path, &text).fetch(); }
        state.ResumeTiming();
        Run start(folder.path, &none);
        benchmark::DoNotOptimize(start.world.get());
        state.PauseTiming();
        state.counters["levels"] = Game::instance ? Game::instance->maxLevelCount : 0;
        start.world.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartWithAFetchedTextCached)
    ->Arg(200)
    ->Arg(10000)
    ->Arg(77672)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// A level load (a restart after a fall) in a run that started with the text cached.
void BM_LevelLoadWithAFetchedTextCached(benchmark::State& state) {
    const std::string text = levelsText(static_cast<int>(state.range(0)));
    const std::string none;
    TempFolder folder;
    { Run(folder.path, &text).fetch(); }
    Run run(folder.path, &none);
    Game& game = *Game::instance;
    for (auto _ : state) game.LoadLevel(game.UIShowLevelCount);
    state.counters["levels"] = game.maxLevelCount;
}
BENCHMARK(BM_LevelLoadWithAFetchedTextCached)
    ->Arg(200)
    ->Arg(10000)
    ->Arg(77672)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
