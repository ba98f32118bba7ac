// The generator: fixed by its seed, and what it keeps is sound, distinct and ordered.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "tests/tools/board_pictures.h"
#include "tools/check.h"
#include "tools/generator.h"

namespace tb::levels {
namespace {

using testing::picture;

TEST(Generator, TheSameSeedGivesTheSameText) {
    const std::string a = generateText(24, 7, LevelFormat::LevelText);
    EXPECT_EQ(a, generateText(24, 7, LevelFormat::LevelText));
    EXPECT_NE(a, generateText(24, 8, LevelFormat::LevelText));
}

TEST(Generator, CampaignsPassTheirCheckInBothFormats) {
    for (auto format : {LevelFormat::LevelText, LevelFormat::TileList}) {
        const std::string text = generateText(31, 11, format);
        const CheckReport r = checkLevels(text, format);
        EXPECT_TRUE(r.ok()) << describe(r);
        EXPECT_EQ(r.levels.size(), 31u);
        EXPECT_EQ(detectFormat(text), format);
    }
    // Fewer levels than the tutorial holds: the first ones of it.
    const auto few = generateCampaign(3, 1, LevelFormat::LevelText);
    ASSERT_EQ(few.size(), 3u);
    EXPECT_EQ(few[2], tutorialLevels()[2]);
}

TEST(Generator, PoolIsDistinctClearAndOrdered) {
    const auto pool = generatePool(5, 40);
    ASSERT_EQ(pool.size(), 40u);
    std::set<std::string> keys;
    for (std::size_t i = 0; i < pool.size(); ++i) {
        const Analysis& a = pool[i].analysis;
        EXPECT_TRUE(a.solution.solvable);
        EXPECT_GE(a.solution.length, kMinPoolLength);
        EXPECT_LE(a.optimalPaths, 4);
        // No easy way straight across: the open board would be quicker.
        EXPECT_GE(a.solution.length - a.directLength, 2);
        EXPECT_TRUE(keys.insert(canonicalKey(pool[i].board)).second) << "entry " << i;
        if (i > 0) {
            EXPECT_LE(pool[i - 1].analysis.difficulty, a.difficulty);
        }
        // Every tile left carries the block somewhere.
        const auto reach = cellsInReach(pool[i].board);
        for (int c = 0; c < kCells; ++c) {
            if (pool[i].board.tiles[static_cast<std::size_t>(c)]) {
                EXPECT_TRUE(reach[static_cast<std::size_t>(c)]) << "entry " << i << " cell " << c;
            }
        }
    }
}

TEST(Generator, CanonicalKeyIgnoresPlaceAndMirror) {
    const Board b = picture({"", "", "S#.H..", "####..", "####.."});
    const Board moved = picture({"", "", "", "", "", "..S#.H", "..####", "..####"});
    const Board mirrored = picture({"", "", "..H.#S", "..####", "..####"});
    const Board flipped = picture({"", "", "", "####..", "####..", "S#.H.."});
    EXPECT_EQ(canonicalKey(b), canonicalKey(moved));
    EXPECT_EQ(canonicalKey(b), canonicalKey(mirrored));
    EXPECT_EQ(canonicalKey(b), canonicalKey(flipped));
    EXPECT_NE(canonicalKey(b), canonicalKey(picture({"", "", "S#.H..", "####..", "###..."})));
    // Mirrored puzzles are the same puzzle: the same length, left and right swapped.
    EXPECT_EQ(solve(b).moves, "DRRRU");
    EXPECT_EQ(solve(mirrored).moves, "DLLLU");
}

}  // namespace
}  // namespace tb::levels
