// The SDL sound backend: its mixing, and on the dummy driver delays, stops, holds, bad clips.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "frontends/desktop/sdl_audio.h"
#include "platform/audio.h"
#include "platform/log.h"
#include "platform/scene.h"

namespace tb {
namespace {

// Builds a sine clip of interleaved samples that peaks at 8000, well inside the 16-bit range. The
// sine steps once per sample, not per frame, so in a stereo clip the right channel runs one step
// ahead of the left.
std::shared_ptr<AudioClip> tone(float seconds, int rate = 22050, int channels = 1) {
    auto c = std::make_shared<AudioClip>();
    c->name = "tone";
    c->sampleRate = rate;
    c->channels = channels;
    // The cast cuts to whole frames before the channels are multiplied in, so the last frame is
    // complete. For example, 2 s at 48000 Hz in stereo gives 96000 frames and 192000 samples.
    auto n = static_cast<std::size_t>(seconds * static_cast<float>(rate)) * channels;
    for (std::size_t i = 0; i < n; ++i)
        c->samples.push_back(
            static_cast<std::int16_t>(8000 * std::sin(static_cast<float>(i) * 0.05f)));
    return c;
}

class SdlAudioTest : public ::testing::Test {
  protected:
    // The driver is picked from the environment when SDL audio starts, so this must be set before
    // a test opens a device. The final 1 overwrites a value that the shell already set.
    void SetUp() override { setenv("SDL_AUDIODRIVER", "dummy", 1); }
    // The environment belongs to the whole process, so a test that names another driver would
    // otherwise pass it on to the tests after it.
    void TearDown() override { setenv("SDL_AUDIODRIVER", "dummy", 1); }
};

TEST_F(SdlAudioTest, DelayRunsOnGameTimeAndStopSilences) {
    Log log;
    SdlAudio audio(&log);
    Services services;
    services.audio = &audio;
    World world(services);
    auto& src = world.createObject("Speaker").addComponent<AudioSource>();
    src.clip = tone(2.0f);
    ASSERT_TRUE(audio.open());

    src.play(0.5f);
    EXPECT_TRUE(src.isPlaying()) << "a delayed sound counts as playing";
    // The due time is a point on the world's clock in microseconds, not the time left. That is why
    // it still reads 500000 below, after 0.3 s have gone by.
    EXPECT_EQ(audio.nextDueMicros(), world.timeMicros() + 500000);
    world.frame(0.3);
    audio.pump();
    EXPECT_EQ(audio.nextDueMicros(), 500000) << "not due before its game time";
    // The second step takes game time to 0.6 s, past the 0.5 s delay, so the next pump starts the
    // sound and nothing is left waiting.
    world.frame(0.3);
    audio.pump();
    // -1 means that no sound is waiting to start; it says nothing about sounds already running, as
    // the next check shows.
    EXPECT_EQ(audio.nextDueMicros(), -1);
    EXPECT_TRUE(src.isPlaying());

    src.stop();
    EXPECT_FALSE(src.isPlaying());
    // Playing again reuses the source's channel; a second source gets its own.
    auto& other = world.createObject("Other").addComponent<AudioSource>();
    other.clip = tone(2.0f, 48000, 2);
    src.play();
    other.play();
    EXPECT_TRUE(src.isPlaying());
    EXPECT_TRUE(other.isPlaying());
    other.stop();
    EXPECT_TRUE(src.isPlaying()) << "stopping one source leaves the other";
    // Destroying a source with a pending delay leaves nothing behind for the pump.
    other.play(1.0f);
    world.destroy(other.gameObject());
    EXPECT_EQ(audio.nextDueMicros(), -1);
}

TEST_F(SdlAudioTest, SoundsPlayedWhileHeldStartOnceTheDeviceOpens) {
    Log log;
    SdlAudio audio(&log);
    Services services;
    services.audio = &audio;
    World world(services);
    auto& music = world.createObject("Music").addComponent<AudioSource>();
    music.clip = tone(2.0f);
    music.loop = true;
    auto& later = world.createObject("Later").addComponent<AudioSource>();
    later.clip = tone(1.0f);
    auto& stopped = world.createObject("Stopped").addComponent<AudioSource>();
    stopped.clip = tone(1.0f);
    // The hold has to come before the play calls below, so that they queue up instead of opening
    // the device.
    audio.holdUntilOpen();

    music.play();
    later.play(0.5f);
    stopped.play();
    stopped.stop();
    EXPECT_TRUE(music.isPlaying()) << "a held sound counts as playing";
    EXPECT_TRUE(later.isPlaying());
    EXPECT_FALSE(stopped.isPlaying()) << "stopping a held sound forgets it";
    audio.pump();  // held: nothing starts, the device stays shut
    // SDL keeps this state for the whole process, so the check also relies on earlier tests having
    // shut the audio subsystem down when their backend went away.
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u) << "playing while held does not open the device";
    // The earliest waiting sound decides: music is due at 0 and the delayed one at 500000, so the
    // answer is 0.
    EXPECT_EQ(audio.nextDueMicros(), 0) << "the held sound is due at once";

    ASSERT_TRUE(audio.open());
    // Opening lifts the hold and this pump starts the music. That takes its entry off the waiting
    // list and leaves 500000 as the earliest due time.
    audio.pump();
    EXPECT_TRUE(music.isPlaying());
    EXPECT_TRUE(later.isPlaying()) << "a delayed one still waits for its game time";
    EXPECT_EQ(audio.nextDueMicros(), 500000);
    world.frame(0.3);
    world.frame(0.3);
    audio.pump();
    EXPECT_EQ(audio.nextDueMicros(), -1);
    EXPECT_TRUE(later.isPlaying());
    EXPECT_TRUE(music.isPlaying());
}

// Each case mixes one voice into a stereo stream that may already hold sound. At volume 64 of 128
// a sample of 301 becomes 150 and 7 becomes 3, the fraction being dropped. In the clamping case
// 10000 + 30000 stops at 32767, while 5 + 30000 fits and stays 30005.
TEST(SdlAudioMix, VoicesAddScaledAndClampedMonoToEveryChannelLoopsWrap) {
    struct Case {
        const char* what;
        std::vector<std::int16_t> clip;
        int clipChannels;
        bool loop;
        int volume;
        std::vector<std::int16_t> before;  // the stream, 2 channels
        std::vector<std::int16_t> after;
        // A voice ends when the stream still wants frames and the clip has none left. A two-frame
        // clip that exactly fills two frames therefore still counts as playing, while one frame
        // into three does not.
        bool playingAfter;
    };
    const Case cases[] = {
        {"mono to both channels, full volume",
         {100, -200},
         1,
         false,
         128,
         {0, 0, 0, 0},
         {100, 100, -200, -200},
         true},
        {"stereo as it is, half volume",
         {100, -200, 301, 7},
         2,
         false,
         64,
         {0, 0, 0, 0},
         {50, -100, 150, 3},
         true},
        {"added to what is there, clamped both ways",
         {30000, -30000},
         1,
         false,
         128,
         {10000, 5, -10000, -5},
         {32767, 30005, -32768, -30005},
         true},
        {"ends: the rest stays silent",
         {1000},
         1,
         false,
         128,
         {0, 0, 0, 0, 0, 0},
         {1000, 1000, 0, 0, 0, 0},
         false},
        {"loops: wraps to the start",
         {1, 2},
         1,
         true,
         128,
         {0, 0, 0, 0, 0, 0},
         {1, 1, 2, 2, 1, 1},
         true},
        {"silent at volume zero", {1000, 1000}, 1, false, 0, {3, 4, 5, 6}, {3, 4, 5, 6}, true},
    };
    for (const Case& c : cases) {
        std::vector<std::int16_t> out = c.before;
        // The read position and the playing flag are passed in and updated by the mixer, so each
        // case needs fresh ones to begin at the clip's first frame.
        std::size_t at = 0;
        bool playing = true;
        // Lengths are passed in frames, not samples: the stereo case has 4 samples, so 2 frames.
        // The stream's size is halved below for the same reason.
        const std::size_t frames = c.clip.size() / static_cast<std::size_t>(c.clipChannels);
        SdlAudio::mixVoice(c.clip.data(), frames, c.clipChannels, at, c.loop, playing, c.volume,
                           out.data(), out.size() / 2, 2);
        EXPECT_EQ(out, c.after) << c.what;
        EXPECT_EQ(playing, c.playingAfter) << c.what;
    }
}

TEST_F(SdlAudioTest, UnplayableClipsAreSkippedWithALogLine) {
    Log log;
    SdlAudio audio(&log);
    Services services;
    services.audio = &audio;
    World world(services);
    auto& src = world.createObject("Speaker").addComponent<AudioSource>();
    auto bad = std::make_shared<AudioClip>();
    bad->name = "broken";
    // The channel count is what sets this clip apart. It does have samples, so it is not refused
    // merely for being empty.
    bad->channels = 7;
    bad->samples.assign(100, 0);
    src.clip = bad;
    src.play();
    EXPECT_FALSE(src.isPlaying());
    EXPECT_TRUE(log.contains("broken"));
}

TEST_F(SdlAudioTest, FallsBackToTheDummyDriverWhenNoDeviceOpens) {
    // Replaces the value from SetUp before the backend exists, so that the first attempt to open a
    // device fails.
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    Log log;
    {
        // The inner block destroys the backend before the log is read, so lines written while it
        // closes are counted too. The log is declared outside because it must outlive the backend.
        SdlAudio audio(&log);
        ASSERT_TRUE(audio.open());
        EXPECT_TRUE(audio.usingDummyDriver());
    }
    // One line for the player (a warning, shown on the terminal); the reason only in the log.
    int warnings = 0, details = 0;
    for (const auto& l : log.entries()) {
        // Anything at warning level or above counts, so an extra error line would fail the test as
        // well.
        if (l.level >= LogLevel::Warning) {
            ++warnings;
            EXPECT_EQ(l.text, "no sound device, playing silently");
        }
        if (l.text.find("audio:") != std::string::npos) {
            ++details;
            EXPECT_EQ(l.level, LogLevel::Info) << l.text;
            EXPECT_NE(l.text.find("dummy driver"), std::string::npos) << l.text;
        }
    }
    EXPECT_EQ(warnings, 1) << "one line for the player, nothing else";
    EXPECT_EQ(details, 1);
}

}  // namespace
}  // namespace tb
