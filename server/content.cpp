// Level texts pass the shared checker before they are stored; videos are named by their hash.
#include "server/content.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "server/crypto.h"
#include "tools/check.h"

namespace tb::server {

std::variant<int, std::string> addLevelText(Store& store, std::string_view text, std::int64_t now) {
    if (text.size() > kMaxLevelTextBytes) return std::string("the level text is too large");
    if (levels::detectFormat(text) != levels::LevelFormat::LevelText)
        return std::string("not a level text (a line of 54 tile codes per level)");
    levels::CheckReport report = levels::checkLevels(text, levels::LevelFormat::LevelText);
    if (report.levels.empty()) return std::string("the level text holds no level");
    if (!report.ok()) {
        std::string why = report.problems.front();
        if (report.problems.size() > 1)
            why += " (and " + std::to_string(report.problems.size() - 1) + " more)";
        return why;
    }
    return store.addLevelText(text, sha256Hex(text), now);
}

std::variant<VideoInfo, std::string> addVideo(Store& store, const std::string& videosDir,
                                              std::string_view bytes, std::int64_t now) {
    if (bytes.empty()) return std::string("the video is empty");
    if (bytes.size() > kMaxVideoBytes) return std::string("the video is too large");
    VideoInfo info;
    info.sha256 = sha256Hex(bytes);
    info.name = info.sha256 + ".mp4";
    info.size = static_cast<std::int64_t>(bytes.size());
    info.addedAt = now;
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::create_directories(videosDir, ec);
    fs::path final = fs::path(videosDir) / info.name;
    fs::path aside = fs::path(videosDir) / (info.name + ".part-" + randomHex(8));
    {
        std::ofstream out(aside, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.flush();
        if (!out) {
            fs::remove(aside, ec);
            return std::string("cannot write the video into '" + videosDir + "'");
        }
    }
    fs::rename(aside, final, ec);
    if (ec) {
        fs::remove(aside, ec);
        return std::string("cannot write the video into '" + videosDir + "'");
    }
    store.putVideo(info);
    return info;
}

bool validSettingKey(std::string_view key) {
    if (key.empty() || key.size() > 64) return false;
    for (char c : key) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                  c == '.' || c == '_' || c == '-';
        if (!ok) return false;
    }
    return true;
}

std::optional<SettingEntry> parseSettingPair(std::string_view pair, std::string* why) {
    std::size_t eq = pair.find('=');
    if (eq == std::string_view::npos) {
        if (why) *why = "expected key=value";
        return std::nullopt;
    }
    std::string_view key = pair.substr(0, eq);
    std::string_view value = pair.substr(eq + 1);
    if (!validSettingKey(key)) {
        if (why) *why = "bad key '" + std::string(key) + "'";
        return std::nullopt;
    }
    nlohmann::json j;
    if (value == "true" || value == "false") {
        j = value == "true";
    } else {
        nlohmann::json number = nlohmann::json::parse(value, nullptr, false);
        if (!number.is_discarded() && number.is_number())
            j = number;
        else
            j = std::string(value);
    }
    // Text that is not UTF-8 cannot go into a JSON document.
    std::string text = j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return SettingEntry{std::string(key), std::move(text)};
}

std::string putSettingText(Store& store, std::string_view document, std::string_view pair) {
    std::string why;
    std::optional<SettingEntry> entry = parseSettingPair(pair, &why);
    if (!entry) return why;
    store.putSetting(document, *entry);
    return {};
}

namespace {

void put(Store& store, std::string_view document, const std::string& key,
         const nlohmann::json& value) {
    store.putSetting(document, {key, value.dump()});
}

}  // namespace

void seedDefaults(Store& store, const std::string& videosDir, std::int64_t now) {
    if (!store.currentLevelText()) {
        auto added = addLevelText(store, embeddedLevelText(), now);
        if (auto* why = std::get_if<std::string>(&added))
            throw StoreError("the shipped level text does not pass the check: " + *why);
    }
    if (store.settings(kRemoteDocument).empty()) {
        std::string videoUrl;
        auto video = addVideo(store, videosDir, embeddedHouseAdVideo(), now);
        if (auto* info = std::get_if<VideoInfo>(&video)) videoUrl = "/tipbox/videos/" + info->name;
        for (int n = 1; n <= 5; ++n) {
            std::string s = std::to_string(n);
            put(store, kRemoteDocument, "showAd" + s, false);
            put(store, kRemoteDocument, "ad" + s + "IsHPAD", n % 2 == 1);
            put(store, kRemoteDocument, "ad" + s + "AppID", n == 1 ? "com.tipbox.cadrel" : "");
            put(store, kRemoteDocument, "ad" + s + "VideoURL", n == 1 ? videoUrl : "");
            put(store, kRemoteDocument, "ad" + s + "Title", n == 1 ? "Roll into Cadrel" : "");
            put(store, kRemoteDocument, "ad" + s + "Name", n == 1 ? "Cadrel" : "");
        }
        put(store, kRemoteDocument, "showMore", true);
        put(store, kRemoteDocument, "showUpdate", false);
        put(store, kRemoteDocument, "version", "0.1.0");
        for (const char* game : {"cadrel", "dunmo", "elvot", "fennic", "iskar", "gorvin", "hestle",
                                 "ambrel", "brisko"})
            put(store, kRemoteDocument, std::string(game) + "ID",
                std::string("com.tipbox.") + game);
        // An address on this server: the answer puts the server's own origin in front.
        put(store, kRemoteDocument, "LevelConfigURL", "/tipbox/LevelConfig.txt");
    }
    if (store.settings(kAnalyticsDocument).empty()) put(store, kAnalyticsDocument, "adsRate", "30");
}

}  // namespace tb::server
