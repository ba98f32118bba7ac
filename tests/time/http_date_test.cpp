// Date header readers: the strict forms, the general reader, and GMT2Local's choice between them.
#include "time/HttpDate.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/fake_device.h"
#include "tests/time/scoped_tz.h"
#include "time/MyDailyRewards.h"

namespace tb {
namespace {

// The kind has no default because the readers differ in it: some forms give UTC, others an
// unspecified or local value. Invalid fields give the minimum.
DateTime at(int y, int mo, int d, int h, int mi, int s, DateTimeKind kind) {
    return DateTime::fromCivil(y, mo, d, h, mi, s, 0, kind).value_or(DateTime::minValue());
}

TEST(HttpDate, Rfc1123) {
    auto t = parseRfc1123("Fri, 18 Dec 2026 00:49:28 GMT");
    ASSERT_TRUE(t);
    EXPECT_EQ(*t, at(2026, 12, 18, 0, 49, 28, DateTimeKind::Utc));
    // The day takes two digits, so the sixth is written 06; "8 Dec" is among the refused texts
    // below.
    EXPECT_TRUE(parseRfc1123("Sun, 06 Nov 1994 08:49:37 GMT"));
    // A real leap day, with the last second of the day.
    EXPECT_TRUE(parseRfc1123("Thu, 29 Feb 2024 23:59:59 GMT"));

    // Case, spacing, field widths and the final GMT must match exactly. 30 February is paired with
    // Monday, the weekday of 2 March 2026, so a reader that let the day run over into March would
    // find the weekday right; the day itself has to be checked against its month.
    const std::vector<std::string> bad = {
        "",
        "Thu, 18 Dec 2026 00:49:28 GMT",  // 18 Dec 2026 is a Friday
        "fri, 18 Dec 2026 00:49:28 GMT",
        "Fri, 18 dec 2026 00:49:28 GMT",
        "Friday, 18 Dec 2026 00:49:28 GMT",
        "Fri, 8 Dec 2026 00:49:28 GMT",
        "Fri 18 Dec 2026 00:49:28 GMT",
        "Fri,  18 Dec 2026 00:49:28 GMT",
        "Fri, 18 Dec 26 00:49:28 GMT",
        "Fri, 18 Dec 2026 0:49:28 GMT",
        "Fri, 18 Dec 2026 24:00:00 GMT",
        "Fri, 18 Dec 2026 00:60:00 GMT",
        "Fri, 18 Dec 2026 00:49:60 GMT",
        "Mon, 30 Feb 2026 00:49:28 GMT",
        "Fri, 18 Dec 2026 00:49:28 gmt",
        "Fri, 18 Dec 2026 00:49:28 UTC",
        "Fri, 18 Dec 2026 00:49:28 GMT ",
        " Fri, 18 Dec 2026 00:49:28 GMT",
        "Fri, 18 Dec 2026 00:49:28",
        "Fri, 18 Dec 2026 00:49:28 GMTX",
        "Fri, 18 Dec 2026 00:49:28.5 GMT",
    };
    for (const auto& text : bad) EXPECT_FALSE(parseRfc1123(text)) << text;
}

TEST(HttpDate, OffsetForm) {
    struct Case {
        const char* text;
        DateTime utc;
    };
    // The offset is subtracted to reach UTC: 08:49:28 at +08:00 is 00:49:28, and 00:49:28 at
    // -05:30 is 06:19:28. The weekday belongs to the date as written: 1 January 2027 is a Friday,
    // although the UTC result falls on the Thursday before.
    const std::vector<Case> cases = {
        {"Fri, 18 Dec 2026 08:49:28 +08:00", at(2026, 12, 18, 0, 49, 28, DateTimeKind::Utc)},
        {"Fri, 18 Dec 2026 08:49:28 +0800", at(2026, 12, 18, 0, 49, 28, DateTimeKind::Utc)},
        {"Fri, 18 Dec 2026 08:49:28 +8:00", at(2026, 12, 18, 0, 49, 28, DateTimeKind::Utc)},
        {"Fri, 18 Dec 2026 00:49:28 +00:00", at(2026, 12, 18, 0, 49, 28, DateTimeKind::Utc)},
        {"Fri, 18 Dec 2026 00:49:28 -05:30", at(2026, 12, 18, 6, 19, 28, DateTimeKind::Utc)},
        {"Fri, 01 Jan 2027 01:00:00 +02:00", at(2026, 12, 31, 23, 0, 0, DateTimeKind::Utc)},
    };
    for (const auto& c : cases) {
        auto t = parseDateWithOffset(c.text);
        ASSERT_TRUE(t) << c.text;
        EXPECT_EQ(*t, c.utc) << c.text;
    }
    // The hour of the offset may have one digit, as in +8:00 above, but the minutes need two and
    // the sign is required. The last row is refused when UTC falls before the calendar begins,
    // where parseRoundTrip() pins the value instead.
    const std::vector<std::string> bad = {
        "Fri, 18 Dec 2026 08:49:28 GMT",
        "Fri, 18 Dec 2026 08:49:28 08:00",
        "Fri, 18 Dec 2026 08:49:28 +08",
        "Fri, 18 Dec 2026 08:49:28 +08:0",
        "Fri, 18 Dec 2026 08:49:28 +15:00",
        "Fri, 18 Dec 2026 08:49:28 +08:60",
        "Fri, 18 Dec 2026 08:49:28  +08:00",
        "Fri, 18 Dec 2026 08:49:28 +08:00 ",
        "Sat, 18 Dec 2026 08:49:28 +08:00",
        // Before the first moment of the calendar once moved to UTC.
        "Mon, 01 Jan 0001 00:00:00 +01:00",
    };
    for (const auto& text : bad) EXPECT_FALSE(parseDateWithOffset(text)) << text;
}

TEST(HttpDate, GeneralReaderTakesTheOtherTwoHttpForms) {
    struct Case {
        const char* text;
        DateTime value;
    };
    // The form with GMT gives a UTC value; the one that ends in the year names no zone and stays
    // unspecified. Two-digit years are placed in a century, 26 in 2026 and 94 in 1994. A one-digit
    // day may be padded with a space or a zero.
    const std::vector<Case> cases = {
        {"Friday, 18-Dec-26 00:49:28 GMT", at(2026, 12, 18, 0, 49, 28, DateTimeKind::Utc)},
        {"Sunday, 06-Nov-94 08:49:37 GMT", at(1994, 11, 6, 8, 49, 37, DateTimeKind::Utc)},
        {"Fri Dec 18 00:49:28 2026", at(2026, 12, 18, 0, 49, 28, DateTimeKind::Unspecified)},
        {"Sun Nov  6 08:49:37 1994", at(1994, 11, 6, 8, 49, 37, DateTimeKind::Unspecified)},
        {"Sun Nov 06 08:49:37 1994", at(1994, 11, 6, 8, 49, 37, DateTimeKind::Unspecified)},
    };
    for (const auto& c : cases) {
        auto t = parseHttpDateGeneral(c.text);
        ASSERT_TRUE(t) << c.text;
        EXPECT_EQ(*t, c.value) << c.text;
    }
    // Nothing looser: not the RFC 1123 or ISO forms, no loose spacing, no wrong weekdays.
    const std::vector<std::string> bad = {
        "",
        "now",
        "2026-12-18",
        "2026-12-18T00:49:28Z",
        "18 Dec 2026 00:49:28",
        "Fri, 18 Dec 2026 00:49:28 GMT",
        "Fri, 18 Dec 2026 00:49:28 -0500",
        "Friday, 18-Dec-2026 00:49:28 GMT",
        "Friday, 18-Dec-26 00:49:28",
        "Fri, 18-Dec-26 00:49:28 GMT",
        "Thursday, 18-Dec-26 00:49:28 GMT",
        "Fri Dec 8 00:49:28 2026",
        "Fri Dec 18 00:49:28 26",
        "Fri Dec 18 00:49:28 2026 ",
        "Fri  Dec 18 00:49:28 2026",
        "Sat Dec 18 00:49:28 2026",
        "Fri Dec 18 0:49:28 2026",
        "Fri Dec 32 00:49:28 2026",
    };
    for (const auto& text : bad) EXPECT_FALSE(parseHttpDateGeneral(text)) << text;
}

// GMT2Local in two zones: the GMT form and the "+0" offset form convert to local time; a text
// with neither goes to the general reader unconverted; everything else is the minimum.
TEST(HttpDate, GMT2LocalInTwoZones) {
    FakeDevice device;
    device.useZoneRules();
    // Stands for "could not be read": the function returns a plain value, so failure shows as the
    // minimum.
    const DateTime min = DateTime::minValue();
    struct Case {
        const char* text;
        // The two expected columns differ only where a conversion takes place; unconverted and
        // unreadable texts give the same value in both zones.
        DateTime shanghai;
        DateTime newYork;
    };
    // This and the next value are one instant, 00:49:28 UTC, seen eight hours ahead and five hours
    // behind.
    const DateTime shanghai = at(2026, 12, 18, 8, 49, 28, DateTimeKind::Local);
    const DateTime newYork = at(2026, 12, 17, 19, 49, 28, DateTimeKind::Local);
    const DateTime asWritten = at(2026, 12, 18, 0, 49, 28, DateTimeKind::Unspecified);
    // The form is chosen by what the text contains, and no other form is tried afterwards. "GMT
    // +08:00" loses its GMT but keeps two spaces, which the offset form refuses. "+1:00" and
    // "-0500" contain neither GMT nor "+0", so they go to the general reader, which knows no
    // offsets.
    const std::vector<Case> cases = {
        {"Fri, 18 Dec 2026 00:49:28 GMT", shanghai, newYork},
        {"Fri, 18 Dec 2026 08:49:28 +08:00", shanghai, newYork},
        {"Fri, 18 Dec 2026 00:49:28 +0000", shanghai, newYork},
        // "+0" first strips GMT, which leaves the offset form.
        {"Fri, 18 Dec 2026 00:49:28 GMT+00:00", shanghai, newYork},
        {"Fri Dec 18 00:49:28 2026", asWritten, asWritten},
        // Garbage, and texts whose chosen form does not read exactly.
        {"", min, min},
        {"garbage", min, min},
        {"Fri, 18 Dec 2026 00:49:28 gmt", min, min},
        {"Fri, 32 Dec 2026 00:49:28 GMT", min, min},
        {"Thu, 18 Dec 2026 00:49:28 GMT", min, min},
        {"Fri, 18 Dec 2026 08:49:28 GMT +08:00", min, min},
        {"Fri, 18 Dec 2026 01:49:28 +1:00", min, min},
        {"Fri, 18 Dec 2026 00:49:28 -0500", min, min},
        // RFC 850 carries GMT, so the RFC 1123 form is chosen and does not read it.
        {"Friday, 18-Dec-26 00:49:28 GMT", min, min},
        {"Fri, 18 Dec 2026 00:49:28 GMT\r\n", min, min},
    };
    // Zones on both sides of UTC, so that an offset applied with the wrong sign, or not at all,
    // shows up.
    for (const char* zone : {"Asia/Shanghai", "America/New_York"}) {
        ScopedTz tz(zone);
        // Wrapped in a string so that the characters are compared and not the two pointers.
        bool east = std::string(zone) == "Asia/Shanghai";
        for (const auto& c : cases)
            EXPECT_EQ(dateHeaderToLocal(c.text, device), east ? c.shanghai : c.newYork)
                << zone << ": " << c.text;
    }
}

}  // namespace
}  // namespace tb
