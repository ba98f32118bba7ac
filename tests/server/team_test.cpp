// The team's page on loopback: login with the Argon2id password, the session cookie, CSRF on
// every form, escaped output, the level check, the attempt limit and the session's end.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "server/content.h"
#include "server/crypto.h"
#include "tests/server/server_fixture.h"
#include "tests/support/paths.h"
#include "tests/support/temp_dir.h"
#include "tools/generator.h"
#include "tools/level_text.h"
#include "tools/solver.h"

namespace tb::server {
namespace {

// Team's constructor stores the hash of this text, so a login a test expects to succeed has to
// post exactly these characters.
constexpr const char* kPassword = "correct horse battery";

// Finds the first field with this exact markup and cuts out the 64 characters after it. Without
// the field the result is empty, which is how AttemptsAreLimitedAndSessionsEnd knows that it got
// no form of a live session. A shorter value comes back short, since substr stops at the end, so a
// test that needs a whole token checks the size itself.
std::string csrfOf(const std::string& html) {
    std::string mark = "name=\"csrf\" value=\"";
    std::size_t at = html.find(mark);
    return at == std::string::npos ? std::string() : html.substr(at + mark.size(), 64);
}

// A running server with a password already set, and the requests a team member's browser would
// send to it. Tests that need the state before any password use RunningServer directly.
struct Team {
    explicit Team(ServerOptions options = {}) : s(options) {
        // The member s is built before this body runs, so its store is there to take the hash. The
        // password goes straight into the store, as no request sets it.
        s.store().setAdminPasswordHash(hashPassword(kPassword));
    }
    // Returns the whole answer, so a caller can check the status (303, 403 or 429) or take the
    // session's token from it with tokenOf. Each call counts against the login allowance, the
    // successful ones too.
    httplib::Result login(const std::string& password, const std::string& name = "") {
        return s.client().Post("/team/login",
                               httplib::Params{{"password", password}, {"name", name}});
    }
    // A logged-in session's token and CSRF token.
    std::pair<std::string, std::string> session(const std::string& name = "Ana") {
        // Takes two requests: the login gives only the cookie, and the CSRF token has to be read
        // from the page that cookie opens. If the page does not come back, the second value is
        // empty and every form posted with it is refused.
        std::string token = tokenOf(login(kPassword, name));
        auto page = s.client().Get(kTeamPath, with(token));
        return {token, page ? csrfOf(page->body) : std::string()};
    }
    // The unrelated theme cookie stands first on purpose: the server has to pick its own cookie
    // out of several, not take the whole header or the first entry.
    httplib::Headers with(const std::string& token) const {
        return {{"Cookie", "theme=dark; " + std::string(kSessionCookie) + "=" + token}};
    }
    // The CSRF token is not added here, so a test can leave it out or send a wrong one.
    httplib::Result form(const std::string& path, const std::string& token,
                         httplib::Params params) {
        return s.client().Post(path.c_str(), with(token), params);
    }
    // Tests reach through it to the store, to see what was really saved, and to the clock, which
    // they move by whole seconds instead of waiting.
    RunningServer s;
};

TEST(TeamPage, IsClosedUntilAPasswordIsSet) {
    RunningServer s;
    auto res = s.client().Get(kTeamPath);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 503);
    // The empty password is the one worth trying: with no hash stored, nothing must not be taken
    // to match nothing.
    auto login = s.client().Post("/team/login", httplib::Params{{"password", ""}});
    ASSERT_TRUE(login);
    EXPECT_TRUE(tokenOf(login).empty());
}

TEST(TeamPage, TheRightPasswordOpensASessionAndOnlyItsFormsCount) {
    Team t;
    // The store keeps an Argon2id hash, never the password.
    EXPECT_EQ(t.s.store().adminPasswordHash()->rfind("$argon2id$", 0), 0u);
    // Tried before the right password, so no session exists yet that could explain a cookie in the
    // answer.
    auto wrong = t.login("not the password");
    ASSERT_TRUE(wrong);
    EXPECT_EQ(wrong->status, 403);
    EXPECT_TRUE(tokenOf(wrong).empty());

    auto right = t.login(kPassword);
    ASSERT_TRUE(right);
    // A 303 sends the browser on with a GET, so reloading the page it lands on does not post the
    // password again.
    EXPECT_EQ(right->status, 303);
    const std::string cookie = right->get_header_value("Set-Cookie");
    // HttpOnly keeps the cookie from scripts in the page, and SameSite=Strict keeps the browser
    // from attaching it to requests that another site starts.
    EXPECT_NE(cookie.find("HttpOnly"), std::string::npos);
    EXPECT_NE(cookie.find("SameSite=Strict"), std::string::npos);
    const std::string token = tokenOf(right);
    ASSERT_EQ(token.size(), 64u);
    // The store knows the session by the token's hash only.
    EXPECT_FALSE(t.s.store().session(token, t.s.clock.load()));
    EXPECT_TRUE(t.s.store().session(sha256Hex(token), t.s.clock.load()));

    auto dashboard = t.s.client().Get(kTeamPath, t.with(token));
    ASSERT_TRUE(dashboard);
    EXPECT_EQ(dashboard->status, 200);
    // The page carries the session's CSRF token, so no cache may keep a copy. The frame-ancestors
    // rule below keeps other sites from showing the page in a frame and drawing clicks onto its
    // forms.
    EXPECT_EQ(dashboard->get_header_value("Cache-Control"), "no-store");
    EXPECT_NE(dashboard->get_header_value("Content-Security-Policy").find("frame-ancestors 'none'"),
              std::string::npos);
    const std::string csrf = csrfOf(dashboard->body);
    ASSERT_EQ(csrf.size(), 64u);

    // Cookie and CSRF token vary separately, so that the four refused rows each spoil exactly one
    // of the two and only the whole pair gets through.
    struct Case {
        const char* name;
        std::string token, csrf;
        int status;
    };
    for (const Case& c :
         {Case{"no csrf", token, "", 403}, Case{"another csrf", token, std::string(64, 'a'), 403},
          Case{"no session", "", csrf, 403},
          Case{"another session", std::string(64, 'b'), csrf, 403},
          Case{"both", token, csrf, 200}}) {
        // The value carries the row's name, so the page afterwards shows which row was saved:
        // "<script>both" has to appear as "&lt;script&gt;both".
        auto res = t.form("/team/settings", c.token,
                          {{"csrf", c.csrf},
                           {"document", "remote"},
                           {"key", "version"},
                           {"value", std::string("<script>") + c.name}});
        ASSERT_TRUE(res) << c.name;
        EXPECT_EQ(res->status, c.status) << c.name;
    }
    // Only the last one was saved, and the page shows it escaped.
    auto after = t.s.client().Get(kTeamPath, t.with(token));
    ASSERT_TRUE(after);
    EXPECT_NE(after->body.find("&lt;script&gt;both"), std::string::npos);
    EXPECT_EQ(after->body.find("<script>both"), std::string::npos);

    // Cookie and CSRF token are both right here, so the 400 can only come from the document's
    // name; a fault in either of those would give 403.
    auto bad = t.form("/team/settings", token,
                      {{"csrf", csrf}, {"document", "secrets"}, {"key", "a"}, {"value", "b"}});
    ASSERT_TRUE(bad);
    EXPECT_EQ(bad->status, 400);

    auto out = t.form("/team/logout", token, {{"csrf", csrf}});
    ASSERT_TRUE(out);
    EXPECT_EQ(out->status, 303);
    // Posts the old cookie and the old CSRF token once more. The 403 shows that the session ended
    // on the server, not merely that the browser was told to drop its cookie.
    auto gone =
        t.form("/team/settings", token,
               {{"csrf", csrf}, {"document", "remote"}, {"key", "version"}, {"value", "x"}});
    ASSERT_TRUE(gone);
    EXPECT_EQ(gone->status, 403);
}

TEST(TeamPage, ALevelTextFromThePageIsCheckedFirst) {
    Team t;
    const std::string token = tokenOf(t.login(kPassword));
    const std::string csrf = csrfOf(t.s.client().Get(kTeamPath, t.with(token))->body);
    auto refused = t.form("/team/levels", token, {{"csrf", csrf}, {"text", "1,2,3\n"}});
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 400);
    // A refused text must leave the one in use alone: the server starts with version 1 and is
    // still at 1, and only the accepted text below moves it to 2.
    EXPECT_EQ(t.s.store().currentLevelText()->version, 1);
    auto taken =
        t.form("/team/levels", token,
               {{"csrf", csrf}, {"text", levels::writeLevelText(levels::tutorialLevels())}});
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->status, 200);
    EXPECT_EQ(t.s.store().currentLevelText()->version, 2);
}

TEST(TeamPage, AttemptsAreLimitedAndSessionsEnd) {
    // Counted in seconds from the first login: three attempts at 0 use up the allowance, the
    // fourth gets 429, at 61 a login works again, and at 661 the first session is past its 600.
    ServerOptions options;
    options.maxLoginsPerMinute = 3;
    options.sessionSeconds = 600;
    Team t(options);
    const std::string token = tokenOf(t.login(kPassword));
    ASSERT_FALSE(token.empty());
    EXPECT_EQ(t.login("guess one")->status, 403);
    EXPECT_EQ(t.login("guess two")->status, 403);
    EXPECT_EQ(t.login(kPassword)->status, 429);  // even the right one, for a minute
    // One second more than the minute, so the test does not hang on how the exact boundary is
    // treated.
    t.s.clock += 61;
    EXPECT_EQ(t.login(kPassword)->status, 303);

    t.s.clock += 600;  // the first session's time is up
    auto page = t.s.client().Get(kTeamPath, t.with(token));
    ASSERT_TRUE(page);
    // The login form has no CSRF field, so an empty token together with the password field below
    // means that the old cookie no longer opens the dashboard.
    EXPECT_EQ(csrfOf(page->body), "");
    EXPECT_NE(page->body.find("type=\"password\""), std::string::npos);

    // A new password ends every session.
    t.s.clock += 61;
    // This session has just begun and has its 600 seconds ahead of it, so when the lookup at the
    // end finds nothing, the cause is the new password and not the time.
    const std::string fresh = tokenOf(t.login(kPassword));
    ASSERT_FALSE(fresh.empty());
    t.s.store().setAdminPasswordHash(hashPassword("another long password"));
    EXPECT_FALSE(t.s.store().session(sha256Hex(fresh), t.s.clock.load()));
}

// Reads the settings over HTTP without a cookie, as a game would, not from the store. The dump()
// form keeps text and other types apart: the text 0.2 comes back with its quotes, the number would
// not. "(none)" is no valid JSON, so it cannot be mistaken for a served value.
std::string remoteValue(RunningServer& s, const std::string& key) {
    auto doc = nlohmann::json::parse(s.client().Get(kRemoteSettingsPath)->body);
    return doc.contains(key) ? doc[key].dump() : std::string("(none)");
}

TEST(TeamPage, SettingsAreCheckedAgainstTheGamesKeysAndTypes) {
    Team t;
    auto [token, csrf] = t.session();
    // The rows run in order on one server and build on each other: a refused row expects the value
    // that an earlier accepted row left. So showAd2 becomes true in the first row and is still
    // true after "yes" is refused in the second. Moving or removing a row can change what later
    // ones must expect.
    struct Case {
        const char* document;
        const char* key;
        const char* value;
        int status;
        const char* served;  // the key's value in the served document afterwards
    };
    for (const Case& c : {
             // Each document has its own keys: adsRate is refused in remote and taken in
             // analytics, and version the other way round. The address starting with two slashes
             // is there because a browser reads it as another host, though it begins with a slash
             // like the accepted path does.
             Case{"remote", "showAd2", "true", 200, "true"},
             Case{"remote", "showAd2", "yes", 400, "true"},
             Case{"remote", "showAd3", "1", 400, "false"},
             Case{"remote", "version", "0.2", 200, "\"0.2\""},  // text, not a number
             Case{"remote", "ad1Title", "Roll \"on\" <now>", 200, "\"Roll \\\"on\\\" <now>\""},
             Case{"remote", "ad1Title", "two\nlines", 400, "\"Roll \\\"on\\\" <now>\""},
             Case{"remote", "ad2VideoURL", "/tipbox/videos/x.mp4", 200, nullptr},
             Case{"remote", "ad2VideoURL", "javascript:alert(1)", 400, nullptr},
             Case{"remote", "ad2VideoURL", "//elsewhere.example/v.mp4", 400, nullptr},
             Case{"remote", "showAd9", "true", 400, "(none)"},
             Case{"remote", "adsRate", "45", 400, "(none)"},
             Case{"analytics", "adsRate", "45", 200, nullptr},
             Case{"analytics", "adsRate", "-5", 400, nullptr},
             Case{"analytics", "adsRate", "fast", 400, nullptr},
             Case{"analytics", "version", "1", 400, nullptr},
         }) {
        auto res =
            t.form("/team/settings", token,
                   {{"csrf", csrf}, {"document", c.document}, {"key", c.key}, {"value", c.value}});
        ASSERT_TRUE(res) << c.key << "=" << c.value;
        EXPECT_EQ(res->status, c.status) << c.key << "=" << c.value;
        // A null leaves the comparison out. The analytics rows need that, because remoteValue
        // reads only the remote document.
        if (c.served) {
            EXPECT_EQ(remoteValue(t.s, c.key), c.served) << c.key << "=" << c.value;
        }
    }
    // Also shows that the refused "-5" and "fast", which came after 45, left the value alone.
    auto config = nlohmann::json::parse(t.s.client().Get(kAnalyticsConfigPath)->body);
    EXPECT_EQ(config["adsRate"], "45");  // text, as the shipped default is
}

TEST(TeamPage, EveryChangeIsKeptWithWhoAndWhenAndCanBePutBack) {
    Team t;
    // The name holds markup so that the list of changes can be checked for escaping further down.
    auto [token, csrf] = t.session("Ana <b>");
    // The init captures copy token and csrf because they are structured bindings, which a C++17
    // lambda cannot capture by itself.
    auto set = [&, token = token, csrf = csrf](const char* key, const char* value) {
        return t.form("/team/settings", token,
                      {{"csrf", csrf}, {"document", "remote"}, {"key", key}, {"value", value}});
    };
    ASSERT_EQ(set("showUpdate", "true")->status, 200);
    // Puts a minute between the two changes, so their times in the history differ and can be told
    // apart.
    t.s.clock += 60;
    ASSERT_EQ(set("version", "0.3.0")->status, 200);
    std::vector<SettingsVersion> history = t.s.store().settingsHistory(kRemoteDocument, 10);
    // The state before the first change, then the two changes, newest first.
    ASSERT_EQ(history.size(), 3u);
    // The numbers count up from the oldest: 1 is the state before any change, 2 the showUpdate
    // change, 3 the version change. With the newest first, index 0 holds 3 and index 2 holds 1,
    // the number the restore form sends below.
    EXPECT_EQ(history[0].version, 3);
    EXPECT_EQ(history[0].who, "Ana <b>");
    EXPECT_EQ(history[0].at, t.s.clock.load());
    EXPECT_EQ(history[1].at, t.s.clock.load() - 60);
    EXPECT_EQ(history[2].who, "(before the first change)");

    // The store holds the name as it was typed, and the escaping happens when the page is written.
    // Escaping in both places would show the reader "&lt;" as text.
    auto page = t.s.client().Get(kTeamPath, t.with(token));
    EXPECT_NE(page->body.find("Ana &lt;b&gt;"), std::string::npos);
    EXPECT_EQ(page->body.find("Ana <b>"), std::string::npos);

    // Back to the shipped state in one form: both changes are undone, as a new version.
    auto back = t.form("/team/settings/restore", token,
                       {{"csrf", csrf}, {"document", "remote"}, {"version", "1"}});
    ASSERT_TRUE(back);
    EXPECT_EQ(back->status, 200);
    EXPECT_EQ(remoteValue(t.s, "showUpdate"), "false");
    EXPECT_EQ(remoteValue(t.s, "version"), "\"0.1.0\"");
    history = t.s.store().settingsHistory(kRemoteDocument, 10);
    // A restore adds a version and removes none, so three become four and the undone changes can
    // themselves be put back.
    ASSERT_EQ(history.size(), 4u);
    EXPECT_EQ(history[0].who, "Ana <b> (back to version 1)");

    // Each row has one fault. The row without a CSRF token names version 2, which exists, so only
    // the missing token can refuse it. "1 OR 1" begins with a version that exists, so a parser
    // that stops at the first character that is no digit would wrongly accept it as 1.
    struct Case {
        const char* name;
        httplib::Params params;
        int status;
    };
    for (const Case& c : {
             Case{"no csrf", {{"document", "remote"}, {"version", "2"}}, 403},
             Case{"no such version",
                  {{"csrf", csrf}, {"document", "remote"}, {"version", "99"}},
                  400},
             Case{"not a number",
                  {{"csrf", csrf}, {"document", "remote"}, {"version", "1 OR 1"}},
                  400},
             Case{"no such document", {{"csrf", csrf}, {"document", "x"}, {"version", "1"}}, 400},
         }) {
        auto res = t.form("/team/settings/restore", token, c.params);
        ASSERT_TRUE(res) << c.name;
        EXPECT_EQ(res->status, c.status) << c.name;
    }
    // Still the four versions from before the table: a refused restore must not leave an entry in
    // the history either.
    EXPECT_EQ(t.s.store().settingsHistory(kRemoteDocument, 10).size(), 4u);
}

TEST(TeamPage, APublishedLevelTextShowsItsBestMovesAndARefusalItsFirstBadLine) {
    Team t;
    auto [token, csrf] = t.session();
    std::vector<levels::Board> tutorial = levels::tutorialLevels();
    auto taken =
        t.form("/team/levels", token, {{"csrf", csrf}, {"text", levels::writeLevelText(tutorial)}});
    ASSERT_TRUE(taken);
    ASSERT_EQ(taken->status, 200);
    // The expected rows are worked out with the solver rather than written down, so the test keeps
    // holding when the tutorial levels change. The first level, at index 0, has to appear as level
    // 1.
    for (std::size_t i = 0; i < tutorial.size(); ++i) {
        const int best = levels::analyse(tutorial[i]).solution.length;
        ASSERT_GT(best, 0);
        EXPECT_NE(taken->body.find("<tr><td>" + std::to_string(i + 1) + "</td><td>" +
                                   std::to_string(best) + "</td></tr>"),
                  std::string::npos)
            << "level " << i + 1;
    }
    std::vector<levels::Board> bad = tutorial;
    levels::Board apart;  // every move falls
    // The start and the hole get a tile and nothing is set between them, so the board can be
    // written as a line of text but has no solution.
    apart.tiles[0] = apart.tiles[53] = true;
    apart.start = 0;
    apart.hole = 53;
    bad[2] = bad[4] = apart;
    auto refused =
        t.form("/team/levels", token, {{"csrf", csrf}, {"text", levels::writeLevelText(bad)}});
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 400);
    EXPECT_NE(refused->body.find("Refused: line 3: "), std::string::npos) << refused->body;
    // Version 2 is the tutorial text published above; the refused text did not take its place.
    EXPECT_EQ(t.s.store().currentLevelText()->version, 2);
}

TEST(TeamPage, AnUploadedVideoMustBeOneFFmpegCanRead) {
    if (!std::filesystem::exists("/usr/bin/ffprobe"))
        GTEST_SKIP() << "no ffprobe (apt-get install ffmpeg)";
    Team t;
    auto [token, csrf] = t.session();
    const std::string real =
        tb::readWholeFile(testpaths::sourceDir() + "/content/Resources/HouseAdTest.mp4");
    // The first 300 bytes still open like a real video, so a check of the opening bytes alone
    // would let them through; the file has to be read as a video to be refused.
    std::string cut = real.substr(0, 300);
    struct Case {
        const char* name;
        std::string bytes;
        std::string filename;
        int status;
    };
    // The real video is sent twice, the second time under a name with parent folders and shell
    // characters. That upload is accepted, because the name is not used for the stored file.
    for (const Case& c : {
             Case{"a real video", real, "promo.mp4", 200},
             Case{"text called mp4", "not a video at all", "fake.mp4", 400},
             Case{"a cut-off video", cut, "cut.mp4", 400},
             Case{"a path as its name", real, "../../etc/passwd; rm -rf x", 200},
             Case{"nothing", "", "empty.mp4", 400},
         }) {
        // The CSRF token travels as a part of its own, ahead of the video, since a multipart body
        // has no ordinary form fields.
        httplib::MultipartFormDataItems items = {{"csrf", csrf, "", ""},
                                                 {"video", c.bytes, c.filename, "video/mp4"}};
        auto res = t.s.client().Post("/team/videos", t.with(token), items);
        ASSERT_TRUE(res) << c.name;
        EXPECT_EQ(res->status, c.status) << c.name << ": " << res->body;
    }
    // The server named the file itself, by its hash; nothing else was left in the folder.
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(t.s.dataDir() + "/videos"))
        names.push_back(e.path().filename().string());
    // Five uploads leave one file: the two accepted ones have the same bytes and so the same hash,
    // and the three refused ones must leave nothing behind. Comparing the whole list also catches
    // a forgotten temporary file.
    EXPECT_EQ(names, std::vector<std::string>{sha256Hex(real) + ".mp4"});

    // Without a session even the upload's own size is refused before the body is read.
    httplib::MultipartFormDataItems items = {{"csrf", csrf, "", ""},
                                             {"video", std::string(300 * 1024, 'v'), "v.mp4", ""}};
    // No cookie is sent, and the body holds 300 * 1024 = 307,200 bytes of filler. The 413 shows
    // that the size was refused, before the content or the CSRF token could matter.
    auto stranger = t.s.client().Post("/team/videos", items);
    ASSERT_TRUE(stranger);
    EXPECT_EQ(stranger->status, 413);
}

// 10:00 UTC on the day `back` days before `today` (Unix seconds), as the game's lines stamp it.
std::string tenInTheMorning(std::int64_t today, int back) {
    // Goes back in whole days of 86,400 seconds and then keeps only the date, as the hour in the
    // format is fixed. With a clock at 23:50 on 5 March and back = 1, the result is 10:00 on 4
    // March. gmtime_r keeps the machine's time zone out of it.
    std::time_t at = static_cast<std::time_t>(today - back * 86400);
    std::tm tm{};
    gmtime_r(&at, &tm);
    char buf[48];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT10:00:00.000Z", &tm);
    return std::string(buf);
}

TEST(TeamPage, ThePlotsFiguresComeFromTheStoredAnalytics) {
    Team t;
    auto [token, csrf] = t.session();
    const std::int64_t today = t.s.clock.load();
    auto day = [&](int back) { return tenInTheMorning(today, back); };
    // Sends one batch for one install. An ASSERT in here leaves only this lambda, so the test
    // itself runs on after a failed batch and its figures then fail as well.
    auto send = [&](const std::string& install, const std::string& key, const std::string& body) {
        auto res =
            t.s.client().Post(kAnalyticsPath, {{kInstallHeader, install}, {kBatchKeyHeader, key}},
                              body, "application/x-ndjson");
        ASSERT_TRUE(res);
        ASSERT_EQ(res->status, 200) << res->body;
    };
    // Every line ends with its own newline, so calls can simply be joined with + into a body of
    // one JSON object per line.
    auto level = [&](int back, const char* action, int n, int moves) {
        return "{\"time\":\"" + day(back) + "\",\"kind\":\"level\",\"action\":\"" + action +
               "\",\"level\":" + std::to_string(n) + ",\"moves\":" + std::to_string(moves) + "}\n";
    };
    const std::string a(32, 'a'), b(32, 'b'), c(32, 'c');
    // Install a is active on two days: yesterday it passes level 1 in 3 moves and starts 2, today
    // it passes 2 in 9, starts 3 and sees an ad.
    send(a, "batch-a-0000000001",
         level(1, "start", 1, 0) + level(1, "pass", 1, 3) + level(1, "start", 2, 0) +
             level(0, "pass", 2, 9) + level(0, "start", 3, 0) + "{\"time\":\"" + day(0) +
             "\",\"kind\":\"ad\",\"action\":\"Show\"}\n");
    // Install b plays only today: it passes level 1 in 5 moves and fails level 2 after 4, so level
    // 2 is as far as it gets.
    send(b, "batch-b-0000000001",
         level(0, "start", 1, 0) + level(0, "pass", 1, 5) + level(0, "start", 2, 0) +
             level(0, "fail", 2, 4));
    // Install c passes level 1 in 4 moves and never starts level 2. Its ad request three days ago
    // makes it a player of that day as well.
    send(c, "batch-c-0000000001",
         level(0, "start", 1, 0) + level(0, "pass", 1, 4) + "{\"time\":\"" + day(0) +
             "\",\"kind\":\"ad\",\"action\":\"Show\"}\n" + "{\"time\":\"" + day(3) +
             "\",\"kind\":\"ad\",\"action\":\"Request\"}\n");

    EXPECT_EQ(t.s.client().Get("/team/stats.json")->status, 403);
    auto res = t.s.client().Get("/team/stats.json", t.with(token));
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 200);
    nlohmann::json s = nlohmann::json::parse(res->body);
    // The days run from the oldest to today, so a line from n days back lands at index 29 - n:
    // today at 29, yesterday at 28, three days ago at 26.
    ASSERT_EQ(s["days"].size(), 30u);
    EXPECT_EQ(s["days"].back(), day(0).substr(0, 10));
    // Players are installs, not lines: a sent three lines for today and still counts once beside b
    // and c.
    EXPECT_EQ(s["players"][29], 3);
    EXPECT_EQ(s["players"][28], 1);
    EXPECT_EQ(s["players"][26], 1);
    EXPECT_EQ(s["ads"]["Show"][29], 2);
    EXPECT_EQ(s["ads"]["Request"][26], 1);
    // Everyone reached level 1, two reached 2 and one 3; who stopped where.
    EXPECT_EQ(s["funnel"]["reached"][0], 3);
    EXPECT_EQ(s["funnel"]["reached"][1], 2);
    EXPECT_EQ(s["funnel"]["reached"][2], 1);
    // An install stops at the furthest level it reached, passed or not: c at 1 although it passed
    // it, b at 2 and a at 3. The three counts add up to the three installs.
    EXPECT_EQ(s["funnel"]["stopped"][0], 1);
    EXPECT_EQ(s["funnel"]["stopped"][1], 1);
    EXPECT_EQ(s["funnel"]["stopped"][2], 1);
    EXPECT_EQ(s["moves"]["median"][0], 4);  // of 3, 5 and 4
    // Only a passed level 2. If b's failed 4 were counted too, the median would be 6.5.
    EXPECT_EQ(s["moves"]["median"][1], 9);  // a fail's moves are not a pass's
    // Level 3 was started but not passed, so there is no median, and null keeps that apart from a
    // median of zero.
    EXPECT_TRUE(s["moves"]["median"][2].is_null());
    // Par is the solver's best for the level text in use.
    const std::vector<int> par = parMoves(t.s.store());
    ASSERT_GE(par.size(), 3u);
    EXPECT_EQ(s["moves"]["par"][0], par[0]);
    // The two lists differ in length: moves has an entry for each level of the text in use, while
    // the funnel ends at the furthest level an install reached.
    EXPECT_EQ(s["moves"]["levels"].size(), par.size());
    EXPECT_EQ(s["funnel"]["levels"].size(), 3u);  // up to the furthest level reached

    // Asked for without a cookie and still answered with 200, unlike the figures, which gave 403
    // without one.
    auto script = t.s.client().Get("/team/plots.js");
    ASSERT_TRUE(script);
    EXPECT_EQ(script->status, 200);
    // The charting library came from npm at build time, and the drawing after it.
    EXPECT_NE(script->body.find("uPlot"), std::string::npos);
    EXPECT_NE(script->body.find("data-stats"), std::string::npos);
}

// Lines the plots cannot use are passed over one by one and never fail the page; the rules
// are the store's, on either store.
TEST(TeamPage, ThePlotsFiguresPassOverLinesTheyCannotUse) {
    Team t;
    auto [token, csrf] = t.session();
    const std::int64_t today = t.s.clock.load();
    auto day = [&](int back) { return tenInTheMorning(today, back); };
    // Gives every batch a key of its own, starting with tricky-batch-100001.
    int batches = 0;
    auto send = [&](const std::string& install, const std::vector<std::string>& lines) {
        std::string body;
        for (const std::string& l : lines) body += l + "\n";
        auto res = t.s.client().Post(
            kAnalyticsPath,
            {{kInstallHeader, install},
             {kBatchKeyHeader, "tricky-batch-" + std::to_string(100000 + ++batches)}},
            body, "application/x-ndjson");
        ASSERT_TRUE(res);
        ASSERT_EQ(res->status, 200) << res->body;
    };
    const std::string a(32, 'a'), b(32, 'b'), c(32, 'c'), d(32, 'd'), e(32, 'e');
    const std::string now = "\"time\":\"" + day(0) + "\",";
    // Forty days ago, as the batch's time too: outside every figure.
    t.s.clock = today - 40 * 86400;
    // The line carries no time and so takes the day of its batch, which the moved clock sets. If
    // it counted, level 1 would have three installs and the median of 4, 5 and 99 would be 5.
    send(e, {"{\"kind\":\"level\",\"action\":\"pass\",\"level\":1,\"moves\":99}"});
    // Has to come before the batches below: d's "soon" line falls back on the batch's day and
    // would otherwise land forty days back.
    t.s.clock = today;
    // Three ad lines have no text as action and are gathered under "?". The long action is kept
    // but cut, and the one ending in a NUL is dropped. Of the level lines only level 1 counts:
    // 2.0, the text "3", 100001, 0 and -2 are not taken as levels.
    send(a, {
                "{" + now + "\"kind\":5}",
                "{" + now + "\"kind\":\"ad\",\"action\":7}",
                "{" + now + "\"kind\":\"ad\",\"action\":null}",
                "{" + now + "\"kind\":\"ad\"}",
                "{" + now + "\"kind\":\"ad\",\"action\":\"" + std::string(40, 'x') + "\"}",
                "{" + now + "\"kind\":\"ad\",\"action\":\"Show\\u0000\"}",
                "{" + now + "\"kind\":\"level\",\"action\":\"pass\",\"level\":1,\"moves\":4}",
                "{" + now + "\"kind\":\"level\",\"action\":\"pass\",\"level\":2.0,\"moves\":3}",
                "{" + now + "\"kind\":\"level\",\"action\":\"pass\",\"level\":\"3\",\"moves\":3}",
                "{" + now + "\"kind\":\"level\",\"action\":\"pass\",\"level\":100001}",
                "{" + now + "\"kind\":\"level\",\"action\":\"pass\",\"level\":0}",
                "{" + now + "\"kind\":\"level\",\"action\":\"start\",\"level\":-2}",
            });
    // Only the 5 goes into the median. Counting -1, 1.5 or the text "2" as moves would pull it
    // below 4.5.
    send(b, {
                "{" + now + "\"kind\":\"level\",\"action\":\"pass\",\"level\":1,\"moves\":5}",
                "{" + now + "\"kind\":\"level\",\"action\":\"pass\",\"level\":1,\"moves\":-1}",
                "{" + now + "\"kind\":\"level\",\"action\":\"pass\",\"level\":1,\"moves\":1.5}",
                "{" + now + "\"kind\":\"level\",\"action\":\"pass\",\"level\":1,\"moves\":\"2\"}",
            });
    // A date that is no day of the plots drops the line; a time that is no date takes the
    // batch's day.
    send(c, {"{\"time\":\"2026-13-45T00:00:00Z\",\"kind\":\"ad\",\"action\":\"Show\"}"});
    send(d, {"{\"time\":\"soon\",\"kind\":\"ad\",\"action\":\"Request\"}",
             "{\"time\":\"\\u0000\",\"kind\":\"ad\",\"action\":\"Request\"}"});

    auto res = t.s.client().Get("/team/stats.json", t.with(token));
    ASSERT_TRUE(res);
    ASSERT_EQ(res->status, 200) << res->body;
    nlohmann::json s = nlohmann::json::parse(res->body);
    EXPECT_EQ(s["players"][29], 3) << "a, b and d; c's one line has no day of the plots";
    // Index 0 is the oldest day, 29 days back. What e sent forty days back must not be pushed into
    // it.
    EXPECT_EQ(s["players"][0], 0);
    EXPECT_EQ(s["ads"]["?"][29], 3) << "an action that is no text, or none";
    // The action sent was 40 characters long and is counted under its first 32.
    EXPECT_EQ(s["ads"][std::string(32, 'x')][29], 1);
    EXPECT_EQ(s["ads"]["Request"][29], 1) << "a line holding a NUL is passed over";
    // Two lines could have brought Show in: c's, with its impossible date, and a's, if its action
    // were cut at the NUL instead of the line being dropped.
    EXPECT_FALSE(s["ads"].contains("Show"));
    // Only the two whole levels of 1 count: both installs stopped there.
    EXPECT_EQ(s["funnel"]["levels"], nlohmann::json::array({1}));
    EXPECT_EQ(s["funnel"]["reached"], nlohmann::json::array({2}));
    EXPECT_EQ(s["funnel"]["stopped"], nlohmann::json::array({2}));
    EXPECT_EQ(s["moves"]["median"][0], 4.5);  // of 4 and 5
    EXPECT_TRUE(s["moves"]["median"][1].is_null());
}

// The usual web faults, one row each: what an attacker does and what must hold.
TEST(TeamPage, TheUsualWebFaultsAreClosed) {
    ServerOptions options;
    // Three logins of the five are spent before the limit is tested: the shared session, the
    // "other" session and the one with the planted cookie. A new case that logs in has to fit into
    // what is left.
    options.maxLoginsPerMinute = 5;
    Team t(options);
    auto [token, csrf] = t.session("<script>alert('who')</script>");
    const std::string attack = "<img src=x onerror=alert(1)>";
    auto teamPage = [&, token = token] { return t.s.client().Get(kTeamPath, t.with(token))->body; };
    struct Case {
        const char* name;
        // Returns nothing, so an ASSERT inside a check ends only that check and the remaining rows
        // still run; SCOPED_TRACE puts the row's name on a failure.
        std::function<void()> check;
    };
    const std::vector<Case> cases = {
        {"XSS in a settings value is shown escaped",
         [&, token = token, csrf = csrf] {
             ASSERT_EQ(t.form("/team/settings", token,
                              {{"csrf", csrf},
                               {"document", "remote"},
                               {"key", "ad1Title"},
                               {"value", attack}})
                           ->status,
                       200);
             const std::string page = teamPage();
             EXPECT_EQ(page.find(attack), std::string::npos);
             EXPECT_NE(page.find("&lt;img src=x onerror=alert(1)&gt;"), std::string::npos);
         }},
        {"XSS in a refused setting's key is escaped in the refusal",
         [&, token = token, csrf = csrf] {
             auto res =
                 t.form("/team/settings", token,
                        {{"csrf", csrf}, {"document", "remote"}, {"key", attack}, {"value", "1"}});
             EXPECT_EQ(res->status, 400);
             EXPECT_EQ(res->body.find(attack), std::string::npos);
         }},
        {"XSS in a level line is escaped in the refusal",
         [&, token = token, csrf = csrf] {
             std::string text = levels::writeLevelText(levels::tutorialLevels());
             const std::size_t second = text.find('\n') + 1;
             // Replaces the first field of the second line and leaves the rest. In "1,2\n3,4" the
             // newline is at 3, so second is 4; the next comma is at 5, so one character, the 3,
             // gives way to the script.
             text.replace(second, text.find(',', second) - second, "<script>x</script>");
             auto res = t.form("/team/levels", token, {{"csrf", csrf}, {"text", text}});
             EXPECT_EQ(res->status, 400);
             EXPECT_EQ(res->body.find("<script>x"), std::string::npos) << res->body;
             EXPECT_NE(res->body.find("line 2"), std::string::npos) << res->body;
         }},
        {"XSS in the member's name is escaped where changes are listed",
         [&] {
             const std::string page = teamPage();
             EXPECT_EQ(page.find("<script>alert("), std::string::npos);
             EXPECT_NE(page.find("&lt;script&gt;alert(&#39;who&#39;)"), std::string::npos);
         }},
        {"no script runs inline: the policy allows only the server's own",
         [&, token = token] {
             auto res = t.s.client().Get(kTeamPath, t.with(token));
             const std::string csp = res->get_header_value("Content-Security-Policy");
             const std::size_t at = csp.find("script-src ");
             ASSERT_NE(at, std::string::npos);
             // Compares the whole directive, so an added host or 'unsafe-inline' fails the test.
             // If the directive is the last one, find gives npos and substr simply runs to the
             // end.
             EXPECT_EQ(csp.substr(at, csp.find(';', at) - at), "script-src 'self'");
             EXPECT_EQ(res->body.find("<script>"), std::string::npos);  // only <script src>
         }},
        {"CSRF: a form from elsewhere without the token changes nothing",
         [&, token = token] {
             const int before =
                 static_cast<int>(t.s.store().settingsHistory(kRemoteDocument, 99).size());
             // One set of fields serves all five paths, and the cookie is a live one, so the
             // missing CSRF token is what each 403 is about. Logout is among them: were it to
             // work, the session would be gone for the cases that follow.
             for (const char* path : {"/team/settings", "/team/settings/restore", "/team/levels",
                                      "/team/videos", "/team/logout"}) {
                 auto res = t.form(path, token,
                                   {{"document", "remote"},
                                    {"key", "showMore"},
                                    {"value", "false"},
                                    {"version", "1"},
                                    {"text", "x"}});
                 EXPECT_EQ(res->status, 403) << path;
             }
             EXPECT_EQ(static_cast<int>(t.s.store().settingsHistory(kRemoteDocument, 99).size()),
                       before);
         }},
        {"CSRF: another session's token does not count",
         [&, token = token] {
             // The second session is as real as the first, so this fails if the server only checks
             // that a CSRF token exists and not whose it is.
             auto [otherToken, otherCsrf] = t.session("other");
             auto res = t.form("/team/settings", token,
                               {{"csrf", otherCsrf},
                                {"document", "remote"},
                                {"key", "showMore"},
                                {"value", "false"}});
             EXPECT_EQ(res->status, 403);
         }},
        {"session fixation: a cookie planted before the login never becomes a session",
         [&] {
             // As long as a real token, so its length alone does not give it away. The login must
             // hand out a fresh token, and the planted value must open nothing even after the
             // right password was posted along with it.
             const std::string planted(64, 'f');
             auto res = t.s.client().Post("/team/login", t.with(planted),
                                          httplib::Params{{"password", kPassword}});
             ASSERT_EQ(res->status, 303);
             EXPECT_NE(tokenOf(res), planted);
             EXPECT_FALSE(t.s.store().session(sha256Hex(planted), t.s.clock.load()));
             EXPECT_EQ(t.s.client().Get("/team/stats.json", t.with(planted))->status, 403);
         }},
        {"the figures need a session",
         [&] { EXPECT_EQ(t.s.client().Get("/team/stats.json")->status, 403); }},
        {"login rate limit: guessing stops for everyone after the allowance",
         [&] {
             // With three of the five attempts spent, two of the eight guesses get 403 and six get
             // 429. The bound of 3 is looser, so a login more or less in the cases above does not
             // break it.
             int limited = 0;
             for (int i = 0; i < 8; ++i)
                 limited += t.login("guess " + std::to_string(i))->status == 429;
             EXPECT_GE(limited, 3);
             EXPECT_EQ(t.login(kPassword)->status, 429);
             t.s.clock += 61;
             EXPECT_EQ(t.login(kPassword)->status, 303);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.check();
    }
}

TEST(TeamPage, AChangeOnThePageIsServedAtOnceThoughTheDocumentIsKeptAMinute) {
    ServerOptions options;
    options.documentCacheMs = 60000;
    Team t(options);
    auto [token, csrf] = t.session();
    // This read matters beyond its value: it makes the server keep a copy of the document. Without
    // it the change made directly in the store would be served at once and the next check would
    // fail.
    EXPECT_EQ(remoteValue(t.s, "showUpdate"), "false");
    // A change behind the process's back (another process on the store) waits for the time...
    t.s.store().putSetting(kRemoteDocument, {"version", "\"9.9.9\""});
    EXPECT_EQ(remoteValue(t.s, "version"), "\"0.1.0\"");
    // ... one made on this process's page is served at once.
    ASSERT_EQ(
        t.form("/team/settings", token,
               {{"csrf", csrf}, {"document", "remote"}, {"key", "showUpdate"}, {"value", "true"}})
            ->status,
        200);
    EXPECT_EQ(remoteValue(t.s, "showUpdate"), "true");
    // Saving on the page renews the whole document and not just the changed key, so the change
    // that was waiting behind the kept copy arrives along with it. The clock is not moved in this
    // test, so the minute cannot have run out.
    EXPECT_EQ(remoteValue(t.s, "version"), "\"9.9.9\"");
}

}  // namespace
}  // namespace tb::server
