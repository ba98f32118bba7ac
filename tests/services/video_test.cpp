// The desktop's video surface: the FFmpeg decoder on the shipped test clip (a bounded amount of
// work per frame, looping, undecodable files refused), the playback of the world's surfaces,
// and pictures of the house-ad panel, the more-games panel and the review card in a window.
#include <gtest/gtest.h>

#include <SDL.h>
#include <stb_image.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <nlohmann/json.hpp>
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
#include "tests/support/kits_rig.h"
#include "tests/support/offscreen_shot.h"
#include "tests/support/paths.h"
#include "tests/support/temp_dir.h"

using namespace tb;

namespace {

// The clip's known properties carry the numbers in the tests below: 160x90 pixels, 15 frames a
// second and 2 s long, so 30 pictures in one pass.
std::string testClip() {
    return testpaths::sourceDir() + "/content/Resources/HouseAdTest.mp4";
}

// 30 frames of 8192x8192 H.264, 72 KB: a small file of a picture far larger than any panel.
std::string hugeClip() {
    return testpaths::sourceDir() + "/tests/services/clips/huge-8192x8192.mp4";
}

// Binary mode keeps zero bytes and line ends as given. An existing file is replaced, which the
// cache test uses to spoil a download. The folder must already exist, since a stream does not
// create it. The file is closed on return, so a reader may open it at once.
void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// Distinct colours among a picture's pixels, coarsely binned.
std::size_t colourCount(const std::vector<std::uint8_t>& rgba, std::size_t stride = 4) {
    // Each channel keeps its top 3 bits, which gives 8 levels and at most 512 bins. The colour
    // (255, 128, 0) becomes 7, 4, 0 and lands in bin 448 + 32 + 0 = 480. Slight noise from video
    // compression thus seldom adds a bin, and alpha is ignored.
    std::set<int> bins;
    // The stride counts bytes and must be a multiple of 4 to stay on the red byte; 8 would look at
    // every second pixel. Testing i + 2 against the size keeps the reads inside the buffer and
    // lets an empty picture give 0.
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
    // A step of zero time must already deliver the first picture, so a panel has something to show
    // on the frame it opens.
    ASSERT_TRUE(clip->advance(0, picture));
    EXPECT_EQ(picture.width, 160);
    EXPECT_EQ(picture.height, 90);
    EXPECT_GT(colourCount(picture.pixels), 6u);  // the test pattern's bars, not one flat colour
    // A copy is needed, as later calls to advance write into the same texture. The loop below
    // compares against it to recognise the clip's start.
    const std::vector<std::uint8_t> first = picture.pixels;

    // A display frame's worth of work per call: never more than two pictures, whatever the gap.
    std::uint64_t version = picture.version;
    // A gap of 10 s covers 150 pictures at 15 a second. Decoding them all to catch up would stall
    // the display, so the version may rise by two at most.
    ASSERT_TRUE(clip->advance(10.0, picture));
    EXPECT_LE(picture.version - version, 2u);

    // At 60 frames a second the 15 fps clip changes every fourth frame, and plays on past its
    // 2 s end from its start again.
    int changes = 0;
    bool backToFirst = false;
    // 300 steps of 1/60 s make 5 s, two and a half passes of the 2 s clip, so its start comes
    // round again within the loop.
    for (int i = 0; i < 60 * 5; ++i) {
        version = picture.version;
        ASSERT_TRUE(clip->advance(1.0 / 60.0, picture)) << i;
        if (picture.version != version) {
            ++changes;
            // The flag stays set once a picture equals the first one byte for byte. The decoder
            // must therefore give identical pixels on each pass.
            backToFirst = backToFirst || picture.pixels == first;
        }
    }
    // 5 s at 15 pictures a second is about 75 changes. The bound of 50 leaves room for timing at
    // the loop points but fails a clip that stops after one pass of 30.
    EXPECT_GT(changes, 50);
    EXPECT_TRUE(backToFirst);
}

TEST(FfmpegVideo, FilesThatAreNoVideoAreRefused) {
    TempDir dir;
    const std::string clip = ServiceKits::testVideo();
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
        // Either outcome is accepted, because a container's start may be enough to open it. What
        // counts is that a refusal gives a reason and that an opened file never yields a picture.
        if (opened) {
            // Opened on its header alone: it must still fail rather than play or hang.
            Texture picture;
            bool any = false;
            // The loop ends at the first failed advance, or after 200 steps, about 3.3 s of play,
            // so a decoder that keeps answering true cannot hold the test up.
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

TEST(FfmpegVideo, ANamedPipeIsRefusedWithoutWaitingForAWriter) {
    TempDir dir;
    const std::string fifo = dir.file("123.mp4");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    FfmpegVideoDecoder decoder;
    std::string why;
    // Opening a pipe for reading normally blocks until a writer comes, so the open runs on its own
    // thread and the test can time it. The launch policy matters: a deferred call would not start
    // until get().
    auto opening = std::async(std::launch::async, [&] { return decoder.open(fifo, &why); });
    const bool returned = opening.wait_for(std::chrono::seconds(3)) == std::future_status::ready;
    EXPECT_TRUE(returned) << "the open waits on the pipe";
    if (!returned) {
        // Let the blocked open go: a writer that comes and goes gives it the end of the file.
        int fd = ::open(fifo.c_str(), O_WRONLY);
        if (fd >= 0) ::close(fd);
    }
    // get() joins the other thread's work in both cases. It has to come before the reason is read,
    // since that thread writes to it, and before the decoder and the path go out of scope.
    EXPECT_EQ(opening.get(), nullptr);
    // After a forced release the decoder saw an empty stream rather than refusing the pipe, so its
    // reason is only compared when it returned by itself.
    if (returned) {
        EXPECT_NE(why.find("not a regular file"), std::string::npos) << why;
    }
}

TEST(FfmpegVideo, PicturesLargerThanThePanelsCanShowAreRefused) {
    FfmpegVideoDecoder decoder;
    std::string why;
    EXPECT_EQ(decoder.open(hugeClip(), &why), nullptr);
    EXPECT_NE(why.find("8192x8192"), std::string::npos) << why;
    // The limit is on the sides, not on the area: 1921x1 is refused though it has few pixels,
    // while 1920x1080 passes either way up. 1920x1088 must pass because H.264 codes in blocks of
    // 16, and 1080 rounds up to 68 * 16 = 1088.
    struct Case {
        int w, h;
        bool ok;
    } cases[] = {{160, 90, true},     {1920, 1080, true}, {1080, 1920, true},  {1920, 1088, true},
                 {2048, 1080, false}, {1921, 1, false},   {8192, 8192, false}, {0, 90, false}};
    for (const auto& c : cases)
        EXPECT_EQ(FfmpegVideoDecoder::decodableSize(c.w, c.h), c.ok) << c.w << "x" << c.h;
}

TEST(VideoPlayback, ShownSurfacesPlayAndAFileThatCannotBeDecodedLogsOnce) {
    TempDir dir;
    writeFile(dir.file("bad.mp4"), "not a video");
    WorldRig hw;
    World& w = hw.world();
    auto& canvas = w.createObject("Canvas");
    canvas.addComponent<Canvas>();
    // The world owns the object and its component, and the returned reference is valid only until
    // that object is destroyed.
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
    // The playback is given pointers to the decoder and the log, so both are declared before it
    // and outlive it.
    VideoPlayback playback(&decoder, &hw.log());

    // Several rounds are needed to prove the single log line: two surfaces share the bad file, so
    // trying again on each of the 5 updates could write 10 lines.
    for (int i = 0; i < 5; ++i) {
        hw.frames(1);
        playback.update(w);
    }
    ASSERT_NE(good.picture, nullptr);
    EXPECT_EQ(good.picture->width, 160);
    EXPECT_EQ(bad1.picture, nullptr);  // shown without video
    EXPECT_EQ(bad2.picture, nullptr);
    int lines = 0;
    // Each comparison adds 0 or 1, which makes the sum the number of lines naming the bad file.
    for (const auto& l : hw.log().lines()) lines += l.find("bad.mp4") != std::string::npos;
    EXPECT_EQ(lines, 1);
    EXPECT_TRUE(playback.active());

    // Hidden: the clip is let go; shown again it starts afresh, with no stale frame meanwhile.
    good.gameObject().hide();
    bad1.gameObject().hide();
    bad2.gameObject().hide();
    // No frame runs between hiding and this update. The playback has to look at what is shown now,
    // not at what the last frame left.
    playback.update(w);
    EXPECT_FALSE(playback.active());
    good.gameObject().show();
    good.picture = std::make_shared<Texture>();  // what an earlier showing left
    playback.update(w);
    ASSERT_NE(good.picture, nullptr);
    // A width of 160 shows that the leftover texture was replaced by a real picture of the clip
    // within a single update.
    EXPECT_EQ(good.picture->width, 160);

    // A surface that is destroyed while playing is simply dropped.
    w.destroy(good.gameObject());
    // The frame lets the destruction take effect before the playback looks again. From here on the
    // reference good must not be used, so only the playback itself is asked.
    hw.frames(1);
    playback.update(w);
    EXPECT_FALSE(playback.active());
}

namespace {

// Starting from an explicit object makes an empty map give {} and not null. The values are JSON
// already, so a true stays a boolean and a URL becomes a quoted string.
std::string settingsDocument(const std::map<std::string, nlohmann::json>& keys) {
    nlohmann::json doc = nlohmann::json::object();
    for (const auto& [k, v] : keys) doc[k] = v;
    return doc.dump();
}

}  // namespace

TEST(HouseAdDownloads, OnlyAWholeAnswerThatPlaysAsVideoIsKept) {
    const std::string video = ServiceKits::testVideo();
    LoopbackReply html = LoopbackReply::answer("<html><body>Welcome to our CDN</body></html>");
    html.contentType = "text/html";
    LoopbackReply text = LoopbackReply::answer("video moved, see the new page");
    text.contentType = "text/plain";
    // Starts like an MP4 file, plays like none.
    std::string junk = std::string(
                           "\0\0\0\x18"
                           "ftypisom\0\0\x02\0isomiso2",
                           24) +
                       std::string(4000, 'x');
    // An empty reason marks the answer that should be kept. The same field thus decides whether
    // the slot must be loaded and whether a log line is looked for.
    struct Case {
        std::string path;
        LoopbackReply reply;
        std::string says;  // the reason in the log line
    };
    const std::vector<Case> cases = {
        {"/empty.mp4", LoopbackReply::answer(""), "empty body"},
        {"/204.mp4", LoopbackReply::answer("", 204), "HTTP 204"},
        {"/304.mp4", LoopbackReply::answer("", 304), "HTTP 304"},
        {"/302.mp4", LoopbackReply::answer("", 302), "HTTP 302"},  // no Location to follow
        {"/page.mp4", html, "a text"},
        {"/note.mp4", text, "a text"},
        {"/cut.mp4", LoopbackReply::cut(video), "connection error"},
        {"/junk.mp4", LoopbackReply::answer(junk), "video player"},
        {"/good.mp4", LoopbackReply::answer(video), ""},
    };
    FfmpegVideoDecoder decoder;
    // Five slots a run.
    for (std::size_t first = 0; first < cases.size(); first += 5) {
        ServiceKitsOptions o;
        o.video = &decoder;
        // The settings need the server's URLs, which exist only once there is a server, so they
        // are put together inside this callback. It refers to the loop's variables and is used
        // only while this round's kits are alive.
        o.serve = [&](LoopbackServer& srv) {
            std::map<std::string, nlohmann::json> keys;
            for (std::size_t i = first; i < cases.size() && i < first + 5; ++i) {
                // Slots are numbered from 1 within each run: case 5 is slot 1 of the second run,
                // and case 8, the good video, is slot 4.
                const std::string n = std::to_string(i - first + 1);
                srv.on(cases[i].path, cases[i].reply);
                keys["showAd" + n] = true;
                keys["ad" + n + "VideoURL"] = srv.url(cases[i].path);
            }
            srv.on("/settings.json", LoopbackReply::answer(settingsDocument(keys)));
        };
        ServiceKits kits(o);
        WorldRig sw(kits.options());
        ASSERT_TRUE(kits.settle(sw));
        MyAds& ads = *MyAds::instance;
        // Holds the file names the cache folder may contain at the end of this run. It stays empty
        // in the first run, where all five answers are refused, and gets one name in the second.
        std::vector<std::string> kept;
        for (std::size_t i = first; i < cases.size() && i < first + 5; ++i) {
            const int n = static_cast<int>(i - first + 1);
            const bool loaded = n == 1   ? ads.AD1Loaded()
                                : n == 2 ? ads.AD2Loaded()
                                : n == 3 ? ads.AD3Loaded()
                                : n == 4 ? ads.AD4Loaded()
                                         : ads.AD5Loaded();
            EXPECT_EQ(loaded, cases[i].says.empty()) << cases[i].path;
            if (cases[i].says.empty()) {
                kept.push_back(MyAds::CacheFileName(kits.server().url(cases[i].path)));
            } else {
                // All three texts must stand in the same line. Looked for separately, they could
                // be found in the lines of different slots and hide a wrong reason.
                bool logged = false;
                for (const auto& l : sw.log().lines())
                    logged = logged || (l.find("is not kept") != std::string::npos &&
                                        l.find(cases[i].path) != std::string::npos &&
                                        l.find(cases[i].says) != std::string::npos);
                EXPECT_TRUE(logged) << cases[i].path;
            }
        }
        // Nothing else in the cache folder, no trial file either.
        EXPECT_EQ(sw.world().files().list(ads.CacheFolder()), kept);
    }
}

TEST(HouseAdDownloads, ACachedFileThatDoesNotPlayIsRemovedAndFetchedAgain) {
    // A file left by an earlier build that kept anything, a named pipe, and a good video.
    FfmpegVideoDecoder decoder;
    ServiceKitsOptions o;
    o.video = &decoder;
    o.serve = [&](LoopbackServer& srv) {
        srv.on("/a.mp4", LoopbackReply::answer(ServiceKits::testVideo()));
        srv.on("/b.mp4", LoopbackReply::answer(ServiceKits::testVideo()));
        srv.on("/c.mp4", LoopbackReply::answer(ServiceKits::testVideo()));
        srv.on("/settings.json",
               LoopbackReply::answer(settingsDocument({{"showAd1", true},
                                                       {"ad1VideoURL", srv.url("/a.mp4")},
                                                       {"showAd2", true},
                                                       {"ad2VideoURL", srv.url("/b.mp4")},
                                                       {"showAd3", true},
                                                       {"ad3VideoURL", srv.url("/c.mp4")}})));
    };
    {
        // The first run caches the three videos; then their files are spoilt as a broken
        // download or a stray pipe would leave them.
        ServiceKits kits(o);
        WorldRig sw(kits.options());
        ASSERT_TRUE(kits.settle(sw));
        MyAds& ads = *MyAds::instance;
        ASSERT_TRUE(ads.AD1Loaded() && ads.AD2Loaded() && ads.AD3Loaded());
        writeFile(ads.ad1CachedPathURL, "<html>502 Bad Gateway</html>");
        // mkfifo fails when the path exists, so the cached video has to go first.
        std::filesystem::remove(ads.ad2CachedPathURL);
        ASSERT_EQ(::mkfifo(ads.ad2CachedPathURL.c_str(), 0600), 0);
        // The count is taken before the reopening, so an equal number afterwards proves that the
        // intact file was used from the cache.
        const std::size_t before = kits.server().requestCount("/c.mp4");

        sw.reopen();
        // The time limit guards against the start-up or the check of the cached file waiting on
        // the pipe, which has no writer.
        auto start = std::chrono::steady_clock::now();
        ASSERT_TRUE(kits.settle(sw));
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(15));
        // The instance is fetched again because the reopened app has its own manager; the
        // reference taken before the reopening is not used past it.
        MyAds& again = *MyAds::instance;
        EXPECT_TRUE(again.AD1Loaded());
        EXPECT_TRUE(again.AD2Loaded());
        EXPECT_TRUE(again.AD3Loaded());
        // One request from each run: the spoilt file was dropped and fetched a second time,
        // without repeated attempts.
        EXPECT_EQ(kits.server().requestCount("/a.mp4"), 2u);
        EXPECT_EQ(kits.server().requestCount("/b.mp4"), 2u);
        EXPECT_EQ(kits.server().requestCount("/c.mp4"), before);  // the good one is not fetched
        // Compared inside EXPECT_TRUE so that a mismatch does not print two whole videos into the
        // test output.
        EXPECT_TRUE(sw.world().files().readText(again.ad1CachedPathURL) ==
                    ServiceKits::testVideo());
        EXPECT_TRUE(std::filesystem::is_regular_file(again.ad2CachedPathURL));
        EXPECT_TRUE(sw.log().contains("is removed"));
    }
}

TEST(HouseAdDownloads, AVideoThatTricklesIsGivenUpByItsDeadline) {
    FfmpegVideoDecoder decoder;
    ServiceKitsOptions o;
    o.video = &decoder;
    // Both deadline settings are cut down so that giving up falls well inside the 6 s allowed
    // below.
    o.settings = {{"houseAdVideoDeadlineMs", "1000"}, {"houseAdVideoDeadlineMsPerMiB", "500"}};
    o.serve = [](LoopbackServer& srv) {
        // Data keeps arriving in small portions, so a limit on silence alone would not end this
        // download; a limit on the whole transfer has to.
        srv.on("/slow.mp4",
               LoopbackReply::trickle(ServiceKits::testVideo(), std::chrono::milliseconds(100)));
        srv.on("/settings.json", LoopbackReply::answer(settingsDocument(
                                     {{"showAd4", true}, {"ad4VideoURL", srv.url("/slow.mp4")}})));
    };
    ServiceKits kits(o);
    WorldRig sw(kits.options());
    auto start = std::chrono::steady_clock::now();
    // The limit given here is looser than the 6 s checked next, so a download given up too late is
    // reported by the time check and not as a start that never settled.
    ASSERT_TRUE(kits.settle(sw, 10));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(6));
    EXPECT_FALSE(MyAds::instance->AD4Loaded());
    EXPECT_TRUE(sw.log().contains("deadline"));
}

namespace {

using tb::shots::glContextPossible;
using tb::shots::Png;

// Where the pictures go: TIPBOX_SCREENSHOT_DIR when set (to refresh docs/), else a temp folder.
std::string pictureDir(const TempDir& temp) {
    // A variable that is set but empty counts as not set. With the fallback, the pictures vanish
    // with the temp folder, so it has to live until they have been read back.
    const char* d = std::getenv("TIPBOX_SCREENSHOT_DIR");
    return d && *d ? std::string(d) : temp.path();
}

// Runs the real desktop loop on an existing world for a fixed number of frames. The world keeps
// its state afterwards, which lets one test open panel after panel and take a picture of each. The
// result is the desktop's exit code.
int renderWorld(World& world, const std::string& png, int frames) {
    DesktopOptions o;
    o.frames = frames;
    o.screenshotPath = png;
    return runDesktop(world, o);
}

}  // namespace

TEST(ServicePanelPictures, HouseAdPlaysTheTestVideoAndThePanelsDraw) {
    // The skip returns from the function it stands in, so it must be in the test body and come
    // before anything that needs a window.
    if (!glContextPossible()) GTEST_SKIP() << "no GL context offscreen";
    TempDir temp;
    const std::string out = pictureDir(temp);
    CardReview card;
    WorldRig::Options o;
    o.scene = buildMainScene;
    o.sceneName = kMainSceneName;
    o.services = [&card](Services& s) { s.review = &card; };
    WorldRig hw(o);
    hw.frames(1);
    MyAds& ads = *MyAds::instance;

    // Slot 1 cached as a download would have left it, then shown as on the level-passed screen.
    const std::string url = "https://cdn.tipbox.example/ads/elvot.mp4";
    hw.world().files().createFolders(ads.CacheFolder());
    // The file name is derived from the URL, so the slot below must be given the same URL for
    // RequestAd1 to find this file. The folder and the name are joined directly, which needs the
    // folder's text to end in a slash.
    writeFile(ads.CacheFolder() + MyAds::CacheFileName(url), ServiceKits::testVideo());
    ads.showAd1 = true;
    ads.ad1IsHPAD = true;
    ads.ad1VideoURL = url;
    ads.ad1AppID = "com.tipbox.elvot";
    ads.ad1Name = "Elvot";
    ads.ad1Title = "Stack the towers, reach the sky";
    ads.RequestAd1();
    // No frame has run since the request, so the slot can only be loaded from the cached file and
    // not by a download.
    ASSERT_TRUE(ads.AD1Loaded());
    ads.ShowMyAd();
    ASSERT_TRUE(hw.world().findAny("HPADBtn")->shown());

    const std::string adPng = out + "/screenshot-house-ad.png";
    // The video gets 20 frames so that its clip can be opened and a picture drawn. The two still
    // panels further down need only 2.
    ASSERT_EQ(renderWorld(hw.world(), adPng, 20), kDesktopOk);
    Png ad;
    ASSERT_TRUE(ad.load(adPng));
    // The video's rectangle holds the test pattern's many colours, not the dark placeholder.
    Rect video = hw.world()
                     .findAny("HPADBtn")
                     ->findChild("VideoPlayer")
                     ->getComponent<RectTransform>()
                     ->screenRect();
    // More than 8 colour bins inside the video's rectangle rules out a flat fill. The rectangle is
    // measured while the ad is still open, since that is the layout the picture shows.
    EXPECT_GT(colourCount(ad.region(video)), 8u);
    ads.HideMyAd();

    // ShowMoreGamesUI does nothing while this flag is false, and the picture would then show the
    // scene without the panel.
    ads.showMore = true;
    auto* more = ads.gameObject().getComponent<MyMoreGames>();
    more->ShowMoreGamesUI();
    const std::string morePng = out + "/screenshot-more-games.png";
    ASSERT_EQ(renderWorld(hw.world(), morePng, 2), kDesktopOk);
    Png moreShot;
    ASSERT_TRUE(moreShot.load(morePng));
    // Closed before the review is asked for, so that the last picture shows the card without this
    // panel over it.
    more->OnClickCloseMoreGamesBtn();

    ads.gameObject().getComponent<MyReviewManager>()->RequestReviews();
    hw.frames(2);
    ASSERT_NE(card.card(), nullptr);
    const std::string reviewPng = out + "/screenshot-review-card.png";
    ASSERT_EQ(renderWorld(hw.world(), reviewPng, 2), kDesktopOk);
    Png review;
    // For this picture and the more-games one the test asks only that the file can be read back;
    // what they show is left to the eye.
    ASSERT_TRUE(review.load(reviewPng));
}
