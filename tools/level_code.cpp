// Packs a board into 66 bits (54 tile bits, start and hole cells in 6 bits each), written as
// 14 letters of Crockford's base 32 (the last 4 bits zero) and two check letters.
#include "tools/level_code.h"

#include <cstdint>

#include "tools/solver.h"

namespace tb::levels {

namespace {

// I, L, O and U are left out, so a letter's position here is its 5-bit value: H is 17, Z is 31.
constexpr std::string_view kAlphabet = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";
constexpr std::size_t kDataLetters = kLevelCodeLength - 2;
// A prime above every weight times every letter's change: each single change and each swap of
// neighbours changes the sum. Its 10 bits are the two check letters.
constexpr int kCheckModulus = 1021;

// Lower case is folded to upper first, so a code may be typed either way; -1 marks a character
// outside the alphabet, which includes I, L, O and U.
int letterValue(char c) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    const std::size_t at = kAlphabet.find(c);
    return at == std::string_view::npos ? -1 : static_cast<int>(at);
}

// Reads the data letters only, so decoding can pass its longer array with the check letters at the
// end. Weights run from 1 to 14, which makes the order of letters count.
int checkOf(const int* values) {
    int sum = 0;
    for (std::size_t i = 0; i < kDataLetters; ++i)
        sum = (sum + static_cast<int>(i + 1) * values[i]) % kCheckModulus;
    return sum;
}

}  // namespace

std::string encodeLevelCode(const Board& board) {
    // Beyond refusing unplayable boards with an empty string, this keeps start and hole within 0
    // to 53, so each fits its 6 bits.
    if (!boardProblem(board).empty()) return {};
    // 70 bits, most significant first: tiles by cell, start, hole, four zero bits.
    bool bits[kDataLetters * 5] = {};
    std::size_t n = 0;
    for (int i = 0; i < kCells; ++i) bits[n++] = board.tiles[static_cast<std::size_t>(i)];
    for (int value : {board.start, board.hole})
        for (int b = 5; b >= 0; --b) bits[n++] = ((value >> b) & 1) != 0;
    int values[kDataLetters] = {};
    std::string code;
    for (std::size_t i = 0; i < kDataLetters; ++i) {
        int v = 0;
        // The first bit of each five weighs 16: tiles on cells 0 and 4 alone give 10001, which is
        // 17, the letter H.
        for (std::size_t b = 0; b < 5; ++b) v = v * 2 + (bits[i * 5 + b] ? 1 : 0);
        values[i] = v;
        code += kAlphabet[static_cast<std::size_t>(v)];
    }
    const int check = checkOf(values);
    // The sum is at most 1020, so both halves stay below 32: 1000 splits into 31 and 8, written
    // Z8.
    code += kAlphabet[static_cast<std::size_t>(check / 32)];
    code += kAlphabet[static_cast<std::size_t>(check % 32)];
    return code;
}

LevelCodeResult decodeLevelCode(std::string_view text) {
    LevelCodeResult out;
    int values[kLevelCodeLength] = {};
    std::size_t n = 0;
    for (char c : text) {
        if (c == ' ' || c == '-') continue;
        const int v = letterValue(c);
        if (v < 0) {
            out.error = "This level code has a character that is not in level codes.";
            return out;
        }
        // One letter too many pushes the count past the limit, so the length test below fails;
        // stopping at 16 would accept an overlong code by its beginning.
        if (n == kLevelCodeLength) {
            n = kLevelCodeLength + 1;
            break;
        }
        values[n++] = v;
    }
    if (n != kLevelCodeLength) {
        out.error = "A level code has " + std::to_string(kLevelCodeLength) + " letters.";
        return out;
    }
    if (checkOf(values) != values[kDataLetters] * 32 + values[kDataLetters + 1]) {
        out.error = "This level code is mistyped or damaged (its check letters do not match).";
        return out;
    }
    bool bits[kDataLetters * 5] = {};
    for (std::size_t i = 0; i < kDataLetters; ++i)
        for (std::size_t b = 0; b < 5; ++b) bits[i * 5 + b] = ((values[i] >> (4 - b)) & 1) != 0;
    Board board;
    std::size_t at = 0;
    for (int i = 0; i < kCells; ++i) board.tiles[static_cast<std::size_t>(i)] = bits[at++];
    int cells[2] = {};
    for (int& value : cells)
        for (int b = 0; b < 6; ++b) value = value * 2 + (bits[at++] ? 1 : 0);
    board.start = cells[0];
    board.hole = cells[1];
    // The four spare bits must be zero even when the check letters match, so a board has one
    // spelling only, apart from case and separators.
    while (at < kDataLetters * 5)
        if (bits[at++]) {
            out.error = "This level code is damaged.";
            return out;
        }
    // Six bits can hold 54 to 63, which are no cells; such a start or hole is turned away here,
    // before the board reaches the result.
    if (!boardProblem(board).empty()) {
        out.error = "This level code does not make a level that can be played.";
        return out;
    }
    out.board = board;
    return out;
}

LevelCodeResult decodeWinnableLevelCode(std::string_view code) {
    LevelCodeResult out = decodeLevelCode(code);
    // The solver runs only on a decoded board; an earlier failure keeps its own message.
    if (out && !solve(*out.board).solvable) {
        out.board.reset();
        out.error = "The level of this code cannot be won.";
    }
    return out;
}

std::string levelLink(std::string_view base, std::string_view code) {
    std::string link(base);
    link += "#level=";
    link += code;
    return link;
}

// Takes the first "level=" part, with or without the leading '#': "#a=1&level=XY" skips "a=1" and
// gives "XY". The value comes back unchecked and may be empty.
std::optional<std::string> levelCodeInFragment(std::string_view fragment) {
    if (!fragment.empty() && fragment.front() == '#') fragment.remove_prefix(1);
    while (!fragment.empty()) {
        const std::size_t amp = fragment.find('&');
        const std::string_view part = fragment.substr(0, amp);
        if (part.substr(0, 6) == "level=") return std::string(part.substr(6));
        if (amp == std::string_view::npos) break;
        fragment.remove_prefix(amp + 1);
    }
    return std::nullopt;
}

}  // namespace tb::levels
