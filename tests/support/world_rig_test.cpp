// The headless world that game tests build on: its services, reopening, scripted input.
#include "tests/support/world_rig.h"

#include <gtest/gtest.h>

#include "kits/disk_files.h"
#include "kits/sqlite_store.h"
#include "platform/gestures.h"
#include "platform/random.h"
#include "platform/sequence.h"
#include "platform/ui.h"

namespace tb {
namespace {

// Takes the gesture of each physics step and "rolls" for a few frames, refusing swipes
// meanwhile, as the block does.
class Roller : public Component {
  public:
    // Holds one letter per swipe that was taken, in order, so the tests can tell taken swipes from
    // refused ones.
    std::string moves;
    // True from the start of a roll to its end. onPhysicsStep() reads it to refuse swipes, and the
    // first test reads it as its ready condition.
    bool turning = false;
    void onPhysicsStep() override {
        // A swipe that is current during a roll is dropped here, not saved for later, so nothing
        // replays it once the roll ends.
        if (!world().gestures().hasGesture() || turning) return;
        switch (world().gestures().swipeDirection()) {
            case SwipeDirection::Right:
                moves += 'R';
                break;
            case SwipeDirection::Left:
                moves += 'L';
                break;
            case SwipeDirection::Up:
                moves += 'U';
                break;
            case SwipeDirection::Down:
                moves += 'D';
                break;
            default:
                // Leaving here skips startSequence(), so a gesture without one of the four
                // directions neither adds a letter nor blocks later swipes.
                return;
        }
        startSequence("Roll", roll());
    }
    Sequence roll() {
        turning = true;
        // The waits ask for 0.1 s in all, at least six frames of 16667 microseconds. The
        // frames(20) in the test is about 0.33 s, long enough for a roll to finish.
        for (int i = 0; i < 10; ++i) co_await wait(0.01);
        turning = false;
    }
};

// The test looks the object up as "Block", so the name here and the one there must agree.
void rollerScene(World& w) {
    w.createObject("Block").addComponent<Roller>();
}

TEST(HeadlessWorld, SwipesWaitForTheReadyTestBetweenMoves) {
    WorldRig hw(rollerScene);
    auto* roller = hw->findAny("Block")->getComponent<Roller>();
    ASSERT_NE(roller, nullptr);
    // The lambda keeps a raw pointer to the component, so it is good only for as long as this
    // world's Block exists.
    hw.setSwipeReady([&] { return !roller->turning; });
    // Four letters give four recorded moves, because the rig holds each swipe back until turning
    // is false. Lower-case letters count as their capitals.
    EXPECT_TRUE(hw.swipe("RRdu"));
    EXPECT_EQ(roller->moves, "RRDU");
    EXPECT_FALSE(hw.swipe("RX"));  // a bad letter queues nothing
    // These frames give a wrongly queued R time to reach the block; without them the unchanged
    // string would prove little.
    hw.frames(20);
    EXPECT_EQ(roller->moves, "RRDU");

    // Without a ready test the second swipe lands mid-roll and is refused.
    hw.setSwipeReady([] { return true; });
    // True means that the letters were understood, not that the block obeyed them: only one L is
    // added below.
    EXPECT_TRUE(hw.swipe("LL"));
    hw.frames(20);
    EXPECT_EQ(roller->moves, "RRDUL");
}

TEST(HeadlessWorld, StepsInWholeFramesOfASixtiethOfASecond) {
    WorldRig hw;
    hw.frames(3);
    // A frame is a whole number of microseconds, so three of them make exactly 50001.
    EXPECT_EQ(hw->timeMicros(), 3 * 16667);
    hw.seconds(1.0);
    // One second is taken as 60 frames, although 60 * 16667 is 1000020 microseconds. The count
    // includes the three frames stepped earlier.
    EXPECT_EQ(hw->frameCount(), 3u + 60u);
    int n = 0;
    // The condition counts its own calls and holds on the fifth, inside the limit of 10.
    EXPECT_TRUE(hw.runUntil([&] { return ++n == 5; }, 10));
    // A condition that never holds ends at the limit with false instead of looping for ever.
    EXPECT_FALSE(hw.runUntil([] { return false; }, 3));
}

TEST(HeadlessWorld, TheStoreSurvivesAReopenOnTheSameFolder) {
    // Captured by reference in the scene below, so it is declared before the rig, which may run
    // the scene again.
    int builds = 0;
    WorldRig::Options o;
    o.scene = [&](World& w) {
        ++builds;
        w.createObject("Root");
    };
    o.seed = 5;
    WorldRig hw(o);
    EXPECT_TRUE(hw.store().persistent());
    hw->store().setInt("UIShowLevelCount", 12);
    // This has to be the first draw after the world opens, since it is compared with the first
    // draw after the reopen. A draw added to the scene would shift both alike.
    int firstDraw = hw->random().range(0, 1 << 30);
    hw.reopen();
    // One build came from the constructor and one from reopen(), which runs the same scene again.
    EXPECT_EQ(builds, 2);
    EXPECT_EQ(hw->store().getInt("UIShowLevelCount"), 12);
    EXPECT_EQ(hw->random().range(0, 1 << 30), firstDraw);  // same seed again

    // Another world on that folder sees it too.
    WorldRig::Options again;
    // Only the folder is shared; these options carry no scene and no seed, so the stored value can
    // come only from the folder.
    again.folder = hw.folder();
    std::string folder = hw.folder();
    {
        // The second world opens while the first is still alive and closes at the end of this
        // block.
        WorldRig other(again);
        EXPECT_EQ(other->store().getInt("UIShowLevelCount"), 12);
        EXPECT_EQ(other.folder(), folder);
    }
}

TEST(HeadlessWorld, ServicesForGameTests) {
    WorldRig::Options o;
    o.settings = {{"timeAddress", "http://127.0.0.1:1/time"}};
    // Sets the device clock before the scene is built, so components created there would already
    // see this time.
    o.beforeScene = [](WorldRig& hw) { hw.device().setNowUtc(2026, 4, 1, 12); };
    o.scene = [](World& w) {
        auto clip = std::make_shared<AudioClip>();
        clip->name = "moveSound";
        // 4410 samples for 0.1 s means 44100 a second; the isPlaying() checks below depend on this
        // length.
        clip->samples.resize(4410);  // 0.1 s
        auto& src = w.createObject("Sound").addComponent<AudioSource>();
        src.clip = clip;
    };
    WorldRig hw(o);
    EXPECT_EQ(hw->settings().getString("timeAddress"), "http://127.0.0.1:1/time");
    EXPECT_EQ(hw->device().nowMicros(), unixMicrosUtc(2026, 4, 1, 12));
    hw.seconds(1);
    EXPECT_EQ(hw->device().nowMicros(), unixMicrosUtc(2026, 4, 1, 12));  // fixed clock

    // The content folder is the repository's.
    EXPECT_TRUE(hw->files().isFolder(hw->files().dataFolder()));
    EXPECT_EQ(hw->files().persistentFolder(), hw.folder());

    auto* src = hw->findAny("Sound")->getComponent<AudioSource>();
    src->volume = 0.4f;
    src->play();
    // Moves world time on by three frames, so the two plays carry different times and the check on
    // the second one means something.
    hw.frames(3);
    src->play(0.5f);
    // Asserted rather than expected, because the lines below index entries 0 and 1.
    ASSERT_EQ(hw.audio().plays().size(), 2u);
    EXPECT_EQ(hw.audio().count("moveSound"), 2);
    EXPECT_EQ(hw.audio().plays()[1].timeMicros, hw->timeMicros());
    EXPECT_FLOAT_EQ(hw.audio().plays()[0].volume, 0.4f);
    EXPECT_FLOAT_EQ(hw.audio().plays()[1].delay, 0.5f);
    // A sound still waiting out its delay counts as playing: only three frames have passed since
    // the first play.
    EXPECT_TRUE(src->isPlaying());
    // The 0.5 s delay and the 0.1 s clip end at 0.6 s, so 0.7 s is just past both.
    hw.seconds(0.7);
    EXPECT_FALSE(src->isPlaying());

    hw->haptics().pulse(HapticKind::HeavyImpact);
    hw->haptics().pulse(HapticKind::Selection);
    // count() looks at one kind, while pulses() holds both kinds together.
    EXPECT_EQ(hw.haptics().count(HapticKind::HeavyImpact), 1);
    EXPECT_EQ(hw.haptics().pulses().size(), 2u);
}

TEST(HeadlessWorld, TapButtonTapsTheCentreOfItsRectangle) {
    int clicks = 0;
    WorldRig hw([&](World& w) {
        GameObject& canvas = w.createObject("Canvas");
        canvas.addComponent<Canvas>();
        canvas.addComponent<RectTransform>().stretch();
        GameObject& b = w.createObject("NextBtn", &canvas);
        auto& rt = b.addComponent<RectTransform>();
        // With anchor and pivot both at {1, 0}, the offset {-20, 20} and the size {300, 120} put
        // the centre at {-170, 80} from that corner. A tap on the corner or the pivot would miss
        // the button.
        rt.anchorMin = rt.anchorMax = {1, 0};
        rt.pivot = {1, 0};
        rt.anchoredPosition = {-20, 20};
        rt.sizeDelta = {300, 120};
        b.addComponent<Image>();
        b.addComponent<Button>().onClick.add([&] { ++clicks; });
    });
    GameObject& btn = *hw->findAny("NextBtn");
    EXPECT_TRUE(hw.tapButton(btn));
    EXPECT_EQ(clicks, 1);
    btn.hide();
    // A hidden button is reported as not tapped, and the unchanged count shows that onClick did
    // not run either.
    EXPECT_FALSE(hw.tapButton(btn));
    EXPECT_EQ(clicks, 1);
    // Without a RectTransform there is no rectangle to take a centre from, so the tap is refused
    // with false.
    GameObject& plain = hw.world().createObject("NoRect");
    EXPECT_FALSE(hw.tapButton(plain));
}

}  // namespace
}  // namespace tb
