// Settings files in JSON: a bad file is reported with its path and line and leaves the rest alone.
#include "kits/settings_loader.h"
#include "kits/posix_io.h"
#include "platform/web.h"

#include <cstdlib>
#include <map>
#include <nlohmann/json.hpp>

namespace tb {

namespace {

// Settings files are small; anything bigger is not one.
constexpr std::size_t kMaxSettingsBytes = 1024 * 1024;

// nlohmann reports the byte just past the fault (1-based); count the lines before it.
void lineAndColumn(const std::string& text, std::size_t byte, std::size_t& line,
                   std::size_t& column) {
    std::size_t end = byte == 0 ? 0 : byte - 1;
    // An error at the end of the text can point past the last character.
    if (end > text.size()) end = text.size();
    line = 1;
    std::size_t lineStart = 0;
    for (std::size_t i = 0; i < end; ++i) {
        if (text[i] == '\n') {
            ++line;
            lineStart = i + 1;
        }
    }
    column = end - lineStart + 1;
}

std::string absoluteEnv(const char* name) {
    const char* v = std::getenv(name);
    // An unset, empty or relative value counts as not given, so the path never depends on the
    // working directory.
    if (!v || v[0] != '/') return {};
    return v;
}

}  // namespace

// Only builds the path; it neither creates the folder nor checks that the file is there.
std::string defaultUserSettingsPath() {
    std::string config = absoluteEnv("XDG_CONFIG_HOME");
    if (config.empty()) {
        std::string home = absoluteEnv("HOME");
        if (home.empty()) return {};
        config = home + "/.config";
    }
    return config + "/tipbox/settings.json";
}

bool applySettingsText(Settings& settings, const std::string& text, const std::string& where,
                       Log& log) {
    nlohmann::json doc;
    try {
        doc = nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error& e) {
        std::size_t line = 0, column = 0;
        lineAndColumn(text, e.byte, line, column);
        // Keep only the reason from e.what(); the position is given in lines above.
        std::string detail = e.what();
        std::size_t column_at = detail.find("column");
        std::size_t cut = column_at == std::string::npos ? column_at : detail.find(": ", column_at);
        if (cut != std::string::npos) detail = detail.substr(cut + 2);
        log.error("settings: " + where + ":" + std::to_string(line) + ":" + std::to_string(column) +
                  ": malformed JSON at line " + std::to_string(line) + " (" + detail +
                  "); this file is ignored");
        return false;
    } catch (const std::exception& e) {
        log.error("settings: " + where + ": unreadable (" + e.what() + "); this file is ignored");
        return false;
    }
    // A bare number or an array is valid JSON too, but has no keys to set.
    if (!doc.is_object()) {
        log.error("settings: " + where +
                  ": expected a JSON object of settings; this file is ignored");
        return false;
    }
    // Collected first so a bad file changes nothing.
    std::map<std::string, std::string> values;
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        const auto& v = it.value();
        if (v.is_string()) {
            values[it.key()] = v.get<std::string>();
        } else if (v.is_boolean()) {
            values[it.key()] = v.get<bool>() ? "true" : "false";
        } else if (v.is_number()) {
            // Numbers are stored as their JSON text, so 3 becomes "3" and 1.5 becomes "1.5".
            values[it.key()] = v.dump();
        } else {
            // Null, arrays and nested objects cost only their own key; the other settings in the
            // file still apply.
            log.warn("settings: " + where + ": \"" + it.key() +
                     "\" is not a text, number or true/false; skipped");
        }
    }
    for (auto& [k, v] : values) settings.set(k, v);
    return true;
}

// Each failure ends in a log line and false, not an exception, so loadSettings() can go on to the
// next source.
bool applySettingsFile(Settings& settings, const std::string& path, Log& log, bool required) {
    try {
        std::string text, why;
        switch (readRegularFile(path, kMaxSettingsBytes, text, &why)) {
            case ReadStatus::Missing:
                if (required)
                    log.warn("settings: " + path + " not found; built-in defaults are used");
                else
                    log.debug("settings: no " + path);
                return false;
            case ReadStatus::NotRegular:
            case ReadStatus::TooLarge:
            case ReadStatus::Failed:
                log.error("settings: " + path + " cannot be read (" + why +
                          "); this file is ignored");
                return false;
            case ReadStatus::Ok:
                break;
        }
        // The reason has already been logged by applySettingsText().
        if (!applySettingsText(settings, text, path, log)) return false;
        log.debug("settings: read " + path);
        return true;
    } catch (...) {
        log.error("settings: " + path + " could not be applied");
        return false;
    }
}

void applySettingsOverrides(Settings& settings, const std::vector<std::string>& overrides,
                            Log& log) {
    for (const auto& entry : overrides) {
        // Splits at the first '=': "a=b=c" sets a to "b=c", and "a=" sets an empty value. An entry
        // starting with '=' has no key and is skipped.
        std::size_t eq = entry.find('=');
        if (eq == std::string::npos || eq == 0) {
            log.warn("settings: --set \"" + entry + "\" is not key=value; skipped");
            continue;
        }
        settings.set(entry.substr(0, eq), entry.substr(eq + 1));
    }
}

// The order gives the precedence: a key in the player's file replaces the shipped default, and an
// override replaces both. Results are ignored on purpose, since a missing or bad file must not
// stop the later sources.
void loadSettings(Settings& settings, const SettingsSources& sources, Log& log) {
    if (!sources.defaultsPath.empty()) applySettingsFile(settings, sources.defaultsPath, log, true);
    if (!sources.userPath.empty()) applySettingsFile(settings, sources.userPath, log, false);
    applySettingsOverrides(settings, sources.overrides, log);
}

// The entries have the form applySettingsOverrides() takes. All but gameServicesURL are full
// addresses; that one stays the bare base because ServerScores appends its own paths.
std::vector<std::string> serverSettingOverrides(const std::string& origin, std::string* why) {
    std::string base = origin;
    while (!base.empty() && base.back() == '/') base.pop_back();
    // With a '?' or '#' in the base, the paths appended below would land in the query or fragment
    // instead of the path.
    if (!isWebAddress(base) || base.find_first_of("?#") != std::string::npos) {
        if (why) *why = "not an http(s) server address: '" + origin + "'";
        return {};
    }
    // The paths tipbox-server answers (server/live_server.h).
    return {
        "remoteSettingsURL=" + base + "/tipbox/remote-settings.json",
        "levelConfigURL=" + base + "/tipbox/LevelConfig.txt",
        "analyticsConfigURL=" + base + "/tipbox/analytics-config.json",
        "netTimeURL=" + base + "/tipbox/time",
        "analyticsUploadURL=" + base + "/tipbox/analytics",
        "gameServicesURL=" + base,
    };
}

}  // namespace tb
