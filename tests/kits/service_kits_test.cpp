// The service kits on a bare world: the analytics file and its rotation, remote values and
// their cache, the test ad network's fill, delay and pause, and the local leaderboard.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/defaults.h"
#include "kits/analytics_log.h"
#include "kits/disk_files.h"
#include "kits/local_game_services.h"
#include "kits/test_ad_network.h"
#include "platform/scene.h"
#include "platform/ui.h"
#include "tests/support/temp_dir.h"

using namespace tb;

namespace {

// Runs each service kit on a small world with no game scene around it. A test makes the kit, hands
// it to KitWorld through Services, calls it, and steps frames where the answer comes later, as
// with ad loads and the remote values notice. Results are then read from the kit's files, the
// store or the objects it put in the world. The device clock stands still unless a test moves it,
// so time stamps can be compared exactly.
constexpr double kFrame = 1.0 / 60;

// Parsing throws on a line that is not valid JSON, so a damaged line fails the calling test
// instead of being skipped.
std::vector<nlohmann::json> readLines(const std::string& path) {
    std::vector<nlohmann::json> out;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
    return out;
}

// Member order matters: files is built from dir, and world comes last so that it is destroyed
// first, while the files, settings and device it was given still exist. A kit passed in extra is
// held by pointer, so declare it before the KitWorld. The files, settings and device in extra are
// replaced by the ones here.
struct KitWorld {
    explicit KitWorld(Services extra = {}) : files(dir.path(), dir.path()) {
        Services s = extra;
        s.files = &files;
        s.settings = &settings;
        s.device = &device;
        world = std::make_unique<World>(s);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) world->frame(kFrame);
    }
    TempDir dir;
    DiskFiles files;
    Settings settings;
    FixedDevice device;
    std::unique_ptr<World> world;
};

TEST(AnalyticsLog, EventsAreJsonLinesWithOneRotation) {
    AnalyticsLog analytics;
    Services s;
    s.analytics = &analytics;
    KitWorld k(s);
    k.settings.set(AnalyticsLog::kMaxBytesKey, "400");
    analytics.initialize();
    analytics.designEvent("login");
    analytics.adEvent(AdAction::Show, AdType::RewardedVideo, "Admob", "Skip");
    auto lines = readLines(analytics.logPath());
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["kind"], "design");
    EXPECT_EQ(lines[0]["name"], "login");
    EXPECT_EQ(lines[0]["time"], "2026-01-01T00:00:00.000Z");
    // Compares the whole object, so an added or missing field fails as well as a wrong one.
    EXPECT_EQ(lines[1], (nlohmann::json{{"time", "2026-01-01T00:00:00.000Z"},
                                        {"kind", "ad"},
                                        {"action", "Show"},
                                        {"type", "RewardedVideo"},
                                        {"network", "Admob"},
                                        {"placement", "Skip"}}));

    // Each line holds a 24-character time stamp, so forty take more than 960 bytes, while the two
    // files may hold 800 at most. The oldest events are therefore gone, and the rotated file has
    // been replaced at least once.
    for (int i = 0; i < 40; ++i) analytics.designEvent("event_" + std::to_string(i));
    const std::string rotated = k.dir.file(AnalyticsLog::kRotatedFileName);
    ASSERT_TRUE(std::filesystem::exists(rotated));
    EXPECT_LE(std::filesystem::file_size(analytics.logPath()), 400u);
    EXPECT_LE(std::filesystem::file_size(rotated), 400u);
    // Nothing between the two files is lost: the rotated one ends where the current begins.
    auto older = readLines(rotated), newer = readLines(analytics.logPath());
    ASSERT_FALSE(older.empty());
    ASSERT_FALSE(newer.empty());
    EXPECT_EQ(newer.back()["name"], "event_39");
    // The number follows the six characters of "event_", so if the old file ends with event_30 the
    // new one must begin with event_31.
    std::string lastOld = older.back()["name"], firstNew = newer.front()["name"];
    EXPECT_EQ(std::stoi(firstNew.substr(6)), std::stoi(lastOld.substr(6)) + 1);
    // A name that is not valid text is still written as a readable line.
    analytics.designEvent(std::string("bad\xff", 4));
    // The JSON parser refuses invalid UTF-8, so a raw 0xff byte in the file would make readLines
    // throw.
    EXPECT_NO_THROW(readLines(analytics.logPath()));
}

// The failed level has zero moves and still carries the field, so it is the start action that
// leaves moves out, not the value 0.
TEST(AnalyticsLog, LevelLinesCarryTheActionLevelAndMovesButAtAStart) {
    AnalyticsLog analytics;
    Services s;
    s.analytics = &analytics;
    KitWorld k(s);
    analytics.initialize();
    struct Case {
        LevelAction action;
        int level, moves;
        nlohmann::json line;
    };
    const nlohmann::json at = "2026-01-01T00:00:00.000Z";
    const std::vector<Case> cases = {
        {LevelAction::Start,
         1,
         0,
         {{"time", at}, {"kind", "level"}, {"action", "start"}, {"level", 1}}},
        {LevelAction::Pass,
         1,
         2,
         {{"time", at}, {"kind", "level"}, {"action", "pass"}, {"level", 1}, {"moves", 2}}},
        {LevelAction::Fail,
         12,
         0,
         {{"time", at}, {"kind", "level"}, {"action", "fail"}, {"level", 12}, {"moves", 0}}},
    };
    for (const Case& c : cases) analytics.levelEvent(c.action, c.level, c.moves);
    auto lines = readLines(analytics.logPath());
    ASSERT_EQ(lines.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(lines[i], cases[i].line) << i;
}

TEST(AnalyticsLog, RemoteValuesAreAnObjectReadAsText) {
    struct Case {
        std::string text;
        bool ok;
        std::map<std::string, std::string, std::less<>> values;
    };
    const Case cases[] = {
        {R"({"adsRate":"45","showMore":"1"})", true, {{"adsRate", "45"}, {"showMore", "1"}}},
        {R"({"adsRate":45,"flag":true,"nested":{"a":1}})",
         true,
         {{"adsRate", "45"}, {"flag", "true"}}},
        {R"(["adsRate"])", false, {{"kept", "1"}}},
        {"", false, {{"kept", "1"}}},
        {"{\"adsRate\":", false, {{"kept", "1"}}},
    };
    for (const Case& c : cases) {
        // Begins with an entry of its own to tell the outcomes apart: a successful parse replaces
        // the map, so "kept" disappears, and a failed one leaves it as it was. Numbers and
        // booleans come out as text, and the nested object is left out.
        std::map<std::string, std::string, std::less<>> out{{"kept", "1"}};
        EXPECT_EQ(AnalyticsLog::parseValues(c.text, out), c.ok) << c.text;
        EXPECT_EQ(out, c.values) << c.text;
    }
}

TEST(AnalyticsLog, TheCachedCopyIsAnnouncedOnTheLoopAndADamagedOneIgnored) {
    for (bool damaged : {false, true}) {
        AnalyticsLog analytics;
        Services s;
        s.analytics = &analytics;
        KitWorld k(s);
        // The stream is a temporary that closes at the end of the statement, so the cache is
        // complete on disk before initialize runs.
        std::ofstream(k.dir.file(AnalyticsLog::kCacheFileName))
            << (damaged ? "{\"adsRate\":" : R"({"adsRate":"45"})");
        int notices = 0;
        analytics.remoteConfigsUpdated().add([&] { ++notices; });
        analytics.initialize();
        EXPECT_EQ(notices, 0);  // not inside the caller's step
        k.frames(2);
        // The notice comes from the world's frames, and only once although two were run; a damaged
        // cache gives none.
        EXPECT_EQ(notices, damaged ? 0 : 1);
        EXPECT_EQ(analytics.remoteConfigValue("adsRate"),
                  damaged ? std::nullopt : std::optional<std::string>("45"));
        EXPECT_EQ(k.world->log().contains(LogLevel::Warning, "cached remote values"), damaged);
    }
}

TEST(TestAdNetwork, LoadsAnswerAfterTheirDelayInRealTime) {
    TestAdNetworkSettings settings;
    settings.loadDelaySeconds = 1.0f;
    TestAdNetwork network(settings);
    Services s;
    s.ads = &network;
    KitWorld k(s);
    auto ad = network.createRewarded("unit");
    int loaded = 0;
    ad->onAdLoaded = [&] { ++loaded; };
    k.world->setTimeScale(0);  // a paused game does not hold the network back
    ad->loadAd({{"game"}});
    // 54 frames are 0.9 seconds, short of the one-second delay; the next 8 bring it to about 1.03.
    k.frames(54);
    EXPECT_EQ(loaded, 0);
    k.frames(8);
    EXPECT_EQ(loaded, 1);
    EXPECT_TRUE(ad->isLoaded());
}

TEST(TestAdNetwork, FillRateAndFailedLoads) {
    struct Case {
        float fillRate;
        int failLoads;
        int loads;
        int expectFilled;
    };
    // Rates of 1 and 0 leave nothing to chance. In the last case the first three of five loads
    // fail, so two are filled.
    const Case cases[] = {{1.0f, 0, 5, 5}, {0.0f, 0, 5, 0}, {1.0f, 3, 5, 2}};
    for (const Case& c : cases) {
        TestAdNetworkSettings settings;
        settings.loadDelaySeconds = 0;
        settings.fillRate = c.fillRate;
        settings.failLoads = c.failLoads;
        TestAdNetwork network(settings);
        Services s;
        s.ads = &network;
        KitWorld k(s);
        int filled = 0, failed = 0;
        std::vector<std::shared_ptr<InterstitialAd>> ads;
        for (int i = 0; i < c.loads; ++i) {
            auto ad = network.createInterstitial("unit");
            ad->onAdLoaded = [&] { ++filled; };
            ad->onAdFailedToLoad = [&] { ++failed; };
            ad->loadAd({});
            // Keeps the ad alive until its answer comes; an ad dropped before then gets no
            // callback and would be missing from both counts.
            ads.push_back(ad);
        }
        k.frames(2);
        EXPECT_EQ(filled, c.expectFilled) << c.fillRate << " " << c.failLoads;
        // Each load must answer once, as filled or as failed.
        EXPECT_EQ(filled + failed, c.loads);
    }
}

TEST(TestAdNetwork, ADroppedAdHearsNothingAndTheOverlayPausesTheGame) {
    TestAdNetworkSettings settings;
    settings.loadDelaySeconds = 0;
    TestAdNetwork network(settings);
    network.setPauseOnBackground(true);
    Services s;
    s.ads = &network;
    KitWorld k(s);
    int calls = 0;
    {
        // The only reference ends with this block, before any frame has run, so the load is still
        // waiting when the ad goes.
        auto dropped = network.createRewarded("unit");
        dropped->onAdLoaded = [&] { ++calls; };
        dropped->loadAd({});
    }
    k.frames(2);
    EXPECT_EQ(calls, 0);

    auto ad = network.createInterstitial("unit");
    int opened = 0, closed = 0;
    ad->onAdOpening = [&] { ++opened; };
    ad->onAdClosed = [&] { ++closed; };
    ad->loadAd({});
    k.frames(2);
    ASSERT_TRUE(ad->isLoaded());
    ad->show();
    EXPECT_FALSE(ad->isLoaded());  // shown once
    EXPECT_TRUE(k.world->paused());
    ASSERT_NE(network.overlay(), nullptr);
    // Without a host the overlay lives under a kept root of the kit's own.
    EXPECT_TRUE(network.overlay()->parent()->keepAcrossLoads());
    // The opening callback is checked after a frame, while the pause and the overlay are there as
    // soon as show returns.
    k.frames(1);
    EXPECT_EQ(opened, 1);
    // About 2.2 seconds, by which the close button must be up even though the game is paused.
    k.frames(130);
    GameObject* close = k.world->findAny("TestAdCloseBtn");
    ASSERT_NE(close, nullptr);
    ASSERT_TRUE(close->shown());
    close->getComponent<Button>()->onClick.invoke();
    // The pause ends within the click itself; the closed callback and the overlay's removal are
    // checked a frame later.
    EXPECT_FALSE(k.world->paused());
    k.frames(1);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(network.overlay(), nullptr);
}

TEST(LocalGameServices, KeepsBestAndLatestByBoardAndShowsThem) {
    LocalGameServices services;
    Services s;
    s.gameServices = &services;
    KitWorld k(s);
    k.settings.set(LocalGameServices::kLeaderboardIdKey, "iq");
    // An empty board name stands for the one in the settings, so this score is the 120 found on
    // "iq" below.
    services.reportScore(120, "", {});
    // The device clock counts microseconds, so this is one hour.
    k.device.now += 3600LL * 1000000;
    services.reportScore(90, "iq", {});
    services.reportScore(5, "other", {});
    auto board = services.board("iq");
    ASSERT_TRUE(board.best && board.latest);
    EXPECT_EQ(board.best->score, 120);
    // The latest entry goes by time and not by score, so 90 stands here beside a best of 120.
    EXPECT_EQ(board.latest->score, 90);
    EXPECT_EQ(board.latest->unixSeconds - board.best->unixSeconds, 3600);
    EXPECT_EQ(services.board("other").best->score, 5);

    // A damaged entry reads as an empty board and the next report writes it afresh.
    k.world->store().setString("Leaderboard.iq", "{not json");
    EXPECT_FALSE(services.board("iq").best);
    services.reportScore(7, "iq", {});
    EXPECT_EQ(services.board("iq").best->score, 7);

    // The empty name again picks "iq". Its best is now the 7 written after the damage, reported an
    // hour after the clock's start, hence the 01:00 looked for below.
    services.showLeaderboardUI("");
    GameObject* panel = services.shownPanel();
    ASSERT_NE(panel, nullptr);
    std::vector<std::string> texts;
    for (Text* t : panel->getComponentsInChildren<Text>()) texts.push_back(t->text);
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Best"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "7"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "2026-01-01 01:00"), texts.end());
    panel->findInTree("CloseBtn")->getComponent<Button>()->onClick.invoke();
    // The panel is checked for removal only after a frame has passed.
    k.frames(1);
    EXPECT_EQ(services.shownPanel(), nullptr);

    auto achievements = services.achievements();
    ASSERT_EQ(achievements.size(), 3u);
    EXPECT_FALSE(achievements[0].unlocked);  // not signed in
    EXPECT_TRUE(achievements[1].unlocked);
    EXPECT_TRUE(achievements[2].unlocked);  // earned at 120 and kept, whatever the board says
}

}  // namespace
