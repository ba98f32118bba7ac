// The server-time fetch, login evaluation, stamps and streak rule of MyDailyRewards.
#include "time/MyDailyRewards.h"

#include <memory>
#include <optional>
#include <utility>

#include "platform/device.h"
#include "platform/log.h"
#include "platform/settings.h"
#include "platform/store.h"
#include "time/HttpDate.h"

namespace tb {

namespace {

void eraseAll(std::string& text, std::string_view what) {
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at))
        text.erase(at, what.size());
}

std::string upperAscii(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

bool isBlank(std::string_view text) {
    for (char c : text)
        if (c != ' ' && c != '\t') return false;
    return true;
}

// Lets go of the transfer when the fetch ends in any way, also when the component is
// destroyed while it waits.
struct HeldRequest {
    std::shared_ptr<WebRequest> request;
    ~HeldRequest() {
        if (request) request->cancel();
    }
};

}  // namespace

DateTime dateHeaderToLocal(std::string gmt, const Device& device) {
    std::optional<DateTime> (*pattern)(std::string_view) = nullptr;
    if (gmt.find("+0") != std::string::npos) {
        eraseAll(gmt, "GMT");
        pattern = parseDateWithOffset;
    }
    if (upperAscii(gmt).find("GMT") != std::string::npos) pattern = parseRfc1123;
    if (pattern) {
        std::optional<DateTime> utc = pattern(gmt);
        return utc ? utc->toLocalTime(device) : DateTime::minValue();
    }
    std::optional<DateTime> general = parseHttpDateGeneral(gmt);
    return general ? *general : DateTime::minValue();
}

void MyDailyRewards::onCreate() {
    if (netTimeURL.empty())
        netTimeURL = world().settings().getString(kNetTimeUrlSetting, kDefaultNetTimeURL);
    GetNowDateTimeAndLastLoginDataTime();
    GetLastRewardDateTime();
}

void MyDailyRewards::GetNowDateTimeAndLastLoginDataTime() {
    if (useNetTime) {
        startSequence("IServerTime", IServerTime(netTimeURL));
        return;
    }
    Device& device = world().device();
    NowDateTime = DateTime::fromUnixMicros(device.nowMicros()).toLocalTime(device);
    isInitialized = true;
}

Sequence MyDailyRewards::IServerTime(std::string url) {
    HeldRequest held{world().web().get(url, netTimeOptions)};
    WebRequest* request = held.request.get();
    // At least one frame passes, so a request that fails at once cannot retry within the
    // same call chain.
    co_await nextFrame();
    co_await until([request] { return request->done(); });

    Log& log = world().log();
    const WebResponse& response = request->response();
    if (response.outcome == WebOutcome::ConnectionError ||
        response.outcome == WebOutcome::ProtocolError) {
        log.debug("server time: " + std::string(webOutcomeName(response.outcome)) + " from " +
                  webAddressForLog(url) + (response.error.empty() ? "" : ": " + response.error));
        if (connectrionRetries < maxRetries) {
            ++connectrionRetries;
            GetNowDateTimeAndLastLoginDataTime();
        }
        co_return;
    }

    std::optional<std::string> date = response.header("DATE");
    if (!date || isBlank(*date)) co_return;

    DateTime converted = GMT2Local(*date);
    log.debug(webAddressForLog(url) + " 的 北京时间：" + converted.toString());
    if (converted == DateTime::minValue()) {
        // A date we cannot read is no time at all: keep what we had and leave the stored
        // login alone, rather than stamp 0001-01-01 over it.
        log.debug("server time: unreadable Date header \"" + date->substr(0, 100) + "\"");
        co_return;
    }
    NowDateTime = GMT2Local(*date);
    log.debug("Now2222 time : " + NowDateTime.toString());
    isInitialized = true;
    GetLastLoginDateTime();
}

DateTime MyDailyRewards::GMT2Local(std::string gmt) {
    return dateHeaderToLocal(std::move(gmt), world().device());
}

void MyDailyRewards::GetLastLoginDateTime() {
    Store& store = world().store();
    Log& log = world().log();
    std::string stored = store.getString(LAST_LOGIN_TIME, "");
    log.debug("last login time str = " + stored);
    if (stored.empty()) {
        log.debug("last login time str = null ");
        IsNewDay = true;
    } else if (std::optional<DateTime> last = DateTime::parseRoundTrip(stored, world().device())) {
        LastLoginDateTime = *last;
        log.debug("Last time : " + LastLoginDateTime.toString());
        log.debug("Now time : " + NowDateTime.toString());
        if (NowDateTime.year() == LastLoginDateTime.year() &&
            NowDateTime.month() == LastLoginDateTime.month())
            IsNewDay = NowDateTime.day() != LastLoginDateTime.day();
        else
            IsNewDay = true;
    } else {
        // Not a stamp we wrote: count it as no previous login; the stamp below replaces it.
        log.warn("last login time str is not a stamp: \"" + stored.substr(0, 100) + "\"");
        IsNewDay = true;
    }
    if (!isInitialized) {
        // Without a time there is no telling whether the day changed: report no new day, so
        // nothing is reset, and keep the stored login for an evaluation that has a time.
        IsNewDay = false;
        log.debug("no time yet: no new day, no login stamped");
        return;
    }
    SetLastLoginDateTime();
}

void MyDailyRewards::SetLastLoginDateTime() {
    Log& log = world().log();
    log.debug("22now data time str = " + NowDateTime.toString());
    std::string stamp = NowDateTime.withoutSeconds().toRoundTrip(world().device());
    world().store().setString(LAST_LOGIN_TIME, stamp);
    log.debug("22last login time str = " + stamp);
}

void MyDailyRewards::GetLastRewardDateTime() {
    Store& store = world().store();
    std::string stored = store.getString(LAST_REWARD_TIME, "");
    if (stored.empty()) {
        LastRewardDayNum = 0;
        return;
    }
    std::optional<DateTime> last = DateTime::parseRoundTrip(stored, world().device());
    if (!last) {
        // Not a stamp we wrote: the streak starts again rather than trust it.
        world().log().warn("last reward time str is not a stamp: \"" + stored.substr(0, 100) +
                           "\"");
        LastRewardDayNum = 0;
        return;
    }
    int day = store.getInt(LAST_REWARD_DAY_NUM, LastRewardDayNum);
    if (day < 0 || day > 7) {
        world().log().warn("LastRewardDayNum " + std::to_string(day) + " is not a streak day");
        day = 0;
    }
    LastRewardDayNum = day;
    LastRewardDateTime = *last;
}

void MyDailyRewards::SetLastRewardDateTime() {
    GetNowDateTimeAndLastLoginDataTime();
    if (!isInitialized) {
        // An unknown time would stamp 0001-01-01 over the real last reward.
        world().log().debug("no time yet: no reward time stamped");
        return;
    }
    world().store().setString(LAST_REWARD_TIME,
                              NowDateTime.withoutSeconds().toRoundTrip(world().device()));
}

void MyDailyRewards::GetCurrentRewardDayNum() {
    const DateTime& now = NowDateTime;
    const DateTime& last = LastRewardDateTime;
    bool sameYearMonth = now.year() == last.year() && now.month() == last.month();
    if (sameYearMonth && now.day() == last.day()) {
        CurrentRewardDayNum = LastRewardDayNum;
    } else if (sameYearMonth && now.day() == last.day() + 1 && LastRewardDayNum != 7) {
        CurrentRewardDayNum = LastRewardDayNum + 1;
    } else {
        LastRewardDayNum = 0;
        CurrentRewardDayNum = 1;
    }
}

}  // namespace tb
