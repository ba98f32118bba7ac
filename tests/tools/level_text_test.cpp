// Reading and writing both level texts, by the game's reading rules, on untrusted input.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "tests/tools/board_pictures.h"
#include "tools/generator.h"
#include "tools/level_text.h"

namespace tb::levels {
namespace {

using testing::picture;

// A line of 54 codes, all "0", with the start and hole codes placed.
std::string line(int start, int hole) {
    // Codes are one character each with a comma between them, so code i sits at offset 2 * i and
    // the line is 107 characters long. The bad lines below are cut and patched by these offsets: 8
    // is code 4, 106 is code 53.
    std::string out;
    for (int i = 0; i < kCells; ++i) {
        if (i > 0) out += ',';
        // Cells that are neither start nor hole get "1" when their index divides by three and "0"
        // otherwise, so both kinds occur. A start or hole of -1 matches no index, which is how a
        // line without one is made.
        out += i == start ? '2' : i == hole ? '3' : (i % 3 == 0 ? '1' : '0');
    }
    return out;
}

TEST(LevelText, WritesAndReadsBackEveryTutorialBoard) {
    for (const Board& b : tutorialLevels()) {
        const BoardResult main = readLevelLine(writeLevelLine(b));
        // The assertion has to come before the board is dereferenced, since a failed read has an
        // error and no board.
        ASSERT_TRUE(main) << main.error;
        EXPECT_EQ(*main.board, b);
        const BoardResult list = readTileListLine(writeTileListLine(b));
        ASSERT_TRUE(list) << list.error;
        // The tile list knows no "hidden": every tile it does not take away is shown.
        EXPECT_EQ(*list.board, b);
    }
}

TEST(LevelText, CodesMapToTilesStartAndHole) {
    // Without their own codes, cells 7 and 40 would both be "0", as neither divides by three. Cell
    // 3 does and is "1"; cell 4 is "0".
    const BoardResult r = readLevelLine(line(7, 40));
    ASSERT_TRUE(r) << r.error;
    EXPECT_EQ(r.board->start, 7);
    EXPECT_EQ(r.board->hole, 40);
    EXPECT_TRUE(r.board->tiles[7]);    // the start is a shown tile
    EXPECT_FALSE(r.board->tiles[40]);  // the hole is not
    EXPECT_TRUE(r.board->tiles[3]);
    EXPECT_FALSE(r.board->tiles[4]);
}

TEST(LevelText, LastCodeIsANumberWithWhiteSpaceAround) {
    std::string text = line(53, 0);  // the start is the last code
    text.back() = '2';
    for (const char* tail : {"2\r", " 2", "2 \t", "+2", "02"}) {
        // The last character is cut off and the tail put in its place, so the first 53 codes stay
        // as they were.
        std::string l = text.substr(0, text.size() - 1) + tail;
        const BoardResult r = readLevelLine(l);
        ASSERT_TRUE(r) << "tail \"" << tail << "\": " << r.error;
        EXPECT_EQ(r.board->start, 53);
    }
}

// A line that must not be read, with a piece of the message it must give. The piece is searched
// for inside the error, so it can leave out the rest of the wording.
struct BadLine {
    const char* name;
    std::string text;
    const char* error;
};

// Cases print by name in test output.
void PrintTo(const BadLine& c, std::ostream* os) {
    *os << c.name;
}

class BadLevelLines : public ::testing::TestWithParam<BadLine> {};

TEST_P(BadLevelLines, AreRejectedWithAReason) {
    const BoardResult r = readLevelLine(GetParam().text);
    EXPECT_FALSE(r);
    EXPECT_NE(r.error.find(GetParam().error), std::string::npos) << r.error;
}

// Swaps exactly one character for a text of whatever length. With an empty text at offset 8, code
// 4 vanishes but both its commas stay, so there are still 54 codes and one of them is empty.
std::string replaced(std::string text, std::size_t at, const std::string& with) {
    return text.replace(at, 1, with);
}

// The base line(1, 2) has its start at cell 1, its hole at cell 2 and "1" at cell 0, so a "2" or
// "3" written at offset 0 makes a second start or hole. The cut at 106 keeps 53 codes and the last
// comma, ready for a new last code. An empty line counts as one empty code, hence "1 codes".
INSTANTIATE_TEST_SUITE_P(
    LevelText, BadLevelLines,
    ::testing::Values(
        BadLine{"Empty", "", "1 codes, not 54"},
        BadLine{"TooShort", line(1, 2).substr(0, 20), "codes, not 54"},
        BadLine{"TooLong", line(1, 2) + ",0", "55 codes"},
        // Only the last code may carry white space: " 1" elsewhere is no code.
        BadLine{"SpaceBeforeACode", replaced(line(1, 2), 6, " 1"), "tile 3: unknown code \" 1\""},
        BadLine{"UnknownCode", replaced(line(1, 2), 8, "4"), "tile 4: unknown code \"4\""},
        BadLine{"EmptyCode", replaced(line(1, 2), 8, ""), "tile 4: unknown code \"\""},
        BadLine{"LastCodeNotANumber", line(1, 2).substr(0, 106) + "x",
                "tile 53: unknown code \"x\""},
        BadLine{"LastCodeOutOfRange", line(1, 2).substr(0, 106) + "7",
                "tile 53: unknown code \"7\""},
        BadLine{"BinaryJunkIsShownEscaped", replaced(line(1, 2), 8, "\x01"), "\\x01"},
        BadLine{"NoStart", line(-1, 2), "0 starts"},
        BadLine{"TwoStarts", replaced(line(1, 2), 0, "2"), "2 starts"},
        BadLine{"NoHole", line(1, -1), "0 holes"},
        BadLine{"TwoHoles", replaced(line(1, 2), 0, "3"), "2 holes"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LevelText, TheGameDropsThePieceAfterTheLastLineFeed) {
    const std::string a = line(1, 2);
    // What follows the last line feed is not a line. Three levels need three line feeds: without
    // the final one the third level is lost, and an empty text has no lines at all.
    EXPECT_EQ(levelTextLines(a + "\n" + a + "\n" + a + "\n").size(), 3u);
    EXPECT_EQ(levelTextLines(a + "\n" + a + "\n" + a).size(), 2u);
    EXPECT_EQ(levelTextLines("").size(), 0u);
    // CR-LF line endings leave a carriage return on the last code only, which is harmless.
    const auto levels = readLevels(a + "\r\n" + a + "\r\n", LevelFormat::LevelText);
    ASSERT_EQ(levels.size(), 2u);
    EXPECT_TRUE(levels[0]) << levels[0].error;
    EXPECT_TRUE(levels[1]) << levels[1].error;
}

TEST(TileList, ReadsStartTakenAwayTilesAndHole) {
    // The first number is the start, the last the hole, and those between are tiles taken away.
    // Numbers count from 1 and cells from 0, so 8,15,16,40 means start 7, gaps at 14 and 15, and
    // the hole at 39.
    const BoardResult r = readTileListLine("8,15,16,40");
    ASSERT_TRUE(r) << r.error;
    EXPECT_EQ(r.board->start, 7);
    EXPECT_EQ(r.board->hole, 39);
    for (int c = 0; c < kCells; ++c)
        EXPECT_EQ(r.board->tiles[static_cast<std::size_t>(c)], c != 14 && c != 15 && c != 39)
            << "cell " << c;
    EXPECT_EQ(writeTileListLine(*r.board), "8,15,16,40");
    // White space around numbers is allowed, as a carriage return before a line feed.
    const BoardResult spaced = readTileListLine(" 8 ,15, 16,40\r");
    ASSERT_TRUE(spaced) << spaced.error;
    EXPECT_EQ(*spaced.board, *r.board);
    // Start and hole alone: the whole board stays.
    const BoardResult bare = readTileListLine("1,54");
    ASSERT_TRUE(bare) << bare.error;
    // The start counts as a tile, so just the hole's cell is missing: 53 of 54.
    EXPECT_EQ(bare.board->tileCount(), kCells - 1);
}

TEST(TileList, RejectsLinesTheBuilderCannotBuild) {
    // Entries in the messages count from 0, while tile numbers run from 1 to 54. That is why "0"
    // and "55" are both refused, and why the 55 in "8,55" is entry 1.
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"", "needs a start tile and a hole tile"},
        {"8", "needs a start tile and a hole tile"},
        {"0,40", "entry 0: \"0\" is no tile number"},
        {"8,55", "entry 1: \"55\" is no tile number"},
        {"8,-3,40", "entry 1"},
        {"8,x,40", "entry 1: \"x\""},
        {"8,,40", "entry 1: \"\""},
        {"8,99999999999999999999,40", "entry 1"},
        {"8,15,15,40", "tile 15 listed twice"},
        {"8,15,8", "tile 8 listed twice"},  // the hole on the start
        {"8,8,40", "tile 8 listed twice"},  // the start taken away
    };
    // The checks do not stop the loop at a failure, so one run shows all failing rows, each with
    // its text.
    for (const auto& c : cases) {
        const BoardResult r = readTileListLine(c.text);
        EXPECT_FALSE(r) << c.text;
        EXPECT_NE(r.error.find(c.error), std::string::npos) << c.text << ": " << r.error;
    }
}

TEST(TileList, LineZeroIsNeverALevel) {
    const std::string text = writeTileListText(tutorialLevels());
    EXPECT_NE(text.back(), '\n');
    const auto lines = splitLines(text);
    ASSERT_EQ(lines.size(), tutorialLevels().size() + 1);
    EXPECT_EQ(lines[0], lines[1]);
    const auto levels = readLevels(text, LevelFormat::TileList);
    ASSERT_EQ(levels.size(), tutorialLevels().size());
    EXPECT_EQ(*levels[1].board, tutorialLevels()[1]);
}

TEST(LevelFormats, AreToldApartByTheFirstLine) {
    EXPECT_EQ(detectFormat(writeLevelText(tutorialLevels())), LevelFormat::LevelText);
    EXPECT_EQ(detectFormat(writeTileListText(tutorialLevels())), LevelFormat::TileList);
    // An empty text has no first line to go by and still gets an answer, the tile list.
    EXPECT_EQ(detectFormat(""), LevelFormat::TileList);
}

TEST(LevelFormats, ReadersSurviveJunk) {
    // Random bytes, biased toward the characters that matter, must give values, not crashes.
    std::mt19937_64 rng(99);
    using namespace std::string_literals;
    // The s suffix keeps the zero byte and the \xff after it; built from a plain C string, the
    // alphabet would end at the zero. The comma stands in it three times and so comes up three
    // times as often as the others.
    const std::string alphabet = "0123,,,\n\r 4-+x\x00\xff"s;
    for (int round = 0; round < 3000; ++round) {
        std::string text;
        const int n = static_cast<int>(rng() % 300);
        for (int i = 0; i < n; ++i) text.push_back(alphabet[rng() % alphabet.size()]);
        for (auto format : {LevelFormat::LevelText, LevelFormat::TileList})
            for (const BoardResult& r : readLevels(text, format)) {
                if (r) {
                    // Junk may happen to form a level. If it does, the result must have both a
                    // start and a hole, since -1 stands for a missing one.
                    EXPECT_TRUE(r.board->start >= 0 && r.board->hole >= 0);
                }
            }
        (void)detectFormat(text);
    }
}

TEST(WholeNumbers, ParseLikeTheGame) {
    // White space is dropped at both ends but not inside, and a sign needs digits after it. A
    // number too large to hold gives no value instead of a wrapped one.
    EXPECT_EQ(parseWholeNumber(" 42\r\n"), 42);
    EXPECT_EQ(parseWholeNumber("-7"), -7);
    EXPECT_EQ(parseWholeNumber("+0"), 0);
    EXPECT_FALSE(parseWholeNumber(""));
    EXPECT_FALSE(parseWholeNumber(" "));
    EXPECT_FALSE(parseWholeNumber("4 2"));
    EXPECT_FALSE(parseWholeNumber("0x10"));
    EXPECT_FALSE(parseWholeNumber("-"));
    EXPECT_FALSE(parseWholeNumber("123456789012345678901234567890"));
}

}  // namespace
}  // namespace tb::levels
