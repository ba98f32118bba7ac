// What a team puts into the store: checked level texts, house-ad videos, settings values, and
// the defaults a fresh store starts with.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "server/store.h"

namespace tb::server {

inline constexpr std::size_t kMaxLevelTextBytes = 1024 * 1024;
inline constexpr std::size_t kMaxVideoBytes = 64 * 1024 * 1024;

// The level text the game ships and the test house-ad video, compiled into the server.
std::string_view embeddedLevelText();
std::string_view embeddedHouseAdVideo();

// A new version when every level of the text is sound and can be won; else why not, naming
// the first bad line.
std::variant<int, std::string> addLevelText(Store& store, std::string_view text, std::int64_t now);
struct PublishedLevels {
    int version = 0;
    std::vector<int> bestMoves;  // the solver's fewest moves, level by level
};
std::variant<PublishedLevels, std::string> publishLevelText(Store& store, std::string_view text,
                                                            std::int64_t now);
// The solver's fewest moves of each level of the current level text (kept per text).
std::vector<int> parMoves(Store& store);

// Keeps the bytes as <sha256>.mp4 in `videosDir` (written aside, then renamed) and records
// them; the name is made here, never taken from outside.
// With `probe`, FFmpeg's ffprobe must find a video stream in the file first.
std::variant<VideoInfo, std::string> addVideo(Store& store, const std::string& videosDir,
                                              std::string_view bytes, std::int64_t now,
                                              bool probe = false);
// Runs ffprobe (no shell, a fixed argument list) on a file the server named; empty when it
// holds a video stream, else why not.
std::string probeVideoFile(const std::string& path);

// "key=value" as an entry: true/false and numbers as they are, anything else as text. Keys
// are letters, digits, '.', '_' and '-' (1..64 of them). None (and `why`) when malformed.
std::optional<SettingEntry> parseSettingPair(std::string_view pair, std::string* why);
// Who a change made by tipbox-server's own flags is kept under.
inline constexpr std::string_view kCommandLineWho = "(command line)";
// One "key=value" checked as the team's page checks it and kept as the document's next
// version; the refusal, or empty.
std::string putSettingText(Store& store, std::string_view document, std::string_view pair);
bool validSettingKey(std::string_view key);

// The keys the game reads from each document and what each holds.
enum class SettingType { Flag, Text, Address, Count };
std::optional<SettingType> settingType(std::string_view document, std::string_view key);
// A value typed by its key; none (and `why`) for a key the game does not read or a value
// not of its type.
std::optional<SettingEntry> typedSetting(std::string_view document, std::string_view key,
                                         std::string_view value, std::string* why);
// The entries as one JSON object's text, and back (none when it is not such an object).
std::string settingsBody(const std::vector<SettingEntry>& entries);
std::optional<std::vector<SettingEntry>> settingsFromBody(std::string_view body);
// The team's change of one key, kept as the document's next version with who and when (the
// first change keeps the state before it as a version too); the version, or why not.
std::variant<int, std::string> changeSetting(Store& store, std::string_view document,
                                             std::string_view key, std::string_view value,
                                             std::string_view who, std::int64_t now);
// "key=value" changes checked as the team's page checks them (typedSetting); the entries, or
// the first refusal naming its pair.
std::variant<std::vector<SettingEntry>, std::string> checkSettingPairs(
    std::string_view document, const std::vector<std::string>& pairs);
// Checked changes kept together as the document's next version; its number.
int saveSettingChanges(Store& store, std::string_view document,
                       const std::vector<SettingEntry>& changes, std::string_view who,
                       std::int64_t now);
// Puts an earlier version back, as a new version.
std::variant<int, std::string> restoreSettings(Store& store, std::string_view document, int version,
                                               std::string_view who, std::int64_t now);

// Fills an empty store: the design's remote settings keys, the analytics values, the shipped
// level text and the test video (switched off). A store with content is left alone.
void seedDefaults(Store& store, const std::string& videosDir, std::int64_t now);

}  // namespace tb::server
