// Calendar date-time in 100 ns ticks from 0001-01-01, with its kind, and the stored stamp form.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tb {

class Device;

enum class DateTimeKind { Unspecified = 0, Utc = 1, Local = 2 };

// Days since 1970-01-01 of a proleptic Gregorian date, and back (Hinnant's algorithms).
std::int64_t daysFromCivil(int year, int month, int day);
void civilFromDays(std::int64_t days, int& year, int& month, int& day);
bool isLeapYear(int year);
int daysInMonth(int year, int month);

// A date and time of day between 0001-01-01 00:00:00 and 9999-12-31 23:59:59.9999999.
// The default value is the minimum: 0001-01-01 00:00:00, unspecified kind.
class DateTime {
  public:
    static constexpr std::int64_t kTicksPerSecond = 10'000'000;
    static constexpr std::int64_t kTicksPerMinute = 60 * kTicksPerSecond;
    static constexpr std::int64_t kTicksPerHour = 60 * kTicksPerMinute;
    static constexpr std::int64_t kTicksPerDay = 24 * kTicksPerHour;
    static constexpr std::int64_t kMaxTicks = 3'155'378'975'999'999'999;  // 9999-12-31 end
    static constexpr std::int64_t kUnixEpochTicks = 621'355'968'000'000'000;

    constexpr DateTime() = default;

    static constexpr DateTime minValue() { return DateTime(); }
    static constexpr DateTime maxValue(DateTimeKind kind = DateTimeKind::Unspecified) {
        return DateTime(kMaxTicks, kind);
    }
    // Empty when ticks lie outside the range.
    static std::optional<DateTime> fromTicks(std::int64_t ticks,
                                             DateTimeKind kind = DateTimeKind::Unspecified);
    // Ticks outside the range are pinned to its ends (what a zone shift at the ends needs).
    static DateTime fromTicksClamped(std::int64_t ticks,
                                     DateTimeKind kind = DateTimeKind::Unspecified);
    // Empty when a field is out of its range (month 13, 30 February, hour 24 ...).
    static std::optional<DateTime> fromCivil(int year, int month, int day, int hour = 0,
                                             int minute = 0, int second = 0,
                                             std::int64_t fractionTicks = 0,
                                             DateTimeKind kind = DateTimeKind::Unspecified);
    // A Unix time in microseconds as a UTC value.
    static DateTime fromUnixMicros(std::int64_t micros);

    std::int64_t ticks() const { return ticks_; }
    DateTimeKind kind() const { return kind_; }
    int year() const;
    int month() const;
    int day() const;
    int hour() const { return static_cast<int>(ticks_ % kTicksPerDay / kTicksPerHour); }
    int minute() const { return static_cast<int>(ticks_ % kTicksPerHour / kTicksPerMinute); }
    int second() const { return static_cast<int>(ticks_ % kTicksPerMinute / kTicksPerSecond); }
    // Ticks past the whole second, 0..9999999.
    std::int64_t fraction() const { return ticks_ % kTicksPerSecond; }
    // 0 Sunday .. 6 Saturday.
    int dayOfWeek() const;
    // Whole seconds since 1970-01-01 00:00:00 of the same wall-clock reading, rounded down.
    std::int64_t unixSeconds() const;

    // Same value with the seconds field set to 0 (minutes, fraction and kind stay).
    DateTime withoutSeconds() const;
    DateTime withKind(DateTimeKind kind) const { return DateTime(ticks_, kind); }
    // Calendar comparison: only year, month and day take part.
    bool sameDate(const DateTime& other) const;

    // Through the device's zone. An unspecified value counts as UTC for toLocalTime and as
    // local for toUniversalTime; a result past either end of the range is pinned to it.
    DateTime toLocalTime(const Device& device) const;
    DateTime toUniversalTime(const Device& device) const;

    // The round-trip stamp: 2026-12-18T08:49:00.0000000+08:00 for a local value (the
    // device's offset at that moment), ...Z for UTC, no suffix for unspecified.
    std::string toRoundTrip(const Device& device) const;
    // Reads exactly that form back. An offset or Z is converted to the device's zone and the
    // value becomes local; no suffix gives an unspecified value as written. Empty on any
    // other text.
    static std::optional<DateTime> parseRoundTrip(std::string_view text, const Device& device);

    // The form used in log lines: 2026-12-18 08:49:28.
    std::string toString() const;

    friend bool operator==(const DateTime& a, const DateTime& b) {
        return a.ticks_ == b.ticks_ && a.kind_ == b.kind_;
    }
    friend bool operator!=(const DateTime& a, const DateTime& b) { return !(a == b); }

  private:
    constexpr DateTime(std::int64_t ticks, DateTimeKind kind) : ticks_(ticks), kind_(kind) {}

    std::int64_t ticks_ = 0;
    DateTimeKind kind_ = DateTimeKind::Unspecified;
};

// The device's offset from UTC, in seconds, at the UTC instant utcTicks, or at the local
// wall-clock reading localTicks (a reading that a change of offset skipped or repeated gets
// one of the two offsets around the change).
int utcOffsetAtUtc(const Device& device, std::int64_t utcTicks);
int utcOffsetAtLocal(const Device& device, std::int64_t localTicks);

}  // namespace tb
