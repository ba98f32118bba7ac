// The team's page: a login (Argon2id password hash in the store), a session cookie (the store
// keeps its token's hash), a CSRF token in every form; settings with their history, level
// texts, house-ad videos and the plots of the analytics.
#include <httplib.h>

#include <ctime>
#include <string>

#include "server/content.h"
#include "server/crypto.h"
#include "server/live_server.h"
#include "server/team_stats.h"

namespace tb::server {

namespace {

// Works byte by byte in one pass, so the & of a replacement is never escaped again: <b>&</b>
// becomes &lt;b&gt;&amp;&lt;/b&gt;. Because both kinds of quote are replaced, the result fits
// inside quoted attribute values as well as between tags. Bytes of UTF-8 characters beyond ASCII
// match no case and pass through unchanged.
std::string escape(std::string_view text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out.push_back(c);
        }
    }
    return out;
}

// Walks the header from semicolon to semicolon and returns the first match. For "a=1; b=2" and the
// name b, the second part is " b=2", its leading space goes, and "2" comes back. An absent cookie
// and one with an empty value both give an empty string.
std::string cookie(const httplib::Request& req, std::string_view name) {
    const std::string header = req.get_header_value("Cookie");
    std::size_t at = 0;
    while (at < header.size()) {
        std::size_t end = header.find(';', at);
        if (end == std::string::npos) end = header.size();
        std::string_view part(header.data() + at, end - at);
        while (!part.empty() && part.front() == ' ') part.remove_prefix(1);
        // The size test has to come first: it makes sure that part[name.size()] exists. Asking for
        // the = right after the name keeps a longer cookie name with the same start from matching.
        if (part.size() > name.size() && part.substr(0, name.size()) == name &&
            part[name.size()] == '=')
            return std::string(part.substr(name.size() + 1));
        // For the last part end is the header's size, so this moves past it and ends the loop.
        at = end + 1;
    }
    return {};
}

// The title is escaped here, but the body goes in as it is: callers must escape every piece of
// outside text they put into it.
void page(httplib::Response& res, int status, const std::string& title, const std::string& body) {
    res.status = status;
    res.set_header("Cache-Control", "no-store");
    res.set_header("X-Content-Type-Options", "nosniff");
    res.set_header("Referrer-Policy", "no-referrer");
    // Scripts only from this server (the plots' bundle); nothing inline runs.
    res.set_header("Content-Security-Policy",
                   "default-src 'none'; script-src 'self'; connect-src 'self'; "
                   "style-src 'self' 'unsafe-inline'; img-src 'self' data:; form-action 'self'; "
                   "frame-ancestors 'none'; base-uri 'none'");
    // The style element is inline, so the policy above has to allow 'unsafe-inline' for styles;
    // scripts get no such allowance.
    res.set_content(
        "<!doctype html><html><head><meta charset=\"utf-8\"><title>Tipbox: " + escape(title) +
            "</title><style>body{font-family:sans-serif;max-width:70em;margin:2em "
            "auto}td,th{padding:.2em .6em;text-align:left}textarea{width:100%}"
            ".plot{margin:1em 0}</style></head><body><h1>" +
            escape(title) + "</h1>" + body + "</body></html>",
        "text/html; charset=utf-8");
}

// Status 303 makes the browser fetch the target with GET, so reloading the page after a form does
// not send the form again.
void redirect(httplib::Response& res, const std::string& to) {
    res.status = 303;
    res.set_header("Location", to);
    res.set_header("Cache-Control", "no-store");
}

// Uses gmtime_r with its own tm because gmtime's shared buffer could be overwritten by another
// thread's request. 0 gives "1970-01-01 00:00 UTC", 20 characters, well within the buffer.
std::string when(std::int64_t unixSeconds) {
    std::time_t t = static_cast<std::time_t>(unixSeconds);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M UTC", &tm);
    return buf;
}

const char* typeName(SettingType type) {
    switch (type) {
        case SettingType::Flag:
            return "true or false";
        case SettingType::Text:
            return "text";
        case SettingType::Address:
            return "address";
        case SettingType::Count:
            return "whole number";
    }
    // Reached only by a value outside the four cases; with no default label, a compiler can warn
    // when a new SettingType is left out above.
    return "";
}

// The name a team member gives at the login, as it is kept beside each change.
std::string memberName(std::string name) {
    // The loop reads unsigned char so that UTF-8 bytes, negative where char is signed, pass the
    // 0x20 test. The limit of 40 counts bytes. Spaces are trimmed after the cut, and a name of
    // nothing but spaces or control characters ends up as "team".
    std::string out;
    for (unsigned char c : name)
        if (c >= 0x20 && c != 0x7f && out.size() < 40) out.push_back(static_cast<char>(c));
    while (!out.empty() && out.back() == ' ') out.pop_back();
    while (!out.empty() && out.front() == ' ') out.erase(out.begin());
    return out.empty() ? "team" : out;
}

// A multipart form's field (uploads come that way), else the url-encoded one.
std::string field(const httplib::Request& req, const char* name) {
    // httplib keeps the parts of a multipart form apart from the url-encoded parameters, plain
    // text fields included. The CSRF field of the video form is therefore found only here.
    if (req.has_file(name)) return req.get_file_value(name).content;
    return req.get_param_value(name);
}

// A plain char pointer: it cannot be added to a string literal, so an expression with no other
// std::string in it has to wrap one side first.
const char* const kBack = "<p><a href=\"/team\">Back</a></p>";

}  // namespace

// The plots' script: the charting library and our drawing, bundled at build time.
std::string_view teamPlotsScript();

// Registers the handlers on http_. They capture this, so they may run only while the LiveServer
// lives, and they hold copies of the helper lambdas, which are locals gone when this returns.
// Reading routes that need a login ask sessionOf; each POST except the login asks authorised
// before it touches the store's content.
void LiveServer::teamRoutes() {
    httplib::Server& http = *http_;
    // A prefix test: rfind from position 0 can match only at the start. The Secure attribute
    // depends on it, since a browser does not send a Secure cookie over plain http.
    const bool secure = options_.publicUrl.rfind("https://", 0) == 0;

    // The session of a request, or none; the CSRF token comes with it.
    auto sessionOf = [this](const httplib::Request& req) -> std::optional<Store::Session> {
        const std::string token = cookie(req, kSessionCookie);
        // A login's token is 64 hex digits, so a missing or misshapen cookie is turned away
        // without hashing or a query.
        if (token.size() != 64) return std::nullopt;
        // The store knows the token only by its SHA-256, so it must be hashed here just as at the
        // login. Passing the present time lets the store treat an expired session as none.
        return store_.session(sha256Hex(token), now());
    };
    // A form of a logged-in session: its CSRF field must be the session's.
    auto authorised = [sessionOf](const httplib::Request& req) -> std::optional<Store::Session> {
        std::optional<Store::Session> s = sessionOf(req);
        // The session is tested first because s-> needs a value. The field is read through field()
        // so that both url-encoded and multipart forms work, and the session is handed back so
        // that handlers can record its who.
        if (s && sameSecret(field(req, "csrf"), s->csrf)) return s;
        return std::nullopt;
    };

    http.Get(kTeamPath, [this, sessionOf](const httplib::Request& req, httplib::Response& res) {
        // Asked before the session: without a stored hash no login can succeed, so a login form
        // would lead nowhere.
        if (!store_.adminPasswordHash())
            return page(
                res, 503, "The team's page is not set up",
                "<p>Set its password on the server: <code>tipbox-server "
                "--set-admin-password</code> (it reads the password from the terminal).</p>");
        std::optional<Store::Session> s = sessionOf(req);
        if (!s)
            return page(res, 200, "Team login",
                        "<form method=\"post\" action=\"/team/login\"><p><label>Your name "
                        "<input name=\"name\" maxlength=\"40\" autocomplete=\"username\"></label> "
                        "<label>Password <input type=\"password\" name=\"password\" "
                        "autocomplete=\"current-password\" autofocus></label> "
                        "<button>Log in</button></p></form>");
        // Goes into each form below; a form without it is refused by authorised.
        const std::string csrf =
            "<input type=\"hidden\" name=\"csrf\" value=\"" + escape(s->csrf) + "\">";
        std::string body = "<p>Logged in as " + escape(s->who) + ".</p>";
        body +=
            "<h2>Players and levels</h2><div id=\"plots\" data-stats=\"/team/stats.json\">"
            "<p id=\"plots-note\">The plots need JavaScript.</p></div>"
            "<script src=\"/team/plots.js\"></script>";
        // Empty before the first text is added; the page then shows version 0.
        auto level = store_.currentLevelText();
        body += "<h2>Level text</h2><p>Version " + std::to_string(level ? level->version : 0) +
                ". A new text is taken only if the solver wins every level.</p>"
                "<form method=\"post\" action=\"/team/levels\">" +
                csrf +
                "<textarea name=\"text\" rows=\"6\"></textarea><button>Check and publish</button>"
                "</form>";
        // The multipart encoding is what makes the browser send the file's bytes; a url-encoded
        // form would carry only its name. The limit is shown in whole MiB, rounded down by the
        // integer division.
        body += "<h2>House-ad video</h2><p>An MP4 of at most " +
                std::to_string(kMaxVideoBytes / (1024 * 1024)) +
                " MiB; FFmpeg must find a video in it.</p><form method=\"post\" "
                "action=\"/team/videos\" enctype=\"multipart/form-data\">" +
                csrf +
                "<input type=\"file\" name=\"video\" accept=\"video/mp4\"> <button>Upload</button>"
                "</form>";
        for (auto [name, title] : {std::pair{kRemoteDocument, "Remote settings"},
                                   std::pair{kAnalyticsDocument, "Analytics values"}}) {
            // A std::string copy, since a string_view cannot be joined to a std::string with +. It
            // needs no escaping below: it is one of the two constants.
            const std::string doc(name);
            body += "<h2>" + std::string(title) +
                    "</h2><table><tr><th>Key</th><th>Value</th>"
                    "<th>Holds</th></tr>";
            for (const SettingEntry& e : store_.settings(name)) {
                // None for a key that settingType does not know; the row is still listed, marked
                // as not read.
                std::optional<SettingType> type = settingType(name, e.key);
                body += "<tr><td>" + escape(e.key) + "</td><td><code>" + escape(e.json) +
                        "</code></td><td>" + (type ? typeName(*type) : "not read by the game") +
                        "</td></tr>";
            }
            body += "</table><form method=\"post\" action=\"/team/settings\">" + csrf +
                    "<input type=\"hidden\" name=\"document\" value=\"" + doc +
                    "\"><input name=\"key\" placeholder=\"key\"> <input name=\"value\" "
                    "placeholder=\"value\"> <button>Set</button></form>";
            // Newest first, at most 20, so index 0 is the version in use and the rest can be put
            // back.
            std::vector<SettingsVersion> history = store_.settingsHistory(name, 20);
            if (!history.empty()) {
                body +=
                    "<h3>Changes</h3><table><tr><th>Version</th><th>By</th><th>When</th>"
                    "<th></th></tr>";
                for (std::size_t i = 0; i < history.size(); ++i) {
                    const SettingsVersion& v = history[i];
                    // The name is escaped because memberName removes control characters but leaves
                    // markup characters in.
                    body += "<tr><td>" + std::to_string(v.version) + "</td><td>" + escape(v.who) +
                            "</td><td>" + when(v.at) + "</td><td>";
                    // Putting a version back saves it again under a new number instead of
                    // rewinding: with 7, 6 and 5 listed, 7 is in use and putting back 5 makes
                    // version 8.
                    if (i > 0)
                        body += "<form method=\"post\" action=\"/team/settings/restore\">" + csrf +
                                "<input type=\"hidden\" name=\"document\" value=\"" + doc +
                                "\"><input type=\"hidden\" name=\"version\" value=\"" +
                                std::to_string(v.version) + "\"><button>Put back</button></form>";
                    else
                        body += "in use";
                    body += "</td></tr>";
                }
                body += "</table>";
            }
        }
        body +=
            "<h2>Scores</h2><p>" + std::to_string(store_.analyticsEventCount()) +
            " analytics events stored.</p><table><tr><th>Place</th><th>Player</th><th>IQ</th></tr>";
        // Players appear by the first six hex digits of their install id's hash, so the id itself
        // is not shown. Equal scores share a place: 120, 120 and 90 are listed as 1, 1 and 3.
        for (const RankedScore& r : store_.topScores("tipbox_iq", 10))
            body += "<tr><td>" + std::to_string(r.rank) + "</td><td>#" +
                    sha256Hex(r.installId).substr(0, 6) + "</td><td>" + std::to_string(r.score) +
                    "</td></tr>";
        body += "</table><form method=\"post\" action=\"/team/logout\">" + csrf +
                "<button>Log out</button></form>";
        page(res, 200, "Team", body);
    });

    http.Get("/team/plots.js", [](const httplib::Request&, httplib::Response& res) {
        // Unlike no-store, no-cache lets the browser keep a copy but makes it check with the
        // server before using it again.
        res.set_header("Cache-Control", "no-cache");
        res.set_header("X-Content-Type-Options", "nosniff");
        res.set_content(std::string(teamPlotsScript()), "text/javascript; charset=utf-8");
    });

    http.Get("/team/stats.json",
             [this, sessionOf](const httplib::Request& req, httplib::Response& res) {
                 // Set before the session is checked, so that the refusal carries these headers
                 // too.
                 res.set_header("Cache-Control", "no-store");
                 res.set_header("X-Content-Type-Options", "nosniff");
                 // Answers in JSON with a 403 instead of the login form, as the reader is a
                 // script.
                 if (!sessionOf(req)) {
                     res.status = 403;
                     return res.set_content("{\"error\":\"not logged in\"}", "application/json");
                 }
                 res.set_content(teamStats(store_, now(), 30), "application/json");
             });

    http.Post("/team/login", [this, secure](const httplib::Request& req, httplib::Response& res) {
        std::optional<std::string> hash = store_.adminPasswordHash();
        // The team page then explains how to set the password.
        if (!hash) return redirect(res, kTeamPath);
        // One reading of the clock serves the attempt's window, its record and the session's
        // expiry.
        const std::int64_t t = now();
        // Every attempt counts, so guessing is slow whoever guesses.
        if (store_.recordLoginAttempt(t - 60, t) >= options_.maxLoginsPerMinute)
            return page(res, 429, "Too many attempts", "<p>Wait a minute and try again.</p>");
        if (!passwordMatches(*hash, req.get_param_value("password")))
            return page(res, 403, "Team login",
                        "<p>That is not the password.</p><p><a href=\"/team\">Again</a></p>");
        // Always a fresh token: a cookie planted before the login never becomes a session.
        const std::string token = randomHex(32);
        // The store gets the token's hash, while the token itself goes only into the cookie. The
        // second random value is the session's CSRF token.
        store_.addSession(sha256Hex(token), randomHex(32), t + options_.sessionSeconds,
                          memberName(req.get_param_value("name")));
        // Max-Age equals the lifetime given to the store, so both sides drop the session at about
        // the same time. HttpOnly hides the cookie from scripts, and Path limits it to the team's
        // routes.
        res.set_header("Set-Cookie", std::string(kSessionCookie) + "=" + token +
                                         "; Path=/team; HttpOnly; SameSite=Strict; Max-Age=" +
                                         std::to_string(options_.sessionSeconds) +
                                         (secure ? "; Secure" : ""));
        redirect(res, kTeamPath);
    });

    http.Post("/team/logout",
              [this, authorised](const httplib::Request& req, httplib::Response& res) {
                  if (!authorised(req)) return page(res, 403, "Refused", "<p>Not logged in.</p>");
                  // This is what ends the session: a kept copy of the cookie no longer finds
                  // anything in the store.
                  store_.removeSession(sha256Hex(cookie(req, kSessionCookie)));
                  // Max-Age=0 makes the browser drop the cookie, but only if the name and Path
                  // match those set at the login; change them together.
                  res.set_header("Set-Cookie", std::string(kSessionCookie) +
                                                   "=; Path=/team; HttpOnly; "
                                                   "SameSite=Strict; Max-Age=0");
                  redirect(res, kTeamPath);
              });

    // Returns the matching constant, not a view of the local string, which would dangle once this
    // returns. Anything but the two known names gives none.
    auto documentOf = [](const httplib::Request& req) -> std::optional<std::string_view> {
        const std::string document = req.get_param_value("document");
        if (document == kRemoteDocument) return kRemoteDocument;
        if (document == kAnalyticsDocument) return kAnalyticsDocument;
        return std::nullopt;
    };

    http.Post("/team/settings",
              [this, authorised, documentOf](const httplib::Request& req, httplib::Response& res) {
                  std::optional<Store::Session> s = authorised(req);
                  if (!s) return page(res, 403, "Refused", "<p>Not logged in.</p>");
                  std::optional<std::string_view> document = documentOf(req);
                  if (!document) return page(res, 400, "Refused", "<p>No such document.</p>");
                  auto saved = changeSetting(store_, *document, req.get_param_value("key"),
                                             req.get_param_value("value"), s->who, now());
                  // Runs before the result is looked at, so for a refusal as well as for a save.
                  forgetDocuments();
                  // The result holds either the reason for a refusal, as a string, or the new
                  // version's number, as an int; get_if gives null for the latter.
                  if (auto* why = std::get_if<std::string>(&saved))
                      return page(res, 400, "Refused", "<p>" + escape(*why) + "</p>" + kBack);
                  page(res, 200, "Saved",
                       "<p>The setting is saved as version " +
                           std::to_string(std::get<int>(saved)) + ".</p>" + kBack);
              });

    http.Post("/team/settings/restore", [this, authorised, documentOf](const httplib::Request& req,
                                                                       httplib::Response& res) {
        std::optional<Store::Session> s = authorised(req);
        if (!s) return page(res, 403, "Refused", "<p>Not logged in.</p>");
        std::optional<std::string_view> document = documentOf(req);
        const std::string version = req.get_param_value("version");
        // Keeps std::stoi from throwing: it gets at least one character, only digits, and at most
        // nine of them, so the largest value, 999999999, fits an int. It also means the text can
        // go into the answer below unescaped.
        if (!document || version.empty() || version.size() > 9 ||
            version.find_first_not_of("0123456789") != std::string::npos)
            return page(res, 400, "Refused", "<p>No such version.</p>" + std::string(kBack));
        auto saved = restoreSettings(store_, *document, std::stoi(version), s->who, now());
        forgetDocuments();
        if (auto* why = std::get_if<std::string>(&saved))
            return page(res, 400, "Refused", "<p>" + escape(*why) + "</p>" + kBack);
        page(res, 200, "Put back",
             "<p>Version " + version + " is back in use as version " +
                 std::to_string(std::get<int>(saved)) + ".</p>" + kBack);
    });

    http.Post(
        "/team/levels", [this, authorised](const httplib::Request& req, httplib::Response& res) {
            if (!authorised(req)) return page(res, 403, "Refused", "<p>Not logged in.</p>");
            auto published = publishLevelText(store_, req.get_param_value("text"), now());
            if (auto* why = std::get_if<std::string>(&published))
                return page(res, 400, "Level text", "<p>Refused: " + escape(*why) + "</p>" + kBack);
            // A reference into published, which has to stay alive until the table is built.
            const PublishedLevels& p = std::get<PublishedLevels>(published);
            std::string body = "<p>Level text version " + std::to_string(p.version) +
                               " is in use.</p><table><tr><th>Level</th><th>Best number of "
                               "moves</th></tr>";
            // The list counts from 0 and levels from 1, so entry 0 is shown as level 1.
            for (std::size_t i = 0; i < p.bestMoves.size(); ++i)
                body += "<tr><td>" + std::to_string(i + 1) + "</td><td>" +
                        std::to_string(p.bestMoves[i]) + "</td></tr>";
            page(res, 200, "Level text", body + "</table>" + kBack);
        });

    http.Post("/team/videos", [this, authorised](const httplib::Request& req,
                                                 httplib::Response& res) {
        if (!authorised(req)) return page(res, 403, "Refused", "<p>Not logged in.</p>");
        // Asked separately because get_file_value gives an empty part for a missing field, which
        // would look like an empty upload.
        if (!req.has_file("video"))
            return page(res, 400, "Refused", "<p>No video in the form.</p>" + std::string(kBack));
        auto added =
            addVideo(store_, videosDir(), req.get_file_value("video").content, now(), true);
        if (auto* why = std::get_if<std::string>(&added))
            return page(res, 400, "Refused", "<p>" + escape(*why) + "</p>" + kBack);
        // The upload changes no setting; the page only shows the path, and a team member puts it
        // into the settings as a separate step.
        const std::string path = std::string(kVideosPath) + std::get<VideoInfo>(added).name;
        page(res, 200, "Video uploaded",
             "<p>The video is at <code>" + escape(path) +
                 "</code>. Set a slot's <code>adNVideoURL</code> to it.</p>" + kBack);
    });
}

}  // namespace tb::server
