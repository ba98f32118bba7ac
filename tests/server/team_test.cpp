// The team's page on loopback: login with the Argon2id password, the session cookie, CSRF on
// every form, escaped output, the level check, the attempt limit and the session's end.
#include <gtest/gtest.h>

#include <string>

#include "server/content.h"
#include "server/crypto.h"
#include "tests/server/server_fixture.h"
#include "tools/generator.h"
#include "tools/level_text.h"

namespace tb::server {
namespace {

constexpr const char* kPassword = "correct horse battery";

// The session token from a login answer's Set-Cookie, or empty.
std::string tokenOf(const httplib::Result& res) {
    if (!res) return {};
    std::string set = res->get_header_value("Set-Cookie");
    std::string head = std::string(kSessionCookie) + "=";
    if (set.rfind(head, 0) != 0) return {};
    return set.substr(head.size(), set.find(';') - head.size());
}

std::string csrfOf(const std::string& html) {
    std::string mark = "name=\"csrf\" value=\"";
    std::size_t at = html.find(mark);
    return at == std::string::npos ? std::string() : html.substr(at + mark.size(), 64);
}

struct Team {
    explicit Team(ServerOptions options = {}) : s(options) {
        s.store().setAdminPasswordHash(hashPassword(kPassword));
    }
    httplib::Result login(const std::string& password) {
        return s.client().Post("/team/login", httplib::Params{{"password", password}});
    }
    httplib::Headers with(const std::string& token) const {
        return {{"Cookie", "theme=dark; " + std::string(kSessionCookie) + "=" + token}};
    }
    httplib::Result form(const std::string& path, const std::string& token,
                         httplib::Params params) {
        return s.client().Post(path.c_str(), with(token), params);
    }
    RunningServer s;
};

TEST(TeamPage, IsClosedUntilAPasswordIsSet) {
    RunningServer s;
    auto res = s.client().Get(kTeamPath);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 503);
    auto login = s.client().Post("/team/login", httplib::Params{{"password", ""}});
    ASSERT_TRUE(login);
    EXPECT_TRUE(tokenOf(login).empty());
}

TEST(TeamPage, TheRightPasswordOpensASessionAndOnlyItsFormsCount) {
    Team t;
    // The store keeps an Argon2id hash, never the password.
    EXPECT_EQ(t.s.store().adminPasswordHash()->rfind("$argon2id$", 0), 0u);
    auto wrong = t.login("not the password");
    ASSERT_TRUE(wrong);
    EXPECT_EQ(wrong->status, 403);
    EXPECT_TRUE(tokenOf(wrong).empty());

    auto right = t.login(kPassword);
    ASSERT_TRUE(right);
    EXPECT_EQ(right->status, 303);
    const std::string cookie = right->get_header_value("Set-Cookie");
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
    EXPECT_EQ(dashboard->get_header_value("Cache-Control"), "no-store");
    EXPECT_NE(dashboard->get_header_value("Content-Security-Policy").find("frame-ancestors 'none'"),
              std::string::npos);
    const std::string csrf = csrfOf(dashboard->body);
    ASSERT_EQ(csrf.size(), 64u);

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

    auto bad = t.form("/team/settings", token,
                      {{"csrf", csrf}, {"document", "secrets"}, {"key", "a"}, {"value", "b"}});
    ASSERT_TRUE(bad);
    EXPECT_EQ(bad->status, 400);

    auto out = t.form("/team/logout", token, {{"csrf", csrf}});
    ASSERT_TRUE(out);
    EXPECT_EQ(out->status, 303);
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
    EXPECT_EQ(t.s.store().currentLevelText()->version, 1);
    auto taken =
        t.form("/team/levels", token,
               {{"csrf", csrf}, {"text", levels::writeLevelText(levels::tutorialLevels())}});
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->status, 200);
    EXPECT_EQ(t.s.store().currentLevelText()->version, 2);
}

TEST(TeamPage, AttemptsAreLimitedAndSessionsEnd) {
    ServerOptions options;
    options.maxLoginsPerMinute = 3;
    options.sessionSeconds = 600;
    Team t(options);
    const std::string token = tokenOf(t.login(kPassword));
    ASSERT_FALSE(token.empty());
    EXPECT_EQ(t.login("guess one")->status, 403);
    EXPECT_EQ(t.login("guess two")->status, 403);
    EXPECT_EQ(t.login(kPassword)->status, 429);  // even the right one, for a minute
    t.s.clock += 61;
    EXPECT_EQ(t.login(kPassword)->status, 303);

    t.s.clock += 600;  // the first session's time is up
    auto page = t.s.client().Get(kTeamPath, t.with(token));
    ASSERT_TRUE(page);
    EXPECT_EQ(csrfOf(page->body), "");
    EXPECT_NE(page->body.find("type=\"password\""), std::string::npos);

    // A new password ends every session.
    t.s.clock += 61;
    const std::string fresh = tokenOf(t.login(kPassword));
    ASSERT_FALSE(fresh.empty());
    t.s.store().setAdminPasswordHash(hashPassword("another long password"));
    EXPECT_FALSE(t.s.store().session(sha256Hex(fresh), t.s.clock.load()));
}

}  // namespace
}  // namespace tb::server
