// The level text rules on their own: lines, codes, the forgiving last code, the drawn line.
#include <gtest/gtest.h>

#include <set>

#include "flow/levels/LevelText.h"
#include "platform/random.h"

using namespace LevelText;

// The part after the last line feed is not counted: three lines, each with its feed, split into
// four parts and give three levels. A lone feed gives one level, though its line is blank.
TEST(LevelText, LevelCountIsPartsMinusOne) {
    struct Case {
        const char* text;
        int levels;
    } cases[] = {
        {"a\nb\nc\n", 3},  // ended by a line feed
        {"a\nb\nc", 2},    // the last line without its line feed is never a level
        {"", 0},          {"\n", 1}, {"a\r\nb\r\n", 2},
    };
    for (const auto& c : cases) EXPECT_EQ(LevelCountOf(SplitAt(c.text, '\n')), c.levels) << c.text;
}

// A code's place in the list is its tile's number, so an empty code must hold its place; dropping
// it would move the codes after it one tile back.
TEST(LevelText, SplitKeepsEmptyParts) {
    auto parts = SplitAt("1,,2,", ',');
    ASSERT_EQ(parts.size(), 4u);
    EXPECT_EQ(parts[1], "");
    EXPECT_EQ(parts[3], "");
}

TEST(LevelText, WholeNumbers) {
    struct Case {
        const char* text;
        // No value means the text is refused: white space may stand around the number but not
        // inside it, and a number outside the range of int is refused, not clipped.
        std::optional<int> value;
    } cases[] = {
        {"2", 2},
        {"2\r", 2},
        {" 3 ", 3},
        {"\t1\r\n", 1},
        {"+2", 2},
        {"-1", -1},
        {"02", 2},
        {"", std::nullopt},
        {" ", std::nullopt},
        {"2a", std::nullopt},
        {"1 2", std::nullopt},
        {"-", std::nullopt},
        {"99999999999", std::nullopt},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseWholeNumber(c.text), c.value) << '"' << c.text << '"';
}

TEST(LevelText, OnlyTheLastCodeIsReadAsANumber) {
    EXPECT_EQ(EffectiveCode("2\r", true), "2");
    EXPECT_EQ(EffectiveCode(" 3", true), "3");
    EXPECT_EQ(EffectiveCode("x", true), "");  // not a number: an unknown code
    EXPECT_EQ(EffectiveCode("2\r", false), "2\r");
    EXPECT_EQ(EffectiveCode(" 1", false), " 1");  // compared as exact text: unknown
}

// Lines count from 1, which leaves 0 free to mean that there is no line to load.
TEST(LevelText, LineForALevel) {
    tb::Random random(3);
    EXPECT_EQ(ChooseLevelLine(1, 200, random), 1);
    EXPECT_EQ(ChooseLevelLine(200, 200, random), 200);
    EXPECT_EQ(ChooseLevelLine(0, 200, random), 1);
    EXPECT_EQ(ChooseLevelLine(-5, 200, random), 1);
    EXPECT_EQ(ChooseLevelLine(1, 0, random), 0);  // no level at all
}

TEST(LevelText, BeyondTheLastLevelDrawsFromTenToMaxMinusOne) {
    tb::Random random(11);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        int line = ChooseLevelLine(201, 200, random);
        ASSERT_GE(line, 10);
        ASSERT_LE(line, 199);
        seen.insert(line);
    }
    EXPECT_TRUE(seen.count(10));
    EXPECT_TRUE(seen.count(199));
    // The range holds 190 lines, so this many different ones shows that the draws spread over it.
    EXPECT_GT(seen.size(), 150u);
}

TEST(LevelText, ShortTextsBeyondTheLastLevelStayInRange) {
    tb::Random random(5);
    for (int max : {1, 2, 9, 10, 11}) {
        std::set<int> seen;
        for (int i = 0; i < 500; ++i) {
            int line = ChooseLevelLine(max + 3, max, random);
            ASSERT_GE(line, 1) << max;
            ASSERT_LE(line, max) << max;
            seen.insert(line);
        }
        // The range from 10 to max - 1 is empty up to a max of 10, and then any line from 1 to max
        // may come. At 11 it is 10 to 10, which leaves a single line.
        if (max == 11) {
            EXPECT_EQ(seen, std::set<int>{10});
        } else {
            EXPECT_EQ(static_cast<int>(seen.size()), max);
        }
    }
}
