// The browser as the device: JS Date for the clock and zone, window.open for addresses.
#pragma once

#include <string>

#include "platform/device.h"
#include "platform/log.h"

namespace tb {

class BrowserDevice : public Device {
  public:
    explicit BrowserDevice(Log* log = nullptr, std::string version = "0");

    std::int64_t nowMicros() const override;
    // From the browser's zone rules for that instant (daylight saving included).
    int localOffsetSeconds(std::int64_t unixSeconds) const override;

    int screenWidth() const override { return width_; }
    int screenHeight() const override { return height_; }
    float dpi() const override { return dpi_; }
    // The frontend reports the canvas size (device pixels) and density as they change.
    void setScreen(int width, int height, float dpi) {
        width_ = width;
        height_ = height;
        dpi_ = dpi;
    }

    // http and https only, in a new tab with no handle back to this page.
    bool openUrl(const std::string& url) override;

    std::string appVersion() const override { return version_; }
    std::string platformName() const override { return "web"; }

  private:
    Log* log_;
    std::string version_;
    int width_ = 1080;
    int height_ = 1920;
    float dpi_ = 96.0f;
};

}  // namespace tb
