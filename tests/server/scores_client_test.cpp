// The game's kits against a real tipbox-server: the install registers, its IQ score arrives
// signed, the panel shows the server's board and own place (offline the local list), and the
// analytics kit's events arrive.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "engine/defaults.h"
#include "kits/analytics_log.h"
#include "kits/curl_web.h"
#include "kits/disk_files.h"
#include "kits/install_identity.h"
#include "kits/local_game_services.h"
#include "kits/server_scores.h"
#include "platform/analytics.h"
#include "platform/scene.h"
#include "platform/store.h"
#include "platform/ui.h"
#include "server/crypto.h"
#include "tests/server/server_fixture.h"
#include "tests/support/loopback_server.h"

namespace tb::server {
namespace {

// Plays the game's part against a server: a World wired to real file and web kits, an in-memory
// player store and a device whose clock stands still. Its settings name the server, and the tests
// report scores or open the panel through the shared services, then run frames until an answer
// shows in the server's store, the kit's state or the panel's texts. One more test builds a
// similar world by hand for the analytics kit. Requests need both frames and real time to finish,
// so nothing may be checked right after it is started.
struct GameSide {
    explicit GameSide(const std::string& serverUrl) : files(dir.path(), dir.path()) {
        Services s;
        s.files = &files;
        s.settings = &settings;
        s.device = &device;
        s.web = &web;
        s.store = &store;
        s.log = &log;
        s.gameServices = &services;
        settings.set(LocalGameServices::kLeaderboardIdKey, "tipbox_iq");
        settings.set(LocalGameServices::kServerUrlKey, serverUrl);
        // Keeps the log lines, so that a test can search them for the install's secret.
        log.addSink(
            [this](LogLevel, std::string_view line) { logged += std::string(line) + "\n"; });
        world = std::make_unique<World>(s);
    }
    // Real time passes for the loopback answers; the game clock stays fixed.
    template <class Done>
    void frameUntil(Done done) {
        // A steady clock bounds the wait at ten seconds. Running out is no failure here, so
        // callers check the outcome again afterwards.
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done() && std::chrono::steady_clock::now() < end) {
            world->frame(1.0 / 60);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    std::vector<std::string> panelTexts() {
        std::vector<std::string> texts;
        if (GameObject* panel = services.shownPanel())
            for (Text* t : panel->getComponentsInChildren<Text>()) texts.push_back(t->text);
        return texts;
    }
    // Compares whole texts, so "#7" does not match "#70".
    bool shows(const std::string& text) {
        auto texts = panelTexts();
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }
    // Declared before files, whose constructor needs this folder's path; members are built in the
    // order they are declared.
    TempDir dir{"tipbox-game"};
    DiskFiles files;
    Settings settings;
    FixedDevice device;
    CurlWeb web;
    MemoryStore store;
    Log log;
    std::string logged;
    LocalGameServices services;
    // Declared last and therefore destroyed first, while the services it was given still exist.
    std::unique_ptr<World> world;
};

TEST(ServerScoresKit, TheScoreArrivesSignedAndThePanelShowsTheBoardAndOwnPlace) {
    RunningServer s;
    // Six others ahead, so the player's own place is below the top five.
    for (int i = 0; i < 6; ++i) {
        std::string id(32, static_cast<char>('a' + i));
        ASSERT_TRUE(s.store().addInstall(id, 1));
        // Written straight into the store, past registration and the score rules. The six scores
        // run from 500 to 505, which puts the player's 120 in seventh place and 505 in first.
        s.store().putScore("tipbox_iq", id, 500 + i, 1);
    }
    GameSide game(s.url());
    game.services.reportScore(120, "", {});
    game.frameUntil([&] {
        return s.store().scoreOf("tipbox_iq", game.store.getString(kInstallIdKey)).has_value();
    });
    const std::string id = game.store.getString(kInstallIdKey);
    ASSERT_EQ(id.size(), 32u);
    auto mine = s.store().scoreOf("tipbox_iq", id);
    ASSERT_TRUE(mine);
    EXPECT_EQ(mine->score, 120);
    EXPECT_EQ(mine->rank, 7);
    const std::string secret = game.store.getString(kInstallSecretKey);
    EXPECT_EQ(secret.size(), 64u);
    EXPECT_EQ(game.logged.find(secret), std::string::npos);  // never in the log

    game.services.showLeaderboardUI("");
    EXPECT_TRUE(game.shows("Best"));  // the local list first
    // "You" appears with the server's board and not in the local list, so it marks the moment the
    // answer reached the panel.
    game.frameUntil([&] { return game.shows("You"); });
    EXPECT_TRUE(game.shows("You"));
    EXPECT_TRUE(game.shows("#7"));
    EXPECT_TRUE(game.shows("#1"));
    EXPECT_TRUE(game.shows("505"));
    EXPECT_TRUE(game.shows("120"));
}

TEST(ServerScoresKit, ARefusedScoreStaysLocalAndOfflineThePanelIsTheLocalList) {
    RunningServer s;
    GameSide game(s.url());
    // Far more than the days since the first start allow: the server refuses it.
    game.services.reportScore(1000000000, "", {});
    // The kit may not exist yet, so the pointer is tested before busy().
    game.frameUntil(
        [&] { return game.services.serverScores() && !game.services.serverScores()->busy(); });
    EXPECT_EQ(game.services.serverScores()->lastStatus(), 422);
    EXPECT_FALSE(s.store().scoreOf("tipbox_iq", game.store.getString(kInstallIdKey)));
    // The server's refusal leaves the device's own best score untouched.
    EXPECT_EQ(game.services.board("tipbox_iq").best->score, 1000000000);

    // A second game pointed at a port where nobody listens, so its request fails without an
    // answer.
    GameSide offline(LoopbackServer::closedPortUrl(""));
    offline.services.reportScore(42, "", {});
    offline.services.showLeaderboardUI("");
    offline.frameUntil([&] {
        return offline.services.serverScores() && !offline.services.serverScores()->busy();
    });
    EXPECT_TRUE(offline.shows("Best"));
    EXPECT_TRUE(offline.shows("42"));
    EXPECT_FALSE(offline.shows("You"));
}

TEST(ServerScoresKit, TheBoardAnswerIsReadWithCare) {
    struct Case {
        const char* text;
        bool ok;
        std::size_t rows;
    };
    // A bad row and a bad document are treated differently. A rank given as text drops that row
    // and keeps the board with no rows; a "top" that is no list, or a text that is no JSON object,
    // gives no board. A missing "you" is accepted.
    for (const Case& c :
         {Case{R"({"top":[{"rank":1,"score":9,"player":"#abc"}],"you":null})", true, 1},
          Case{R"({"top":[{"rank":"1","score":9,"player":"#abc"}]})", true, 0},
          Case{R"({"top":{}})", false, 0}, Case{"[]", false, 0}, Case{"not json", false, 0}}) {
        auto board = ServerScores::parseBoard(c.text);
        EXPECT_EQ(board.has_value(), c.ok) << c.text;
        if (board) {
            EXPECT_EQ(board->top.size(), c.rows) << c.text;
        }
    }
}

}  // namespace
}  // namespace tb::server

namespace tb::server {
namespace {

TEST(AnalyticsKitUploads, TheGamesEventsReachTheServerWhenAnUploadAddressIsSet) {
    RunningServer s;
    TempDir dir("tipbox-game");
    DiskFiles files(dir.path(), dir.path());
    Settings settings;
    FixedDevice device;
    CurlWeb web;
    MemoryStore store;
    AnalyticsLog analytics;
    Services services;
    services.files = &files;
    services.settings = &settings;
    services.device = &device;
    services.web = &web;
    services.store = &store;
    services.analytics = &analytics;
    // Has to be set before initialize(), after which the uploader is expected to exist.
    settings.set(AnalyticsLog::kUploadUrlKey, s.url() + kAnalyticsPath);
    World world(services);
    analytics.initialize();
    ASSERT_NE(analytics.uploader(), nullptr);
    analytics.designEvent("login");
    analytics.designEvent("ShowMyHPAD");
    analytics.adEvent(AdAction::Show, AdType::Interstitial, "Admob", "");
    // The log was empty at the start: the next look is a minute later.
    device.now += 61LL * 1000000;
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Waits for the two design events and the one ad event. The check after the loop fails on a
    // timeout, with fewer than three, and on an event stored twice.
    while (s.store().analyticsEventCount() < 3 && std::chrono::steady_clock::now() < end) {
        world.frame(1.0 / 60);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(s.store().analyticsEventCount(), 3);
    // The install that sent them is the one in the player's store.
    EXPECT_EQ(store.getString(kInstallIdKey).size(), 32u);
}

}  // namespace
}  // namespace tb::server
