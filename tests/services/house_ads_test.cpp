// House ads in the main scene against a loopback server: the cache name, the origins of the
// remote settings, downloads that succeed, fail or are cut short, the random pick, the panels'
// taps and the update button.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

#include "flow/Game.h"
#include "platform/files.h"
#include "platform/random.h"
#include "platform/ui.h"
#include "services/MyAds.h"
#include "services/MyMoreGames.h"
#include "tests/support/kits_rig.h"

using namespace tb;

namespace {

// A settings document with a reachable video for each slot asked for.
std::string document(const std::map<std::string, nlohmann::json>& keys) {
    // Starting from an explicit object makes an empty map come out as "{}". A default json value
    // is null and would be written as "null", which is not a settings object.
    nlohmann::json doc = nlohmann::json::object();
    for (const auto& [k, v] : keys) doc[k] = v;
    return doc.dump();
}

// A house-ad card on the kept canvas by its name ("HPADBtn", "SPADBtn"), its video and its texts.
GameObject& card(WorldRig& sw, const char* name) {
    GameObject* o = sw.world().findAny(name);
    if (!o) throw std::runtime_error(std::string("no card ") + name);
    return *o;
}
VideoSurface& cardVideo(WorldRig& sw, const char* name) {
    GameObject* player = card(sw, name).findChild("VideoPlayer");
    // A missing child and a child without the component end in the same exception, so callers can
    // use the reference without a check.
    VideoSurface* v = player ? player->getComponent<VideoSurface>() : nullptr;
    if (!v) throw std::runtime_error(std::string("no video on ") + name);
    return *v;
}
std::string cardText(WorldRig& sw, const char* name, const char* part) {
    GameObject* o = card(sw, name).findChild(part);
    Text* t = o ? o->getComponent<Text>() : nullptr;
    if (!t) throw std::runtime_error(std::string("no ") + part + " on " + name);
    return t->text;
}

}  // namespace

// The expected names are literals because cached videos are found again by name. If the hash
// changed, files from earlier runs would no longer be matched and their videos would be fetched
// again.
TEST(HouseAdCache, FileNameIsTheTwoLaneHashOfTheAddress) {
    struct Case {
        // The address is given as UTF-8 bytes. Where a literal in the table is split, a hex escape
        // is followed by "c" or "d", which are hex digits themselves and would otherwise be read
        // as part of the escape.
        std::string url;
        std::string name;
    } cases[] = {
        {"abc", "1099313834.mp4"},
        {"", "371857150.mp4"},
        {"abcd", "-1664220650.mp4"},  // negative hashes keep their sign
        {"https://cdn.example.com/ads/1.mp4", "-1393213703.mp4"},
        // Code units of UTF-16: a character beyond the basic plane counts as two.
        {"\xC3\x9Cn\xC3\xAF"
         "c\xC3\xB6"
         "d\xC3\xA9/\xF0\x9F\x98\x80.mp4",
         "-137154708.mp4"},
        {"\xFF", "372001873.mp4"},  // a stray byte stands for U+FFFD
    };
    for (const auto& c : cases) EXPECT_EQ(MyAds::CacheFileName(c.url), c.name) << c.url;
}

// Only the identifier is encoded; the base address goes in unchanged. Dots stay, a space becomes
// %20 and "#" becomes %23, since a bare "#" would start the fragment and cut the query short. With
// "x&id=evil" the link still has a single id parameter.
TEST(HouseAdCache, StoreLinksKeepTheIdentifierInsideTheQuery) {
    struct Case {
        std::string id;
        std::string url;
    } cases[] = {
        {"com.tipbox.cadrel", "https://play.google.com/store/apps/details?id=com.tipbox.cadrel"},
        {"", "https://play.google.com/store/apps/details?id="},
        {"x&id=evil", "https://play.google.com/store/apps/details?id=x%26id%3Devil"},
        {"@evil.example/p", "https://play.google.com/store/apps/details?id=%40evil.example%2Fp"},
        {"a b#c", "https://play.google.com/store/apps/details?id=a%20b%23c"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MyAds::StoreDetailsURL("https://play.google.com/", c.id), c.url) << c.id;
}

TEST(HouseAds, OnlySlotThreeShowsOnTheSquarePanelWhenItsPanelKeyIsMissing) {
    ServiceKitsOptions o;
    // The routes are set up in a callback because the settings document has to contain the
    // server's own addresses, which are known only once the server exists.
    o.serve = [](LoopbackServer& srv) {
        srv.on("/ad3.mp4", LoopbackReply::answer(ServiceKits::testVideo()));
        srv.on("/settings.json",
               LoopbackReply::answer(document({{"showAd3", true},
                                               {"ad3AppID", "com.tipbox.elvot"},
                                               {"ad3VideoURL", srv.url("/ad3.mp4")},
                                               {"ad3Name", "Elvot"},
                                               {"ad3Title", "Stack the towers"}})));
    };
    // The kits come before the rig: the rig is built from their options and is destroyed before
    // them.
    ServiceKits kits(o);
    WorldRig sw(kits.options());
    LoopbackServer* srv = &kits.server();
    ASSERT_TRUE(kits.settle(sw));
    MyAds& ads = *MyAds::instance;
    // Confirms that the served document was really used. With any other origin, the slot checks
    // below would fail for a reason that is hard to see.
    ASSERT_EQ(kits.remote().origins.back(), ConfigOrigin::Remote);
    const std::string cached = ads.CacheFolder() + MyAds::CacheFileName(srv->url("/ad3.mp4"));
    EXPECT_EQ(ads.ad3CachedPathURL, cached);
    // The bytes are compared as well as the path, so a truncated or empty file in the right place
    // does not pass.
    EXPECT_TRUE(sw.world().files().readText(cached) == ServiceKits::testVideo());
    EXPECT_FALSE(ads.ad3IsHPAD);  // missing reads as false, whatever the initial value was
    EXPECT_TRUE(ads.HasMyAd());
    EXPECT_TRUE(ads.AD3Loaded());
    EXPECT_FALSE(ads.AD1Loaded());

    // The pick is random, so one showing would prove little. With slot 3 the only one that
    // qualifies, all twenty must land on it and on the square panel.
    for (int i = 0; i < 20; ++i) {
        ads.ShowMyAd();
        EXPECT_TRUE(card(sw, "SPADBtn").shown());
        EXPECT_FALSE(card(sw, "HPADBtn").shown());
        EXPECT_EQ(cardVideo(sw, "SPADBtn").path, cached);  // the headless surface records the path
        EXPECT_EQ(cardText(sw, "SPADBtn", "NameText"), "Elvot");
        EXPECT_EQ(cardText(sw, "SPADBtn", "TitleText"), "Stack the towers");
        EXPECT_EQ(ads.currentAdAppID, "com.tipbox.elvot");
    }
    // One event for each ShowMyAd in the loop and none for the other panel, so the count also
    // shows that a redraw inside the pick is not reported as a showing.
    EXPECT_EQ(kits.analytics().count("ShowMySPAD"), 20);
    EXPECT_EQ(kits.analytics().count("ShowMyHPAD"), 0);
    ads.HideMyAd();
    EXPECT_FALSE(card(sw, "SPADBtn").shown());

    // The next run finds the video in the cache and does not fetch it again.
    const std::size_t fetched = srv->requestCount("/ad3.mp4");
    EXPECT_EQ(fetched, 1u);
    // The rig starts a new run over the same files while the server and its counters carry on.
    // That is why the total staying at 1 below means that the second run asked for nothing.
    sw.reopen();
    ASSERT_TRUE(kits.settle(sw));
    // The saved copy is reported first and the fetched document after it. The first run's report
    // is not in this list.
    EXPECT_EQ(kits.remote().origins,
              (std::vector<ConfigOrigin>{ConfigOrigin::Cached, ConfigOrigin::Remote}));
    EXPECT_EQ(srv->requestCount("/ad3.mp4"), 1u);
    // Read again through the instance, because the reference taken above belongs to the run that
    // has ended.
    EXPECT_TRUE(MyAds::instance->HasMyAd());
}

// A settled game in which two slots qualify, one for each panel: slot 2 asks for the HPAD card,
// and slot 5 has no panel key and so goes to the SPAD card. The other slots have no key at all and
// stay off.
class TwoSlots : public ::testing::Test {
  protected:
    // The assertions here keep a test body from running when the set-up failed. Each test can then
    // rely on both videos being in the cache.
    void SetUp() override {
        ServiceKitsOptions o;
        o.serve = [](LoopbackServer& srv) {
            srv.on("/two.mp4", LoopbackReply::answer(ServiceKits::testVideo()));
            // One extra byte makes this video differ from slot 2's, so the two cached files are
            // not the same.
            srv.on("/five.mp4", LoopbackReply::answer(ServiceKits::testVideo() + "5"));
            srv.on("/settings.json",
                   LoopbackReply::answer(document({{"showAd2", true},
                                                   {"ad2IsHPAD", true},
                                                   {"ad2AppID", "com.two"},
                                                   {"ad2VideoURL", srv.url("/two.mp4")},
                                                   {"ad2Title", "Two"},
                                                   {"ad2Name", "Second"},
                                                   {"showAd5", true},
                                                   {"ad5AppID", "com.five"},
                                                   {"ad5VideoURL", srv.url("/five.mp4")},
                                                   {"ad5Title", "Five"},
                                                   {"ad5Name", "Fifth"},
                                                   {"showMore", true},
                                                   {"fennicID", "com.remote.fennic"},
                                                   {"LevelConfigURL", srv.url("/L.txt")}})));
        };
        kits_ = std::make_unique<ServiceKits>(o);
        sw_ = std::make_unique<WorldRig>(kits_->options());
        ASSERT_TRUE(kits_->settle(*sw_));
        ads_ = MyAds::instance;
        ASSERT_NE(ads_, nullptr);
        ASSERT_TRUE(ads_->AD2Loaded());
        ASSERT_TRUE(ads_->AD5Loaded());
    }

    // Members are destroyed in reverse order, so the rig goes before the kits it was built from.
    // Swapping these two declarations would break that.
    std::unique_ptr<ServiceKits> kits_;
    std::unique_ptr<WorldRig> sw_;
    // Not owned: it points into the rig's world and must be taken again after anything that
    // rebuilds the scene.
    MyAds* ads_ = nullptr;
};

TEST_F(TwoSlots, EachCachedSlotIsPickedAboutHalfTheTime) {
    // Scripted draws: slots that do not qualify are drawn again.
    struct Case {
        // The draws are slot numbers, taken one at a time. With {1, 3, 4, 5}, slots 1, 3 and 4 are
        // switched off and passed over, and 5 is accepted, giving "com.five" on the SPAD card.
        std::initializer_list<double> draws;
        std::string appID;
        bool hpad;
    } cases[] = {
        {{2}, "com.two", true},
        {{5}, "com.five", false},
        {{1, 3, 4, 5}, "com.five", false},
        {{4, 1, 2}, "com.two", true},
    };
    for (const auto& c : cases) {
        sw_->world().random().script(c.draws);
        ads_->ShowMyAd();
        EXPECT_EQ(ads_->currentAdAppID, c.appID);
        // Both cards are checked each time, since showing one has to hide the other. The cases go
        // from slot 2 to 5 and later back to 2, so the switch is tested in both directions.
        EXPECT_EQ(card(*sw_, "HPADBtn").shown(), c.hpad);
        EXPECT_EQ(card(*sw_, "SPADBtn").shown(), !c.hpad);
    }
    // The world's seeded generator: about half each.
    int two = 0;
    // Drawing again until a slot qualifies leaves both slots equally likely. For 2000 picks the
    // limits are 900 and 1100, both exclusive. One standard deviation is about 22 picks, so an
    // even choice stays well inside them, while a bias towards a neighbouring slot would not.
    const int n = 2000;
    for (int i = 0; i < n; ++i) {
        ads_->ShowMyAd();
        two += ads_->currentAdAppID == "com.two" ? 1 : 0;
    }
    EXPECT_GT(two, n * 45 / 100);
    EXPECT_LT(two, n * 55 / 100);
}

TEST_F(TwoSlots, FreshValuesReachTheMoreGamesPanelAndTheLevelSources) {
    EXPECT_TRUE(ads_->showMore);
    auto* more = ads_->gameObject().getComponent<MyMoreGames>();
    ASSERT_NE(more, nullptr);
    EXPECT_EQ(more->fennicID, "com.remote.fennic");
    EXPECT_EQ(more->cadrelID, "");  // a key the document lacks reads as empty
    ASSERT_NE(Game::instance, nullptr);
    // No route is set up for this address. The request is counted all the same, which is all that
    // the next check needs.
    EXPECT_EQ(Game::instance->LevelConfigURL, kits_->server().url("/L.txt"));
    // Fresh values start the level file's download from that address.
    EXPECT_EQ(kits_->server().requestCount("/L.txt"), 1u);
}

TEST_F(TwoSlots, ADefaultsResponseSwitchesEverySlotOffAndKeepsTheFiles) {
    ConfigResponse defaults;
    // Only the origin is filled in, because it alone decides how the response is handled.
    defaults.requestOrigin = ConfigOrigin::Default;
    ads_->ApplyRemoteSettings(defaults);
    // Gives a download that should not have started the time to reach the server, so that the zero
    // below means something.
    kits_->settle(*sw_);
    EXPECT_EQ(kits_->server().requestCount("/tipbox/LevelConfig.txt"), 0u);  // no download starts
    // False although both files are still loaded: a slot needs its switch as well as its video.
    EXPECT_FALSE(ads_->HasMyAd());
    EXPECT_TRUE(ads_->AD2Loaded());  // the files stay
    EXPECT_TRUE(ads_->AD5Loaded());
    EXPECT_EQ(ads_->ad2Title, "");
    EXPECT_EQ(ads_->ad5Name, "");
    // Switches and texts are reset while identifiers are kept, so a slot's fields do not all go
    // back together.
    EXPECT_EQ(ads_->ad2AppID, "com.two");  // identifiers and addresses are kept
    EXPECT_FALSE(ads_->showMore);
    auto* more = ads_->gameObject().getComponent<MyMoreGames>();
    EXPECT_EQ(more->fennicID, "com.tipbox.fennicgo");  // the defaults' own identifier
    EXPECT_EQ(more->cadrelID, "com.tipbox.cadrel");
    const std::string url = Game::instance->LevelConfigURL;
    // The last 23 characters are exactly the length of "/tipbox/LevelConfig.txt". Comparing the
    // tail leaves the host out of the test.
    EXPECT_EQ(url.substr(url.size() - 23), "/tipbox/LevelConfig.txt");

    // The card is hidden by hand first, so if ShowMyAd brought it up with no slot qualifying, the
    // next check would see it.
    card(*sw_, "HPADBtn").hide();
    ads_->ShowMyAd();  // nothing qualifies: both panels keep their state
    EXPECT_FALSE(card(*sw_, "HPADBtn").shown());
    EXPECT_FALSE(card(*sw_, "SPADBtn").shown());

    // A cached response changes nothing.
    ConfigResponse cached;
    cached.requestOrigin = ConfigOrigin::Cached;
    ads_->ApplyRemoteSettings(cached);
    // The saved copy of the served document has this switch on. Its staying false shows that a
    // cached response is not applied over the defaults.
    EXPECT_FALSE(ads_->showAd2);
}

TEST_F(TwoSlots, TappingAHouseAdHidesItAndOpensItsStorePage) {
    // A scripted draw makes the pick certain, so the card and the store page to expect are known.
    sw_->world().random().script({2});
    ads_->ShowMyAd();
    ASSERT_TRUE(card(*sw_, "HPADBtn").shown());
    sw_->device().clearUrls();
    sw_->audio().clear();
    ASSERT_TRUE(sw_->tapButton(card(*sw_, "HPADBtn")));
    EXPECT_FALSE(card(*sw_, "HPADBtn").shown());
    EXPECT_EQ(sw_->device().openedUrls(),
              std::vector<std::string>{"https://play.google.com/store/apps/details?id=com.two"});
    EXPECT_EQ(kits_->analytics().count("ClickMyHPAD"), 1);
    EXPECT_EQ(sw_->audio().count("button"), 1);
    EXPECT_EQ(ads_->currentAdAppID, "com.two");  // kept until the next ShowMyAd

    // The same path through the other card, to show that each panel has its own tap handler and
    // its own analytics event.
    sw_->world().random().script({5});
    ads_->ShowMyAd();
    EXPECT_EQ(ads_->currentAdAppID, "com.five");
    ASSERT_TRUE(sw_->tapButton(card(*sw_, "SPADBtn")));
    EXPECT_FALSE(card(*sw_, "SPADBtn").shown());
    // The first tap's page was not cleared, so only the latest address is compared.
    EXPECT_EQ(sw_->device().openedUrls().back(),
              "https://play.google.com/store/apps/details?id=com.five");
    EXPECT_EQ(kits_->analytics().count("ClickMySPAD"), 1);
}

TEST(HouseAds, DownloadsThatCannotCompleteLeaveNoCachedFile) {
    // Slot 1 has no address, slot 2 is cut off mid-body, slot 3 answers 404, slot 4 is larger
    // than the cap; slot 5 downloads, so the run is seen to work at all.
    ServiceKitsOptions o;
    // The cap is lowered through the settings so that the small test video can exceed it. The 3000
    // bytes served to slot 5 stay below it.
    o.settings = {{"houseAdVideoMaxBytes", "5000"}};
    const std::string video = ServiceKits::testVideo();
    // Guards the set-up: with a video of 5000 bytes or less, slot 4 would not go over the cap and
    // its check would prove nothing.
    ASSERT_GT(video.size(), 5000u);
    o.serve = [&video](LoopbackServer& srv) {
        srv.on("/cut.mp4", LoopbackReply::cut(video));
        srv.on("/big.mp4", LoopbackReply::answer(video));
        srv.on("/small.mp4", LoopbackReply::answer(video.substr(0, 3000)));
        srv.on("/settings.json",
               LoopbackReply::answer(document({{"showAd1", true},
                                               {"showAd2", true},
                                               {"ad2VideoURL", srv.url("/cut.mp4")},
                                               {"showAd3", true},
                                               {"ad3VideoURL", srv.url("/none.mp4")},
                                               {"showAd4", true},
                                               {"ad4VideoURL", srv.url("/big.mp4")},
                                               {"showAd5", true},
                                               {"ad5VideoURL", srv.url("/small.mp4")}})));
    };
    ServiceKits kits(o);
    WorldRig sw(kits.options());
    auto& srv = kits.server();
    ASSERT_TRUE(kits.settle(sw));
    MyAds& ads = *MyAds::instance;
    EXPECT_FALSE(ads.AD1Loaded());
    // A cached path is set even for a slot that had nothing to download. The path alone therefore
    // does not mean that a video is there; the loaded check does.
    EXPECT_EQ(ads.ad1CachedPathURL, ads.CacheFolder() + "371857150.mp4");
    EXPECT_FALSE(ads.AD2Loaded());
    EXPECT_FALSE(ads.AD3Loaded());
    EXPECT_FALSE(ads.AD4Loaded());
    EXPECT_TRUE(ads.AD5Loaded());
    // One request means that a download cut off in the middle is not tried again within the same
    // run.
    EXPECT_EQ(srv.requestCount("/cut.mp4"), 1u);
    // Nothing but the one whole video is left in the cache folder, no half-written file either.
    EXPECT_EQ(sw.world().files().list(ads.CacheFolder()),
              std::vector<std::string>{MyAds::CacheFileName(srv.url("/small.mp4"))});
    // Five slots are switched on but only one has a file, so every pick must come to slot 5. The
    // video's path is compared because the failed slots have no panel key either and would use the
    // same card.
    for (int i = 0; i < 10; ++i) {
        ads.ShowMyAd();
        EXPECT_EQ(cardVideo(sw, "SPADBtn").path, ads.ad5CachedPathURL);
    }
}

TEST(RemoteSettingsOrigins, DefaultsThenCachedThenFresh) {
    ServiceKitsOptions o;
    o.serverDown = true;
    // Held by pointers so that this first game can be taken down before the next one is built in
    // the same test.
    auto kits = std::make_unique<ServiceKits>(o);
    auto sw = std::make_unique<WorldRig>(kits->options());
    ASSERT_TRUE(kits->settle(*sw));
    // With no saved copy and no answer, the defaults are the only thing left to report.
    EXPECT_EQ(kits->remote().origins, std::vector<ConfigOrigin>{ConfigOrigin::Default});
    ASSERT_NE(Game::instance, nullptr);
    const std::string builtIn = Game::instance->LevelConfigURL;
    EXPECT_EQ(builtIn.substr(builtIn.size() - 23), "/tipbox/LevelConfig.txt");
    EXPECT_TRUE(sw->log().contains(LogLevel::Info, "remote settings: fetch from"));

    // A run with the server up keeps a copy; a later run with it down reports that copy as
    // cached and changes nothing; up again, the values are fresh.
    const std::string doc = R"({"showMore": true, "version": "9.9", "showUpdate": true})";
    sw.reset();  // one game at a time: the components' instances are process-wide
    kits.reset();
    ServiceKitsOptions up;
    up.remoteDocument = doc;
    ServiceKits firstKits(up);
    auto first = std::make_unique<WorldRig>(firstKits.options());
    ASSERT_TRUE(firstKits.settle(*first));
    // Nothing had been saved before this run, so no cached report comes ahead of the fresh one.
    EXPECT_EQ(firstKits.remote().origins, std::vector<ConfigOrigin>{ConfigOrigin::Remote});
    EXPECT_TRUE(MyAds::instance->showMore);
    EXPECT_EQ(first->world().files().readText(first->folder() + "/remote-settings.json"), doc);

    // Nothing listens at this address, so the fetch fails. It has to be set before the reopen,
    // because it is the new run that fetches.
    first->settings().set("remoteSettingsURL", LoopbackServer::closedPortUrl("/settings.json"));
    first->reopen();
    ASSERT_TRUE(firstKits.settle(*first));
    // A saved copy takes the place of the defaults when the fetch fails, so Default is not
    // reported at all.
    EXPECT_EQ(firstKits.remote().origins, std::vector<ConfigOrigin>{ConfigOrigin::Cached});
    EXPECT_FALSE(MyAds::instance->showMore);  // cached: nothing changed
    EXPECT_EQ(MyAds::instance->version, "");
    // The value can be read, yet MyAds above did not take it: the response's origin holds it back,
    // not a missing key.
    EXPECT_TRUE(firstKits.remote().getBool("showMore", false));  // the copy's values are there

    first->settings().set("remoteSettingsURL", firstKits.server().url("/settings.json"));
    firstKits.server().on("/settings.json", LoopbackReply::answer(doc));
    first->reopen();
    ASSERT_TRUE(firstKits.settle(*first));
    // Unlike in the run before, the cached report is followed by a fresh one, and that is the one
    // that switches showMore on.
    EXPECT_EQ(firstKits.remote().origins,
              (std::vector<ConfigOrigin>{ConfigOrigin::Cached, ConfigOrigin::Remote}));
    EXPECT_TRUE(MyAds::instance->showMore);
}

// No address is no server: the defaults are reported and nothing is asked (the shipped
// settings leave it unset, so no start asks a placeholder host).
TEST(RemoteSettingsOrigins, NoAddressAsksNothingAndKeepsTheDefaults) {
    // The server is up and has a valid document to give. If the unset address were ignored,
    // showMore would come out true and the request would show up in the server's list.
    ServiceKitsOptions o;
    o.noRemoteAddress = true;
    o.remoteDocument = R"({"showMore": true})";
    ServiceKits kits(o);
    WorldRig sw(kits.options());
    ASSERT_TRUE(kits.settle(sw));
    EXPECT_EQ(kits.remote().origins, std::vector<ConfigOrigin>{ConfigOrigin::Default});
    EXPECT_FALSE(MyAds::instance->showMore);
    for (const LoopbackRequest& r : kits.server().requests()) EXPECT_NE(r.path, "/settings.json");
    EXPECT_TRUE(sw.log().contains(LogLevel::Info, "remote settings: no address set"));
    // An unset address is a normal state, so it is logged as information and must not raise a
    // warning.
    EXPECT_FALSE(sw.log().contains(LogLevel::Warning, "remote settings"));
}

TEST(RemoteSettingsOrigins, ASettingsServerThatTricklesIsGivenUpWithinSeconds) {
    // Five bytes a second: the low-speed bound never ends it; the fetch's own deadline does,
    // and the built-in defaults hold.
    ServiceKitsOptions o;
    // The 200 digits make the document about 230 bytes long. At one byte every 200 milliseconds it
    // would take some 46 seconds to arrive, far longer than the test allows.
    o.serve = [](LoopbackServer& srv) {
        srv.on("/settings.json",
               LoopbackReply::trickle(
                   document({{"showMore", true}, {"version", std::string(200, '9')}}),
                   std::chrono::milliseconds(200)));
    };
    ServiceKits kits(o);
    WorldRig sw(kits.options());
    // A steady clock, so a change of the system time cannot disturb the measurement.
    auto start = std::chrono::steady_clock::now();
    // The limit here is above the nine seconds checked next, so a fetch that gives up late still
    // settles and is then reported as too slow.
    ASSERT_TRUE(kits.settle(sw, 15));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(9));
    EXPECT_EQ(kits.remote().origins, std::vector<ConfigOrigin>{ConfigOrigin::Default});
    EXPECT_TRUE(sw.log().contains("deadline"));
    EXPECT_FALSE(MyAds::instance->showMore);
}

TEST(RemoteSettingsOrigins, AMalformedDocumentIsAFailedFetchAndKeepsTheCopy) {
    const std::string good = R"({"showMore": true})";
    ServiceKitsOptions o;
    o.remoteDocument = good;
    ServiceKits kits(o);
    WorldRig sw(kits.options());
    ASSERT_TRUE(kits.settle(sw));
    const std::string copy = sw.folder() + "/remote-settings.json";
    // Four ways to be unusable: broken JSON, valid JSON that is not an object, an empty body and a
    // web page. Each arrives as an ordinary answer, so it is the parsing that has to reject it.
    for (const std::string bad : {R"({"showMore": tru)", "[1, 2]", "", "<html>busy</html>"}) {
        kits.server().on("/settings.json", LoopbackReply::answer(bad));
        sw.reopen();
        ASSERT_TRUE(kits.settle(sw)) << bad;
        // Only the saved copy is reported. A Remote entry here would mean that the bad body had
        // been accepted.
        EXPECT_EQ(kits.remote().origins, std::vector<ConfigOrigin>{ConfigOrigin::Cached}) << bad;
        // The copy is compared after every bad answer. Had one been written over it, the later
        // passes and the next real start would have nothing good to fall back on.
        EXPECT_EQ(sw.world().files().readText(copy), good) << bad;
        EXPECT_TRUE(sw.log().contains(LogLevel::Warning, "remote settings: fetch from"));
    }
    // Without a copy, a malformed answer gives the built-in defaults.
    sw.world().files().remove(copy);
    kits.server().on("/settings.json", LoopbackReply::answer("{"));
    sw.reopen();
    ASSERT_TRUE(kits.settle(sw));
    EXPECT_EQ(kits.remote().origins, std::vector<ConfigOrigin>{ConfigOrigin::Default});
    // The rejected answer was not saved either, so the next run does not find a broken copy.
    EXPECT_FALSE(sw.world().files().exists(copy));
}

TEST(RemoteSettingsReads, TypedReadsFallBackToTheDefault) {
    auto values = HttpRemoteSettings::parse(R"({"b": true, "s": "text", "n": 3, "z": null})");
    ASSERT_TRUE(values.has_value());
    // The null entry is counted, so the key is kept after parsing even though reading it below
    // gives the default.
    EXPECT_EQ(values->size(), 4u);
    ServiceKitsOptions o;
    o.remoteDocument = R"({"b": true, "s": "text", "n": 3, "bs": "true", "z": null})";
    ServiceKits kits(o);
    WorldRig sw(kits.options());
    ASSERT_TRUE(kits.settle(sw));
    auto& r = kits.remote();
    EXPECT_TRUE(r.getBool("b", false));
    EXPECT_FALSE(r.getBool("bs", false));  // a text is not a bool
    // The default given is true, which shows that a missing key returns the caller's value and not
    // a plain false.
    EXPECT_TRUE(r.getBool("missing", true));
    EXPECT_EQ(r.getString("s", "d"), "text");
    // Values are not converted: the number 3 does not become "3", and the null and the bool read
    // next give the default too.
    EXPECT_EQ(r.getString("n", "d"), "d");
    EXPECT_EQ(r.getString("z", "d"), "d");
    EXPECT_EQ(r.getString("b", "d"), "d");
    EXPECT_EQ(r.customUserId(), "some-user-id");
}

TEST(UpdateButton, ShownOnlyForTheExactVersionWithShowUpdate) {
    ServiceKits kits;
    WorldRig sw(kits.options());
    ASSERT_TRUE(kits.settle(sw));
    MyAds& ads = *MyAds::instance;
    // Fixed after settling, so the table does not depend on the device's own version.
    sw.device().setAppVersion("1.4.2");
    struct Case {
        std::string version;
        bool showUpdate;
        bool shows;
    } cases[] = {
        {"1.4.2", true, true},  {"1.4.2 ", true, false}, {"1.4.2", false, false},
        {"1.4.3", true, false}, {"", true, false},       {"V1.4.2", true, false},
    };
    // The fields are written straight into MyAds, without a fetch for each row. The texts must
    // match exactly: a trailing space, a leading "V", another number or an empty version keeps the
    // button hidden, and so does a matching version with showUpdate off.
    for (const auto& c : cases) {
        ads.version = c.version;
        ads.showUpdate = c.showUpdate;
        EXPECT_EQ(ads.ShouldShowUpdateBtn(), c.shows) << "'" << c.version << "'";
    }
}
