// The check a level text from outside must pass before the game plays it: every line a sound
// level that our solver can win.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace LevelTextCheck {

// More levels than anyone plays through: a longer text is refused before it is read line by
// line, so neither the check nor a later start pays for it.
inline constexpr int kMaxLevels = 10000;
// The longest text of kMaxLevels lines, with room for CR-LF endings and blanks.
inline constexpr std::size_t kMaxTextBytes = 2u * 1024u * 1024u;

struct Result {
    bool ok = false;
    int levels = 0;     // levels read when ok
    int badLine = 0;    // 1-based line of the first problem; 0 for a problem of the whole text
    std::string error;  // "line 7: 53 codes, not 54"

    explicit operator bool() const { return ok; }
};

// Each line: 54 codes of 0..3 with one start (2) and one hole (3), and a way from the start
// into the hole. The text ends with a line feed (a last line without one would never be
// loaded), holds at least one level and at most kMaxLevels.
Result Check(std::string_view text);

// The same check a few lines at a time, so it can be spread over frames or run on a worker.
// The text must outlive the checker.
class Checker {
  public:
    explicit Checker(std::string_view text);
    // Checks up to `lines` more lines; true once the check is over (result() then says).
    bool step(int lines);
    bool done() const { return done_; }
    const Result& result() const { return result_; }

  private:
    std::vector<std::string_view> pieces_;
    int lines_ = 0;
    int next_ = 0;
    bool done_ = false;
    Result result_;
};

}  // namespace LevelTextCheck
