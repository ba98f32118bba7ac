// The date-time type: calendar arithmetic, zone conversion under TZ, and the round-trip stamp.
#include "time/DateTime.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/fake_device.h"
#include "tests/time/date_time_print.h"
#include "tests/time/scoped_tz.h"

namespace tb {
namespace {

// Builds a value from fields for use in expectations. Invalid fields fail the test with the date
// in the message, and the minimum is returned so that the caller can go on.
DateTime at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, std::int64_t fraction = 0,
            DateTimeKind kind = DateTimeKind::Unspecified) {
    auto t = DateTime::fromCivil(y, mo, d, h, mi, s, fraction, kind);
    // An ASSERT cannot stand here, since it needs a function that returns void. That is why
    // value_or() follows instead of a plain dereference.
    EXPECT_TRUE(t.has_value()) << y << "-" << mo << "-" << d;
    return t.value_or(DateTime::minValue());
}

// The device takes its offsets from the zone that TZ names at the moment of a call, so one device
// serves several ScopedTz blocks in the same test.
FakeDevice zoneDevice() {
    FakeDevice device;
    device.useZoneRules();
    return device;
}

TEST(DateTime, MinimumIsFirstDayOfYearOneUnspecified) {
    DateTime min = DateTime::minValue();
    EXPECT_EQ(min, DateTime());
    EXPECT_EQ(min.ticks(), 0);
    EXPECT_EQ(min.kind(), DateTimeKind::Unspecified);
    EXPECT_EQ(min.year(), 1);
    EXPECT_EQ(min.month(), 1);
    EXPECT_EQ(min.day(), 1);
    EXPECT_EQ(min.dayOfWeek(), 1);  // a Monday
    // A second has ten million ticks, so 9'999'999 is the highest fraction and this is the last
    // tick of the range.
    EXPECT_EQ(at(9999, 12, 31, 23, 59, 59, 9'999'999).ticks(), DateTime::kMaxTicks);
    EXPECT_EQ(at(1970, 1, 1).ticks(), DateTime::kUnixEpochTicks);
    EXPECT_EQ(at(1970, 1, 1).unixSeconds(), 0);
    // Half a second before the epoch is second -1, not 0: the division rounds down rather than
    // towards zero.
    EXPECT_EQ(at(1969, 12, 31, 23, 59, 59, 5'000'000).unixSeconds(), -1);
    // One tick outside either end gives an empty result instead of a pinned value, unlike the zone
    // conversions further down.
    EXPECT_FALSE(DateTime::fromTicks(-1));
    EXPECT_FALSE(DateTime::fromTicks(DateTime::kMaxTicks + 1));
}

// Every day of the calendar: the day count and the civil fields agree both ways, and the
// fields step as a calendar does.
TEST(DateTime, CivilDaysRoundTripOverTheWholeRange) {
    std::int64_t first = daysFromCivil(1, 1, 1);
    std::int64_t last = daysFromCivil(9999, 12, 31);
    // Ticks start at 0, so dividing the highest by the ticks in a day gives the index of the last
    // day; one more makes it a count, 3652059 days.
    EXPECT_EQ(last - first + 1, DateTime::kMaxTicks / DateTime::kTicksPerDay + 1);
    // An invented 31 December of year 0 stands before the first day, so that 1 January of year 1
    // passes the nextYear check without a special case.
    int py = 0, pm = 12, pd = 31;
    for (std::int64_t days = first; days <= last; ++days) {
        int y, m, d;
        civilFromDays(days, y, m, d);
        // An assertion, so a fault stops the loop at the first bad day instead of reporting
        // millions of them.
        ASSERT_EQ(daysFromCivil(y, m, d), days);
        bool nextDay = y == py && m == pm && d == pd + 1;
        // Relies on daysInMonth() for the month just left, so leap years are checked too: 1 March
        // may follow 28 February only where that function gives 28.
        bool nextMonth = y == py && m == pm + 1 && d == 1 && pd == daysInMonth(py, pm);
        bool nextYear = y == py + 1 && m == 1 && d == 1 && pm == 12 && pd == 31;
        ASSERT_TRUE(nextDay || nextMonth || nextYear) << y << "-" << m << "-" << d;
        py = y, pm = m, pd = d;
    }
}

TEST(DateTime, FieldsAndWeekdays) {
    struct Case {
        int y, mo, d, h, mi, s;
        // Monday is 1, so the 5 beside 18 December 2026 means Friday.
        int weekday;
    };
    // The years 1600 and 2000 are leap years because 400 divides them; 1900 is not, so its 1 March
    // comes straight after 28 February.
    const std::vector<Case> cases = {
        {1600, 2, 29, 0, 0, 0, 2},    {1900, 3, 1, 12, 0, 0, 4}, {2000, 2, 29, 23, 59, 59, 2},
        {2026, 12, 18, 8, 49, 28, 5}, {2026, 4, 1, 0, 10, 0, 3}, {9999, 12, 31, 23, 59, 59, 5},
    };
    for (const auto& c : cases) {
        // The same odd fraction goes into every case to show that it neither disturbs the other
        // fields nor gets lost among them.
        DateTime t = at(c.y, c.mo, c.d, c.h, c.mi, c.s, 1234567);
        EXPECT_EQ(t.year(), c.y);
        EXPECT_EQ(t.month(), c.mo);
        EXPECT_EQ(t.day(), c.d);
        EXPECT_EQ(t.hour(), c.h);
        EXPECT_EQ(t.minute(), c.mi);
        EXPECT_EQ(t.second(), c.s);
        EXPECT_EQ(t.fraction(), 1234567);
        EXPECT_EQ(t.dayOfWeek(), c.weekday) << t.toString();
    }
}

TEST(DateTime, FromCivilRejectsFieldsOutOfRange) {
    struct Case {
        int y, mo, d, h, mi, s;
        std::int64_t fraction;
    };
    // Each row breaks one limit and keeps the rest valid, so a row that is accepted points at the
    // check concerned. 29 February appears for 2026 and for 1900, a century year that is not a
    // leap year.
    const std::vector<Case> cases = {
        {0, 1, 1, 0, 0, 0, 0},     {10000, 1, 1, 0, 0, 0, 0}, {2026, 0, 1, 0, 0, 0, 0},
        {2026, 13, 1, 0, 0, 0, 0}, {2026, 2, 29, 0, 0, 0, 0}, {1900, 2, 29, 0, 0, 0, 0},
        {2026, 4, 31, 0, 0, 0, 0}, {2026, 1, 0, 0, 0, 0, 0},  {2026, 1, 1, 24, 0, 0, 0},
        {2026, 1, 1, 0, 60, 0, 0}, {2026, 1, 1, 0, 0, 60, 0}, {2026, 1, 1, 0, 0, 0, 10'000'000},
        {2026, 1, 1, -1, 0, 0, 0}, {2026, 1, 1, 0, 0, 0, -1},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(DateTime::fromCivil(c.y, c.mo, c.d, c.h, c.mi, c.s, c.fraction))
            << c.y << "-" << c.mo << "-" << c.d << " " << c.h << ":" << c.mi << ":" << c.s;
}

TEST(DateTime, WithoutSecondsKeepsEverythingElse) {
    DateTime t = at(2026, 12, 18, 8, 49, 28, 1234567, DateTimeKind::Local);
    // Only the 28 seconds go. The fraction 1234567 stays, so the result is not a whole minute in
    // ticks.
    EXPECT_EQ(t.withoutSeconds(), at(2026, 12, 18, 8, 49, 0, 1234567, DateTimeKind::Local));
}

TEST(DateTime, SameDateComparesOnlyTheCalendarDay) {
    EXPECT_TRUE(at(2026, 4, 1, 23, 59).sameDate(at(2026, 4, 1, 0, 10)));
    // One value is local and the other unspecified, and they still share a date: the fields are
    // compared as they stand, with no conversion.
    EXPECT_TRUE(at(2026, 4, 1, 0, 0, 0, 0, DateTimeKind::Local).sameDate(at(2026, 4, 1, 12)));
    // A single tick before midnight is already another day.
    EXPECT_FALSE(at(2026, 3, 31, 23, 59, 59, 9'999'999).sameDate(at(2026, 4, 1)));
    // The same day and month in another year does not match.
    EXPECT_FALSE(at(2025, 4, 1).sameDate(at(2026, 4, 1)));
}

TEST(DateTime, ConversionFollowsTheZoneOfTz) {
    FakeDevice device = zoneDevice();
    DateTime utc = at(2026, 12, 18, 0, 49, 28, 0, DateTimeKind::Utc);
    {
        // The block limits how long the zone is in force. At eight hours ahead, 00:49:28 becomes
        // 08:49:28 on the same day.
        ScopedTz tz("Asia/Shanghai");
        EXPECT_EQ(utc.toLocalTime(device), at(2026, 12, 18, 8, 49, 28, 0, DateTimeKind::Local));
        EXPECT_EQ(utc.toLocalTime(device).toUniversalTime(device), utc);
    }
    {
        ScopedTz tz("America/New_York");
        // Five hours behind in December, so the local date is the day before.
        EXPECT_EQ(utc.toLocalTime(device), at(2026, 12, 17, 19, 49, 28, 0, DateTimeKind::Local));
        // Summer time: four hours behind.
        DateTime july = at(2026, 7, 1, 12, 0, 0, 0, DateTimeKind::Utc);
        EXPECT_EQ(july.toLocalTime(device), at(2026, 7, 1, 8, 0, 0, 0, DateTimeKind::Local));
        EXPECT_EQ(july.toLocalTime(device).toUniversalTime(device), july);
        // An unspecified value counts as UTC one way and as local the other.
        EXPECT_EQ(utc.withKind(DateTimeKind::Unspecified).toLocalTime(device).hour(), 19);
        // Read as local time, 00:49 plus five hours is 05:49 in UTC.
        EXPECT_EQ(utc.withKind(DateTimeKind::Unspecified).toUniversalTime(device).hour(), 5);
        // The ends of the range are pinned rather than wrapped.
        EXPECT_EQ(DateTime::minValue().toLocalTime(device).ticks(), 0);
        // Five hours beyond the last tick would leave the range, so the result stays at the last
        // tick.
        EXPECT_EQ(DateTime::maxValue(DateTimeKind::Local).toUniversalTime(device).ticks(),
                  DateTime::kMaxTicks);
    }
    {
        // The upper end needs a zone ahead of UTC here: converting to local time in New York would
        // subtract hours and never reach the limit.
        ScopedTz tz("Asia/Shanghai");
        EXPECT_EQ(DateTime::maxValue(DateTimeKind::Utc).toLocalTime(device).ticks(),
                  DateTime::kMaxTicks);
    }
}

// A reading that a change repeated has two offsets; unmarked it is the second time round.
// A skipped reading takes the offset before the change and so moves forward past the gap.
TEST(DateTime, LocalReadingsAroundAChangeOfOffset) {
    FakeDevice device = zoneDevice();
    struct Case {
        const char* zone;
        DateTime local;
        // Both are equal except where a reading is repeated. In a gap both hold the offset from
        // before the change.
        int earlierMinutes, laterMinutes;  // offsets
        bool skipped;
        DateTime universal;  // the unmarked value in UTC
    };
    const auto local = [](int y, int mo, int d, int h, int mi) {
        return at(y, mo, d, h, mi, 0, 0, DateTimeKind::Local);
    };
    const auto utc = [](int y, int mo, int d, int h, int mi) {
        return at(y, mo, d, h, mi, 0, 0, DateTimeKind::Utc);
    };
    // For New York, 01:30 on 1 November uses the later offset of -300 minutes, giving 06:30 UTC.
    // The skipped 02:30 on 8 March also uses -300, giving 07:30 UTC, which clocks there show as
    // 03:30.
    const std::vector<Case> cases = {
        {"America/New_York", local(2026, 3, 8, 1, 59), -300, -300, false, utc(2026, 3, 8, 6, 59)},
        {"America/New_York", local(2026, 3, 8, 2, 30), -300, -300, true, utc(2026, 3, 8, 7, 30)},
        {"America/New_York", local(2026, 3, 8, 3, 0), -240, -240, false, utc(2026, 3, 8, 7, 0)},
        {"America/New_York", local(2026, 11, 1, 0, 59), -240, -240, false, utc(2026, 11, 1, 4, 59)},
        {"America/New_York", local(2026, 11, 1, 1, 30), -240, -300, false, utc(2026, 11, 1, 6, 30)},
        {"America/New_York", local(2026, 11, 1, 2, 0), -300, -300, false, utc(2026, 11, 1, 7, 0)},
        {"Australia/Sydney", local(2026, 4, 5, 2, 30), 660, 600, false, utc(2026, 4, 4, 16, 30)},
        {"Australia/Sydney", local(2026, 10, 4, 2, 30), 600, 600, true, utc(2026, 10, 3, 16, 30)},
        {"Asia/Kolkata", local(2026, 4, 5, 2, 30), 330, 330, false, utc(2026, 4, 4, 21, 0)},
    };
    for (const auto& c : cases) {
        ScopedTz tz(c.zone);
        // The search starts from local ticks, not from an instant, which is why more than one
        // offset can fit.
        LocalReadings readings = localReadings(device, c.local.ticks());
        std::string where = std::string(c.zone) + " " + c.local.toString();
        // The table is in minutes and the readings in seconds: -300 becomes -18000.
        EXPECT_EQ(readings.earlier, c.earlierMinutes * 60) << where;
        EXPECT_EQ(readings.later, c.laterMinutes * 60) << where;
        EXPECT_EQ(readings.skipped, c.skipped) << where;
        // A gap gives two equal offsets, so a skipped reading does not count as repeated.
        EXPECT_EQ(readings.repeated(), c.earlierMinutes != c.laterMinutes) << where;
        EXPECT_EQ(utcOffsetAtLocal(device, c.local.ticks()), readings.later) << where;
        // The extra argument asks for the first time round; without it, as on the line above, the
        // second is meant.
        EXPECT_EQ(utcOffsetAtLocal(device, c.local.ticks(), true), readings.earlier) << where;
        EXPECT_EQ(c.local.toUniversalTime(device), c.universal) << where;
    }
}

// The offset, in seconds, that a local stamp carries.
int stampOffsetSeconds(const std::string& stamp) {
    // A local stamp has 27 characters of date, time and fraction, then six of offset. Any other
    // length gives 99 hours, which no zone has, so the comparison fails instead of substr() or
    // stoi() throwing.
    if (stamp.size() != 33) return 99 * 3600;
    // Hours stand at 28 and minutes at 31, on either side of the colon.
    int minutes = std::stoi(stamp.substr(28, 2)) * 60 + std::stoi(stamp.substr(31, 2));
    // The sign applies to hours and minutes together: "-05:00" is 300 minutes and becomes -18000.
    return (stamp[27] == '-' ? -60 : 60) * minutes;
}

// From universal time to local, stamped, read back: the same instant, and the stamp carries
// the offset in force at that instant, on both readings of a repeated hour above all.
TEST(DateTime, StampOfAConvertedInstantCarriesItsOffsetAndReadsBack) {
    FakeDevice device = zoneDevice();
    struct Case {
        const char* zone;
        DateTime universal;
        const char* stamp;
        bool earlier;  // the first time round a repeated reading
    };
    const auto utc = [](int y, int mo, int d, int h, int mi, int s) {
        return at(y, mo, d, h, mi, s, 0, DateTimeKind::Utc);
    };
    // The rows mostly come in pairs on either side of a change. In New York 05:30:45 and 06:30:45
    // UTC both show 01:30:45, and only -04:00 or -05:00 in the stamp tells them apart.
    const std::vector<Case> cases = {
        // Daylight time ends: 01:00..02:00 happens twice.
        {"America/New_York", utc(2026, 11, 1, 4, 59, 59), "2026-11-01T00:59:59.0000000-04:00",
         false},
        {"America/New_York", utc(2026, 11, 1, 5, 0, 0), "2026-11-01T01:00:00.0000000-04:00", true},
        {"America/New_York", utc(2026, 11, 1, 5, 30, 45), "2026-11-01T01:30:45.0000000-04:00",
         true},
        {"America/New_York", utc(2026, 11, 1, 5, 59, 59), "2026-11-01T01:59:59.0000000-04:00",
         true},
        {"America/New_York", utc(2026, 11, 1, 6, 0, 0), "2026-11-01T01:00:00.0000000-05:00", false},
        {"America/New_York", utc(2026, 11, 1, 6, 30, 45), "2026-11-01T01:30:45.0000000-05:00",
         false},
        {"America/New_York", utc(2026, 11, 1, 7, 0, 0), "2026-11-01T02:00:00.0000000-05:00", false},
        // Daylight time starts: 02:00..03:00 never happens.
        {"America/New_York", utc(2026, 3, 8, 6, 59, 59), "2026-03-08T01:59:59.0000000-05:00",
         false},
        {"America/New_York", utc(2026, 3, 8, 7, 0, 0), "2026-03-08T03:00:00.0000000-04:00", false},
        // The southern hemisphere: daylight time ends on the first Sunday of April, starts on
        // the first Sunday of October.
        {"Australia/Sydney", utc(2026, 4, 4, 15, 30, 45), "2026-04-05T02:30:45.0000000+11:00",
         true},
        {"Australia/Sydney", utc(2026, 4, 4, 16, 30, 45), "2026-04-05T02:30:45.0000000+10:00",
         false},
        {"Australia/Sydney", utc(2026, 10, 3, 15, 59, 59), "2026-10-04T01:59:59.0000000+10:00",
         false},
        {"Australia/Sydney", utc(2026, 10, 3, 16, 0, 0), "2026-10-04T03:00:00.0000000+11:00",
         false},
        // Half-hour offsets, and a change of half an hour.
        {"Asia/Kolkata", utc(2026, 12, 18, 18, 40, 45), "2026-12-19T00:10:45.0000000+05:30", false},
        {"Australia/Adelaide", utc(2026, 4, 4, 16, 0, 45), "2026-04-05T02:30:45.0000000+10:30",
         true},
        {"Australia/Adelaide", utc(2026, 4, 4, 17, 0, 45), "2026-04-05T02:30:45.0000000+09:30",
         false},
        {"Australia/Lord_Howe", utc(2026, 4, 4, 14, 45, 45), "2026-04-05T01:45:45.0000000+11:00",
         true},
        {"Australia/Lord_Howe", utc(2026, 4, 4, 15, 15, 45), "2026-04-05T01:45:45.0000000+10:30",
         false},
        // +14, and the whole day it skipped to get there.
        {"Pacific/Kiritimati", utc(2026, 12, 31, 10, 30, 45), "2027-01-01T00:30:45.0000000+14:00",
         false},
        {"Pacific/Kiritimati", utc(1994, 12, 31, 9, 59, 59), "1994-12-30T23:59:59.0000000-10:00",
         false},
        {"Pacific/Kiritimati", utc(1994, 12, 31, 10, 0, 0), "1995-01-01T00:00:00.0000000+14:00",
         false},
        // Dublin counts winter as its daylight-saving time; the readings go by the instant.
        {"Europe/Dublin", utc(2026, 10, 25, 0, 30, 45), "2026-10-25T01:30:45.0000000+01:00", true},
        {"Europe/Dublin", utc(2026, 10, 25, 1, 30, 45), "2026-10-25T01:30:45.0000000+00:00", false},
    };
    for (const auto& c : cases) {
        ScopedTz tz(c.zone);
        std::string where = std::string(c.zone) + " " + c.universal.toString() + "Z";
        DateTime local = c.universal.toLocalTime(device);
        EXPECT_EQ(local.kind(), DateTimeKind::Local);
        // The conversion knows the instant, so it can mark the first time round; the fields alone
        // could not say which one it is.
        EXPECT_EQ(local.isEarlierReading(), c.earlier) << where;
        // Without that mark the way back would take the later offset, and the first reading would
        // return an hour late in New York.
        EXPECT_EQ(local.toUniversalTime(device), c.universal) << where;

        std::string stamp = local.toRoundTrip(device);
        EXPECT_EQ(stamp, c.stamp) << where;
        // Compares with the device's own offset at the UTC instant, a route that does not go
        // through the local reading at all.
        EXPECT_EQ(stampOffsetSeconds(stamp), device.localOffsetSeconds(c.universal.unixSeconds()))
            << where;
        auto back = DateTime::parseRoundTrip(stamp, device);
        ASSERT_TRUE(back) << where;
        // Equality takes the mark into account, so this also shows that the reader restores it
        // from the offset in the text.
        EXPECT_EQ(*back, local) << where;
        EXPECT_EQ(back->toUniversalTime(device), c.universal) << where;

        // As a login is stamped: the seconds go, the offset stays with the instant.
        DateTime trimmed = local.withoutSeconds();
        std::string trimmedStamp = trimmed.toRoundTrip(device);
        // From position 27 on there is only the offset, so dropping the seconds must not switch a
        // repeated reading to its other offset.
        EXPECT_EQ(trimmedStamp.substr(27), stamp.substr(27)) << where;
        auto trimmedBack = DateTime::parseRoundTrip(trimmedStamp, device);
        ASSERT_TRUE(trimmedBack) << where;
        // Seconds can be taken off the UTC ticks directly because the offsets in the table are
        // whole minutes: 05:30:45 becomes 05:30:00.
        EXPECT_EQ(trimmedBack->toUniversalTime(device).ticks(),
                  c.universal.ticks() - c.universal.second() * DateTime::kTicksPerSecond)
            << where;

        // A device that has since moved to another zone reads the same instant.
        ScopedTz elsewhere("Asia/Shanghai");
        // The offset in the text fixes the instant, so the reader does not need to know which zone
        // wrote it.
        auto moved = DateTime::parseRoundTrip(stamp, device);
        ASSERT_TRUE(moved) << where;
        // Compared in UTC, since the local fields now follow the new zone and differ from those in
        // the stamp.
        EXPECT_EQ(moved->toUniversalTime(device), c.universal) << where;
    }
}

// Which reading a value is takes no part in its date: both times round a repeated hour fall
// on the same calendar day and show the same fields.
TEST(DateTime, BothReadingsOfARepeatedHourShareTheirDate) {
    FakeDevice device = zoneDevice();
    struct Case {
        const char* zone;
        DateTime first, second;  // UTC instants of the two readings
    };
    // In each row the two instants lie one hour apart and fall on the same local reading, 01:30 in
    // New York and 02:30 in Sydney.
    const std::vector<Case> cases = {
        {"America/New_York", at(2026, 11, 1, 5, 30, 0, 0, DateTimeKind::Utc),
         at(2026, 11, 1, 6, 30, 0, 0, DateTimeKind::Utc)},
        {"Australia/Sydney", at(2026, 4, 4, 15, 30, 0, 0, DateTimeKind::Utc),
         at(2026, 4, 4, 16, 30, 0, 0, DateTimeKind::Utc)},
    };
    for (const auto& c : cases) {
        ScopedTz tz(c.zone);
        DateTime first = c.first.toLocalTime(device);
        DateTime second = c.second.toLocalTime(device);
        // Equal ticks are not enough for equality here: the mark for the first time round sets the
        // two values apart.
        EXPECT_NE(first, second) << c.zone;
        EXPECT_EQ(first.ticks(), second.ticks()) << c.zone;
        EXPECT_EQ(first.toString(), second.toString()) << c.zone;
        EXPECT_TRUE(first.sameDate(second)) << c.zone;
        // A value built from fields carries no mark, so it can equal only the second reading.
        DateTime fields = at(first.year(), first.month(), first.day(), first.hour(), first.minute(),
                             0, 0, DateTimeKind::Local);
        EXPECT_EQ(second, fields) << c.zone;  // the unmarked value is the second time round
        EXPECT_TRUE(first.sameDate(fields)) << c.zone;
        // Adding one to the day stays inside the month for both rows, local dates 1 November and 5
        // April.
        EXPECT_FALSE(first.sameDate(at(first.year(), first.month(), first.day() + 1))) << c.zone;
        // Another kind forgets the reading.
        EXPECT_EQ(first.withKind(DateTimeKind::Local), fields) << c.zone;
    }
}

TEST(DateTime, StampFormByKindAndZone) {
    FakeDevice device = zoneDevice();
    struct Case {
        const char* zone;
        DateTime value;
        const char* stamp;
    };
    const DateTime local = at(2026, 12, 18, 8, 49, 28, 1234567, DateTimeKind::Local);
    // withKind() changes the label and leaves the clock fields alone, so all three values show
    // 08:49:28.
    const DateTime utc = local.withKind(DateTimeKind::Utc);
    const DateTime unspecified = local.withKind(DateTimeKind::Unspecified);
    // The kind chooses the ending: an offset for local, Z for UTC, nothing for unspecified. A
    // local value in the zone UTC therefore ends in +00:00, not Z. In New York the offset also
    // follows the date, -05:00 in December and -04:00 in July.
    const std::vector<Case> cases = {
        {"Asia/Shanghai", local, "2026-12-18T08:49:28.1234567+08:00"},
        {"America/New_York", local, "2026-12-18T08:49:28.1234567-05:00"},
        {"America/New_York", at(2026, 7, 1, 8, 0, 0, 0, DateTimeKind::Local),
         "2026-07-01T08:00:00.0000000-04:00"},
        {"Asia/Kolkata", local, "2026-12-18T08:49:28.1234567+05:30"},
        {"UTC", local, "2026-12-18T08:49:28.1234567+00:00"},
        {"Asia/Shanghai", utc, "2026-12-18T08:49:28.1234567Z"},
        {"Asia/Shanghai", unspecified, "2026-12-18T08:49:28.1234567"},
        {"Asia/Shanghai", local.withoutSeconds(), "2026-12-18T08:49:00.1234567+08:00"},
        {"Asia/Shanghai", DateTime::minValue(), "0001-01-01T00:00:00.0000000"},
        {"Asia/Shanghai", DateTime::maxValue(DateTimeKind::Utc), "9999-12-31T23:59:59.9999999Z"},
    };
    for (const auto& c : cases) {
        ScopedTz tz(c.zone);
        EXPECT_EQ(c.value.toRoundTrip(device), c.stamp) << c.zone;
    }
}

// Written and read back: a local value comes back as it was, a UTC one as the same moment in
// local time, an unspecified one as written; in every kind the dropped seconds stay dropped.
TEST(DateTime, StampReadsBack) {
    FakeDevice device = zoneDevice();
    for (const char* zone : {"Asia/Shanghai", "America/New_York"}) {
        ScopedTz tz(zone);
        for (DateTimeKind kind :
             {DateTimeKind::Local, DateTimeKind::Utc, DateTimeKind::Unspecified}) {
            // The seconds go before writing while the fraction stays, so the text must carry
            // 00.1234567 for the value to come back equal.
            DateTime value = at(2026, 12, 18, 8, 49, 28, 1234567, kind).withoutSeconds();
            auto back = DateTime::parseRoundTrip(value.toRoundTrip(device), device);
            ASSERT_TRUE(back) << zone << " " << value.toRoundTrip(device);
            EXPECT_EQ(back->second(), 0);
            // A stamp ending in Z comes back converted to local time, so it is compared with the
            // converted value rather than the original.
            if (kind == DateTimeKind::Utc)
                EXPECT_EQ(*back, value.toLocalTime(device)) << zone;
            else
                EXPECT_EQ(*back, value) << zone;
        }
        // With no ending there is nothing to convert, so the minimum returns untouched both east
        // and west of UTC.
        auto min = DateTime::parseRoundTrip("0001-01-01T00:00:00.0000000", device);
        ASSERT_TRUE(min);
        EXPECT_EQ(*min, DateTime::minValue());
    }
}

TEST(DateTime, StampFromAnotherZoneTurnsIntoThePresentOne) {
    FakeDevice device = zoneDevice();
    ScopedTz tz("America/New_York");
    // 08:49 at +08:00 is 00:49 UTC, which is 19:49 on the day before in New York.
    auto t = DateTime::parseRoundTrip("2026-12-18T08:49:00.0000000+08:00", device);
    ASSERT_TRUE(t);
    EXPECT_EQ(*t, at(2026, 12, 17, 19, 49, 0, 0, DateTimeKind::Local));
    // At the very start of the calendar the moment is pinned, never wrapped or refused.
    auto early = DateTime::parseRoundTrip("0001-01-01T00:00:00.0000000+14:00", device);
    ASSERT_TRUE(early);
    // Fourteen hours before the first tick would be negative, so the result is held at 0.
    EXPECT_EQ(early->ticks(), 0);
}

TEST(DateTime, StampReaderRefusesEverythingElse) {
    FakeDevice device = zoneDevice();
    ScopedTz tz("Asia/Shanghai");
    // The length is exact: seven digits of fraction, and no space before, inside or after. An
    // offset needs its colon and two digits on each side, and +15:00 is too large, although +14:00
    // is read above. The row with an embedded zero byte passes its length of 28, because a plain
    // literal would end at that byte and become a valid stamp. "+026" has the right width but is
    // not four digits.
    const std::vector<std::string> bad = {
        "",
        "yesterday",
        "2026-12-18",
        "2026-12-18T08:49:00",
        "2026-12-18T08:49:00.000000",
        "2026-12-18T08:49:00.00000000",
        "2026-12-18 08:49:00.0000000",
        "2026/12/18T08:49:00.0000000",
        "2026-12-18t08:49:00.0000000",
        "2026-12-18T08:49:00.0000000z",
        "2026-12-18T08:49:00.0000000+0800",
        "2026-12-18T08:49:00.0000000+08",
        "2026-12-18T08:49:00.0000000+15:00",
        "2026-12-18T08:49:00.0000000+08:60",
        "2026-12-18T08:49:00.0000000 +08:00",
        "2026-12-18T08:49:00.0000000+08:00 ",
        " 2026-12-18T08:49:00.0000000",
        "2026-13-18T08:49:00.0000000",
        "2026-02-29T08:49:00.0000000",
        "2026-12-18T24:00:00.0000000",
        "2026-12-18T08:60:00.0000000",
        "2026-12-18T08:49:60.0000000",
        "0000-12-18T08:49:00.0000000",
        "+026-12-18T08:49:00.0000000",
        "2026-12-18T08:49:00.000000\xef\xbc\x90",  // a full-width zero
        std::string("2026-12-18T08:49:00.0000000\0", 28),
        "12/18/2026 08:49:00",
    };
    for (const auto& text : bad) EXPECT_FALSE(DateTime::parseRoundTrip(text, device)) << text;
}

TEST(DateTime, LogFormIsSortableAndTimeOfDayIsTwentyFourHour) {
    // Every field is padded, so sorting the texts also sorts the times, and 20 shows that the hour
    // is not on a twelve-hour clock.
    EXPECT_EQ(at(2026, 12, 18, 20, 9, 3).toString(), "2026-12-18 20:09:03");
    // The year is padded to four digits too, which keeps the order right for early years.
    EXPECT_EQ(DateTime::minValue().toString(), "0001-01-01 00:00:00");
}

}  // namespace
}  // namespace tb
