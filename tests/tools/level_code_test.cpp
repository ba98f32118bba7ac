// Level codes: every shipped level round-trips; damaged, mistyped and unwinnable codes are
// refused with a reason; the link's fragment is found among other keys.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "tools/level_code.h"
#include "tools/level_text.h"
#include "tools/solver.h"

namespace tb::levels {
namespace {

std::string shippedText() {
    const char* root = std::getenv("TIPBOX_SOURCE_DIR");
    const std::string path = std::string(root != nullptr ? root : TIPBOX_TOOLS_REPO_DIR) +
                             "/content/Resources/LevelData.txt";
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in) << "cannot open " << path;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(LevelCode, EveryShippedLevelRoundTripsAndEachCodeIsItsOwn) {
    const auto levels = readLevels(shippedText(), LevelFormat::LevelText);
    ASSERT_GE(levels.size(), 200u);
    std::set<std::string> codes;
    std::set<std::string> lines;
    for (std::size_t i = 0; i < levels.size(); ++i) {
        ASSERT_TRUE(levels[i]) << "level " << i + 1;
        const Board& board = *levels[i].board;
        const std::string code = encodeLevelCode(board);
        ASSERT_EQ(code.size(), kLevelCodeLength) << "level " << i + 1;
        const LevelCodeResult back = decodeWinnableLevelCode(code);
        ASSERT_TRUE(back) << "level " << i + 1 << ": " << back.error;
        EXPECT_EQ(*back.board, board) << "level " << i + 1;
        // Lower case and dashes read the same.
        std::string loose = code.substr(0, 5) + "-" + code.substr(5);
        for (char& c : loose) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        EXPECT_EQ(*decodeLevelCode(loose).board, board);
        codes.insert(code);
        lines.insert(writeLevelLine(board));
    }
    EXPECT_EQ(codes.size(), lines.size());  // equal boards only share a code
}

// Every single-letter change and every swap of two neighbouring letters of shipped codes is
// refused (or, rarely, names another board that must then be sound): never a crash, never the
// same board.
TEST(LevelCode, DamagedCodesAreRefusedWithAReason) {
    const auto levels = readLevels(shippedText(), LevelFormat::LevelText);
    const std::string alphabet = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";
    int refused = 0, other = 0;
    for (std::size_t i = 0; i < levels.size(); i += 7) {
        const std::string code = encodeLevelCode(*levels[i].board);
        for (std::size_t at = 0; at < code.size(); ++at)
            for (char c : alphabet) {
                if (c == code[at]) continue;
                std::string bad = code;
                bad[at] = c;
                const LevelCodeResult r = decodeLevelCode(bad);
                EXPECT_FALSE(r) << bad;  // a single change always breaks the check letter
                EXPECT_FALSE(r.error.empty());
                ++refused;
            }
        for (std::size_t at = 0; at + 1 < code.size(); ++at) {
            if (code[at] == code[at + 1]) continue;
            std::string swapped = code;
            std::swap(swapped[at], swapped[at + 1]);
            const LevelCodeResult r = decodeLevelCode(swapped);
            EXPECT_FALSE(r) << swapped;
            other += r ? 1 : 0;
        }
    }
    EXPECT_GT(refused, 1000);
    EXPECT_EQ(other, 0);

    struct Case {
        const char* code;
        const char* says;
    };
    const Case cases[] = {
        {"", "16 letters"},
        {"0123456789ABCDE", "16 letters"},
        {"0123456789ABCDEFG", "16 letters"},
        {"0123456789ABCDE!", "not in level codes"},
        {"0123456789ABCDEU", "not in level codes"},  // U is no letter of the alphabet
        {"0000000000000000", "can be played"},  // no tiles, start on the hole
        {"000000000000000Z", "check letters"},
    };
    for (const Case& c : cases) {
        const LevelCodeResult r = decodeLevelCode(c.code);
        EXPECT_FALSE(r) << c.code;
        EXPECT_NE(r.error.find(c.says), std::string::npos) << c.code << " -> " << r.error;
    }
}

TEST(LevelCode, AnUnwinnableLevelIsRefusedAndTheFragmentIsFound) {
    // Start and hole on a board with no way between them: a sound board, no win.
    Board b;
    b.tiles[static_cast<std::size_t>(cellIndex(0, 0))] = true;
    b.start = cellIndex(0, 0);
    b.hole = cellIndex(8, 5);
    ASSERT_TRUE(boardProblem(b).empty());
    const std::string code = encodeLevelCode(b);
    ASSERT_TRUE(decodeLevelCode(code));
    const LevelCodeResult r = decodeWinnableLevelCode(code);
    EXPECT_FALSE(r);
    EXPECT_NE(r.error.find("cannot be won"), std::string::npos) << r.error;
    EXPECT_TRUE(encodeLevelCode(Board{}).empty());  // no start, no hole: no code

    EXPECT_EQ(levelLink("https://example.org/play/", "ABC"), "https://example.org/play/#level=ABC");
    EXPECT_EQ(levelCodeInFragment("#level=ABC"), "ABC");
    EXPECT_EQ(levelCodeInFragment("x=1&level=ABC&y=2"), "ABC");
    EXPECT_EQ(levelCodeInFragment("#levels=ABC"), std::nullopt);
    EXPECT_EQ(levelCodeInFragment(""), std::nullopt);
}

}  // namespace
}  // namespace tb::levels
