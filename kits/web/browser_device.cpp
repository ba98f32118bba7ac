// Clock, zone and window.open through small JS functions.
#include "kits/web/browser_device.h"

#include <emscripten.h>

#include <cmath>

#include "platform/web.h"

namespace {

// getTimezoneOffset is minutes west of UTC; ours is seconds east.
// clang-format off
EM_JS(int, tb_zone_offset_seconds, (double unixMs), {
    var d = new Date(unixMs);
    var m = d.getTimezoneOffset();
    return isNaN(m) ? 0 : -m * 60;
});
// clang-format on

// clang-format off
EM_JS(int, tb_open_window, (const char* url), {
    try {
        var w = window.open(UTF8ToString(url), "_blank", "noopener,noreferrer");
        // With noopener the browser hands back null even when the tab opened.
        return 1;
    } catch (e) {
        return 0;
    }
});
// clang-format on

// clang-format off
EM_JS(double, tb_date_now, (), { return Date.now(); });
// clang-format on

}  // namespace

namespace tb {

BrowserDevice::BrowserDevice(Log* log, std::string version)
    : log_(log), version_(std::move(version)) {}

std::int64_t BrowserDevice::nowMicros() const {
    return static_cast<std::int64_t>(std::llround(tb_date_now() * 1000.0));
}

int BrowserDevice::localOffsetSeconds(std::int64_t unixSeconds) const {
    return tb_zone_offset_seconds(static_cast<double>(unixSeconds) * 1000.0);
}

bool BrowserDevice::openUrl(const std::string& url) {
    if (!isWebAddress(url)) {
        if (log_)
            log_->warn("device: refused to open " + webAddressForLog(url) +
                       ": only http and https addresses are opened");
        return false;
    }
    bool ok = tb_open_window(url.c_str()) != 0;
    if (!ok && log_) log_->warn("device: the browser would not open " + webAddressForLog(url));
    return ok;
}

}  // namespace tb
