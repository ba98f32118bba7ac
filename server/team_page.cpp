// The team's page: a login (Argon2id password hash in the store), a session cookie (the store
// keeps its token's hash), a CSRF token in every form, and forms for settings and level texts.
#include <httplib.h>

#include <string>

#include "server/content.h"
#include "server/crypto.h"
#include "server/live_server.h"

namespace tb::server {

namespace {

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

std::string cookie(const httplib::Request& req, std::string_view name) {
    const std::string header = req.get_header_value("Cookie");
    std::size_t at = 0;
    while (at < header.size()) {
        std::size_t end = header.find(';', at);
        if (end == std::string::npos) end = header.size();
        std::string_view part(header.data() + at, end - at);
        while (!part.empty() && part.front() == ' ') part.remove_prefix(1);
        if (part.size() > name.size() && part.substr(0, name.size()) == name &&
            part[name.size()] == '=')
            return std::string(part.substr(name.size() + 1));
        at = end + 1;
    }
    return {};
}

void page(httplib::Response& res, int status, const std::string& title, const std::string& body) {
    res.status = status;
    res.set_header("Cache-Control", "no-store");
    res.set_header("X-Content-Type-Options", "nosniff");
    res.set_header("Referrer-Policy", "no-referrer");
    res.set_header("Content-Security-Policy",
                   "default-src 'none'; style-src 'unsafe-inline'; form-action 'self'; "
                   "frame-ancestors 'none'");
    res.set_content(
        "<!doctype html><html><head><meta charset=\"utf-8\"><title>Tipbox: " + escape(title) +
            "</title><style>body{font-family:sans-serif;max-width:60em;margin:2em "
            "auto}td,th{padding:.2em .6em;text-align:left}textarea{width:100%}"
            "</style></head><body><h1>" +
            escape(title) + "</h1>" + body + "</body></html>",
        "text/html; charset=utf-8");
}

void redirect(httplib::Response& res, const std::string& to) {
    res.status = 303;
    res.set_header("Location", to);
    res.set_header("Cache-Control", "no-store");
}

}  // namespace

void LiveServer::teamRoutes() {
    httplib::Server& http = *http_;
    const bool secure = options_.publicUrl.rfind("https://", 0) == 0;

    // The session of a request, or none; the CSRF token comes with it.
    auto sessionOf = [this](const httplib::Request& req) -> std::optional<Store::Session> {
        const std::string token = cookie(req, kSessionCookie);
        if (token.size() != 64) return std::nullopt;
        return store_.session(sha256Hex(token), now());
    };
    // A form of a logged-in session: its CSRF field must be the session's.
    auto authorised = [sessionOf](const httplib::Request& req) {
        std::optional<Store::Session> s = sessionOf(req);
        return s && sameSecret(req.get_param_value("csrf"), s->csrf);
    };

    http.Get(kTeamPath, [this, sessionOf](const httplib::Request& req, httplib::Response& res) {
        if (!store_.adminPasswordHash())
            return page(
                res, 503, "The team's page is not set up",
                "<p>Set its password on the server: <code>tipbox-server "
                "--set-admin-password</code> (it reads the password from the terminal).</p>");
        std::optional<Store::Session> s = sessionOf(req);
        if (!s)
            return page(res, 200, "Team login",
                        "<form method=\"post\" action=\"/team/login\"><p><label>Password "
                        "<input type=\"password\" name=\"password\" autofocus></label> "
                        "<button>Log in</button></p></form>");
        const std::string csrf =
            "<input type=\"hidden\" name=\"csrf\" value=\"" + escape(s->csrf) + "\">";
        std::string body;
        auto level = store_.currentLevelText();
        body +=
            "<h2>Level text</h2><p>Version " + std::to_string(level ? level->version : 0) +
            ". A new text is taken only if every level can be won.</p>"
            "<form method=\"post\" action=\"/team/levels\">" +
            csrf +
            "<textarea name=\"text\" rows=\"6\"></textarea><button>Check and use</button></form>";
        for (auto [name, title] : {std::pair{kRemoteDocument, "Remote settings"},
                                   std::pair{kAnalyticsDocument, "Analytics values"}}) {
            body += "<h2>" + std::string(title) + "</h2><table>";
            for (const SettingEntry& e : store_.settings(name))
                body += "<tr><td>" + escape(e.key) + "</td><td><code>" + escape(e.json) +
                        "</code></td></tr>";
            body += "</table><form method=\"post\" action=\"/team/settings\">" + csrf +
                    "<input type=\"hidden\" name=\"document\" value=\"" + std::string(name) +
                    "\"><input name=\"key\" placeholder=\"key\"> <input name=\"value\" "
                    "placeholder=\"value\"> <button>Set</button></form>";
        }
        body +=
            "<h2>Players</h2><p>" + std::to_string(store_.analyticsEventCount()) +
            " analytics events stored.</p><table><tr><th>Place</th><th>Player</th><th>IQ</th></tr>";
        for (const RankedScore& r : store_.topScores("tipbox_iq", 10))
            body += "<tr><td>" + std::to_string(r.rank) + "</td><td>#" +
                    sha256Hex(r.installId).substr(0, 6) + "</td><td>" + std::to_string(r.score) +
                    "</td></tr>";
        body += "</table><form method=\"post\" action=\"/team/logout\">" + csrf +
                "<button>Log out</button></form>";
        page(res, 200, "Team", body);
    });

    http.Post("/team/login", [this, secure](const httplib::Request& req, httplib::Response& res) {
        std::optional<std::string> hash = store_.adminPasswordHash();
        if (!hash) return redirect(res, kTeamPath);
        const std::int64_t t = now();
        // Every attempt counts, so guessing is slow whoever guesses.
        if (store_.recordLoginAttempt(t - 60, t) >= options_.maxLoginsPerMinute)
            return page(res, 429, "Too many attempts", "<p>Wait a minute and try again.</p>");
        if (!passwordMatches(*hash, req.get_param_value("password")))
            return page(res, 403, "Team login",
                        "<p>That is not the password.</p><p><a href=\"/team\">Again</a></p>");
        const std::string token = randomHex(32);
        store_.addSession(sha256Hex(token), randomHex(32), t + options_.sessionSeconds);
        res.set_header("Set-Cookie", std::string(kSessionCookie) + "=" + token +
                                         "; Path=/team; HttpOnly; SameSite=Strict; Max-Age=" +
                                         std::to_string(options_.sessionSeconds) +
                                         (secure ? "; Secure" : ""));
        redirect(res, kTeamPath);
    });

    http.Post("/team/logout",
              [this, authorised](const httplib::Request& req, httplib::Response& res) {
                  if (!authorised(req)) return page(res, 403, "Refused", "<p>Not logged in.</p>");
                  store_.removeSession(sha256Hex(cookie(req, kSessionCookie)));
                  res.set_header("Set-Cookie", std::string(kSessionCookie) +
                                                   "=; Path=/team; HttpOnly; "
                                                   "SameSite=Strict; Max-Age=0");
                  redirect(res, kTeamPath);
              });

    http.Post(
        "/team/settings", [this, authorised](const httplib::Request& req, httplib::Response& res) {
            if (!authorised(req)) return page(res, 403, "Refused", "<p>Not logged in.</p>");
            const std::string document = req.get_param_value("document");
            if (document != kRemoteDocument && document != kAnalyticsDocument)
                return page(res, 400, "Refused", "<p>No such document.</p>");
            std::string why = putSettingText(
                store_, document, req.get_param_value("key") + "=" + req.get_param_value("value"));
            page(res, why.empty() ? 200 : 400, why.empty() ? "Saved" : "Refused",
                 "<p>" + escape(why.empty() ? "The setting is saved." : why) +
                     "</p><p><a href=\"/team\">Back</a></p>");
        });

    http.Post(
        "/team/levels", [this, authorised](const httplib::Request& req, httplib::Response& res) {
            if (!authorised(req)) return page(res, 403, "Refused", "<p>Not logged in.</p>");
            auto added = addLevelText(store_, req.get_param_value("text"), now());
            std::string note =
                std::holds_alternative<int>(added)
                    ? "Level text version " + std::to_string(std::get<int>(added)) + " is in use."
                    : "Refused: " + std::get<std::string>(added);
            page(res, std::holds_alternative<int>(added) ? 200 : 400, "Level text",
                 "<p>" + escape(note) + "</p><p><a href=\"/team\">Back</a></p>");
        });
}

}  // namespace tb::server
