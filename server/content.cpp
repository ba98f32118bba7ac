// Level texts pass the shared checker before they are stored; videos are named by their hash.
#include "server/content.h"

#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <string>

#include "server/crypto.h"
#include "tools/check.h"

// Checks level texts, videos and setting changes, and stores those that pass. A refusal comes back
// as text, in the string side of a variant or through `why`; seedDefaults turns a refused level
// text into a StoreError. A settings edit goes from typedSetting, which makes an entry holding
// JSON text, to saveSettingChanges, which merges it into the current entries and saves the whole
// document as a new version. Restoring reads an old body back into entries and saves it again, so
// history grows forward. A video is written aside, probed if asked, renamed into place and then
// recorded.
extern char** environ;

namespace tb::server {

// The cheap tests on size and format come before the check that solves the levels. Nothing is
// stored unless the whole text passes, so one bad line refuses all of it. bestMoves follows the
// order of the report's levels.
std::variant<PublishedLevels, std::string> publishLevelText(Store& store, std::string_view text,
                                                            std::int64_t now) {
    if (text.size() > kMaxLevelTextBytes) return std::string("the level text is too large");
    if (levels::detectFormat(text) != levels::LevelFormat::LevelText)
        return std::string("not a level text (a line of 54 tile codes per level)");
    levels::CheckReport report = levels::checkLevels(text, levels::LevelFormat::LevelText);
    if (report.levels.empty()) return std::string("the level text holds no level");
    if (!report.ok()) {
        // A level of a level text is its line: name the first bad one.
        std::string why = report.problems.front();
        for (const levels::LevelCheck& level : report.levels)
            if (!level.error.empty()) {
                why = "line " + std::to_string(level.number) + ": " + level.error;
                break;
            }
        // The reason spells out a single problem, so a report with three of them ends in "(and 2
        // more)".
        if (report.problems.size() > 1)
            why += " (and " + std::to_string(report.problems.size() - 1) + " more)";
        return why;
    }
    PublishedLevels out;
    for (const levels::LevelCheck& level : report.levels)
        out.bestMoves.push_back(level.analysis.solution.length);
    out.version = store.addLevelText(text, sha256Hex(text), now);
    return out;
}

// For callers that need just the version: the same check and storing, with the solver's move
// counts dropped.
std::variant<int, std::string> addLevelText(Store& store, std::string_view text, std::int64_t now) {
    auto published = publishLevelText(store, text, now);
    if (auto* why = std::get_if<std::string>(&published)) return *why;
    return std::get<PublishedLevels>(published).version;
}

// Move counts are worked out from the stored body when first asked for, then cached under the
// text's hash. With no current text the list is empty.
std::vector<int> parMoves(Store& store) {
    std::optional<LevelTextVersion> text = store.currentLevelText();
    if (!text) return {};
    // The solver takes a while over a whole text; a text never changes under its hash.
    static std::mutex mutex;
    static std::map<std::string, std::vector<int>> bySha;
    {
        // The lock is released before solving, so a slow solve does not hold up callers whose text
        // is cached. Two callers may solve the same new text at once; the later one then
        // overwrites the entry with an equal list.
        std::lock_guard lock(mutex);
        if (auto it = bySha.find(text->sha256); it != bySha.end()) return it->second;
    }
    std::vector<int> par;
    for (const levels::LevelCheck& level :
         levels::checkLevels(text->body, levels::LevelFormat::LevelText).levels)
        par.push_back(level.analysis.solution.length);
    std::lock_guard lock(mutex);
    // Bounds the cache: it grows to nine texts, and the next new one empties it before going in. A
    // text dropped this way is solved again when asked for.
    if (bySha.size() > 8) bySha.clear();
    bySha[text->sha256] = par;
    return par;
}

// Collects the child's output through a pipe until it ends or the deadline passes, reaps the
// child, then judges its exit status before its text.
std::string probeVideoFile(const std::string& path) {
    int out[2];
    // Close-on-exec leaves the child with just the copy that dup2 makes as its standard output.
    // Other programs started meanwhile do not inherit the write end, which would delay the end of
    // file.
    if (pipe2(out, O_CLOEXEC) != 0) return "cannot run ffprobe";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // A fixed list: the only argument from elsewhere is the path, which the server made.
    std::string file = "file:" + path;
    // The answer comes as plain name=value lines for the first video stream, the form that `field`
    // searches below. The list must end in a null pointer.
    const char* argv[] = {"ffprobe",
                          "-v",
                          "error",
                          "-select_streams",
                          "v:0",
                          "-show_entries",
                          "stream=codec_type,width,height",
                          "-of",
                          "default=noprint_wrappers=1",
                          file.c_str(),
                          nullptr};
    // A name without a slash makes posix_spawnp search PATH, the fallback when the usual location
    // holds no ffprobe.
    const char* program =
        std::filesystem::exists("/usr/bin/ffprobe") ? "/usr/bin/ffprobe" : "ffprobe";
    pid_t pid = -1;
    // The error number is the return value, not errno. The cast is there because the interface
    // takes pointers to non-const characters.
    int spawned =
        posix_spawnp(&pid, program, &actions, nullptr, const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    // While this process holds the write end open, read cannot report end of file, and the loop
    // would run to its deadline even after the child had finished.
    close(out[1]);
    if (spawned != 0) {
        close(out[0]);
        return "ffprobe is not installed on the server";
    }
    std::string answer;
    // A steady clock, so that setting the system time neither stretches nor cuts the 20 seconds.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    bool late = false;
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                        deadline - std::chrono::steady_clock::now())
                        .count();
        if (left <= 0) {
            late = true;
            break;
        }
        pollfd p{out[0], POLLIN, 0};
        // Zero means the time ran out and a negative result an error such as an interrupting
        // signal. Both go back to the top, where the time left decides.
        if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
        char buf[4096];
        ssize_t n = read(out[0], buf, sizeof buf);
        if (n <= 0) break;
        // Past 64 KiB the output is still read but dropped, since a pipe left to fill would block
        // the child. The last append can overshoot the mark by up to 4095 bytes.
        if (answer.size() < 64 * 1024) answer.append(buf, static_cast<std::size_t>(n));
    }
    close(out[0]);
    // The kill must come before the wait, or waitpid would block on a child that is still running.
    if (late) kill(pid, SIGKILL);
    int status = 0;
    // Collects the exit status so that no zombie is left, trying again when a signal interrupts
    // the wait.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // Tested before the status, because a killed child also fails the next test and would be
    // reported as an unreadable file.
    if (late) return "ffprobe took too long over the file";
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "FFmpeg cannot read the file as a video";
    // Takes the text between "name=" and the end of its line, or nothing when the name is absent.
    // In "codec_type=video\nwidth=640\n", width is found at 17 and its line ends at 26, so 26 - 17
    // - 5 - 1 = 3 characters, "640", are returned.
    auto field = [&](const std::string& name) {
        std::size_t at = answer.find(name + "=");
        if (at == std::string::npos) return std::string();
        std::size_t end = answer.find('\n', at);
        return answer.substr(
            at + name.size() + 1,
            (end == std::string::npos ? answer.size() : end) - at - name.size() - 1);
    };
    if (field("codec_type") != "video") return "the file holds no video stream";
    const std::string width = field("width");
    if (width.empty() || width == "0" || width == "N/A") return "the video has no picture size";
    return {};
}

// The name comes from the content, so adding the same bytes again leads to the same file name, not
// a second copy.
std::variant<VideoInfo, std::string> addVideo(Store& store, const std::string& videosDir,
                                              std::string_view bytes, std::int64_t now,
                                              bool probe) {
    if (bytes.empty()) return std::string("the video is empty");
    if (bytes.size() > kMaxVideoBytes) return std::string("the video is too large");
    VideoInfo info;
    info.sha256 = sha256Hex(bytes);
    info.name = info.sha256 + ".mp4";
    info.size = static_cast<std::int64_t>(bytes.size());
    info.addedAt = now;
    namespace fs = std::filesystem;
    std::error_code ec;
    // The error is not read here: if the directory could not be made, opening the file below fails
    // and the stream test reports it.
    fs::create_directories(videosDir, ec);
    fs::path final = fs::path(videosDir) / info.name;
    // Lying in the same directory keeps the rename within one filesystem. The random suffix keeps
    // two simultaneous uploads of the same bytes from writing into one file.
    fs::path aside = fs::path(videosDir) / (info.name + ".part-" + randomHex(8));
    {
        // The enclosing block closes the stream before the file is probed and renamed.
        std::ofstream out(aside, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Without the flush, buffered bytes would go out when the stream closes, after the test,
        // and a full disk could pass unnoticed.
        out.flush();
        if (!out) {
            fs::remove(aside, ec);
            return std::string("cannot write the video into '" + videosDir + "'");
        }
    }
    if (probe) {
        // The probe works on the temporary name, so a refused video does not appear under its
        // final one.
        std::string why = probeVideoFile(aside.string());
        if (!why.empty()) {
            fs::remove(aside, ec);
            return why;
        }
    }
    // On POSIX a rename replaces its target in one step, so a reader of the final name does not
    // meet a half-written file.
    fs::rename(aside, final, ec);
    if (ec) {
        fs::remove(aside, ec);
        return std::string("cannot write the video into '" + videosDir + "'");
    }
    // Recorded last, so a failure above leaves no record of a file that was not put in place.
    store.putVideo(info);
    return info;
}

// Explicit ranges keep the test independent of the locale; bytes outside ASCII are refused.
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
    // The first '=' splits the pair, so "a=b=c" gives key "a" and value "b=c".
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
        // With exceptions off, bad JSON comes back as discarded. "12" becomes a number, "007" is
        // no valid JSON and stays text, and "null" parses but is no number, so it is text too.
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

// A key outside these lists gives none, which typedSetting turns into a refusal, so a new key must
// be added here before it can be changed through that path.
std::optional<SettingType> settingType(std::string_view document, std::string_view key) {
    if (document == kAnalyticsDocument)
        return key == "adsRate" ? std::optional(SettingType::Count) : std::nullopt;
    if (document != kRemoteDocument) return std::nullopt;
    // Built on the first call and shared after it. std::less<> lets a string_view be looked up
    // without making a string.
    static const std::map<std::string, SettingType, std::less<>> keys = [] {
        std::map<std::string, SettingType, std::less<>> k;
        for (int n = 1; n <= 5; ++n) {
            std::string s = std::to_string(n);
            k["showAd" + s] = SettingType::Flag;
            k["ad" + s + "IsHPAD"] = SettingType::Flag;
            k["ad" + s + "AppID"] = SettingType::Text;
            k["ad" + s + "VideoURL"] = SettingType::Address;
            k["ad" + s + "Title"] = SettingType::Text;
            k["ad" + s + "Name"] = SettingType::Text;
        }
        k["showMore"] = k["showUpdate"] = SettingType::Flag;
        k["version"] = SettingType::Text;
        for (const char* game : {"cadrel", "dunmo", "elvot", "fennic", "iskar", "gorvin", "hestle",
                                 "ambrel", "brisko"})
            k[std::string(game) + "ID"] = SettingType::Text;
        k["LevelConfigURL"] = SettingType::Address;
        return k;
    }();
    auto it = keys.find(key);
    if (it == keys.end()) return std::nullopt;
    return it->second;
}

// Each type either refuses the value or sets `j`, whose JSON text becomes the entry.
std::optional<SettingEntry> typedSetting(std::string_view document, std::string_view key,
                                         std::string_view value, std::string* why) {
    auto fail = [&](std::string text) -> std::optional<SettingEntry> {
        if (why) *why = std::move(text);
        return std::nullopt;
    };
    std::optional<SettingType> type = settingType(document, key);
    if (!type) return fail("the game reads no key '" + std::string(key) + "' here");
    nlohmann::json j;
    switch (*type) {
        case SettingType::Flag:
            if (value != "true" && value != "false")
                return fail(std::string(key) + " is true or false");
            j = value == "true";
            break;
        case SettingType::Count:
            // Nine digits at most, so the largest value, 999999999, fits a 32-bit integer.
            if (value.empty() || value.size() > 9 ||
                value.find_first_not_of("0123456789") != std::string_view::npos)
                return fail(std::string(key) + " is a whole number of seconds");
            // Kept as the game's remote values come: text, read as a decimal integer.
            j = std::string(value);
            break;
        case SettingType::Address:
            // "/" and "/videos/a.mp4" pass as paths. "//host/a" does not, because a URL starting
            // with two slashes names another host.
            if (!value.empty() && !(value[0] == '/' && (value.size() == 1 || value[1] != '/')) &&
                value.rfind("https://", 0) != 0 && value.rfind("http://", 0) != 0)
                return fail(std::string(key) +
                            " is an address: empty, /path on this server, or http(s)://");
            [[fallthrough]];
        // Addresses come through here as well, so they meet the same limits. The 512 counts bytes,
        // not characters.
        case SettingType::Text:
            if (value.size() > 512) return fail(std::string(key) + " is too long");
            // The loop variable must be unsigned: where char is signed, the bytes of non-ASCII
            // UTF-8 are negative and would count as control characters.
            for (unsigned char c : value)
                if (c < 0x20 || c == 0x7f)
                    return fail(std::string(key) + " holds a control character");
            // Invalid bytes turn into replacement characters in one dump and vanish from the
            // other, so the two differ when the value is not UTF-8. The plain dump at the end
            // throws on such bytes, so this test must come first.
            if (nlohmann::json(std::string(value))
                    .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) !=
                nlohmann::json(std::string(value))
                    .dump(-1, ' ', false, nlohmann::json::error_handler_t::ignore))
                return fail(std::string(key) + " is not UTF-8 text");
            j = std::string(value);
            break;
    }
    return SettingEntry{std::string(key), j.dump()};
}

// For a repeated key the later entry wins, and an entry whose JSON does not parse is left out.
std::string settingsBody(const std::vector<SettingEntry>& entries) {
    nlohmann::json doc = nlohmann::json::object();
    for (const SettingEntry& e : entries) {
        nlohmann::json value = nlohmann::json::parse(e.json, nullptr, false);
        if (!value.is_discarded()) doc[e.key] = std::move(value);
    }
    return doc.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Each top-level member becomes an entry holding JSON text, so strings keep their quotes:
// {"version":"1"} gives the key version with "1", quotes included.
std::optional<std::vector<SettingEntry>> settingsFromBody(std::string_view body) {
    nlohmann::json doc = nlohmann::json::parse(body, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) return std::nullopt;
    std::vector<SettingEntry> out;
    for (auto it = doc.begin(); it != doc.end(); ++it)
        out.push_back(
            {it.key(), it->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)});
    return out;
}

namespace {

// The first change on the page keeps what was there before, so it can be put back too.
void keepFirstState(Store& store, std::string_view document, std::int64_t now) {
    // Any version already in the history means there is no first state left to keep. A document
    // without entries is saved as well, so a restore can lead back to empty.
    if (!store.settingsHistory(document, 1).empty()) return;
    std::vector<SettingEntry> before = store.settings(document);
    store.saveSettings(document, before, settingsBody(before), "(before the first change)", now);
}

}  // namespace

// All or nothing: the first refusal discards the entries gathered so far, so a caller has either
// the full list to save or a reason.
std::variant<std::vector<SettingEntry>, std::string> checkSettingPairs(
    std::string_view document, const std::vector<std::string>& pairs) {
    std::vector<SettingEntry> out;
    for (const std::string& pair : pairs) {
        const std::size_t eq = pair.find('=');
        if (eq == std::string::npos) return "expected key=value in '" + pair + "'";
        std::string why;
        std::optional<SettingEntry> entry =
            typedSetting(document, std::string_view(pair).substr(0, eq),
                         std::string_view(pair).substr(eq + 1), &why);
        if (!entry) return why + " (in '" + pair + "')";
        out.push_back(std::move(*entry));
    }
    return out;
}

// The changes are not checked again here; they should come from typedSetting or checkSettingPairs.
int saveSettingChanges(Store& store, std::string_view document,
                       const std::vector<SettingEntry>& changes, std::string_view who,
                       std::int64_t now) {
    // Must run before the save below, or the history would begin with the changed state.
    keepFirstState(store, document, now);
    std::vector<SettingEntry> entries = store.settings(document);
    for (const SettingEntry& change : changes) {
        bool found = false;
        // A known key keeps its place and a new one is appended, where later changes in the list
        // find it. Of two changes to one key, the last wins.
        for (SettingEntry& e : entries)
            if (e.key == change.key) {
                e.json = change.json;
                found = true;
            }
        if (!found) entries.push_back(change);
    }
    // The whole document is saved, not just the changes, so a version can be restored without the
    // ones before it.
    return store.saveSettings(document, entries, settingsBody(entries), who, now);
}

std::variant<int, std::string> changeSetting(Store& store, std::string_view document,
                                             std::string_view key, std::string_view value,
                                             std::string_view who, std::int64_t now) {
    std::string why;
    std::optional<SettingEntry> entry = typedSetting(document, key, value, &why);
    if (!entry) return why;
    return saveSettingChanges(store, document, {*entry}, who, now);
}

// The old body must parse into entries before anything is saved. It then goes into the new version
// unchanged, and `who` gains a note such as "(back to version 3)".
std::variant<int, std::string> restoreSettings(Store& store, std::string_view document, int version,
                                               std::string_view who, std::int64_t now) {
    std::optional<SettingsVersion> old = store.settingsVersion(document, version);
    if (!old) return std::string("no version " + std::to_string(version));
    std::optional<std::vector<SettingEntry>> entries = settingsFromBody(old->body);
    if (!entries) return std::string("version " + std::to_string(version) + " is unreadable");
    return store.saveSettings(
        document, *entries, old->body,
        std::string(who) + " (back to version " + std::to_string(version) + ")", now);
}

std::string putSettingText(Store& store, std::string_view document, std::string_view pair) {
    auto checked = checkSettingPairs(document, {std::string(pair)});
    if (auto* why = std::get_if<std::string>(&checked)) return *why;
    // Whole seconds since the Unix epoch; the other functions here are handed the time by their
    // caller.
    const std::int64_t now = std::chrono::duration_cast<std::chrono::seconds>(
                                 std::chrono::system_clock::now().time_since_epoch())
                                 .count();
    saveSettingChanges(store, document, std::get<std::vector<SettingEntry>>(checked),
                       kCommandLineWho, now);
    return {};
}

namespace {

// Goes around typedSetting, so the values passed in must be kept in step with settingType by hand.
void put(Store& store, std::string_view document, const std::string& key,
         const nlohmann::json& value) {
    store.putSetting(document, {key, value.dump()});
}

}  // namespace

// The level text and the two settings documents are tested separately, so a store that has a level
// text but no settings still gets the settings.
void seedDefaults(Store& store, const std::string& videosDir, std::int64_t now) {
    if (!store.currentLevelText()) {
        auto added = addLevelText(store, embeddedLevelText(), now);
        if (auto* why = std::get_if<std::string>(&added))
            throw StoreError("the shipped level text does not pass the check: " + *why);
    }
    if (store.settings(kRemoteDocument).empty()) {
        std::string videoUrl;
        // A refused video is not fatal: videoUrl stays empty and the first ad is seeded without an
        // address. No probe is asked for, so seeding does not need ffprobe.
        auto video = addVideo(store, videosDir, embeddedHouseAdVideo(), now);
        if (auto* info = std::get_if<VideoInfo>(&video)) videoUrl = "/tipbox/videos/" + info->name;
        // All five ads start switched off and the first alone has texts filled in. The IsHPAD flag
        // is true for 1, 3 and 5.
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
    // Stored as the text "30", not a number, the same form typedSetting gives a Count.
    if (store.settings(kAnalyticsDocument).empty()) put(store, kAnalyticsDocument, "adsRate", "30");
}

}  // namespace tb::server
