// What the house ads cost: decoding one display frame of the shipped clip (and of a larger clip
// when TIPBOX_BENCH_VIDEO names one), opening a clip, ShowMyAd's pick in the main scene, and the
// video's share of a pass-screen frame for the shipped clip and for a small file of a huge
// picture.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "content/MainScene.h"
#include "engine/defaults.h"
#include "frontends/desktop/ffmpeg_video.h"
#include "frontends/render/video_playback.h"
#include "kits/disk_files.h"
#include "platform/graphics.h"
#include "platform/scene.h"
#include "platform/ui.h"
#include "services/MyAds.h"

#include <algorithm>
#include <chrono>

namespace {

// A variable that is unset or set to an empty string falls back to the shipped clip.
std::string clipPath() {
    const char* other = std::getenv("TIPBOX_BENCH_VIDEO");
    return other && *other ? std::string(other)
                           : std::string(TIPBOX_CONTENT_DIR) + "/Resources/HouseAdTest.mp4";
}

void BM_VideoFrameAt60Hz(benchmark::State& state) {
    tb::FfmpegVideoDecoder decoder;
    std::string why;
    // Opened once outside the loop, so only advancing is timed; a failure is reported with the
    // decoder's own reason.
    auto clip = decoder.open(clipPath(), &why);
    if (!clip) {
        state.SkipWithError(why.c_str());
        return;
    }
    // Lives outside the loop, so every step is handed the same picture object.
    tb::Texture picture;
    for (auto _ : state) {
        clip->advance(1.0 / 60.0, picture);
        benchmark::DoNotOptimize(picture.pixels.data());
    }
    state.SetLabel(std::to_string(clip->width()) + "x" + std::to_string(clip->height()));
}
BENCHMARK(BM_VideoFrameAt60Hz);

void BM_VideoOpen(benchmark::State& state) {
    tb::FfmpegVideoDecoder decoder;
    for (auto _ : state) {
        std::string why;
        // The clip is released at the end of the iteration, so closing it is part of the measured
        // time. The decoder is shared by all iterations.
        auto clip = decoder.open(clipPath(), &why);
        benchmark::DoNotOptimize(clip.get());
    }
}
BENCHMARK(BM_VideoOpen);

// One display frame of a shown house-ad surface: the world's frame and the player's update,
// which opens the clip on the first frame and decodes the picture due on each one.
void BM_HouseAdSurfaceFrame(benchmark::State& state) {
    const std::string path =
        state.range(0) == 0
            ? std::string(TIPBOX_CONTENT_DIR) + "/Resources/HouseAdTest.mp4"
            : std::string(TIPBOX_SOURCE_DIR) + "/tests/services/clips/huge-8192x8192.mp4";
    tb::World world;
    auto& canvas = world.createObject("Canvas");
    canvas.addComponent<tb::Canvas>();
    auto& o = world.createObject("HPAD", &canvas);
    o.addComponent<tb::RectTransform>();
    auto& surface = o.addComponent<tb::VideoSurface>();
    surface.playing = true;
    surface.path = path;
    tb::FfmpegVideoDecoder decoder;
    tb::VideoPlayback playback(&decoder);
    double longest = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        world.frame(1.0 / 60.0);
        playback.update(world);
        longest = std::max(longest, std::chrono::duration<double, std::milli>(
                                        std::chrono::steady_clock::now() - t0)
                                        .count());
    }
    state.counters["longest_ms"] = longest;
    state.SetLabel(state.range(0) == 0 ? "160x90" : "8192x8192");
}
BENCHMARK(BM_HouseAdSurfaceFrame)->Arg(0)->Arg(1)->Iterations(120)->Unit(benchmark::kMillisecond);

void BM_ShowMyAd(benchmark::State& state) {
    // A writable array, since mkdtemp replaces the X characters in place with the name it created.
    char folder[] = "/tmp/tipbox-bench-XXXXXX";
    if (!mkdtemp(folder)) {
        state.SkipWithError("no temp folder");
        return;
    }
    // Declared before files and world, so it is destroyed after them and the folder is removed
    // once both are gone.
    struct Cleanup {
        std::string path;
        ~Cleanup() { std::filesystem::remove_all(path); }
    } cleanup{folder};
    tb::DiskFiles files(TIPBOX_CONTENT_DIR, folder);
    tb::Services services;
    services.files = &files;
    tb::World world(services);
    registerScenes(world);
    world.loadScene(kMainSceneName);
    world.frame(1.0 / 60.0);
    // Dereferenced without a test, so it relies on the scene load and first frame above having set
    // the instance.
    MyAds& ads = *MyAds::instance;
    const std::string url = "https://cdn.tipbox.example/a.mp4";
    files.createFolders(ads.CacheFolder());
    // The one-byte file is stored under the cache name of this url before the ad is requested, so
    // RequestAd4 runs with that file already in place.
    files.writeAtomic(ads.CacheFolder() + MyAds::CacheFileName(url), "x");
    ads.showAd4 = true;
    ads.ad4VideoURL = url;
    ads.RequestAd4();
    for (auto _ : state) ads.ShowMyAd();
}
BENCHMARK(BM_ShowMyAd);

}  // namespace
