// The desktop's video surface: the FFmpeg decoder on the shipped test clip (a bounded amount of
// work per frame, looping, undecodable files refused), the playback of the world's surfaces,
// and pictures of the house-ad panel, the more-games panel and the review card in a window.
#include <gtest/gtest.h>

#include <SDL.h>
#include <stb_image.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "content/MainScene.h"
#include "frontends/desktop/desktop.h"
#include "frontends/desktop/ffmpeg_video.h"
#include "frontends/render/video_playback.h"
#include "kits/review_card.h"
#include "platform/files.h"
#include "platform/graphics.h"
#include "platform/ui.h"
#include "services/MyAds.h"
#include "services/MyMoreGames.h"
#include "services/MyReviewManager.h"
#include "tests/services/service_world.h"
#include "tests/support/offscreen_shot.h"
#include "tests/support/paths.h"
#include "tests/support/temp_dir.h"

using namespace tb;

namespace {

std::string testClip() {
    return testpaths::sourceDir() + "/content/Resources/HouseAdTest.mp4";
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// Distinct colours among a picture's pixels, coarsely binned.
std::size_t colourCount(const std::vector<std::uint8_t>& rgba, std::size_t stride = 4) {
    std::set<int> bins;
    for (std::size_t i = 0; i + 2 < rgba.size(); i += stride)
        bins.insert((rgba[i] >> 5) << 6 | (rgba[i + 1] >> 5) << 3 | (rgba[i + 2] >> 5));
    return bins.size();
}

}  // namespace

TEST(FfmpegVideo, DecodesTheTestClipAFewFramesAtATimeAndLoops) {
    FfmpegVideoDecoder decoder;
    std::string why;
    auto clip = decoder.open(testClip(), &why);
    ASSERT_NE(clip, nullptr) << why;
    EXPECT_EQ(clip->width(), 160);
    EXPECT_EQ(clip->height(), 90);

    Texture picture;
    ASSERT_TRUE(clip->advance(0, picture));
    EXPECT_EQ(picture.width, 160);
    EXPECT_EQ(picture.height, 90);
    EXPECT_GT(colourCount(picture.pixels), 6u);  // the test pattern's bars, not one flat colour
    const std::vector<std::uint8_t> first = picture.pixels;

    // A display frame's worth of work per call: never more than two pictures, whatever the gap.
    std::uint64_t version = picture.version;
    ASSERT_TRUE(clip->advance(10.0, picture));
    EXPECT_LE(picture.version - version, 2u);

    // At 60 frames a second the 15 fps clip changes every fourth frame, and plays on past its
    // 2 s end from its start again.
    int changes = 0;
    bool backToFirst = false;
    for (int i = 0; i < 60 * 5; ++i) {
        version = picture.version;
        ASSERT_TRUE(clip->advance(1.0 / 60.0, picture)) << i;
        if (picture.version != version) {
            ++changes;
            backToFirst = backToFirst || picture.pixels == first;
        }
    }
    EXPECT_GT(changes, 50);
    EXPECT_TRUE(backToFirst);
}

TEST(FfmpegVideo, FilesThatAreNoVideoAreRefused) {
    TempDir dir;
    const std::string clip = ServiceWorld::testVideo();
    struct Case {
        std::string name;
        std::string bytes;
    } cases[] = {
        {"empty.mp4", ""},
        {"text.mp4", "this is not a video at all"},
        {"html.mp4", "<html><body>502 Bad Gateway</body></html>"},
        {"head.mp4", clip.substr(0, 64)},  // the container's start and nothing of the picture
    };
    FfmpegVideoDecoder decoder;
    for (const auto& c : cases) {
        writeFile(dir.file(c.name), c.bytes);
        std::string why;
        auto opened = decoder.open(dir.file(c.name), &why);
        if (opened) {
            // Opened on its header alone: it must still fail rather than play or hang.
            Texture picture;
            bool any = false;
            for (int i = 0; i < 200 && opened->advance(1.0 / 60.0, picture); ++i)
                any = any || picture.width > 0;
            EXPECT_FALSE(any) << c.name;
        } else {
            EXPECT_FALSE(why.empty()) << c.name;
        }
    }
    std::string why;
    EXPECT_EQ(decoder.open(dir.file("missing.mp4"), &why), nullptr);
}

TEST(VideoPlayback, ShownSurfacesPlayAndAFileThatCannotBeDecodedLogsOnce) {
    TempDir dir;
    writeFile(dir.file("bad.mp4"), "not a video");
    HeadlessWorld hw;
    World& w = hw.world();
    auto& canvas = w.createObject("Canvas");
    canvas.addComponent<Canvas>();
    auto addSurface = [&](const std::string& name, const std::string& path) -> VideoSurface& {
        auto& o = w.createObject(name, &canvas);
        o.addComponent<RectTransform>();
        auto& v = o.addComponent<VideoSurface>();
        v.playing = true;
        v.path = path;
        return v;
    };
    VideoSurface& good = addSurface("Good", testClip());
    VideoSurface& bad1 = addSurface("Bad1", dir.file("bad.mp4"));
    VideoSurface& bad2 = addSurface("Bad2", dir.file("bad.mp4"));
    FfmpegVideoDecoder decoder;
    VideoPlayback playback(&decoder, &hw.log());

    for (int i = 0; i < 5; ++i) {
        hw.stepFrames(1);
        playback.update(w);
    }
    ASSERT_NE(good.picture, nullptr);
    EXPECT_EQ(good.picture->width, 160);
    EXPECT_EQ(bad1.picture, nullptr);  // shown without video
    EXPECT_EQ(bad2.picture, nullptr);
    int lines = 0;
    for (const auto& l : hw.log().lines()) lines += l.find("bad.mp4") != std::string::npos;
    EXPECT_EQ(lines, 1);
    EXPECT_TRUE(playback.active());

    // Hidden: the clip is let go; shown again it starts afresh, with no stale frame meanwhile.
    good.gameObject().hide();
    bad1.gameObject().hide();
    bad2.gameObject().hide();
    playback.update(w);
    EXPECT_FALSE(playback.active());
    good.gameObject().show();
    good.picture = std::make_shared<Texture>();  // what an earlier showing left
    playback.update(w);
    ASSERT_NE(good.picture, nullptr);
    EXPECT_EQ(good.picture->width, 160);

    // A surface that is destroyed while playing is simply dropped.
    w.destroy(good.gameObject());
    hw.stepFrames(1);
    playback.update(w);
    EXPECT_FALSE(playback.active());
}

namespace {

using tb::shots::glContextPossible;
using tb::shots::Png;

// Where the pictures go: TIPBOX_SCREENSHOT_DIR when set (to refresh docs/), else a temp folder.
std::string pictureDir(const TempDir& temp) {
    const char* d = std::getenv("TIPBOX_SCREENSHOT_DIR");
    return d && *d ? std::string(d) : temp.path();
}

int renderWorld(World& world, const std::string& png, int frames) {
    DesktopOptions o;
    o.frames = frames;
    o.screenshotPath = png;
    return runDesktop(world, o);
}

}  // namespace

TEST(ServicePanelPictures, HouseAdPlaysTheTestVideoAndThePanelsDraw) {
    if (!glContextPossible()) GTEST_SKIP() << "no GL context offscreen";
    TempDir temp;
    const std::string out = pictureDir(temp);
    CardReview card;
    HeadlessWorld::Options o;
    o.scene = buildMainScene;
    o.sceneName = kMainSceneName;
    o.services = [&card](Services& s) { s.review = &card; };
    HeadlessWorld hw(o);
    hw.stepFrames(1);
    MyAds& ads = *MyAds::instance;

    // Slot 1 cached as a download would have left it, then shown as on the level-passed screen.
    const std::string url = "https://cdn.tipbox.example/ads/elvot.mp4";
    hw.world().files().createFolders(ads.CacheFolder());
    writeFile(ads.CacheFolder() + MyAds::CacheFileName(url), ServiceWorld::testVideo());
    ads.showAd1 = true;
    ads.ad1IsHPAD = true;
    ads.ad1VideoURL = url;
    ads.ad1AppID = "com.tipbox.elvot";
    ads.ad1Name = "Elvot";
    ads.ad1Title = "Stack the towers, reach the sky";
    ads.RequestAd1();
    ASSERT_TRUE(ads.AD1Loaded());
    ads.ShowMyAd();
    ASSERT_TRUE(ads.HPADBtn->gameObject().shown());

    const std::string adPng = out + "/screenshot-house-ad.png";
    ASSERT_EQ(renderWorld(hw.world(), adPng, 20), kDesktopOk);
    Png ad;
    ASSERT_TRUE(ad.load(adPng));
    // The video's rectangle holds the test pattern's many colours, not the dark placeholder.
    Rect video = ads.HPADVideoPlayer->gameObject().getComponent<RectTransform>()->screenRect();
    EXPECT_GT(colourCount(ad.region(video)), 8u);
    ads.HideMyAd();

    ads.showMore = true;
    auto* more = ads.gameObject().getComponent<MyMoreGames>();
    more->ShowMoreGamesUI();
    const std::string morePng = out + "/screenshot-more-games.png";
    ASSERT_EQ(renderWorld(hw.world(), morePng, 2), kDesktopOk);
    Png moreShot;
    ASSERT_TRUE(moreShot.load(morePng));
    more->OnClickCloseMoreGamesBtn();

    ads.gameObject().getComponent<MyReviewManager>()->RequestReviews();
    hw.stepFrames(2);
    ASSERT_NE(card.card(), nullptr);
    const std::string reviewPng = out + "/screenshot-review-card.png";
    ASSERT_EQ(renderWorld(hw.world(), reviewPng, 2), kDesktopOk);
    Png review;
    ASSERT_TRUE(review.load(reviewPng));
}
