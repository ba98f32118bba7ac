// The team's plots' figures: one pass over the stored lines of the last days.
#include "server/team_stats.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <ctime>
#include <map>
#include <set>
#include <vector>

#include "server/content.h"

namespace tb::server {

namespace {

std::string dayOf(std::int64_t unixSeconds) {
    std::time_t t = static_cast<std::time_t>(unixSeconds);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[48];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
    return buf;
}

bool looksLikeDay(const std::string& s) {
    if (s.size() < 10) return false;
    for (int i = 0; i < 10; ++i) {
        bool dash = i == 4 || i == 7;
        if (dash ? s[i] != '-' : (s[i] < '0' || s[i] > '9')) return false;
    }
    return true;
}

}  // namespace

std::string teamStats(Store& store, std::int64_t now, int days) {
    days = std::clamp(days, 1, 366);
    std::vector<std::string> dayList;
    std::map<std::string, int> dayIndex;
    for (int i = days - 1; i >= 0; --i) {
        dayIndex[dayOf(now - std::int64_t(i) * 86400)] = static_cast<int>(dayList.size());
        dayList.push_back(dayOf(now - std::int64_t(i) * 86400));
    }
    std::vector<std::set<std::string>> players(dayList.size());
    std::map<std::string, std::vector<int>> ads;  // by action, a count per day
    std::map<std::string, int> furthest;          // by install
    std::map<int, std::vector<int>> passMoves;    // by level

    // Events may come a day late (an offline player): look at batches a day older too.
    store.forEachAnalyticsLine(
        now - std::int64_t(days + 1) * 86400,
        [&](std::string_view install, std::int64_t receivedAt, std::string_view line) {
            nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
            if (!j.is_object()) return;
            std::string day = dayOf(receivedAt);
            if (auto t = j.find("time"); t != j.end() && t->is_string() && looksLikeDay(*t))
                day = t->get<std::string>().substr(0, 10);
            auto at = dayIndex.find(day);
            if (at == dayIndex.end()) return;
            const std::string installId(install);
            players[static_cast<std::size_t>(at->second)].insert(installId);
            const std::string kind = j.value("kind", std::string());
            if (kind == "ad") {
                std::string action = j.value("action", std::string("?"));
                if (action.size() > 32) action.resize(32);
                auto& counts = ads[action];
                counts.resize(dayList.size());
                ++counts[static_cast<std::size_t>(at->second)];
            } else if (kind == "level") {
                auto level = j.find("level");
                if (level == j.end() || !level->is_number_integer()) return;
                const int n = level->get<int>();
                if (n < 1 || n > 100000) return;
                const std::string action = j.value("action", std::string());
                int& far = furthest[installId];
                far = std::max(far, n);
                auto moves = j.find("moves");
                if (action == "pass" && moves != j.end() && moves->is_number_integer() &&
                    moves->get<int>() >= 0)
                    passMoves[n].push_back(moves->get<int>());
            }
        });

    nlohmann::json out;
    out["days"] = dayList;
    nlohmann::json perDay = nlohmann::json::array();
    for (const auto& p : players) perDay.push_back(p.size());
    out["players"] = perDay;
    out["ads"] = nlohmann::json::object();
    for (const auto& [action, counts] : ads) out["ads"][action] = counts;

    const std::vector<int> par = parMoves(store);
    int top = static_cast<int>(par.size());
    for (const auto& [install, far] : furthest) top = std::max(top, far);
    std::vector<int> reached(static_cast<std::size_t>(top)), stopped(static_cast<std::size_t>(top));
    for (const auto& [install, far] : furthest) {
        ++stopped[static_cast<std::size_t>(far - 1)];
        for (int l = 0; l < far; ++l) ++reached[static_cast<std::size_t>(l)];
    }
    nlohmann::json levels = nlohmann::json::array(), median = nlohmann::json::array(),
                   parOut = nlohmann::json::array();
    for (int l = 1; l <= top; ++l) {
        levels.push_back(l);
        auto it = passMoves.find(l);
        if (it == passMoves.end()) {
            median.push_back(nullptr);
        } else {
            std::vector<int>& m = it->second;
            std::sort(m.begin(), m.end());
            const std::size_t n = m.size();
            median.push_back(n % 2 ? m[n / 2] : (m[n / 2 - 1] + m[n / 2]) / 2.0);
        }
        if (l <= static_cast<int>(par.size()) && par[static_cast<std::size_t>(l - 1)] >= 0)
            parOut.push_back(par[static_cast<std::size_t>(l - 1)]);
        else
            parOut.push_back(nullptr);
    }
    // The funnel ends at the furthest level anyone reached: past it everything is nought.
    int far = 1;
    for (const auto& [install, f] : furthest) far = std::max(far, f);
    nlohmann::json funnelLevels = nlohmann::json::array();
    for (int l = 1; l <= far; ++l) funnelLevels.push_back(l);
    reached.resize(static_cast<std::size_t>(far));
    stopped.resize(static_cast<std::size_t>(far));
    out["funnel"] = {{"levels", funnelLevels}, {"reached", reached}, {"stopped", stopped}};
    out["moves"] = {{"levels", levels}, {"median", median}, {"par", parOut}};
    return out.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace tb::server
