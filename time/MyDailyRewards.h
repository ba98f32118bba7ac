// Server time and the daily reset: today's date from a web server, the new-day test, the streak.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/scene.h"
#include "platform/sequence.h"
#include "platform/web.h"
#include "time/DateTime.h"

namespace tb {

// The text of a Date header as local time; the minimum date-time when it does not read.
// A "+0" offset selects the offset form, any GMT the RFC 1123 form (that check wins);
// anything else goes to the general reader and is returned without zone conversion.
DateTime dateHeaderToLocal(std::string gmt, const Device& device);

// Lives on the ad manager's object for the whole run; the IQ panel asks it whether a new
// day has begun and which day of the seven-day streak today is.
class MyDailyRewards : public Component {
  public:
    static constexpr const char* LAST_REWARD_TIME = "LastRewardTime";
    static constexpr const char* LAST_LOGIN_TIME = "LastLoginTime";
    static constexpr const char* LAST_REWARD_DAY_NUM = "LastRewardDayNum";
    static constexpr const char* FMT = "O";  // the round-trip stamp, DateTime::toRoundTrip
    // Any server whose answer carries a Date header will do; the setting overrides it.
    static constexpr const char* kNetTimeUrlSetting = "netTimeURL";
    static constexpr const char* kDefaultNetTimeURL = "https://www.debian.org/";

    std::int32_t CurrentRewardDayNum = 1;
    std::int32_t LastRewardDayNum = 0;
    bool IsNewDay = true;
    DateTime NowDateTime;
    DateTime LastRewardDateTime;
    DateTime LastLoginDateTime;
    bool isInitialized = false;
    bool useNetTime = true;
    std::int32_t maxRetries = 3;
    std::int32_t connectrionRetries = 0;

    // The time source; taken from the setting at creation when left empty.
    std::string netTimeURL;
    // Bounds of one fetch, so an unreachable server ends as a connection error.
    WebOptions netTimeOptions = [] {
        WebOptions o;
        o.connectTimeoutMs = 10000;
        o.totalTimeoutMs = 20000;
        return o;
    }();

    void onCreate() override;

    void GetNowDateTimeAndLastLoginDataTime();
    Sequence IServerTime(std::string url);
    DateTime GMT2Local(std::string gmt);
    void GetLastLoginDateTime();
    void SetLastLoginDateTime();
    void GetLastRewardDateTime();
    void SetLastRewardDateTime();
    void GetCurrentRewardDayNum();
};

}  // namespace tb
