// The level text: one line per level, tile codes separated by commas. Pure helpers, so the
// loader, tools and tests read it alike.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tb {
class Random;
}

namespace LevelText {

// Splits at every separator; n separators give n + 1 parts (the last may be empty).
std::vector<std::string> SplitAt(std::string_view text, char separator);

// Number of levels of a split level text: the last part is never a level of its own.
int LevelCountOf(const std::vector<std::string>& parts);

// A whole decimal number with optional sign, white space around it ignored; none otherwise.
std::optional<int> ParseWholeNumber(std::string_view text);

// The code as the loader compares it: the last code of a line is read as a number (so a
// carriage return of CR-LF text does no harm) and compared as that number's text; a last code
// that is no number compares as an empty code. Other codes are taken exactly as written.
std::string EffectiveCode(const std::string& code, bool isLastOfLine);

// Line (1-based) to put on the board for a level; 0 when there is no level at all. Beyond
// the last level a line is drawn from 10 to maxLevelCount - 1; a text of 10 levels or fewer
// has no such line, and any of its levels is drawn instead. A level below 1 uses line 1.
int ChooseLevelLine(int level, int maxLevelCount, tb::Random& random);

}  // namespace LevelText
