// Calendar date-time in 100 ns ticks from 0001-01-01, with its kind, and the stored stamp form.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/calendar.h"

namespace tb {

class Device;

enum class DateTimeKind { Unspecified = 0, Utc = 1, Local = 2 };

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
    // A local reading that a change of offset repeats (the hour after daylight time ends) names
    // two instants. A local value converted from universal time remembers which one it is:
    // true for the first time round (before the change), false for the second and for every
    // value whose reading is not repeated. Values made from fields or ticks are the second.
    bool isEarlierReading() const { return earlierReading_; }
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

    // Same value with the seconds field set to 0 (minutes, fraction, kind and reading stay).
    DateTime withoutSeconds() const;
    // The same fields as a value of that kind; which reading it was is dropped.
    DateTime withKind(DateTimeKind kind) const { return DateTime(ticks_, kind); }
    // Calendar comparison: only year, month and day take part (the reading does not).
    bool sameDate(const DateTime& other) const;

    // Through the device's zone. An unspecified value counts as UTC for toLocalTime and as
    // local for toUniversalTime; a result past either end of the range is pinned to it. A
    // local value goes back to the instant it came from, in a repeated hour too.
    DateTime toLocalTime(const Device& device) const;
    DateTime toUniversalTime(const Device& device) const;

    // The round-trip stamp: 2026-12-18T08:49:00.0000000+08:00 for a local value (the
    // device's offset in force at that instant, so both readings of a repeated hour differ),
    // ...Z for UTC, no suffix for unspecified.
    std::string toRoundTrip(const Device& device) const;
    // Reads exactly that form back. An offset or Z is converted to the device's zone and the
    // value becomes local, the same instant as written; no suffix gives an unspecified value
    // as written. Empty on any other text.
    static std::optional<DateTime> parseRoundTrip(std::string_view text, const Device& device);

    // The form used in log lines: 2026-12-18 08:49:28.
    std::string toString() const;

    // Equal fields, kind and reading: two values that are the same instant of the same kind.
    friend bool operator==(const DateTime& a, const DateTime& b) {
        return a.ticks_ == b.ticks_ && a.kind_ == b.kind_ && a.earlierReading_ == b.earlierReading_;
    }
    friend bool operator!=(const DateTime& a, const DateTime& b) { return !(a == b); }

  private:
    constexpr DateTime(std::int64_t ticks, DateTimeKind kind, bool earlierReading = false)
        : ticks_(ticks), kind_(kind), earlierReading_(earlierReading) {}
    // The local value of the UTC instant utcTicks, with its reading.
    static DateTime localFromUtc(const Device& device, std::int64_t utcTicks);

    std::int64_t ticks_ = 0;
    DateTimeKind kind_ = DateTimeKind::Unspecified;
    bool earlierReading_ = false;
};

// The device's offset from UTC, in seconds, at the UTC instant utcTicks, or at the local
// wall-clock reading localTicks. A reading that a change of offset repeated gets the offset
// after the change, or with earlierReading the one before it; a reading that a change
// skipped gets the offset before the change, which moves it forward past the gap.
int utcOffsetAtUtc(const Device& device, std::int64_t utcTicks);
int utcOffsetAtLocal(const Device& device, std::int64_t localTicks, bool earlierReading = false);

// The offsets under which localTicks is a reading of the device's zone: earlier and later
// are equal for an ordinary reading, differ for a repeated one (earlier > later); skipped
// when no offset gives that reading, and then both are the offset before the change.
struct LocalReadings {
    int earlier = 0;
    int later = 0;
    bool skipped = false;
    bool repeated() const { return !skipped && earlier != later; }
};
LocalReadings localReadings(const Device& device, std::int64_t localTicks);

}  // namespace tb
