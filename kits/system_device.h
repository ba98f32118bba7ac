// The desktop device: system clock, the zone rules of TZ, and xdg-open for web addresses.
#pragma once

#include <sys/types.h>
#include <string>
#include <vector>

#include "platform/device.h"
#include "platform/log.h"

namespace tb {

class SystemDevice : public Device {
  public:
    // `opener` is the program that is handed the address as its one argument.
    explicit SystemDevice(Log* log = nullptr, std::string opener = "xdg-open");
    ~SystemDevice() override;

    std::int64_t nowMicros() const override;
    int localOffsetSeconds(std::int64_t unixSeconds) const override;

    int screenWidth() const override { return width_; }
    int screenHeight() const override { return height_; }
    float dpi() const override { return dpi_; }
    // The frontend reports the window's size and density as they change.
    void setScreen(int width, int height, float dpi) {
        width_ = width;
        height_ = height;
        dpi_ = dpi;
    }

    bool openUrl(const std::string& url) override;

    std::string appVersion() const override;
    std::string platformName() const override;

  private:
    void reapChildren();

    Log* log_;
    std::string opener_;
    int width_ = 1080;
    int height_ = 1920;
    float dpi_ = 96.0f;
    std::vector<pid_t> children_;
};

}  // namespace tb
