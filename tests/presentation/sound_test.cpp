// The sound player: one object per sound, gone when its clip has played; volume 0 is silence.
#include <gtest/gtest.h>

#include "platform/audio.h"
#include "platform/scene.h"
#include "presentation/SoundManager.h"

namespace {
// A world with one live sound player. Playing sounds are children of the player's object, so the
// helpers find them by name among those children, and time moves only when a test runs frames.
struct SoundWorld {
    tb::World world{};
    SoundManager* sound = nullptr;
    SoundWorld() {
        // Volume and instance are static, so a value set by an earlier test, such as volume 0,
        // would carry over into this one.
        SoundManager::Reset();
        auto& o = world.createObject("SoundManager");
        sound = &o.addComponent<SoundManager>();
        world.frame(1.0 / 60);
    }
    std::shared_ptr<tb::AudioClip> Clip(float seconds) {
        auto clip = std::make_shared<tb::AudioClip>();
        // The samples are silent; their number gives the clip its length in seconds.
        clip->samples.assign(static_cast<std::size_t>(seconds * clip->sampleRate), 0);
        return clip;
    }
    int Count(const char* name) {
        int n = 0;
        for (auto* c : sound->gameObject().children()) n += c->name() == name ? 1 : 0;
        return n;
    }
    // Null when no such sound exists, so a test checks the count or the pointer before using the
    // result.
    tb::AudioSource* First(const char* name) {
        for (auto* c : sound->gameObject().children())
            if (c->name() == name) return c->getComponent<tb::AudioSource>();
        return nullptr;
    }
    void Seconds(double s) {
        // Adding 0.5 rounds to the nearest frame, so a product just under a whole number does not
        // lose one: 2.05 s gives 123 frames.
        for (int i = 0; i < static_cast<int>(s * 60 + 0.5); ++i) world.frame(1.0 / 60);
    }
};
}  // namespace

TEST(Sound, VolumeZeroCreatesNothing) {
    SoundWorld s;
    SoundManager::volume = 0;
    s.sound->Play2DSound(s.Clip(0.5f), 1, 0);
    s.sound->Play2DSound(s.Clip(0.5f), 1, 1);
    s.sound->Play3DSound({1, 2, 3}, s.Clip(0.5f), 0);
    s.sound->PlayBtnSound();
    s.Seconds(0.1);
    EXPECT_EQ(s.Count("2DSound"), 0);
    EXPECT_EQ(s.Count("3DSound"), 0);
    // Count sees only the player's children; this looks through the whole world, so a sound
    // created elsewhere would show up too.
    EXPECT_EQ(s.world.findAny("2DSound"), nullptr);
    EXPECT_TRUE(s.sound->records().empty());
}

// The clip should end at 2 + 1.5 = 3.5 s. The checks fall at 207 frames (3.45 s) and 213 frames
// (3.55 s), three frames to either side.
TEST(Sound, DelayedClipLivesForDelayPlusLength) {
    SoundWorld s;
    s.sound->Play2DSound(s.Clip(1.5f), 1, 2);
    ASSERT_EQ(s.Count("2DSound"), 1);
    EXPECT_FALSE(s.First("2DSound")->isPlaying());
    s.Seconds(2.05);
    EXPECT_TRUE(s.First("2DSound")->isPlaying());
    s.Seconds(1.4);  // 3.45 s
    EXPECT_EQ(s.Count("2DSound"), 1);
    s.Seconds(0.1);  // 3.55 s
    EXPECT_EQ(s.Count("2DSound"), 0);
    EXPECT_TRUE(s.sound->records().empty());
}

TEST(Sound, TwoDimensionalAtItsOwnLevelThreeDimensionalAtTheGlobalOne) {
    SoundWorld s;
    // Neither 0 nor 1, so the two kinds can be told apart: the 2D sound keeps the 1 it was given,
    // the 3D one takes this 0.5.
    SoundManager::volume = 0.5f;
    s.sound->Play2DSound(s.Clip(1), 1, 0);
    auto* two = s.First("2DSound");
    ASSERT_NE(two, nullptr);
    EXPECT_FLOAT_EQ(two->volume, 1.0f);
    EXPECT_TRUE(two->isPlaying());  // at once, in the same frame

    s.sound->Play3DSound({4, 5, 6}, s.Clip(1), 0);
    auto* three = s.First("3DSound");
    ASSERT_NE(three, nullptr);
    EXPECT_FLOAT_EQ(three->volume, 0.5f);
    EXPECT_FLOAT_EQ(three->spatialBlend, 1.0f);
    EXPECT_FLOAT_EQ(three->minDistance, 10.0f);
    EXPECT_FLOAT_EQ(three->maxDistance, 50.0f);
    EXPECT_EQ(three->transform().position(), tb::Vec3(4, 5, 6));
    EXPECT_FALSE(three->isPlaying());  // a 3D sound always starts through the wait
    s.world.frame(1.0 / 60);
    EXPECT_TRUE(three->isPlaying());
}

// The first player keeps the static instance; the newcomer's whole object is gone after one frame,
// not just its component.
TEST(Sound, ASecondPlayerRemovesItself) {
    SoundWorld s;
    auto& other = s.world.createObject("SoundManager2");
    other.addComponent<SoundManager>();
    s.world.frame(1.0 / 60);
    EXPECT_EQ(SoundManager::instance, s.sound);
    EXPECT_EQ(s.world.findAny("SoundManager2"), nullptr);
}
