// Parsers for the date forms a web server's Date header can take.
#pragma once

#include <optional>
#include <string_view>

#include "time/DateTime.h"

namespace tb {

// Exactly "Fri, 18 Dec 2026 00:49:28 GMT" (RFC 1123): English day and month names, a
// 24-hour clock, the day name agreeing with the date, the literal GMT. The result is UTC.
std::optional<DateTime> parseRfc1123(std::string_view text);

// Exactly "Fri, 18 Dec 2026 08:49:28 +08:00": as above with a signed offset of hours and
// minutes ("+8:00", "+0800" also read) in place of GMT; moved by it to UTC.
std::optional<DateTime> parseDateWithOffset(std::string_view text);

// The general reader for a date that has neither form above: the other two HTTP date forms
// and nothing looser. RFC 850 "Friday, 18-Dec-26 00:49:28 GMT" gives UTC (a two-digit year
// below 50 is 20xx, else 19xx); asctime "Fri Dec 18 00:49:28 2026" carries no zone and gives
// an unspecified value as written.
std::optional<DateTime> parseHttpDateGeneral(std::string_view text);

}  // namespace tb
