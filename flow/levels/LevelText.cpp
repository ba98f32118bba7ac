// Level text parsing: lines, codes, the forgiving last code, and the line for a level.
#include "flow/levels/LevelText.h"

#include <limits>

#include "platform/random.h"

namespace LevelText {

// Splitting "a,,b" at commas gives "a", "" and "b", and an empty text gives one empty part, so the
// result is never an empty list. The parts are copies and outlive the viewed text.
std::vector<std::string> SplitAt(std::string_view text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        std::size_t at = text.find(separator, start);
        if (at == std::string_view::npos) {
            parts.emplace_back(text.substr(start));
            return parts;
        }
        parts.emplace_back(text.substr(start, at - start));
        start = at + 1;
    }
}

int LevelCountOf(const std::vector<std::string>& parts) {
    // "A\nB\n" splits into three parts and counts 2 levels; "A\nB" has no final line feed and
    // counts 1.
    return parts.empty() ? 0 : static_cast<int>(parts.size()) - 1;
}

std::optional<int> ParseWholeNumber(std::string_view text) {
    auto isSpace = [](char c) {
        return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
    };
    std::size_t b = 0, e = text.size();
    while (b < e && isSpace(text[b])) ++b;
    while (e > b && isSpace(text[e - 1])) --e;
    if (b == e) return std::nullopt;
    bool negative = false;
    if (text[b] == '+' || text[b] == '-') {
        negative = text[b] == '-';
        ++b;
    }
    // A sign with nothing after it is no number.
    if (b == e) return std::nullopt;
    long long value = 0;
    for (std::size_t i = b; i < e; ++i) {
        char c = text[i];
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
        // Checked after each digit, so a long run of digits returns before the long long can
        // overflow. The extra 1 lets 2147483648 through for a minus sign; the check after the sign
        // refuses it when positive.
        if (value > static_cast<long long>(std::numeric_limits<int>::max()) + 1)
            return std::nullopt;
    }
    if (negative) value = -value;
    if (value > std::numeric_limits<int>::max() || value < std::numeric_limits<int>::min())
        return std::nullopt;
    return static_cast<int>(value);
}

std::string EffectiveCode(const std::string& code, bool isLastOfLine) {
    if (!isLastOfLine) return code;
    auto number = ParseWholeNumber(code);
    // "3\r" becomes "3", and "03" does too.
    return number ? std::to_string(*number) : std::string();
}

int ChooseLevelLine(int level, int maxLevelCount, tb::Random& random) {
    if (maxLevelCount < 1) return 0;
    if (level > maxLevelCount) {
        // The upper end is excluded: 50 levels draw 10 to 49, while the + 1 below keeps the last
        // level of a short list in the draw.
        if (maxLevelCount > 10) return random.range(10, maxLevelCount);
        return random.range(1, maxLevelCount + 1);
    }
    return level < 1 ? 1 : level;
}

}  // namespace LevelText
