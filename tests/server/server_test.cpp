// tipbox-server on loopback: the game's addresses, caching, ranges, bad input and the store.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <iterator>

#include "kits/remote_settings_http.h"
#include "kits/settings_loader.h"
#include "server/content.h"
#include "server/crypto.h"
#include "server/migrations.h"
#include "server/requests.h"
#include "server/score_rules.h"
#include "tests/server/server_fixture.h"
#include "tests/support/paths.h"
#include "tests/support/run_tipbox.h"
#include "tests/support/temp_dir.h"
#include "tools/generator.h"
#include "tools/level_text.h"

namespace tb::server {
namespace {

using nlohmann::json;

// Sends requests over loopback to a running server and checks the answers together with the store
// behind them: settings, level text, videos, installs, signed scores and analytics batches.
// Ordinary requests go through an HTTP client, while broken or hostile-looking ones are written as
// raw bytes. Other tests call the store and the parsers directly, and the last one runs the game's
// own program. Time is the fixture's clock, which stands still until a test moves it; kDate is its
// starting value, 1798000000, as an HTTP date. Tests that need an aged limit add seconds to that
// clock.
constexpr const char* kDate = "Wed, 23 Dec 2026 04:26:40 GMT";

std::string shippedLevelText() {
    return tb::readWholeFile(testpaths::sourceDir() + "/content/Resources/LevelData.txt");
}

// Parsing runs without exceptions, so a broken body comes back as a discarded value and a missing
// answer as null. Callers must expect either.
json remoteDocument(RunningServer& s) {
    auto res = s.client().Get(kRemoteSettingsPath);
    EXPECT_TRUE(res);
    return res ? json::parse(res->body, nullptr, false) : json();
}

// The path of the default house-ad video, from the served settings.
std::string videoPath(RunningServer& s) {
    std::string url = remoteDocument(s).value("ad1VideoURL", "");
    // Cuts the server's own address off the front and leaves the path. The min keeps the start
    // inside the text: with an empty or short address the result is empty, where substr would
    // otherwise throw.
    return url.substr(std::min(url.size(), s.url().size()));
}

TEST(Server, EveryAddressOfTheGameAnswersWithTheDate) {
    RunningServer s;
    httplib::Client c = s.client();
    // The game's --server mapping names the addresses; each must be one the server answers.
    std::string why;
    // The trailing slash is deliberate: the comparisons below expect addresses without a doubled
    // one.
    std::vector<std::string> live = serverSettingOverrides(s.url() + "/", &why);
    ASSERT_FALSE(live.empty()) << why;
    for (const std::string& pair : live) {
        std::string url = pair.substr(pair.find('=') + 1);
        // The upload takes POSTs only, and the game-services address is the server's own root.
        if (pair.rfind("analyticsUploadURL=", 0) == 0) {
            EXPECT_EQ(url, s.url() + kAnalyticsPath);
            continue;
        }
        if (pair.rfind("gameServicesURL=", 0) == 0) {
            EXPECT_EQ(url, s.url());
            continue;
        }
        // The address must begin with the server's own before that many characters are cut from
        // it. rfind with position 0 looks at the start alone.
        ASSERT_EQ(url.rfind(s.url(), 0), 0u) << pair;
        auto res = c.Get(url.substr(s.url().size()));
        ASSERT_TRUE(res) << pair;
        EXPECT_EQ(res->status, 200) << pair;
        EXPECT_EQ(res->get_header_value("Date"), kDate) << pair;
    }
    // Errors carry it too: the game's clock may read any answer.
    for (const char* path : {"/nothing-here", "/tipbox/videos/none.mp4"}) {
        auto res = c.Get(path);
        ASSERT_TRUE(res) << path;
        EXPECT_EQ(res->status, 404) << path;
        EXPECT_EQ(res->get_header_value("Date"), kDate) << path;
    }
}

TEST(Server, TheRemoteSettingsHoldEveryKeyTheGameReadsAndAbsoluteAddresses) {
    RunningServer s;
    auto res = s.client().Get(kRemoteSettingsPath);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->get_header_value("Content-Type"), "application/json");
    // Read by the game's own kit, as the game would.
    std::string why;
    auto values = HttpRemoteSettings::parse(res->body, &why);
    ASSERT_TRUE(values) << why;
    std::vector<std::string> keys = {
        "showMore", "showUpdate", "version",  "LevelConfigURL", "cadrelID", "dunmoID", "elvotID",
        "fennicID", "iskarID",    "gorvinID", "hestleID",       "ambrelID", "briskoID"};
    // Adds six keys for each of five ads, 30 in all, to the 13 named above.
    for (int n = 1; n <= 5; ++n) {
        std::string d = std::to_string(n);
        for (const char* f : {"AppID", "VideoURL", "Title", "Name", "IsHPAD"})
            keys.push_back("ad" + d + f);
        keys.push_back("showAd" + d);
    }
    for (const std::string& key : keys) {
        ASSERT_TRUE(values->count(key)) << key;
        // A key can be present and still hold nothing, which the game could not use, so presence
        // alone is not enough.
        EXPECT_FALSE(std::holds_alternative<std::monostate>(values->at(key))) << key;
    }
    EXPECT_EQ(std::get<std::string>(values->at("LevelConfigURL")), s.url() + kLevelTextPath);
    EXPECT_EQ(std::get<std::string>(values->at("ad1VideoURL")).rfind(s.url() + kVideosPath, 0), 0u);
    EXPECT_EQ(std::get<std::string>(values->at("ad2VideoURL")), "");  // empty stays empty

    auto analytics = s.client().Get(kAnalyticsConfigPath);
    ASSERT_TRUE(analytics);
    // The rate is served as text. Were it a JSON number, value() with a text default would throw.
    EXPECT_EQ(json::parse(analytics->body).value("adsRate", ""), "30");
}

TEST(Server, AChangeInTheStoreIsServedAtOnceByEveryProcessOnIt) {
    TempDir folder("tipbox-server");
    // Both servers open the same store, and the fixture turns the document cache off unless a test
    // sets one. That is why b answers with a's change at once.
    RunningServer a({}, &folder);
    RunningServer b({}, &folder);
    // An empty result means the pair was stored; otherwise it holds the reason for the refusal.
    EXPECT_EQ(putSettingText(a.store(), kRemoteDocument, "showAd1=true"), "");
    EXPECT_EQ(putSettingText(a.store(), kRemoteDocument, "version=0.2.0"), "");
    EXPECT_EQ(putSettingText(a.store(), kAnalyticsDocument, "adsRate=45"), "");
    json doc = remoteDocument(b);
    EXPECT_EQ(doc["showAd1"], true);
    EXPECT_EQ(doc["version"], "0.2.0");
    // Checked as the team's page checks it: kept as text, as the shipped default is.
    EXPECT_EQ(json::parse(b.client().Get(kAnalyticsConfigPath)->body)["adsRate"], "45");
}

TEST(Server, TheLevelTextIsTheCurrentVersionWithAnEtag) {
    RunningServer s;
    httplib::Client c = s.client();
    auto res = c.Get(kLevelTextPath);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 200);
    EXPECT_EQ(res->body, shippedLevelText());
    EXPECT_EQ(res->get_header_value("X-Tipbox-Level-Version"), "1");
    std::string etag = res->get_header_value("ETag");
    ASSERT_FALSE(etag.empty());
    // Sending the ETag back asks for the text only if it has changed, so the answer is a bare 304.
    auto again = c.Get(kLevelTextPath, {{"If-None-Match", etag}});
    ASSERT_TRUE(again);
    EXPECT_EQ(again->status, 304);
    EXPECT_TRUE(again->body.empty());

    // A new text that passes the check becomes current; the old ETag no longer matches.
    std::string fresh = levels::writeLevelText(levels::tutorialLevels());
    auto added = addLevelText(s.store(), fresh, 1);
    // The result holds either the new version or the reason for a refusal. The reason is read only
    // when the assertion fails; reading it after a success would throw.
    ASSERT_TRUE(std::holds_alternative<int>(added)) << std::get<std::string>(added);
    EXPECT_EQ(std::get<int>(added), 2);
    auto changed = c.Get(kLevelTextPath, {{"If-None-Match", etag}});
    ASSERT_TRUE(changed);
    EXPECT_EQ(changed->status, 200);
    EXPECT_EQ(changed->body, fresh);
    EXPECT_EQ(changed->get_header_value("X-Tipbox-Level-Version"), "2");
}

TEST(Server, ALevelTextIsTakenOnlyWhenEveryLevelCanBeWon) {
    RunningServer s;
    std::vector<levels::Board> tutorial = levels::tutorialLevels();
    // Three of the levels stay winnable and the rest of the text is sound, so the one replaced
    // level must be enough to refuse the whole text.
    std::vector<levels::Board> unwinnable = tutorial;
    // The start and the hole on tiles of their own, far apart: every move falls.
    levels::Board apart;
    apart.tiles[0] = apart.tiles[53] = true;
    apart.start = 0;
    apart.hole = 53;
    unwinnable[3] = apart;
    std::string cut = levels::writeLevelText(tutorial);
    // Inserted just after the first line break, which leaves level 1 intact and makes the short
    // line the second one.
    cut.replace(cut.find('\n') + 1, 0, "0,1,2\n");  // a line of three codes as level 2
    struct Case {
        const char* name;
        std::string text;
    };
    for (const Case& c :
         {Case{"empty", ""}, Case{"not a level text", "8,15,16,40\n"},
          Case{"an unwinnable level", levels::writeLevelText(unwinnable)},
          Case{"a short line", cut}, Case{"too large", std::string(kMaxLevelTextBytes + 1, '1')}}) {
        auto added = addLevelText(s.store(), c.text, 1);
        EXPECT_TRUE(std::holds_alternative<std::string>(added)) << c.name;
    }
    // None of the refused texts may take a version number or replace what players are served.
    EXPECT_EQ(s.store().currentLevelText()->version, 1);
    EXPECT_EQ(s.client().Get(kLevelTextPath)->body, shippedLevelText());
}

TEST(Server, VideosAreServedWholeOrByRangeAndCachedForAYear) {
    RunningServer s;
    const std::string video =
        tb::readWholeFile(testpaths::sourceDir() + "/content/Resources/HouseAdTest.mp4");
    // Makes sure that bytes 100 to 199, asked for below, lie inside the file.
    ASSERT_GT(video.size(), 200u);
    const std::string path = videoPath(s);
    ASSERT_EQ(path.rfind(kVideosPath, 0), 0u) << path;
    httplib::Client c = s.client();

    auto whole = c.Get(path);
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->status, 200);
    EXPECT_EQ(whole->body, video);
    EXPECT_EQ(whole->get_header_value("Content-Type"), "video/mp4");
    EXPECT_EQ(whole->get_header_value("Cache-Control"), "public, max-age=31536000, immutable");
    EXPECT_EQ(whole->get_header_value("Accept-Ranges"), "bytes");
    const std::string etag = whole->get_header_value("ETag");
    // The tag is the first 64 characters of the file's name, in quotes.
    EXPECT_EQ(etag, "\"" + path.substr(path.rfind('/') + 1, 64) + "\"");

    // Both ends of a range are included, so 100-199 is 100 bytes.
    auto part = c.Get(path, {{"Range", "bytes=100-199"}});
    ASSERT_TRUE(part);
    EXPECT_EQ(part->status, 206);
    EXPECT_EQ(part->body, video.substr(100, 100));
    EXPECT_EQ(part->get_header_value("Content-Range"),
              "bytes 100-199/" + std::to_string(video.size()));
    // Ranges past the end are refused, forms we do not serve give the whole file.
    const std::size_t n = video.size();
    struct Case {
        std::string range;
        int status;
        std::string body;
    };
    // "-10" means the last ten bytes and "10-" everything from byte 10 on. An end past the file is
    // cut to its last byte, while a start past it is refused. The last byte is n - 1, so a start
    // of n is already too far. Two ranges in one request get the whole file with 200.
    for (const Case& r :
         {Case{"bytes=-10", 206, video.substr(n - 10)}, Case{"bytes=10-", 206, video.substr(10)},
          Case{"bytes=0-99999999", 206, video}, Case{"bytes=99999999-", 416, ""},
          Case{"bytes=" + std::to_string(n) + "-", 416, ""}, Case{"bytes=0-1,5-9", 200, video}}) {
        auto res = c.Get(path, {{"Range", r.range}});
        ASSERT_TRUE(res) << r.range;
        EXPECT_EQ(res->status, r.status) << r.range;
        if (r.status == 416) {
            // A refused range still tells the client the file's real size.
            EXPECT_EQ(res->get_header_value("Content-Range"), "bytes */" + std::to_string(n));
        } else {
            // Compared as a plain condition, so that a failure prints the length and not the
            // video's bytes.
            EXPECT_TRUE(res->body == r.body) << r.range << ": " << res->body.size() << " bytes";
        }
    }

    auto cached = c.Get(path, {{"If-None-Match", etag}});
    ASSERT_TRUE(cached);
    EXPECT_EQ(cached->status, 304);
    EXPECT_TRUE(cached->body.empty());
    EXPECT_EQ(cached->get_header_value("Date"), kDate);
}

TEST(Server, RequestPathsNeverReachFilesOutsideTheirFolders) {
    TempDir web("tipbox-web");
    std::ofstream(web.file("index.html")) << "<p>tipbox</p>";
    ServerOptions options;
    options.webRoot = web.path();
    RunningServer s(options);
    // A file beside the folders that a climbing path would reach.
    std::ofstream(s.dataDir() + "/secret.txt") << "secret";
    const std::string video = videoPath(s);
    const std::string hash = video.substr(video.rfind('/') + 1, 64);

    // Shows that the web folder is being served; without this, the refusals below could come from
    // a folder that was not set up.
    auto page = s.client().Get("/index.html");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->body, "<p>tipbox</p>");
    EXPECT_EQ(page->get_header_value("Date"), kDate);

    // The climbing paths come plain and percent-encoded, against the web folder and the videos
    // folder, because a check made before decoding would miss the encoded ones.
    for (std::string path :
         {std::string("/../secret.txt"), std::string("/%2e%2e/secret.txt"),
          std::string(kVideosPath) + "..%2fsecret.txt",
          std::string(kVideosPath) + "../../secret.txt",
          std::string(kVideosPath) + "%2e%2e%2f%2e%2e%2fsecret.txt",
          std::string(kVideosPath) + "secret.txt",
          // The right hash in another case, or with a suffix, is not a stored name.
          std::string(kVideosPath) + "ABCDEF" + hash.substr(6) + ".mp4",
          std::string(kVideosPath) + hash + ".mp4.part"}) {
        // Written by hand so that the path arrives exactly as spelled, with no client library
        // tidying it first. "Connection: close" lets the exchange end with the answer instead of
        // waiting for the receive timeout.
        std::string answer = rawExchange(
            s.port(), "GET " + path + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
        EXPECT_EQ(answer.find("secret\n"), std::string::npos) << path;
        EXPECT_EQ(answer.find("HTTP/1.1 200"), std::string::npos) << path << "\n" << answer;
    }
}

TEST(Server, MalformedRequestsGetAnErrorAndTheServerGoesOn) {
    ServerOptions options;
    // Small enough that the 5000-byte body below is over the cap.
    options.maxBodyBytes = 1024;
    RunningServer s(options);
    struct Case {
        const char* name;
        std::string bytes;
        const char* status;  // the start of the answer expected; empty: any answer or none
    };
    // Cases with an empty status leave the answer open, since the server may reply or just close.
    // What they test is the ordinary request that follows. An exchange the server leaves open ends
    // after two seconds without a byte, so such cases can be slow.
    const Case cases[] = {
        {"garbage", "\x01\x02\xff\xfe garbage\r\n\r\n", "HTTP/1.1 400"},
        {"no version", "GET /\r\n\r\n", "HTTP/1.1 400"},
        {"huge header", "GET / HTTP/1.1\r\nX: " + std::string(20000, 'a') + "\r\n\r\n", ""},
        {"huge path", "GET /" + std::string(20000, 'a') + " HTTP/1.1\r\n\r\n", ""},
        {"body over the cap",
         "POST /tipbox/time HTTP/1.1\r\nHost: x\r\nContent-Length: 5000\r\n\r\n" +
             std::string(5000, 'x'),
         "HTTP/1.1 413"},
        {"lying length",
         "POST /tipbox/time HTTP/1.1\r\nHost: x\r\nContent-Length: 99999999999\r\n\r\n", ""},
        {"bad chunks",
         "POST /tipbox/time HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n", ""},
        {"bad range",
         "GET " + videoPath(s) +
             " HTTP/1.1\r\nHost: x\r\nRange: bytes=99999999-\r\nConnection: close\r\n\r\n",
         "HTTP/1.1 416"},
        {"backward range",
         "GET " + videoPath(s) +
             " HTTP/1.1\r\nHost: x\r\nRange: bytes=5-2\r\nConnection: close\r\n\r\n",
         ""},
        {"other unit",
         "GET " + videoPath(s) +
             " HTTP/1.1\r\nHost: x\r\nRange: pages=1-2\r\nConnection: close\r\n\r\n",
         ""},
        {"cut off", "GET /tipbox/ti", ""},
    };
    for (const Case& c : cases) {
        std::string answer = rawExchange(s.port(), c.bytes);
        if (*c.status) {
            EXPECT_EQ(answer.rfind(c.status, 0), 0u) << c.name << "\n" << answer.substr(0, 200);
            // Errors for requests that could not even be parsed must carry the date as well.
            EXPECT_NE(answer.find(std::string("Date: ") + kDate), std::string::npos) << c.name;
        }
        // Asked on a new connection after each case, so a failure names the input that stopped the
        // server.
        auto res = s.client().Get(kTimePath);  // still serving
        ASSERT_TRUE(res) << c.name;
        EXPECT_EQ(res->status, 200) << c.name;
    }
}

TEST(ServerStore, OpensAtTheLatestSchemaAndKeepsItsContent) {
    TempDir folder("tipbox-server");
    {
        // The inner block closes the store before it is opened again, so the second half reads
        // what was really kept.
        std::unique_ptr<Store> store = openTestStore(folder);
        EXPECT_EQ(store->schemaVersion(), migrations().back().version);
        seedDefaults(*store, folder.file("videos"), 5);
        // Values are stored as JSON text, which is why the version carries its own quotes.
        store->putSetting(kRemoteDocument, {"version", "\"9.9\""});
    }
    std::unique_ptr<Store> reopened = openTestStore(folder);
    Store& again = *reopened;
    EXPECT_EQ(again.schemaVersion(), migrations().back().version);
    seedDefaults(again, folder.file("videos"), 6);  // a store with content is left alone
    for (const SettingEntry& e : again.settings(kRemoteDocument)) {
        if (e.key == "version") {
            EXPECT_EQ(e.json, "\"9.9\"");
        }
    }
    ASSERT_TRUE(again.currentLevelText());
    EXPECT_EQ(again.currentLevelText()->version, 1);
    // The second seeding passed 6 as the time. Finding 5 here proves that the level text was not
    // added again.
    EXPECT_EQ(again.currentLevelText()->addedAt, 5);
}

TEST(ServerStore, AFileThatIsNoDatabaseIsAClearError) {
    TempDir folder("tipbox-server");
    // A SQLite file starts with a fixed header, which this text lacks. SQLite may notice that only
    // at its first read, so the constructor has to get that far for the error to appear here.
    std::ofstream(folder.file("store.sqlite")) << std::string(4096, 'x');
    EXPECT_THROW(SqliteServerStore(folder.file("store.sqlite")), StoreError);
}

TEST(ServerContent, SettingPairsReadAsTheirTypes) {
    struct Case {
        const char* pair;
        const char* key;
        const char* json;  // nullptr: refused
    };
    // The value's form decides its type: true becomes a boolean, 30 a number, and 0.1.0 a text
    // because it is neither. The pair splits at the first '=', so "ad1Title=a=b" keeps "a=b". An
    // empty value is allowed; an empty key, or one with a space or a quote, is not. This parser
    // alone gives adsRate as a bare number, while putSettingText keeps it as text.
    for (const Case& c :
         {Case{"showAd1=true", "showAd1", "true"}, Case{"adsRate=30", "adsRate", "30"},
          Case{"version=0.1.0", "version", "\"0.1.0\""},
          Case{"ad1Title=a=b", "ad1Title", "\"a=b\""}, Case{"ad1Name=", "ad1Name", "\"\""},
          Case{"noequals", "", nullptr}, Case{"=x", "", nullptr}, Case{"bad key=x", "", nullptr},
          Case{"k\"ey=x", "", nullptr}}) {
        std::optional<SettingEntry> e = parseSettingPair(c.pair, nullptr);
        if (!c.json) {
            EXPECT_FALSE(e) << c.pair;
            continue;
        }
        ASSERT_TRUE(e) << c.pair;
        EXPECT_EQ(e->key, c.key);
        EXPECT_EQ(e->json, c.json);
    }
}

TEST(ServerAddresses, TheGameFlagTakesOnlyAServerAddress) {
    std::string why;
    // The run of slashes at the end is cut, so the paths added to the address start with a single
    // one.
    std::vector<std::string> live = serverSettingOverrides("http://127.0.0.1:8080///", &why);
    ASSERT_EQ(live.size(), 6u);
    EXPECT_EQ(live[0], "remoteSettingsURL=http://127.0.0.1:8080/tipbox/remote-settings.json");
    // In turn: nothing at all, no scheme, a scheme that is not HTTP, no host, a query, and a space
    // in the host.
    for (const char* bad :
         {"", "127.0.0.1:8080", "ftp://host/", "http://", "http://h/?x=1", "http://h /"}) {
        EXPECT_TRUE(serverSettingOverrides(bad, &why).empty()) << bad;
        EXPECT_FALSE(why.empty()) << bad;
    }
}

}  // namespace
}  // namespace tb::server

namespace tb::server {
namespace {

using nlohmann::json;

constexpr const char* kOther = "fedcba9876543210fedcba9876543210";

// Returns the install's secret, or an empty text for an answer other than 201 and for none, so
// callers that care about the reason must post themselves. A firstStart of 0 is left out of the
// body.
std::string registerInstall(RunningServer& s, const std::string& id, std::int64_t firstStart = 0) {
    json body{{"installId", id}};
    if (firstStart) body["firstStart"] = firstStart;
    auto res = s.client().Post(kInstallsPath, body.dump(), "application/json");
    if (!res || res->status != 201) return {};
    return json::parse(res->body).value("secret", "");
}

int submit(RunningServer& s, const std::string& id, const std::string& secret, std::int64_t score,
           std::int64_t at, const std::string& board = "tipbox_iq") {
    std::string body =
        json{{"installId", id}, {"leaderboard", board}, {"score", score}, {"at", at}}.dump();
    // The signature covers the exact bytes sent, so the body is written out once and used for
    // both. Building it a second time for sending would risk a mismatch.
    httplib::Headers h{{kSignatureHeader, hmacSha256Hex(secret, body)}};
    auto res = s.client().Post(kScoresPath, h, body, "application/json");
    return res ? res->status : -1;
}

// Gives null unless the answer is 200, which is how the tests recognise a refused query.
json leaderboard(RunningServer& s, const std::string& query) {
    auto res = s.client().Get(std::string(kLeaderboardPath) + "?" + query);
    return res && res->status == 200 ? json::parse(res->body) : json();
}

TEST(ServerScores, AnInstallRegistersOnceAndOnlyItsSignatureCounts) {
    RunningServer s;
    std::string secret = registerInstall(s, kInstall);
    ASSERT_EQ(secret.size(), 64u);
    EXPECT_EQ(registerInstall(s, kInstall), "");  // the id is taken: no second secret
    // Posted directly, because the helper hides the status and 409 has to be told apart from other
    // refusals.
    auto again =
        s.client().Post(kInstallsPath, json{{"installId", kInstall}}.dump(), "application/json");
    ASSERT_TRUE(again);
    EXPECT_EQ(again->status, 409);
    for (const char* bad : {"{}", "[]", "{\"installId\": \"XYZ\"}", "not json"}) {
        auto res = s.client().Post(kInstallsPath, bad, "application/json");
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, 400) << bad;
    }

    const std::int64_t now = s.clock.load();
    EXPECT_EQ(submit(s, kInstall, secret, 50, now), 200);
    EXPECT_EQ(submit(s, kInstall, std::string(64, '0'), 60, now), 401);  // a wrong secret
    EXPECT_EQ(submit(s, kOther, secret, 60, now), 401);                  // another's secret
    // The body signed is the body sent: a changed score breaks the signature.
    std::string body = json{
        {"installId", kInstall},
        {"leaderboard", "tipbox_iq"},
        {"score", 50},
        {"at", now}}.dump();
    std::string forged = body;
    // The JSON library writes keys in alphabetical order, so "at" and the install id come before
    // the score. Neither contains "50" with these values, so the first match is the score; another
    // clock value or id could break that.
    forged.replace(forged.find("50"), 2, "99");
    auto res = s.client().Post(kScoresPath, {{kSignatureHeader, hmacSha256Hex(secret, body)}},
                               forged, "application/json");
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 401);
    // The refused tries with 60 and 99 would have raised the best score, so 50 shows that they
    // left no trace.
    EXPECT_EQ(s.store().scoreOf("tipbox_iq", kInstall)->score, 50);
}

TEST(ServerScores, ImpossibleScoresAreRefused) {
    RunningServer s;
    const std::int64_t now = s.clock.load();
    // Started two days ago (by the player's word, within what the server allows).
    std::string secret = registerInstall(s, kInstall, now - 2 * kSecondsPerDay);
    ASSERT_FALSE(secret.empty());
    // The bound comes from the same rule functions the server's code provides, so the cases follow
    // it when the rules change.
    const std::int64_t most = mostIQAfter(daysPlayed(now - 2 * kSecondsPerDay, now));
    struct Case {
        const char* name;
        std::int64_t score, at;
        int status;
    };
    // Each limit is tried on both sides: one below the start and the start itself, the bound and
    // one above it. For the time, an hour ahead is refused and a minute ahead is taken. The final
    // 20 is below the best by then, yet it is still answered with 200.
    for (const Case& c :
         {Case{"below the start", kStartIQ - 1, now, 422}, Case{"the start", kStartIQ, now, 200},
          Case{"the most two days allow", most, now, 200}, Case{"one more", most + 1, now, 422},
          Case{"from the future", 20, now + 3600, 422},
          Case{"a clock a little ahead", 20, now + 60, 200}}) {
        EXPECT_EQ(submit(s, kInstall, secret, c.score, c.at), c.status) << c.name;
    }
    // A claimed start before the game existed is taken as its release: no years of IQ.
    std::string other = registerInstall(s, kOther, 1);
    // The claimed start is one second into 1970. The score would fit the decades since then, so a
    // refusal means that the server counted from a later day.
    EXPECT_EQ(submit(s, kOther, other, mostIQAfter(daysPlayed(1, now)), now), 422);
}

TEST(ServerScores, NewInstallsAreLimitedPerMinute) {
    ServerOptions options;
    options.maxRegistrationsPerMinute = 2;
    RunningServer s(options);
    EXPECT_FALSE(registerInstall(s, std::string(32, 'a')).empty());
    EXPECT_FALSE(registerInstall(s, std::string(32, 'b')).empty());
    EXPECT_TRUE(registerInstall(s, std::string(32, 'c')).empty());
    // The refused install left nothing behind, so the same id can register below once the minute
    // has passed.
    EXPECT_FALSE(s.store().installSince(std::string(32, 'c')));
    s.clock += 61;
    EXPECT_FALSE(registerInstall(s, std::string(32, 'c')).empty());
}

TEST(ServerScores, SubmissionsPerInstallAreLimited) {
    ServerOptions options;
    options.maxScoresPerHour = 3;
    RunningServer s(options);
    std::string secret = registerInstall(s, kInstall);
    std::string other = registerInstall(s, kOther);
    const std::int64_t now = s.clock.load();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(submit(s, kInstall, secret, 20 + i, now), 200);
    EXPECT_EQ(submit(s, kInstall, secret, 30, now), 429);
    EXPECT_EQ(submit(s, kOther, other, 30, now), 200);  // the limit is the install's own
    // One second more than the hour the limit covers.
    s.clock += 3601;
    EXPECT_EQ(submit(s, kInstall, secret, 30, s.clock.load()), 200);
}

TEST(ServerScores, TheLeaderboardShowsTheTopAndThePlayersOwnPlace) {
    RunningServer s;
    const std::int64_t now = s.clock.load();
    std::vector<std::pair<std::string, std::int64_t>> players;
    // Gives the five installs 100, 90, 80, 70 and 60.
    for (int i = 0; i < 5; ++i) {
        std::string id(32, static_cast<char>('a' + i));
        std::string secret = registerInstall(s, id);
        ASSERT_FALSE(secret.empty());
        ASSERT_EQ(submit(s, id, secret, 100 - 10 * i, now), 200);
        players.emplace_back(id, 100 - 10 * i);
    }
    // A lower score later keeps the best; a tie shares the place.
    std::string secret = registerInstall(s, kInstall);
    ASSERT_EQ(submit(s, kInstall, secret, 80, now), 200);
    // Accepted with 200 although it is lower: a worse result is no error, it just does not replace
    // the best.
    ASSERT_EQ(submit(s, kInstall, secret, 15, now), 200);
    EXPECT_EQ(s.store().scoreOf("tipbox_iq", kInstall)->score, 80);

    json board = leaderboard(s, "board=tipbox_iq&top=3&install=" + std::string(kInstall));
    ASSERT_TRUE(board.is_object());
    ASSERT_EQ(board["top"].size(), 3u);
    EXPECT_EQ(board["top"][0]["score"], 100);
    EXPECT_EQ(board["top"][0]["rank"], 1);
    // A rank is one more than the number of higher scores. Two players are above 80, so both
    // players with 80 are third.
    EXPECT_EQ(board["top"][2]["rank"], 3);  // 80 twice: both third
    EXPECT_EQ(board["you"]["score"], 80);
    EXPECT_EQ(board["you"]["rank"], 3);
    EXPECT_EQ(board["you"]["you"], true);
    EXPECT_EQ(board.dump().find(kInstall), std::string::npos);  // ids are not shown
    // A player without a score gets null in "you", while the rest of the board is still answered.
    EXPECT_TRUE(leaderboard(s, "board=tipbox_iq&install=" + std::string(kOther))["you"].is_null());
    // Refused in turn: an empty board name, one with a space once decoded, and a top of 0, of 1000
    // and below zero.
    for (const char* bad :
         {"board=", "board=a%20b", "board=x&top=0", "board=x&top=1000", "board=x&top=-1"})
        EXPECT_TRUE(leaderboard(s, bad).is_null()) << bad;
}

TEST(ServerAnalytics, ABatchIsStoredOnceUnderItsKey) {
    RunningServer s;
    auto post = [&](const std::string& key, const std::string& body,
                    const std::string& install = kInstall) {
        httplib::Headers h{{kBatchKeyHeader, key}, {kInstallHeader, install}};
        return s.client().Post(kAnalyticsPath, h, body, "application/x-ndjson");
    };
    // Holds two events. The blank line between them is skipped, and the second ends with a
    // carriage return as well, which must not spoil its JSON.
    const std::string lines =
        "{\"time\":\"2026-12-23T04:26:40.000Z\",\"kind\":\"design\",\"name\":\"login\"}\n"
        "\n{\"kind\":\"ad\",\"action\":\"Request\"}\r\n";
    auto first = post("batch-0001-abcdefgh", lines);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->status, 200);
    EXPECT_EQ(json::parse(first->body)["accepted"], 2);
    // The same key is answered with 200 again, so a game that lost the first answer can stop
    // retrying, and the count stays at two.
    auto again = post("batch-0001-abcdefgh", lines);  // a retry after a lost answer
    ASSERT_TRUE(again);
    EXPECT_EQ(again->status, 200);
    EXPECT_EQ(json::parse(again->body)["duplicate"], true);
    EXPECT_EQ(s.store().analyticsEventCount(), 2);

    struct Case {
        const char* name;
        std::string key, body, install;
    };
    // The cases with a usable key each bring a new one; reusing the first would get the duplicate
    // answer and hide the refusal.
    for (const Case& c :
         {Case{"no key", "", lines, kInstall}, Case{"short key", "abc", lines, kInstall},
          Case{"no install", "batch-0002-abcdefgh", lines, ""},
          Case{"not JSON", "batch-0003-abcdefgh", "login\n", kInstall},
          Case{"an array line", "batch-0004-abcdefgh", "[1,2]\n", kInstall},
          Case{"empty", "batch-0005-abcdefgh", "\n\n", kInstall},
          Case{"too many lines", "batch-0006-abcdefgh",
               [] {
                   std::string many;
                   // Counting up to and including the limit makes one line too many.
                   for (std::size_t i = 0; i <= kMaxBatchLines; ++i) many += "{}\n";
                   return many;
               }(),
               kInstall}}) {
        auto res = post(c.key, c.body, c.install);
        ASSERT_TRUE(res) << c.name;
        EXPECT_EQ(res->status, 400) << c.name;
    }
    EXPECT_EQ(s.store().analyticsEventCount(), 2);  // a refused batch stores nothing
}

}  // namespace
}  // namespace tb::server

namespace tb::server {
namespace {

TEST(ServerAddresses, TheGameRefusesAServerThatIsNoAddress) {
    TempDir dir("tipbox-flag");
    for (const char* bad : {"ftp://127.0.0.1/", "127.0.0.1:8080", "http://h/?x=1"}) {
        // Runs the real program without a window for one frame. Exit code 2 with the flag's name
        // in the error output shows that the address was turned down, not that the game failed
        // later.
        TipboxRun r = runTipbox(
            dir, {"--headless", "--data-dir", dir.file("data"), "--frames", "1", "--server", bad});
        EXPECT_EQ(r.exitCode, 2) << bad;
        EXPECT_NE(r.err.find("--server"), std::string::npos) << bad << ": " << r.err;
    }
    // No server is started for this run: a well-formed address is enough for the game to start and
    // end normally.
    TipboxRun ok = runTipbox(dir, {"--headless", "--data-dir", dir.file("data"), "--frames", "1",
                                   "--server", "http://127.0.0.1:9/"});
    EXPECT_EQ(ok.exitCode, 0) << ok.err;
}

}  // namespace
}  // namespace tb::server
