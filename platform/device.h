// The device: clock and time zone, screen, opening an address, and what build this is.
#pragma once

#include <cstdint>
#include <string>

#include "platform/web.h"

namespace tb {

class Device {
  public:
    virtual ~Device() = default;

    // Unix time now, in microseconds.
    virtual std::int64_t nowMicros() const = 0;
    // The device zone's offset from UTC at that instant, in seconds (daylight saving included).
    virtual int localOffsetSeconds(std::int64_t unixSeconds) const = 0;

    virtual int screenWidth() const = 0;
    virtual int screenHeight() const = 0;
    virtual float dpi() const = 0;

    // Opens an http or https address in the system's browser or store app; any other address
    // is refused (false, with a line in the log).
    virtual bool openUrl(const std::string& url) = 0;

    virtual std::string appVersion() const = 0;
    virtual std::string platformName() const = 0;
};

}  // namespace tb
