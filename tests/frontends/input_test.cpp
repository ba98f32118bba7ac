// The pure rules of the desktop front end: drags to swipes, move strings, letterbox, UTF-8.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontends/desktop/input_mapping.h"
#include "frontends/render/font.h"
#include "frontends/render/renderer.h"

namespace tb {
namespace {

// The sign of the larger part gives the direction, and the angle to that axis decides whether it
// counts. A drag of (-40, -22) is about 29 degrees off the axis and goes Left; (40, 25) is about
// 32 degrees off and becomes Other. No movement at all is None, which is distinct from Other.
TEST(DragToSwipe, AxesWithinThirtyDegreesElseOther) {
    struct Case {
        float dx, dy;
        SwipeDirection want;
    } cases[] = {
        {40, 0, SwipeDirection::Right},   {-40, 0, SwipeDirection::Left},
        {0, -40, SwipeDirection::Up},     {0, 40, SwipeDirection::Down},     // window y grows down
        {40, 20, SwipeDirection::Right},  {-40, -22, SwipeDirection::Left},  // under 30 degrees
        {20, -40, SwipeDirection::Up},    {40, 40, SwipeDirection::Other},
        {-30, 28, SwipeDirection::Other}, {40, 25, SwipeDirection::Other},  // 32 degrees
        {0, 0, SwipeDirection::None},
    };
    for (const Case& c : cases) EXPECT_EQ(classifyDrag(c.dx, c.dy), c.want) << c.dx << ", " << c.dy;
}

// The threshold is one eighteenth of the size passed in: 540 / 18 = 30. For 100 that would be
// about 5.6, so the floor of 8 applies.
TEST(DragToSwipe, ThresholdScalesWithTheCanvas) {
    EXPECT_FLOAT_EQ(swipeThreshold(540), 30);
    EXPECT_FLOAT_EQ(swipeThreshold(1080), 60);
    EXPECT_FLOAT_EQ(swipeThreshold(100), 8);  // tiny windows still need a real drag
}

TEST(Moves, ParsedOrRejectedWhole) {
    std::vector<SwipeDirection> out;
    std::string err;
    // Letters count in either case, and commas and spaces are skipped as separators.
    ASSERT_TRUE(parseMoves("RrD, lU", out, &err));
    EXPECT_EQ(out, (std::vector<SwipeDirection>{SwipeDirection::Right, SwipeDirection::Right,
                                                SwipeDirection::Down, SwipeDirection::Left,
                                                SwipeDirection::Up}));
    // An empty string is a valid list of no moves. The vector still holds five moves from the call
    // above, so this also shows that old contents are cleared.
    ASSERT_TRUE(parseMoves("", out, &err));
    EXPECT_TRUE(out.empty());
    // "RRx" begins with two good moves, yet none of them may be left in the output. A newline is
    // not accepted as a separator.
    for (const char* bad : {"RRx", "R;", "R\n", "\xff"}) {
        EXPECT_FALSE(parseMoves(bad, out, &err)) << bad;
        EXPECT_TRUE(out.empty());
        EXPECT_NE(err.find("moves:"), std::string::npos);
    }
}

// Away while minimised or unfocused, back only when neither holds; a change is told once.
TEST(WindowPresence, AwayWhileMinimisedOrUnfocused) {
    // The steps run in order on one object, so each expectation depends on those before it. After
    // FocusLost, Hidden changes nothing because the window is already away. FocusGained is then
    // not enough, since it is still hidden, and Shown finally brings it back.
    struct Step {
        WindowChange change;
        bool changed, away;
    } steps[] = {
        {WindowChange::None, false, false},        {WindowChange::FocusLost, true, true},
        {WindowChange::Hidden, false, true},       {WindowChange::FocusGained, false, true},
        {WindowChange::Shown, true, false},        {WindowChange::Shown, false, false},
        {WindowChange::Hidden, true, true},        {WindowChange::Shown, true, false},
        {WindowChange::FocusGained, false, false},
    };
    WindowPresence p;
    int i = 0;
    for (const Step& s : steps) {
        EXPECT_EQ(p.apply(s.change), s.changed) << "step " << i;
        EXPECT_EQ(p.away(), s.away) << "step " << i;
        ++i;
    }
}

// The picture keeps 9:16 and the scale is pixels per canvas unit, 540 / 1080 = 0.5. At 800 x 960
// the height limits it: 960 * 9 / 16 = 540 wide, leaving (800 - 540) / 2 = 130 on each side.
TEST(Letterbox, KeepsTheCanvasAspectCentred) {
    struct Case {
        int w, h;
        Letterbox want;
    } cases[] = {
        {540, 960, {0, 0, 540, 960, 0.5f}},
        {800, 960, {130, 0, 540, 960, 0.5f}},    // bars left and right
        {540, 1200, {0, 120, 540, 960, 0.5f}},   // bars top and bottom
        {2160, 3840, {0, 0, 2160, 3840, 2.0f}},  // high-DPI drawable
    };
    for (const Case& c : cases) {
        Letterbox lb = letterbox(c.w, c.h);
        EXPECT_EQ(lb.x, c.want.x) << c.w << "x" << c.h;
        EXPECT_EQ(lb.y, c.want.y) << c.w << "x" << c.h;
        EXPECT_EQ(lb.width, c.want.width) << c.w << "x" << c.h;
        EXPECT_EQ(lb.height, c.want.height) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(lb.scale, c.want.scale) << c.w << "x" << c.h;
    }
    // A window with no width must give an empty picture.
    EXPECT_EQ(letterbox(0, 960).width, 0);
}

TEST(Letterbox, WindowPixelsToCanvasUnits) {
    // Top-left pixel origin in, bottom-left canvas origin out; the bars hit nothing.
    auto p = canvasPointFromPixel(540, 960, 0, 960);
    // The result is empty for a point on a bar, so it has to be tested before it is read.
    ASSERT_TRUE(p);
    EXPECT_FLOAT_EQ(p->x, 0);
    EXPECT_FLOAT_EQ(p->y, 0);
    p = canvasPointFromPixel(540, 960, 270, 0);
    ASSERT_TRUE(p);
    EXPECT_FLOAT_EQ(p->x, 540);
    EXPECT_FLOAT_EQ(p->y, 1920);
    // The left bar is taken off first: (265 - 130) / 0.5 = 270. The height is measured from the
    // bottom: (960 - 720) / 0.5 = 480.
    p = canvasPointFromPixel(800, 960, 130 + 135, 720);
    ASSERT_TRUE(p);
    EXPECT_FLOAT_EQ(p->x, 270);
    EXPECT_FLOAT_EQ(p->y, 480);
    // The picture covers x from 130 to 670 here, so 20 lies on the left bar and 790 on the right
    // one.
    EXPECT_FALSE(canvasPointFromPixel(800, 960, 20, 480));
    EXPECT_FALSE(canvasPointFromPixel(800, 960, 790, 480));
}

// A bad sequence gives one U+FFFD for each of its bytes, not one for the whole, and decoding
// resumes at the very next byte. So the Z after a stray continuation byte survives, and a
// three-byte surrogate turns into three replacements.
TEST(Utf8, MalformedBytesBecomeReplacementCharacters) {
    struct Case {
        const char* what;
        std::string in;
        std::vector<std::uint32_t> want;
    } cases[] = {
        {"ascii", "Ab", {'A', 'b'}},
        {"two, three and four bytes",
         "\xC3\xA9\xE2\x98\x85\xF0\x9F\x98\x80",
         {0xE9, 0x2605, 0x1F600}},
        {"cut short at the end", "A\xE2\x98", {'A', 0xFFFD, 0xFFFD}},
        {"stray continuation", "\x80Z", {0xFFFD, 'Z'}},
        {"overlong slash", "\xC0\xAF", {0xFFFD, 0xFFFD}},
        {"surrogate", "\xED\xA0\x80", {0xFFFD, 0xFFFD, 0xFFFD}},
        {"past U+10FFFF", "\xF4\x90\x80\x80", {0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD}},
        {"0xFF", "\xFF", {0xFFFD}},
    };
    // Shared by all the cases on purpose: the decoder must replace what the vector holds, or the
    // second case would still contain the first one's letters.
    std::vector<std::uint32_t> out;
    for (const Case& c : cases) {
        render::decodeUtf8(c.in, out);
        EXPECT_EQ(out, c.want) << c.what;
    }
}

// An exact size is used as it is, and 10.5 goes up to 12. The sizes run from 10 to 256, so text of
// 900 pixels gets 256 and has to be enlarged after all.
TEST(FontBakeSizes, NearestLargerSoScalingOnlyShrinks) {
    struct Case {
        float px;
        int bake;
    } cases[] = {{1, 10}, {10, 10}, {10.5f, 12}, {45, 48}, {48, 48}, {200, 224}, {900, 256}};
    for (const Case& c : cases) EXPECT_EQ(render::FontAtlas::bakeSizeFor(c.px), c.bake) << c.px;
}

}  // namespace
}  // namespace tb
