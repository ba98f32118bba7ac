// The team's plots' figures: the store works them out, this puts them in the page's form.
#include "server/team_stats.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <ctime>
#include <map>
#include <vector>

#include "server/content.h"

namespace tb::server {

namespace {

// Builds the JSON text behind the team's plots from figures the store has counted. dayOf turns a
// Unix time into its UTC date, and those dates serve as the list the store is asked for, as the
// page's axis and as the key by which a row finds its array position. teamStats then lays out the
// day figures, the funnel and the moves as parallel arrays, so that one position means the same
// day or level throughout a group.
std::string dayOf(std::int64_t unixSeconds) {
    std::time_t t = static_cast<std::time_t>(unixSeconds);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[48];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
    return buf;
}

}  // namespace

std::string teamStats(Store& store, std::int64_t now, int days) {
    days = std::clamp(days, 1, 366);
    std::vector<std::string> dayList;
    std::map<std::string, std::size_t> dayIndex;
    for (int i = days - 1; i >= 0; --i) {
        // The size before the push is the day's position, oldest first: with days = 3, i runs 2,
        // 1, 0 and today lands at 2.
        dayIndex[dayOf(now - std::int64_t(i) * 86400)] = dayList.size();
        dayList.push_back(dayOf(now - std::int64_t(i) * 86400));
    }
    // Events may come a day late (an offline player): look at batches a day older too.
    const AnalyticsFigures figures =
        store.analyticsFigures(now - std::int64_t(days + 1) * 86400, dayList);

    nlohmann::json out;
    out["days"] = dayList;
    std::vector<std::int64_t> players(dayList.size());
    for (const auto& p : figures.players)
        if (auto at = dayIndex.find(p.day); at != dayIndex.end()) players[at->second] = p.count;
    out["players"] = players;
    std::map<std::string, std::vector<std::int64_t>> ads;  // by action, a count per day
    for (const auto& a : figures.ads)
        if (auto at = dayIndex.find(a.day); at != dayIndex.end()) {
            auto& counts = ads[a.what];
            counts.resize(dayList.size());
            counts[at->second] += a.count;
        }
    out["ads"] = nlohmann::json::object();
    for (const auto& [action, counts] : ads) out["ads"][action] = counts;

    // The funnel ends at the furthest level anyone reached: past it everything is nought.
    int far = 1;
    for (const auto& f : figures.furthest) far = std::max(far, f.level);
    std::vector<std::int64_t> reached(static_cast<std::size_t>(far)),
        stopped(static_cast<std::size_t>(far));
    for (const auto& f : figures.furthest) {
        // Levels count from 1, hence the shift. Five installs stopping at level 3 and two at level
        // 1 give stopped 2, 0, 5 and reached 7, 5, 5.
        stopped[static_cast<std::size_t>(f.level - 1)] += f.installs;
        for (int l = 0; l < f.level; ++l) reached[static_cast<std::size_t>(l)] += f.installs;
    }
    nlohmann::json funnelLevels = nlohmann::json::array();
    for (int l = 1; l <= far; ++l) funnelLevels.push_back(l);
    out["funnel"] = {{"levels", funnelLevels}, {"reached", reached}, {"stopped", stopped}};

    const std::vector<int> par = parMoves(store);
    int top = static_cast<int>(par.size());
    for (const auto& f : figures.furthest) top = std::max(top, f.level);
    std::map<int, nlohmann::json> medians;
    // A whole median goes in as an integer, so that it prints as 12 and not 12.0.
    for (const auto& m : figures.medianMoves)
        medians[m.level] =
            m.whole ? nlohmann::json(static_cast<std::int64_t>(m.moves)) : nlohmann::json(m.moves);
    nlohmann::json levels = nlohmann::json::array(), median = nlohmann::json::array(),
                   parOut = nlohmann::json::array();
    for (int l = 1; l <= top; ++l) {
        levels.push_back(l);
        auto it = medians.find(l);
        median.push_back(it == medians.end() ? nlohmann::json(nullptr) : it->second);
        // A negative par stands for none and goes out as null, as does a level past the par list.
        if (l <= static_cast<int>(par.size()) && par[static_cast<std::size_t>(l - 1)] >= 0)
            parOut.push_back(par[static_cast<std::size_t>(l - 1)]);
        else
            parOut.push_back(nullptr);
    }
    out["moves"] = {{"levels", levels}, {"median", median}, {"par", parOut}};
    // Bytes that are not valid UTF-8, say in an action name, become U+FFFD; the default handler
    // would throw.
    return out.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace tb::server
