// The look of the game held still: the binary's screenshots compared pixel by pixel with
// pictures the renderer made before its speed work (tests/frontends/reference/make.sh).
#include <gtest/gtest.h>
#include <stb_image.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/paths.h"
#include "tests/support/run_tipbox.h"
#include "tests/support/temp_dir.h"

namespace tb {
namespace {

struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;
    bool load(const std::string& path) {
        int n = 0;
        unsigned char* data = stbi_load(path.c_str(), &width, &height, &n, 4);
        if (!data) return false;
        rgba.assign(data, data + static_cast<std::size_t>(width) * height * 4);
        stbi_image_free(data);
        return true;
    }
};

// Per pixel the largest channel difference. Rasterising the same triangles in another order
// or batch may move an edge's coverage a little; a changed colour, a missing or extra thing
// changes many pixels by a lot.
struct Difference {
    double mean = 0;      // over every channel of every pixel, 0..255
    double farShare = 0;  // pixels off by more than kFar in some channel
    int worst = 0;
};
constexpr int kFar = 24;

Difference compare(const Picture& a, const Picture& b) {
    Difference d;
    std::size_t far = 0;
    double sum = 0;
    for (std::size_t i = 0; i < a.rgba.size(); i += 4) {
        int m = 0;
        for (int c = 0; c < 3; ++c) {
            int v = std::abs(static_cast<int>(a.rgba[i + c]) - static_cast<int>(b.rgba[i + c]));
            sum += v;
            m = std::max(m, v);
        }
        if (m > kFar) ++far;
        d.worst = std::max(d.worst, m);
    }
    std::size_t pixels = a.rgba.size() / 4;
    d.mean = pixels ? sum / (3.0 * pixels) : 0;
    d.farShare = pixels ? static_cast<double>(far) / pixels : 0;
    return d;
}

struct Case {
    const char* picture;
    std::vector<std::string> args;
};

TEST(Pixels, ScreenshotsMatchTheReferencePictures) {
    // Keep these and tests/frontends/reference/make.sh the same.
    const std::vector<Case> cases = {
        {"level1_rest.png", {"--level", "1", "--frames", "60"}},  // the HUD and a hint
        {"level3_roll.png", {"--level", "3", "--moves", "RL", "--frames", "24"}},  // mid-roll
        {"level3_fade.png", {"--level", "3", "--moves", "R", "--frames", "10"}},   // UI over 3D
        // The GLES 3.0 / WebGL2 shaders draw the same picture.
        {"level3_roll.png", {"--level", "3", "--moves", "RL", "--frames", "24", "--gles"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picture);
        TempDir dir;
        std::string shot = dir.path() + "/shot.png";
        std::vector<std::string> args = {"--data-dir", dir.path() + "/data"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.insert(args.end(), {"--screenshot", shot});
        TipboxRun run =
            runTipbox(dir, args, {{"SDL_VIDEODRIVER", "offscreen"}, {"SDL_AUDIODRIVER", "dummy"}});
        if (run.exitCode == 2) GTEST_SKIP() << "no offscreen GL here: " << run.err;
        ASSERT_EQ(run.exitCode, 0) << run.err;

        Picture got, want;
        ASSERT_TRUE(got.load(shot));
        ASSERT_TRUE(want.load(testpaths::sourceDir() + "/tests/frontends/reference/" + c.picture));
        ASSERT_EQ(got.width, want.width);
        ASSERT_EQ(got.height, want.height);
        Difference d = compare(got, want);
        EXPECT_LT(d.mean, 0.5) << "worst channel difference " << d.worst;
        EXPECT_LT(d.farShare, 0.002) << "worst channel difference " << d.worst;
    }
}

}  // namespace
}  // namespace tb
