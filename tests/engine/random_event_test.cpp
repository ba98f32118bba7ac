// The seeded random generator (ranges, determinism, scripted draws) and multicast events.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "platform/event.h"
#include "platform/random.h"
#include "platform/scene.h"

namespace tb {
namespace {

// Checks the seeded generator by bounds, repeatability and pinned values, and the multicast event
// by the order of its calls. Draws share a generator's state, so inserting or reordering one
// changes the values that later checks see. Scripted values are used up before the generator is
// asked. The event tests append numbers to a vector from their listeners, edit the listener list
// during a call, and read the vector to see who ran.
TEST(Random, RangesStayInsideTheirBounds) {
    struct Case {
        int min, max;
    };
    Random r(42);
    for (Case c : {Case{0, 1}, Case{0, 2}, Case{10, 120}, Case{-5, 5}, Case{0, 1 << 30},
                   Case{-2147483647 - 1, 2147483647}}) {
        std::set<int> seen;
        for (int i = 0; i < 2000; ++i) {
            int v = r.range(c.min, c.max);
            ASSERT_GE(v, c.min);
            ASSERT_LT(v, c.max);
            seen.insert(v);
        }
        // Widened first, since the full int range overflows an int subtraction. Spans up to 10 are
        // small enough for 2000 draws to hit every value; max is exclusive, so {-5, 5} must give
        // 10.
        if (c.max - static_cast<long long>(c.min) <= 10) {
            EXPECT_EQ(seen.size(), static_cast<std::size_t>(c.max - c.min)) << "every value drawn";
        }
    }
    // An empty or inverted range gives min.
    EXPECT_EQ(r.range(5, 5), 5);
    EXPECT_EQ(r.range(9, 3), 9);

    bool sawLow = false, sawHigh = false;
    for (int i = 0; i < 20000; ++i) {
        float f = r.range(-1.0f, 1.0f);
        ASSERT_GE(f, -1.0f);
        ASSERT_LE(f, 1.0f);
        // Each tail is 0.5% of the width, so about 100 of the 20000 draws should land in it.
        sawLow |= f < -0.99f;
        sawHigh |= f > 0.99f;
    }
    EXPECT_TRUE(sawLow && sawHigh);
    EXPECT_EQ(r.range(2.5f, 2.5f), 2.5f);
    // Inverted float bounds may give anything between the two, unlike the int overload, which
    // returns its first argument.
    float inverted = r.range(3.0f, 1.0f);
    EXPECT_GE(inverted, 1.0f);
    EXPECT_LE(inverted, 3.0f);
}

TEST(Random, DrawsDependOnlyOnTheSeed) {
    Random a(7), b(7), c(8);
    std::vector<int> da, db, dc;
    for (int i = 0; i < 50; ++i) {
        da.push_back(a.range(10, 1000));
        db.push_back(b.range(10, 1000));
        dc.push_back(c.range(10, 1000));
    }
    EXPECT_EQ(da, db);
    EXPECT_NE(da, dc);
    a.setSeed(7);
    EXPECT_EQ(a.range(10, 1000), da[0]);
    // Fixed values: the browser build (another standard library) must draw these same ones.
    Random g(1);
    EXPECT_EQ(g.nextRaw(), 0x4ff5bb8dee914928ULL);
    EXPECT_EQ(g.range(0, 100), 95);
    EXPECT_FLOAT_EQ(g.range(0.0f, 1.0f), 0.4040055f);

    // The world's generator is seeded from its constructor.
    World w1({}, 99), w2({}, 99);
    EXPECT_EQ(w1.random().range(0, 1 << 30), w2.random().range(0, 1 << 30));
}

TEST(Random, ScriptedDrawsComeFirstClampedIntoTheirRange) {
    Random r(3);
    Random plain(3);
    // One value per draw, in order: 99 becomes 59, -4 becomes 0, and 7.9 is cut to 7 for an int
    // range.
    r.script({12, 99, -4, 0.25, 7.9});
    EXPECT_EQ(r.range(10, 60), 12);
    EXPECT_EQ(r.range(10, 60), 59);  // clamped below max
    EXPECT_EQ(r.range(0, 10), 0);
    EXPECT_FLOAT_EQ(r.range(0.0f, 1.0f), 0.25f);
    EXPECT_EQ(r.range(0, 10), 7);
    // Scripted draws do not move the generator.
    EXPECT_EQ(r.range(0, 1000000), plain.range(0, 1000000));
    r.script({5});
    r.clearScript();
    EXPECT_EQ(r.range(0, 1000000), plain.range(0, 1000000));
}

TEST(Event, ListenersByTokenAndOwnerAndChangesDuringACall) {
    Event e;
    std::vector<int> calls;
    int ownerA = 0, ownerB = 0;
    std::uint64_t first = e.add([&] { calls.push_back(1); }, &ownerA);
    e.add([&] { calls.push_back(2); }, &ownerB);
    // Declared before the listener that captures it by reference, because the token exists only
    // once add returns.
    std::uint64_t third = 0;
    third = e.add(
        [&] {
            calls.push_back(3);
            e.remove(third);                              // removes itself
            e.add([&] { calls.push_back(4); }, &ownerA);  // waits for the next call
        },
        &ownerB);
    e.invoke();
    EXPECT_EQ(calls, (std::vector<int>{1, 2, 3}));
    // The third removed itself and the fourth joined, so the count is still three.
    EXPECT_EQ(e.size(), 3u);
    calls.clear();
    e.remove(first);
    e.invoke();
    EXPECT_EQ(calls, (std::vector<int>{2, 4}));
    e.removeOwner(&ownerA);
    calls.clear();
    e.invoke();
    EXPECT_EQ(calls, (std::vector<int>{2}));
    e.clear();
    EXPECT_TRUE(e.empty());
}

TEST(Event, AListenerRemovedByAnEarlierOneIsSkipped) {
    Event e;
    std::vector<int> calls;
    std::uint64_t second = 0;
    e.add([&] {
        calls.push_back(1);
        e.remove(second);
    });
    second = e.add([&] { calls.push_back(2); });
    e.invoke();
    EXPECT_EQ(calls, (std::vector<int>{1}));
}

}  // namespace
}  // namespace tb
