// Fills Settings at start-up: the shipped defaults, the player's settings file, then --set
// overrides.
#pragma once

#include <string>
#include <vector>

#include "platform/log.h"
#include "platform/settings.h"

namespace tb {

struct SettingsSources {
    std::string defaultsPath;            // content/settings.json
    std::string userPath;                // $XDG_CONFIG_HOME/tipbox/settings.json; empty: none
    std::vector<std::string> overrides;  // "key=value", applied last, in order
};

// $XDG_CONFIG_HOME/tipbox/settings.json, or ~/.config/tipbox/settings.json; empty when
// neither variable gives an absolute folder.
std::string defaultUserSettingsPath();

// Applies one JSON file (an object of text, number and true/false values) over `settings`.
// A missing file is fine when not `required`. A malformed file is reported with its path and
// line and changes nothing. Returns true when the file was read and applied.
bool applySettingsFile(Settings& settings, const std::string& path, Log& log, bool required);

// Parses the JSON text of a settings file; `where` names it in log lines.
bool applySettingsText(Settings& settings, const std::string& text, const std::string& where,
                       Log& log);

// "key=value" pairs; the value may itself hold '='. Malformed entries are reported and skipped.
void applySettingsOverrides(Settings& settings, const std::vector<std::string>& overrides,
                            Log& log);

// The live addresses of one tipbox-server at `origin` (an http or https address; a path on it
// is kept, a trailing '/' dropped) as "key=value" overrides, so one flag points every address
// of the game at it. Empty, with `why` said, when `origin` is no such address or has a query.
std::vector<std::string> serverSettingOverrides(const std::string& origin, std::string* why);

// All three in order.
void loadSettings(Settings& settings, const SettingsSources& sources, Log& log);

}  // namespace tb
