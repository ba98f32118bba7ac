// FakeDevice: calendar arithmetic for setting the clock, and the zone through localtime_r.
#include "tests/support/fake_device.h"

#include <ctime>

namespace tb {

// Turns calendar times into Unix microseconds and gives FakeDevice its clock start, zone offset
// and URL records. The constructor relies on the conversion, so the clock starts the same on every
// machine.
std::int64_t unixMicrosUtc(int year, int month, int day, int hour, int minute, int second,
                           int micro) {
    // Days from 1970-01-01 of a civil date (H. Hinnant's algorithm).
    const std::int64_t y = static_cast<std::int64_t>(year) - (month <= 2 ? 1 : 0);
    // The year starts in March, which puts the leap day last. For 2026-01-01, y is 2025, era 5,
    // yoe 25, doy 306 and doe 9437, giving 20454 days.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    const std::int64_t mp = (month + 9) % 12;
    const std::int64_t doy = (153 * mp + 2) / 5 + day - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    const std::int64_t days = era * 146097 + doe - 719468;
    const std::int64_t secs = days * 86400 + hour * 3600 + minute * 60 + second;
    return secs * 1000000 + micro;
}

FakeDevice::FakeDevice() : now_(unixMicrosUtc(2026, 1, 1)) {}

int FakeDevice::localOffsetSeconds(std::int64_t unixSeconds) const {
    // A fixed offset wins over the machine's TZ; a failed localtime_r counts as UTC.
    if (fixedOffset_) return *fixedOffset_;
    tzset();
    std::time_t t = static_cast<std::time_t>(unixSeconds);
    std::tm tm{};
    if (!localtime_r(&t, &tm)) return 0;
    return static_cast<int>(tm.tm_gmtoff);
}

bool FakeDevice::openUrl(const std::string& url) {
    if (!isWebAddress(url)) {
        refused_.push_back(url);
        return false;
    }
    opened_.push_back(url);
    return true;
}

}  // namespace tb
