// A device for tests: a clock that moves only when told, a chosen zone, recorded openUrl calls.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/device.h"

namespace tb {

// Unix microseconds of a UTC calendar time (proleptic Gregorian).
std::int64_t unixMicrosUtc(int year, int month, int day, int hour = 0, int minute = 0,
                           int second = 0, int micro = 0);

class FakeDevice : public Device {
  public:
    // Starts at 2026-01-01 00:00:00 UTC in a zone 8 hours east of UTC.
    FakeDevice();

    std::int64_t nowMicros() const override { return now_; }
    void setNowMicros(std::int64_t micros) { now_ = micros; }
    void setNowUtc(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
        now_ = unixMicrosUtc(year, month, day, hour, minute, second);
    }
    void advanceMicros(std::int64_t micros) { now_ += micros; }
    void advanceSeconds(double seconds) { now_ += static_cast<std::int64_t>(seconds * 1e6); }

    // A fixed offset at every instant, or (useZoneRules) the real rules of TZ through localtime_r.
    int localOffsetSeconds(std::int64_t unixSeconds) const override;
    void setFixedOffsetSeconds(int seconds) { fixedOffset_ = seconds; }
    void useZoneRules() { fixedOffset_.reset(); }

    int screenWidth() const override { return width_; }
    int screenHeight() const override { return height_; }
    float dpi() const override { return dpi_; }
    void setScreen(int width, int height, float dpi) {
        width_ = width;
        height_ = height;
        dpi_ = dpi;
    }

    // Accepts http and https addresses like the real device; every call is recorded.
    bool openUrl(const std::string& url) override;
    const std::vector<std::string>& openedUrls() const { return opened_; }
    const std::vector<std::string>& refusedUrls() const { return refused_; }
    void clearUrls() {
        opened_.clear();
        refused_.clear();
    }

    std::string appVersion() const override { return version_; }
    void setAppVersion(std::string version) { version_ = std::move(version); }
    std::string platformName() const override { return "test"; }

  private:
    std::int64_t now_;
    std::optional<int> fixedOffset_ = 8 * 3600;
    int width_ = 1080;
    int height_ = 1920;
    float dpi_ = 320.0f;
    std::vector<std::string> opened_;
    std::vector<std::string> refused_;
    std::string version_ = "0.1.0";
};

}  // namespace tb
