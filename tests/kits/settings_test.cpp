// Settings: typed reading, the order of the three sources, and malformed files reported by line.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <fstream>

#include "kits/settings_loader.h"
#include "platform/settings.h"
#include "tests/support/paths.h"
#include "tests/support/temp_dir.h"

namespace tb {
namespace {

// Covers the typed getters of Settings, then how loadSettings layers the defaults file, the user
// file and the overrides, each winning over the one before. The loader tests share a fixture with
// temporary paths, a log and empty settings: they write files, load, and check both the values and
// what was logged. A source that cannot be read must be reported without stopping the others. The
// last tests read the shipped defaults and work out where the user file lives.
void writeFile(const std::string& path, const std::string& text) {
    // The temporary stream closes at the end of the statement, so the loader finds the whole text.
    // Writing to the same path again replaces the file.
    std::ofstream(path, std::ios::binary) << text;
}

TEST(Settings, TypedGettersGiveTheDefaultForTextOfAnotherKind) {
    Settings s;
    s.set("int", "42");
    s.set("neg", "-7");
    s.set("float", "0.25");
    s.set("junk", "12x");
    s.set("spaced", " 12");
    s.set("huge", "99999999999");
    s.set("yes", "TRUE");
    s.set("off", "off");
    EXPECT_EQ(s.getInt("int"), 42);
    EXPECT_EQ(s.getInt("neg"), -7);
    // The whole text must be a number: "12x" and " 12" give the default, where std::stoi would
    // have accepted both as 12.
    EXPECT_EQ(s.getInt("junk", 5), 5);
    EXPECT_EQ(s.getInt("spaced", 5), 5);
    // 99999999999 is above the largest 32-bit int, 2147483647, so getInt falls back to the default
    // instead of wrapping; the 64-bit getter below can hold it.
    EXPECT_EQ(s.getInt("huge", 5), 5);
    EXPECT_EQ(s.getInt64("huge"), 99999999999LL);
    // A fraction is not rounded or cut to 0; it counts as text of another kind.
    EXPECT_EQ(s.getInt("float", 5), 5);
    EXPECT_FLOAT_EQ(s.getFloat("float"), 0.25f);
    EXPECT_FLOAT_EQ(s.getFloat("int"), 42.0f);
    EXPECT_FLOAT_EQ(s.getFloat("junk", 1.5f), 1.5f);
    EXPECT_TRUE(s.getBool("yes"));
    // The default is true here, so a false answer can only come from reading "off".
    EXPECT_FALSE(s.getBool("off", true));
    EXPECT_TRUE(s.getBool("junk", true));
    EXPECT_EQ(s.getString("missing", "def"), "def");
    EXPECT_FALSE(s.has("missing"));
}

// dir must stay ahead of sources, whose paths are built from it. Neither file exists until a test
// writes it, so a test that skips one also tests its absence.
class SettingsLoader : public ::testing::Test {
  protected:
    TempDir dir;
    Log log;
    Settings settings;
    SettingsSources sources{dir.file("defaults.json"), dir.file("user.json"), {}};
};

TEST_F(SettingsLoader, UserFileOverridesDefaultsAndSetOverridesBoth) {
    writeFile(
        sources.defaultsPath,
        R"({"netTimeURL": "https://a.example/", "leaderboardId": "d", "level": 1, "ads": true, "vol": 0.5})");
    writeFile(sources.userPath, R"({"netTimeURL": "https://b.example/", "leaderboardId": "u"})");
    // An entry is split at its first equals sign, so the address keeps the ones in its query.
    // "extra=" sets an empty value, while "bad-entry" has no sign at all and is skipped with a
    // warning.
    sources.overrides = {"netTimeURL=https://c.example/?q=1&x=y", "extra=", "bad-entry", "=nokey"};
    loadSettings(settings, sources, log);
    EXPECT_EQ(settings.getString("netTimeURL"), "https://c.example/?q=1&x=y");
    EXPECT_EQ(settings.getString("leaderboardId"), "u");
    EXPECT_EQ(settings.getInt("level"), 1);
    EXPECT_TRUE(settings.getBool("ads"));
    EXPECT_FLOAT_EQ(settings.getFloat("vol"), 0.5f);
    EXPECT_TRUE(settings.has("extra"));
    // A key set to empty text is present, so the caller's default is not used.
    EXPECT_EQ(settings.getString("extra", "def"), "");
    EXPECT_TRUE(log.contains(LogLevel::Warning, "bad-entry"));
    EXPECT_FALSE(settings.has("bad-entry"));
    EXPECT_FALSE(log.contains(LogLevel::Error, "settings"));
}

// The line counts from 1 and is where the reader notices the fault, which may be after the line
// that caused it.
struct Malformed {
    const char* name;
    const char* text;
    int line;
    friend void PrintTo(const Malformed& m, std::ostream* os) { *os << m.name; }
};

// Takes the files, log and settings from SettingsLoader and adds the parameter, so each text runs
// in a fresh folder.
class SettingsMalformed : public SettingsLoader, public ::testing::WithParamInterface<Malformed> {};

TEST_P(SettingsMalformed, IsReportedWithPathAndLineAndChangesNothing) {
    writeFile(sources.defaultsPath,
              R"({"netTimeURL": "https://a.example/", "leaderboardId": "d"})");
    writeFile(sources.userPath, GetParam().text);
    // Shows that the source after the bad file is still applied.
    sources.overrides = {"fromCommandLine=1"};
    loadSettings(settings, sources, log);
    EXPECT_TRUE(log.contains(LogLevel::Error,
                             sources.userPath + ":" + std::to_string(GetParam().line) + ":"))
        << (log.lines().empty() ? "" : log.lines().back());
    EXPECT_TRUE(log.contains("line " + std::to_string(GetParam().line)));
    // Nothing of the bad file is taken, even the parts before the fault.
    EXPECT_EQ(settings.getString("netTimeURL"), "https://a.example/");
    EXPECT_EQ(settings.getString("leaderboardId"), "d");
    EXPECT_TRUE(settings.has("fromCommandLine"));
}

INSTANTIATE_TEST_SUITE_P(
    Texts, SettingsMalformed,
    ::testing::Values(
        Malformed{"MissingValue",
                  "{\n  \"netTimeURL\": \"https://x/\",\n  \"leaderboardId\": \n}\n", 4},
        Malformed{"TrailingComma", "{\n  \"netTimeURL\": \"https://x/\",\n}", 3},
        Malformed{"FirstLine", "{\"netTimeURL\" \"x\"}", 1},
        Malformed{"Unterminated", "{\n\"netTimeURL\": \"https://x/\",\n\"a\": \"open", 3},
        Malformed{"BadUtf8", "{\n\n\"netTimeURL\": \"\xff\"}", 3}, Malformed{"Empty", "", 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SettingsLoader, MalformedDefaultsStillLetTheOtherFilesApply) {
    writeFile(sources.defaultsPath, "{\n\"a\": tru\n}");
    writeFile(sources.userPath, R"({"b": "user"})");
    loadSettings(settings, sources, log);
    // The cut-off word stands on the second line of the text.
    EXPECT_TRUE(log.contains(LogLevel::Error, sources.defaultsPath + ":2:"));
    EXPECT_FALSE(settings.has("a"));
    EXPECT_EQ(settings.getString("b"), "user");
}

TEST_F(SettingsLoader, OtherShapesAreSkippedWithAWarning) {
    writeFile(sources.userPath, R"({"list": [1, 2], "obj": {"a": 1}, "none": null, "ok": "yes"})");
    // Skipping single values does not make the file fail, so the result is true; below, a top
    // level that is not an object gives false.
    EXPECT_TRUE(applySettingsFile(settings, sources.userPath, log, false));
    EXPECT_FALSE(settings.has("list"));
    EXPECT_FALSE(settings.has("obj"));
    EXPECT_FALSE(settings.has("none"));
    EXPECT_EQ(settings.getString("ok"), "yes");
    EXPECT_TRUE(log.contains(LogLevel::Warning, "\"list\""));

    writeFile(sources.userPath, "[1, 2, 3]");
    EXPECT_FALSE(applySettingsFile(settings, sources.userPath, log, false));
    EXPECT_TRUE(log.contains(LogLevel::Error, "expected a JSON object"));
}

TEST_F(SettingsLoader, ANamedPipeAsTheUserFileIsRefusedWithoutBlocking) {
    writeFile(sources.defaultsPath, R"({"a": "default"})");
    ASSERT_EQ(::mkfifo(sources.userPath.c_str(), 0644), 0);
    auto start = std::chrono::steady_clock::now();
    loadSettings(settings, sources, log);
    // Opening a pipe for reading normally waits for a writer, and none ever comes here, so
    // returning at all shows that the loader did not wait.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    EXPECT_EQ(settings.getString("a"), "default");
    EXPECT_TRUE(log.contains(LogLevel::Error, "not a regular file (a named pipe)"));
    EXPECT_TRUE(log.contains(LogLevel::Error, "this file is ignored"));
}

TEST_F(SettingsLoader, AMissingUserFileIsNotAnError) {
    writeFile(sources.defaultsPath, R"({"a": "1"})");
    loadSettings(settings, sources, log);
    EXPECT_EQ(settings.getString("a"), "1");
    EXPECT_FALSE(log.contains(LogLevel::Warning, "settings"));
}

TEST(SettingsShipped, TheDefaultsFileReadsCleanly) {
    Log log;
    Settings settings;
    ASSERT_TRUE(
        applySettingsFile(settings, testpaths::sourceDir() + "/content/settings.json", log, true));
    EXPECT_FALSE(log.contains(LogLevel::Warning, "settings"));
    // Searching backwards from position 0 can only match at the start, so this asks whether the
    // address begins with https.
    EXPECT_EQ(settings.getString("netTimeURL").rfind("https://", 0), 0u);
    // The full address is stored beside its two parts, so a change to one of the three must be
    // carried into the others.
    EXPECT_EQ(settings.getString("storeURL"),
              settings.getString("storePartURL") + settings.getString("packageName"));
    EXPECT_NE(settings.getString("storePartURL").find("/store/apps/details?id="),
              std::string::npos);
    // Asks only that the keys are present; an empty value passes, as the next loop needs for three
    // of them.
    for (const char* key : {"adBannerId", "adInterstitialId", "adRewardedId", "leaderboardId",
                            "remoteSettingsURL", "levelConfigURL", "analyticsConfigURL"})
        EXPECT_TRUE(settings.has(key)) << key;
    // The shipped build names no server of its own: the addresses the game fetches from are
    // unset (off), so no start asks a placeholder host; a deployment sets them.
    for (const char* key :
         {"remoteSettingsURL", "levelConfigURL", "analyticsConfigURL", "analyticsUploadURL"})
        EXPECT_EQ(settings.getString(key), "") << key;
}

TEST(SettingsPaths, UserFileFollowsXdgConfigHome) {
    struct Env {
        const char* xdg;
        const char* home;
        const char* expected;
    };
    // Copied into strings because the pointers from getenv may stop being valid once setenv or
    // unsetenv is called.
    std::string savedXdg = std::getenv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : "";
    std::string savedHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    // A null entry means the variable is unset. A relative XDG_CONFIG_HOME is ignored in favour of
    // the home folder, and with neither variable the path is empty.
    for (const Env& e : {Env{"/cfg", "/home/p", "/cfg/tipbox/settings.json"},
                         Env{nullptr, "/home/p", "/home/p/.config/tipbox/settings.json"},
                         Env{"relative/cfg", "/home/p", "/home/p/.config/tipbox/settings.json"},
                         Env{nullptr, nullptr, ""}}) {
        e.xdg ? setenv("XDG_CONFIG_HOME", e.xdg, 1) : unsetenv("XDG_CONFIG_HOME");
        e.home ? setenv("HOME", e.home, 1) : unsetenv("HOME");
        EXPECT_EQ(defaultUserSettingsPath(), e.expected);
    }
    // Puts the environment back for tests that run later in the same process. A variable that was
    // set but empty comes back as unset.
    savedXdg.empty() ? unsetenv("XDG_CONFIG_HOME") : setenv("XDG_CONFIG_HOME", savedXdg.c_str(), 1);
    savedHome.empty() ? unsetenv("HOME") : setenv("HOME", savedHome.c_str(), 1);
}

}  // namespace
}  // namespace tb
