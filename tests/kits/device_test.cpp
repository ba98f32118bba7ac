// The system device: zone offsets by TZ rules, and addresses opened without a shell.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "kits/system_device.h"
#include "tests/support/fake_device.h"
#include "tests/support/temp_dir.h"

namespace tb {
namespace {

// Sets TZ for one test and puts the old value back.
class ZoneGuard {
  public:
    // The old value is copied into a string before setenv runs, since the pointer from getenv may
    // go stale once the environment changes.
    explicit ZoneGuard(const char* tz) {
        if (const char* old = std::getenv("TZ")) saved_ = old;
        setenv("TZ", tz, 1);
    }
    // A TZ that was unset is removed again, not set to empty, which the C library would take as
    // UTC. The tzset call makes the library pick up the restored zone.
    ~ZoneGuard() {
        saved_ ? setenv("TZ", saved_->c_str(), 1) : unsetenv("TZ");
        tzset();
    }

  private:
    std::optional<std::string> saved_;
};

TEST(SystemDevice, LocalOffsetFollowsTheZoneRulesOfTz) {
    struct Case {
        const char* tz;
        std::int64_t when;
        int offset;
    };
    // unixMicrosUtc counts microseconds and localOffsetSeconds takes seconds, hence the division.
    const std::int64_t winter = unixMicrosUtc(2026, 1, 15, 12) / 1000000;
    const std::int64_t summer = unixMicrosUtc(2026, 7, 15, 12) / 1000000;
    // The last Sunday of March 2026 is the 29th: 01:00 UTC is the change in central Europe.
    const std::int64_t beforeChange = unixMicrosUtc(2026, 3, 29, 0, 59, 59) / 1000000;
    const std::int64_t afterChange = unixMicrosUtc(2026, 3, 29, 1, 0, 0) / 1000000;
    SystemDevice device;
    // POSIX zone strings count hours west of UTC, so the sign is the reverse of the offset: CST-8
    // gives +28800 and EST5 gives -18000. The central European pair one second apart must jump
    // from 3600 to 7200. Asia/Kolkata is a name, not a rule, so it needs the system's zone data.
    for (const Case& c : {Case{"UTC0", winter, 0}, Case{"CST-8", summer, 8 * 3600},
                          Case{"CET-1CEST,M3.5.0,M10.5.0/3", winter, 3600},
                          Case{"CET-1CEST,M3.5.0,M10.5.0/3", summer, 7200},
                          Case{"CET-1CEST,M3.5.0,M10.5.0/3", beforeChange, 3600},
                          Case{"CET-1CEST,M3.5.0,M10.5.0/3", afterChange, 7200},
                          Case{"EST5EDT,M3.2.0,M11.1.0", winter, -5 * 3600},
                          Case{"EST5EDT,M3.2.0,M11.1.0", summer, -4 * 3600},
                          Case{"Asia/Kolkata", summer, 5 * 3600 + 1800}}) {
        // One device serves all cases while TZ changes under it, so the offset has to follow the
        // zone in force at each call.
        ZoneGuard zone(c.tz);
        EXPECT_EQ(device.localOffsetSeconds(c.when), c.offset) << c.tz << " at " << c.when;
    }
}

TEST(SystemDevice, RefusesAddressesThatAreNotHttpOrHttps) {
    Log log;
    SystemDevice device(&log, "/nonexistent/opener");
    for (const char* url :
         {"file:///etc/passwd", "javascript:alert(1)", "ftp://host/x", "", "https://", "-https://x",
          "https://host/a b", "https://host/\nsecond", "mailto:a@b.c", "xdg-open"}) {
        EXPECT_FALSE(device.openUrl(url)) << url;
    }
    EXPECT_TRUE(log.contains(LogLevel::Warning, "refused to open"));
}

TEST(SystemDevice, TheAddressReachesTheOpenerAsOneUntouchedArgument) {
    TempDir dir;
    const std::string out = dir.file("args.txt");
    const std::string opener = dir.file("opener.sh");
    {
        // The script writes to a temporary name and moves it into place, so the output file
        // appears only when complete and the polling below cannot read half of it. The inner block
        // closes the stream before the script is run.
        std::ofstream script(opener);
        script << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > '" << out << ".tmp' && mv '" << out
               << ".tmp' '" << out << "'\n";
    }
    chmod(opener.c_str(), 0755);
    Log log;
    SystemDevice device(&log, opener);
    // Shell syntax in the address must arrive as text, never be run.
    const std::string url =
        "https://play.example.com/store/apps/details?id=a;touch%20x&b=$(touch${IFS}pwned)|`id`'\"";
    ASSERT_TRUE(device.openUrl(url));
    // The opener runs as its own process, so its output may come after openUrl returns. If it has
    // not come within ten seconds, the lines read are empty and the count check fails.
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!std::ifstream(out) && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::ifstream in(out);
    std::string count, arg;
    std::getline(in, count);
    std::getline(in, arg);
    EXPECT_EQ(count, "1");
    EXPECT_EQ(arg, url);
    EXPECT_FALSE(std::ifstream(dir.file("pwned")).good());

    // The address is acceptable here; a launch that fails must still come back as false, with its
    // own warning.
    SystemDevice missing(&log, "/nonexistent/opener");
    EXPECT_FALSE(missing.openUrl("https://example.com/"));
    EXPECT_TRUE(log.contains(LogLevel::Warning, "cannot start"));
}

TEST(FakeDevice, ClockMovesOnlyWhenToldAndOpenUrlIsRecorded) {
    FakeDevice device;
    device.setNowUtc(2026, 12, 18, 0, 49, 28);
    EXPECT_EQ(device.nowMicros(), 1797554968LL * 1000000);
    device.advanceSeconds(1.5);
    EXPECT_EQ(device.nowMicros(), 1797554969LL * 1000000 + 500000);
    // Until useZoneRules is called the fake answers a fixed +8 hours, whatever TZ says.
    EXPECT_EQ(device.localOffsetSeconds(0), 8 * 3600);
    {
        ZoneGuard zone("CET-1CEST,M3.5.0,M10.5.0/3");
        device.useZoneRules();
        EXPECT_EQ(device.localOffsetSeconds(unixMicrosUtc(2026, 7, 1) / 1000000), 7200);
    }
    EXPECT_TRUE(device.openUrl("https://play.example.com/store/apps/details?id=x"));
    EXPECT_FALSE(device.openUrl("file:///etc/passwd"));
    EXPECT_EQ(device.openedUrls(),
              std::vector<std::string>{"https://play.example.com/store/apps/details?id=x"});
    EXPECT_EQ(device.refusedUrls(), std::vector<std::string>{"file:///etc/passwd"});
}

}  // namespace
}  // namespace tb
