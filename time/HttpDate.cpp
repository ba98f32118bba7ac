// Strict readers of the RFC 1123, offset, RFC 850 and asctime date forms.
#include "time/HttpDate.h"

#include <cstddef>
#include <string_view>

namespace tb {

namespace {

constexpr std::string_view kShortDays[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr std::string_view kLongDays[7] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                           "Thursday", "Friday", "Saturday"};
constexpr std::string_view kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Reads the text front to back; every step either matches exactly or fails.
class Cursor {
  public:
    explicit Cursor(std::string_view text) : text_(text) {}

    bool atEnd() const { return pos_ == text_.size(); }
    char peek() const { return atEnd() ? '\0' : text_[pos_]; }

    bool literal(std::string_view s) {
        if (text_.substr(pos_, s.size()) != s) return false;
        pos_ += s.size();
        return true;
    }
    // Between minCount and maxCount ASCII digits, as many as there are.
    bool digits(int minCount, int maxCount, int& out) {
        int n = 0;
        int v = 0;
        while (n < maxCount && pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') {
            v = v * 10 + (text_[pos_] - '0');
            ++pos_;
            ++n;
        }
        out = v;
        return n >= minCount;
    }
    // One of the names; its index. The longest match wins so "Sun" never cuts "Sunday".
    template <std::size_t N>
    bool name(const std::string_view (&names)[N], int& index) {
        std::size_t best = 0;
        for (std::size_t i = 0; i < N; ++i) {
            if (names[i].size() > best && text_.substr(pos_, names[i].size()) == names[i]) {
                best = names[i].size();
                index = static_cast<int>(i);
            }
        }
        pos_ += best;
        return best > 0;
    }

  private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

bool readClock(Cursor& c, int& hour, int& minute, int& second) {
    return c.digits(2, 2, hour) && c.literal(":") && c.digits(2, 2, minute) && c.literal(":") &&
           c.digits(2, 2, second);
}

// The fields as a date-time of the given kind, if they name a real moment and the day name
// (an index into the week from Sunday) agrees.
std::optional<DateTime> build(int weekday, int year, int monthIndex, int day, int hour, int minute,
                              int second, DateTimeKind kind) {
    auto t = DateTime::fromCivil(year, monthIndex + 1, day, hour, minute, second, 0, kind);
    if (!t || t->dayOfWeek() != weekday) return std::nullopt;
    return t;
}

// "ddd, dd MMM yyyy HH:mm:ss " shared by the two patterns; the cursor stops at the zone.
bool readPatternHead(Cursor& c, int& weekday, int& day, int& month, int& year, int& hour,
                     int& minute, int& second) {
    return c.name(kShortDays, weekday) && c.literal(", ") && c.digits(2, 2, day) &&
           c.literal(" ") && c.name(kMonths, month) && c.literal(" ") && c.digits(4, 4, year) &&
           c.literal(" ") && readClock(c, hour, minute, second) && c.literal(" ");
}

}  // namespace

std::optional<DateTime> parseRfc1123(std::string_view text) {
    Cursor c(text);
    int weekday = 0, day = 0, month = 0, year = 0, hour = 0, minute = 0, second = 0;
    if (!readPatternHead(c, weekday, day, month, year, hour, minute, second) || !c.literal("GMT") ||
        !c.atEnd())
        return std::nullopt;
    return build(weekday, year, month, day, hour, minute, second, DateTimeKind::Utc);
}

std::optional<DateTime> parseDateWithOffset(std::string_view text) {
    Cursor c(text);
    int weekday = 0, day = 0, month = 0, year = 0, hour = 0, minute = 0, second = 0;
    if (!readPatternHead(c, weekday, day, month, year, hour, minute, second)) return std::nullopt;
    char sign = c.peek();
    if (sign != '+' && sign != '-') return std::nullopt;
    c.literal(std::string_view(&sign, 1));
    int offHours = 0, offMinutes = 0;
    if (!c.digits(1, 2, offHours)) return std::nullopt;
    c.literal(":");
    if (!c.digits(2, 2, offMinutes) || !c.atEnd()) return std::nullopt;
    if (offMinutes > 59 || offHours * 60 + offMinutes > 14 * 60) return std::nullopt;
    auto written = build(weekday, year, month, day, hour, minute, second, DateTimeKind::Utc);
    if (!written) return std::nullopt;
    std::int64_t offset =
        (offHours * DateTime::kTicksPerHour + offMinutes * DateTime::kTicksPerMinute) *
        (sign == '-' ? -1 : 1);
    // A moment that falls outside the calendar once moved to UTC does not parse.
    return DateTime::fromTicks(written->ticks() - offset, DateTimeKind::Utc);
}

std::optional<DateTime> parseHttpDateGeneral(std::string_view text) {
    int weekday = 0, day = 0, month = 0, year = 0, hour = 0, minute = 0, second = 0;
    {
        // RFC 850: Friday, 18-Dec-26 00:49:28 GMT
        Cursor c(text);
        int shortYear = 0;
        if (c.name(kLongDays, weekday) && c.literal(", ") && c.digits(2, 2, day) &&
            c.literal("-") && c.name(kMonths, month) && c.literal("-") &&
            c.digits(2, 2, shortYear) && c.literal(" ") && readClock(c, hour, minute, second) &&
            c.literal(" GMT") && c.atEnd()) {
            year = shortYear < 50 ? 2000 + shortYear : 1900 + shortYear;
            return build(weekday, year, month, day, hour, minute, second, DateTimeKind::Utc);
        }
    }
    {
        // asctime: Fri Dec 18 00:49:28 2026, a one-digit day padded with a space: Dec  8
        Cursor c(text);
        if (c.name(kShortDays, weekday) && c.literal(" ") && c.name(kMonths, month) &&
            c.literal(" ") && (c.literal(" ") ? c.digits(1, 1, day) : c.digits(2, 2, day)) &&
            c.literal(" ") && readClock(c, hour, minute, second) && c.literal(" ") &&
            c.digits(4, 4, year) && c.atEnd())
            return build(weekday, year, month, day, hour, minute, second,
                         DateTimeKind::Unspecified);
    }
    return std::nullopt;
}

}  // namespace tb
