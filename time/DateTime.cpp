// Calendar arithmetic, zone conversion and the round-trip stamp of DateTime.
#include "time/DateTime.h"

#include <cstdlib>

#include "platform/device.h"

namespace tb {

namespace {

// Days from 1970-01-01 back to 0001-01-01.
constexpr std::int64_t kDaysToUnixEpoch = 719'162;

// Rounds toward negative infinity where C++ division truncates toward zero, so a moment before
// 1970 falls in the second that contains it: floorDiv(-1, 10'000'000) has quotient 0 and remainder
// -1 and returns -1.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

std::int64_t clampTicks(std::int64_t ticks) {
    if (ticks < 0) return 0;
    if (ticks > DateTime::kMaxTicks) return DateTime::kMaxTicks;
    return ticks;
}

// Expects value >= 0. Digits are peeled off lowest first into buf and copied out backwards; the
// do-while makes 0 yield one digit. width is a minimum, so a longer number is written whole. 7
// with width 2 gives one padding zero, then "07".
void appendDigits(std::string& out, std::int64_t value, int width) {
    char buf[20];
    int n = 0;
    do {
        buf[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value > 0 && n < 20);
    for (int i = n; i < width; ++i) out += '0';
    while (n > 0) out += buf[--n];
}

// Exactly `count` ASCII digits at text[pos].
bool readDigits(std::string_view text, std::size_t pos, int count, std::int64_t& out) {
    if (pos + static_cast<std::size_t>(count) > text.size()) return false;
    std::int64_t v = 0;
    for (int i = 0; i < count; ++i) {
        char c = text[pos + static_cast<std::size_t>(i)];
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    // Assigned only after every character has passed, so a failed read leaves the caller's
    // variable untouched.
    out = v;
    return true;
}

std::string formatBase(const DateTime& t, char dateTimeSeparator) {
    std::string out;
    // The longest stamp is 19 characters here, 8 for the fraction and 6 for the offset, 33 in all,
    // so toRoundTrip can append without reallocating.
    out.reserve(34);
    appendDigits(out, t.year(), 4);
    out += '-';
    appendDigits(out, t.month(), 2);
    out += '-';
    appendDigits(out, t.day(), 2);
    out += dateTimeSeparator;
    appendDigits(out, t.hour(), 2);
    out += ':';
    appendDigits(out, t.minute(), 2);
    out += ':';
    appendDigits(out, t.second(), 2);
    return out;
}

}  // namespace

bool isLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysInMonth(int year, int month) {
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Must precede the table lookup, which would otherwise read outside kDays.
    if (month < 1 || month > 12) return 0;
    return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

std::optional<DateTime> DateTime::fromTicks(std::int64_t ticks, DateTimeKind kind) {
    if (ticks < 0 || ticks > kMaxTicks) return std::nullopt;
    return DateTime(ticks, kind);
}

DateTime DateTime::fromTicksClamped(std::int64_t ticks, DateTimeKind kind) {
    return DateTime(clampTicks(ticks), kind);
}

std::optional<DateTime> DateTime::fromCivil(int year, int month, int day, int hour, int minute,
                                            int second, std::int64_t fractionTicks,
                                            DateTimeKind kind) {
    // The month is checked before daysInMonth is asked about it, and the year bounds keep the tick
    // sum below within 0..kMaxTicks.
    if (year < 1 || year > 9999 || month < 1 || month > 12) return std::nullopt;
    if (day < 1 || day > daysInMonth(year, month)) return std::nullopt;
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
        return std::nullopt;
    if (fractionTicks < 0 || fractionTicks >= kTicksPerSecond) return std::nullopt;
    // Shifts a day count based on 1970 to one based on year 1. For 1970-01-01 this is 0 + 719'162
    // days, which times kTicksPerDay is exactly kUnixEpochTicks.
    std::int64_t days = daysFromCivil(year, month, day) + kDaysToUnixEpoch;
    std::int64_t ticks = days * kTicksPerDay + hour * kTicksPerHour + minute * kTicksPerMinute +
                         second * kTicksPerSecond + fractionTicks;
    return DateTime(ticks, kind);
}

DateTime DateTime::fromUnixMicros(std::int64_t micros) {
    // Beyond about ±29000 years the product would overflow; such clocks are pinned anyway.
    constexpr std::int64_t kLimit = kMaxTicks / 10;
    if (micros > kLimit) return DateTime(kMaxTicks, DateTimeKind::Utc);
    if (micros < -kLimit) return DateTime(0, DateTimeKind::Utc);
    // Within the limit the product is at most kMaxTicks in size, so the sum fits in 64 bits. It
    // can still fall outside the calendar, since the limit reaches almost 10000 years to either
    // side of 1970, hence the clamp.
    return DateTime(clampTicks(kUnixEpochTicks + micros * 10), DateTimeKind::Utc);
}

int DateTime::year() const {
    int y, m, d;
    // Plain division is enough because ticks_ is never negative; the day number passed on is
    // negative for dates before 1970.
    civilFromDays(ticks_ / kTicksPerDay - kDaysToUnixEpoch, y, m, d);
    return y;
}

int DateTime::month() const {
    int y, m, d;
    civilFromDays(ticks_ / kTicksPerDay - kDaysToUnixEpoch, y, m, d);
    return m;
}

int DateTime::day() const {
    int y, m, d;
    civilFromDays(ticks_ / kTicksPerDay - kDaysToUnixEpoch, y, m, d);
    return d;
}

// The added 1 puts Monday at index 1 for day 0. For 1970-01-01, (719'162 + 1) % 7 is 4, a
// Thursday.
int DateTime::dayOfWeek() const {
    // 0001-01-01 was a Monday.
    return static_cast<int>((ticks_ / kTicksPerDay + 1) % 7);
}

std::int64_t DateTime::unixSeconds() const {
    return floorDiv(ticks_ - kUnixEpochTicks, kTicksPerSecond);
}

DateTime DateTime::withoutSeconds() const {
    // The reading is carried along because a later toRoundTrip or toUniversalTime would otherwise
    // use the offset after the change for a value from the first time round.
    return DateTime(ticks_ - second() * kTicksPerSecond, kind_, earlierReading_);
}

// Compares whole day numbers as written, with no conversion between kinds: a UTC and a local value
// of one instant can differ here.
bool DateTime::sameDate(const DateTime& other) const {
    return ticks_ / kTicksPerDay == other.ticks_ / kTicksPerDay;
}

int utcOffsetAtUtc(const Device& device, std::int64_t utcTicks) {
    return device.localOffsetSeconds(
        floorDiv(utcTicks - DateTime::kUnixEpochTicks, DateTime::kTicksPerSecond));
}

LocalReadings localReadings(const Device& device, std::int64_t localTicks) {
    // The reading's instants are localTicks - o for the offsets o with offset(localTicks - o)
    // == o. Every offset lies well within a day, so the offsets a day either side of the
    // reading are those before and after any change near it; the offsets they lead to
    // catch a second change within those two days.
    constexpr std::int64_t kTps = DateTime::kTicksPerSecond;
    int before = utcOffsetAtUtc(device, localTicks - DateTime::kTicksPerDay);
    int after = utcOffsetAtUtc(device, localTicks + DateTime::kTicksPerDay);
    // Duplicates among the four do no harm, since the loop below keeps just the largest and
    // smallest match.
    const int candidates[4] = {before, after, utcOffsetAtUtc(device, localTicks - before * kTps),
                               utcOffsetAtUtc(device, localTicks - after * kTps)};
    LocalReadings readings;
    bool found = false;
    // Say the offset drops from 7200 to 3600 at 01:00 UTC and the reading is 02:30. 7200 leads to
    // 00:30 UTC, where 7200 holds, and 3600 to 01:30 UTC, where 3600 holds: both match, so earlier
    // is 7200 and later 3600.
    for (int o : candidates) {
        if (utcOffsetAtUtc(device, localTicks - o * kTps) != o) continue;
        // The larger offset is the earlier instant.
        if (!found || o > readings.earlier) readings.earlier = o;
        // The test on found lets the first match replace the default 0, which would otherwise win
        // as the larger value in zones with negative offsets.
        if (!found || o < readings.later) readings.later = o;
        found = true;
    }
    // If the offset instead rises from 3600 to 7200 at 01:00 UTC, 02:30 matches neither. Using
    // 3600 gives 01:30 UTC, which the device shows as 03:30.
    if (!found) {
        readings.skipped = true;
        readings.earlier = readings.later = before;
    }
    return readings;
}

int utcOffsetAtLocal(const Device& device, std::int64_t localTicks, bool earlierReading) {
    LocalReadings readings = localReadings(device, localTicks);
    return earlierReading ? readings.earlier : readings.later;
}

DateTime DateTime::localFromUtc(const Device& device, std::int64_t utcTicks) {
    int offset = utcOffsetAtUtc(device, utcTicks);
    std::int64_t local = utcTicks + offset * kTicksPerSecond;
    // A pinned value no longer stands for the instant it came from, so it gets no reading mark.
    if (local < 0 || local > kMaxTicks) return DateTime(clampTicks(local), DateTimeKind::Local);
    // Only the first time round a repeated reading needs marking; the unmarked value is the
    // second.
    LocalReadings readings = localReadings(device, local);
    // With a drop from 7200 to 3600 at 01:00 UTC, 00:30 and 01:30 UTC both become 02:30 local; the
    // first has offset 7200, not the later 3600, and is marked. The mark is what lets
    // toUniversalTime undo the conversion.
    bool earlier = readings.repeated() && offset != readings.later;
    return DateTime(local, DateTimeKind::Local, earlier);
}

DateTime DateTime::toLocalTime(const Device& device) const {
    if (kind_ == DateTimeKind::Local) return *this;
    return localFromUtc(device, ticks_);
}

DateTime DateTime::toUniversalTime(const Device& device) const {
    if (kind_ == DateTimeKind::Utc) return *this;
    // The reading mark picks which offset to subtract in a repeated hour; elsewhere both offsets
    // are equal and it has no effect.
    std::int64_t utc = ticks_ - utcOffsetAtLocal(device, ticks_, earlierReading_) * kTicksPerSecond;
    return DateTime(clampTicks(utc), DateTimeKind::Utc);
}

std::string DateTime::toRoundTrip(const Device& device) const {
    std::string out = formatBase(*this, 'T');
    out += '.';
    appendDigits(out, fraction(), 7);
    if (kind_ == DateTimeKind::Utc) {
        out += 'Z';
    } else if (kind_ == DateTimeKind::Local) {
        // The stamp carries whole minutes; old local mean times with seconds lose them.
        int minutes = utcOffsetAtLocal(device, ticks_, earlierReading_) / 60;
        // The sign is written from the total before abs, so it survives when the hour part is 0:
        // -30 minutes becomes "-00:30", and -330 becomes "-05:30".
        out += minutes < 0 ? '-' : '+';
        minutes = std::abs(minutes);
        appendDigits(out, minutes / 60, 2);
        out += ':';
        appendDigits(out, minutes % 60, 2);
    }
    return out;
}

std::optional<DateTime> DateTime::parseRoundTrip(std::string_view text, const Device& device) {
    // yyyy-MM-ddTHH:mm:ss.fffffff, then nothing, Z or +hh:mm / -hh:mm.
    constexpr std::size_t kBaseLength = 27;
    // Guards the fixed positions indexed directly below, such as text[19].
    if (text.size() < kBaseLength) return std::nullopt;
    std::int64_t year, month, day, hour, minute, second, fraction;
    if (!readDigits(text, 0, 4, year) || text[4] != '-' || !readDigits(text, 5, 2, month) ||
        text[7] != '-' || !readDigits(text, 8, 2, day) || text[10] != 'T' ||
        !readDigits(text, 11, 2, hour) || text[13] != ':' || !readDigits(text, 14, 2, minute) ||
        text[16] != ':' || !readDigits(text, 17, 2, second) || text[19] != '.' ||
        !readDigits(text, 20, 7, fraction))
        return std::nullopt;
    // The kind is left at unspecified, which is what a stamp without a suffix returns; with a
    // suffix only the ticks are used.
    auto written = fromCivil(static_cast<int>(year), static_cast<int>(month), static_cast<int>(day),
                             static_cast<int>(hour), static_cast<int>(minute),
                             static_cast<int>(second), fraction);
    if (!written) return std::nullopt;

    std::string_view suffix = text.substr(kBaseLength);
    if (suffix.empty()) return written;
    std::int64_t utc = 0;
    if (suffix == "Z") {
        utc = written->ticks_;
    } else {
        std::int64_t offHours, offMinutes;
        if (suffix.size() != 6 || (suffix[0] != '+' && suffix[0] != '-') ||
            !readDigits(suffix, 1, 2, offHours) || suffix[3] != ':' ||
            !readDigits(suffix, 4, 2, offMinutes))
            return std::nullopt;
        // 14:00 is the largest offset accepted in either direction; +14:01 is refused.
        if (offMinutes > 59 || offHours * 60 + offMinutes > 14 * 60) return std::nullopt;
        // The sign applies to hours and minutes together, so -05:30 is minus 330 minutes. For
        // 08:49 at +08:00 the subtraction below gives 00:49 UTC.
        std::int64_t offset =
            (offHours * kTicksPerHour + offMinutes * kTicksPerMinute) * (suffix[0] == '-' ? -1 : 1);
        // May lie just outside the range; the local value is pinned below.
        utc = written->ticks_ - offset;
    }
    // The result follows the device's zone, not the written offset: 08:49+08:00 read on a device
    // at +09:00 becomes 09:49. Pinning happens after the device's offset is added, so
    // 0001-01-01T00:00 at +08:00 still comes back exactly on a device at +08:00.
    return localFromUtc(device, utc);
}

// Leaves out fraction, kind and offset, so both readings of a repeated hour print alike and
// parseRoundTrip does not accept the text.
std::string DateTime::toString() const {
    return formatBase(*this, ' ');
}

}  // namespace tb
