// What a team puts into the store: checked level texts, house-ad videos, settings values, and
// the defaults a fresh store starts with.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "server/store.h"

namespace tb::server {

inline constexpr std::size_t kMaxLevelTextBytes = 1024 * 1024;
inline constexpr std::size_t kMaxVideoBytes = 64 * 1024 * 1024;

// The level text the game ships and the test house-ad video, compiled into the server.
std::string_view embeddedLevelText();
std::string_view embeddedHouseAdVideo();

// A new version when every level of the text is sound and can be won; else why not.
std::variant<int, std::string> addLevelText(Store& store, std::string_view text, std::int64_t now);

// Keeps the bytes as <sha256>.mp4 in `videosDir` (written aside, then renamed) and records
// them; the name is made here, never taken from outside.
std::variant<VideoInfo, std::string> addVideo(Store& store, const std::string& videosDir,
                                              std::string_view bytes, std::int64_t now);

// "key=value" as an entry: true/false and numbers as they are, anything else as text. Keys
// are letters, digits, '.', '_' and '-' (1..64 of them). None (and `why`) when malformed.
std::optional<SettingEntry> parseSettingPair(std::string_view pair, std::string* why);
// The same, put into a document; the error, or empty.
std::string putSettingText(Store& store, std::string_view document, std::string_view pair);
bool validSettingKey(std::string_view key);

// Fills an empty store: the design's remote settings keys, the analytics values, the shipped
// level text and the test video (switched off). A store with content is left alone.
void seedDefaults(Store& store, const std::string& videosDir, std::int64_t now);

}  // namespace tb::server
