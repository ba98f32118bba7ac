// The parsers under fuzz, each with the round trips it promises checked on what it accepts.
#include "tests/fuzz/parsers.h"

#include <cstdlib>
#include <string>

#include "app/tipbox/script.h"
#include "flow/levels/LevelText.h"
#include "flow/sources/LevelTextCheck.h"
#include "goldflow/SetLevels.h"
#include "kits/remote_settings_http.h"
#include "kits/settings_loader.h"
#include "platform/gestures.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/settings.h"
#include "platform/web.h"
#include "server/byte_range.h"
#include "server/content.h"
#include "server/requests.h"
#include "services/MyAds.h"
#include "tests/support/fake_device.h"
#include "time/DateTime.h"
#include "time/HttpDate.h"
#include "time/MyDailyRewards.h"
#include "tools/check.h"
#include "tools/level_code.h"
#include "tools/level_text.h"

namespace tb::fuzz {

namespace {

// A broken promise is a crash the fuzzer reports.
void require(bool ok) {
    // std::abort runs in every build type, while an assert would vanish under NDEBUG and let a
    // broken promise pass.
    if (!ok) std::abort();
}

// Takes the input as a whole level file and follows it from split to count to choice of line,
// checking at each stage that the result stays within what the text holds.
void gameLevelText(std::string_view input) {
    std::vector<std::string> lines = LevelText::SplitAt(input, '\n');
    int count = LevelText::LevelCountOf(lines);
    // The same as count <= lines.size(), so three lines may give any count from 0 to 3. The cast
    // keeps the comparison signed.
    require(count >= 0 && count < static_cast<int>(lines.size()) + 1);
    // A fixed seed makes the choices repeat, so an input that aborts once aborts again when it is
    // replayed.
    Random random(7);
    // Levels below the list, at both its ends, just past it and far past it. With a count of 0
    // these are -1, 0, 1, 0, 1 and 1000, which covers choosing from an empty list.
    for (int level : {-1, 0, 1, count, count + 1, count + 1000}) {
        int line = LevelText::ChooseLevelLine(level, count, random);
        require(line >= 0 && line <= count);  // never past the level list
    }
    // Stopping after four lines bounds the work spent on one long input.
    for (std::size_t i = 0; i < lines.size() && i < 4; ++i) {
        std::vector<std::string> codes = LevelText::SplitAt(lines[i], ',');
        // The second argument is true for the last code of the line alone: "2,1,3" passes false,
        // false, true.
        for (std::size_t c = 0; c < codes.size(); ++c)
            (void)LevelText::EffectiveCode(codes[c], c + 1 == codes.size());
    }
    (void)LevelText::ParseWholeNumber(input);
}

// Both formats are forced on the input, whatever detectFormat would say of it, so each reader also
// meets text meant for the other. A board from either must survive being written as a level line
// and read back.
void toolLevelTexts(std::string_view input) {
    using namespace levels;
    for (LevelFormat format : {LevelFormat::LevelText, LevelFormat::TileList}) {
        for (const BoardResult& r : readLevels(input, format)) {
            if (r) require(readLevelLine(writeLevelLine(*r.board)).board == r.board);
        }
        (void)checkLevels(input, format);
    }
    (void)detectFormat(input);
}

void settingsText(std::string_view input) {
    Settings settings;
    // A marker set beforehand: if a refused text had changed it, the check after the load would
    // see that.
    settings.set("kept", "yes");
    Log log;
    bool ok = applySettingsText(settings, std::string(input), "fuzz.json", log);
    // A file that fails changes nothing.
    if (!ok) require(settings.getString("kept", "") == "yes");
    // Runs after the marker has been checked, because an override may change "kept" itself. Its
    // outcome is not examined, so here a crash is what counts.
    applySettingsOverrides(settings, {std::string(input)}, log);
}

void httpDates(std::string_view input) {
    FakeDevice device;
    // The braced list runs all three readers before the first check. A reader that refuses the
    // text gives an empty result, which is skipped.
    for (auto parsed :
         {parseRfc1123(input), parseDateWithOffset(input), parseHttpDateGeneral(input)})
        if (parsed) require(parsed->ticks() >= 0 && parsed->ticks() <= DateTime::kMaxTicks);
    (void)dateHeaderToLocal(std::string(input), device);
}

void timeStamps(std::string_view input) {
    FakeDevice device;
    // The same device serves both reads and the write between them, so a difference in the result
    // comes from the conversion and not from a change of device.
    std::optional<DateTime> stamp = DateTime::parseRoundTrip(input, device);
    if (stamp) {
        // What is read writes back to a stamp that reads as the same instant and kind.
        std::optional<DateTime> again =
            DateTime::parseRoundTrip(stamp->toRoundTrip(device), device);
        // again is tested first, because a stamp that fails to read back must not be dereferenced.
        // Instants and kinds are compared rather than texts, so another spelling of the same stamp
        // passes.
        require(again && again->ticks() == stamp->ticks() && again->kind() == stamp->kind());
    }
}

void webAddresses(std::string_view input) {
    bool ok = isWebAddress(input);
    std::string logged = webAddressForLog(input);
    // Stands before the test of ok, so the length bound holds for refused addresses too.
    require(logged.size() <= 303);
    // The log form never carries a query or user information.
    if (ok)
        require(logged.find('?') == std::string::npos || logged.find("?...") != std::string::npos);
    // Stores a header under the input and looks it up by the same text, which puts arbitrary bytes
    // on both sides of the name comparison.
    WebResponse r;
    r.headers.push_back({std::string(input), "v"});
    (void)r.header(input);
}

void moveStrings(std::string_view input) {
    auto moves = parseMoves(input);
    // One move for each character, so "RRDD" must give four. A reader that quietly skipped the
    // blank in "R R" would fail here; it has to refuse the text or account for all three
    // characters.
    if (moves) require(moves->size() == input.size());
}

// A remote settings document, and a remote text as a video address and a store identifier.
void remoteSettings(std::string_view input) {
    if (auto values = HttpRemoteSettings::parse(input)) require(values->size() <= input.size());
    std::string text(input);
    std::string name = MyAds::CacheFileName(text);
    require(name.size() >= 5 && name.size() <= 15);
    std::string link = MyAds::StoreDetailsURL("https://play.google.com", text);
    // The search starts at character 46, so separators earlier in the link are allowed. From there
    // on the identifier must not bring in a character that would start another query, parameter,
    // fragment or path part. A shorter link gives npos and passes.
    require(link.find_first_of("?#&/", 46) == std::string::npos);
}

void scripts(std::string_view input) {
    ScriptParse parsed = parseScript(input);
    // A script is read whole or not at all, and within its bounds.
    require(parsed ? parsed.error.empty() : parsed.steps.empty());
    // Checked for refused scripts as well, where the list has to be empty anyway.
    require(parsed.steps.size() <= kMaxScriptSteps);
    for (const ScriptStep& step : parsed.steps) {
        // Both ends count: tile 1 and tile 54 are accepted, 0 and 55 are not.
        if (step.kind == ScriptStep::Kind::Tile) require(step.tile >= 1 && step.tile <= 54);
        if (step.kind == ScriptStep::Kind::Wait)
            require(step.waitMicros >= 0 && step.waitMicros <= 3600000000LL);
    }
}

void fetchedLevelTexts(std::string_view input) {
    // The check and the game's loader are separate readers, and this holds them to the same level
    // count for any text the check passes.
    LevelTextCheck::Result r = LevelTextCheck::Check(input);
    // What passes is what the game's loader reads as that many levels.
    if (r) require(LevelText::LevelCountOf(LevelText::SplitAt(input, '\n')) == r.levels);
    if (!r) require(!r.error.empty());
}

void levelCodes(std::string_view input) {
    using namespace levels;
    const LevelCodeResult r = decodeLevelCode(input);
    // A board and an error exclude each other, and one of them must be there.
    require(r.board.has_value() == r.error.empty());
    // What it takes is a sound board that codes back to itself.
    if (r) require(decodeLevelCode(encodeLevelCode(*r.board)).board == r.board);
    // A second way in, tried whether or not the whole input was a code: the input is taken as a
    // fragment such as "#level=0000y000y00g6d2", and the code found in it is decoded.
    if (auto code = levelCodeInFragment(input)) (void)decodeWinnableLevelCode(*code);
}

void tileListLines(std::string_view input) {
    // The gold mode's builder: every entry it keeps is a tile of the board, in line order.
    for (const std::string& line : LevelText::SplitAt(input, '\n')) {
        int dropped = 0;
        std::vector<int> entries = SetLevels::ReadLine(line, &dropped);
        // Must come before the sum below, where a negative count cast to size_t would wrap to a
        // huge number.
        require(dropped >= 0);
        // No entry may vanish uncounted: " 25 ,1,2" has three fields, so the kept and the dropped
        // together must make three.
        require(entries.size() + static_cast<std::size_t>(dropped) ==
                LevelText::SplitAt(line, ',').size());
        for (int n : entries) require(n >= 1 && n <= SetLevels::kTileCount);
    }
}

// The server's Range reader: what it serves lies inside the file.
void byteRanges(std::string_view input) {
    // With size 0 no part can pass, since last < 0 is impossible for an unsigned number. With size
    // 1 the one valid part is 0 to 0, and with 6674 the last byte is 6673.
    for (std::uint64_t size : {std::uint64_t{0}, std::uint64_t{1}, std::uint64_t{6674}}) {
        server::ByteRange r = server::parseByteRange(input, size);
        if (r.kind == server::ByteRange::Kind::Part) require(r.first <= r.last && r.last < size);
    }
}

// The server's key=value settings: a key it takes is one of the plain form, the value JSON.
void serverSettingPairs(std::string_view input) {
    std::string why;
    std::optional<server::SettingEntry> entry = server::parseSettingPair(input, &why);
    if (entry) require(server::validSettingKey(entry->key) && !entry->json.empty());
    // A refusal must come with a reason for the caller to report.
    if (!entry) require(!why.empty());
}

// The server's request bodies: what they take is of the form the server relies on.
void serverBodies(std::string_view input) {
    std::string why;
    // The same input goes to all three body readers in turn, so each also meets bodies meant for
    // the others.
    if (auto reg = server::parseRegistration(input, &why))
        require(server::validInstallId(reg->installId));
    if (auto score = server::parseScoreSubmission(input, &why))
        require(server::validInstallId(score->installId) && server::validBoardId(score->board));
    if (auto lines = server::parseAnalyticsBatch(input, &why)) {
        require(!lines->empty() && lines->size() <= server::kMaxBatchLines);
        // The empty test comes first because front() on an empty string is undefined.
        for (const std::string& line : *lines) require(!line.empty() && line.front() == '{');
    } else {
        require(!why.empty());
    }
}

}  // namespace

// The list is built on the first call and shared by later ones. The fuzzer's entry picks a parser
// by its position, counted from 0, so inserting or reordering entries changes which parser an
// existing index runs; adding at the end does not.
const std::vector<Parser>& parsers() {
    static const std::vector<Parser> all = {
        {"game level text",
         gameLevelText,
         {"0,1,2,3\n1,1,1\n", "2,1,1,3\r\n0,0, 1,3\r\n", "1\n2\n3", ""}},
        {"tool level texts",
         toolLevelTexts,
         {"0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,1,1,1,1,1,1,2,1,1,3,1,1,1,1,1,1,1,1,0,0,0,0,0,0,0,0,"
          "0,0,0,0,0,0,0,0,0,0\n",
          "8,15,16,40\n8,15,16,40\n20,3", "1,54\n"}},
        {"settings file",
         settingsText,
         {"{\"netTimeURL\": \"https://example.org/\", \"volume\": 1, \"flag\": true}",
          "{\"a\": [1, 2], \"b\": {\"c\": null}}", "key=value"}},
        {"http dates",
         httpDates,
         {"Wed, 23 Dec 2026 02:20:26 GMT", "Wed, 23 Dec 2026 02:20:26 +0000",
          "Wednesday, 23-Dec-26 02:20:26 GMT", "Wed Dec 23 02:20:26 2026"}},
        {"time stamps",
         timeStamps,
         {"2026-12-23T10:20:00.0000000+08:00", "2026-12-23T02:20:00.0000000Z",
          "2026-12-23T02:20:00.0000000"}},
        {"web addresses",
         webAddresses,
         {"https://user:pw@example.org:8443/path?q=1#f", "http://127.0.0.1/",
          "file:///etc/passwd"}},
        {"move strings", moveStrings, {"RRDD", "rlud", "R R"}},
        {"scripts",
         scripts,
         {"RR; tap NextLevelBtn; wait 2.5; RRDD", "tile 25; tile 54\nwait .5", "tap  SaveBtn ;"}},
        {"fetched level texts",
         fetchedLevelTexts,
         {"0,0,0,0,0,0,2,1,1,3,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,"
          "0,0,0,0,0,0,0,0,0,0\n",
          "1,2\n"}},
        {"server byte ranges",
         byteRanges,
         {"bytes=0-99", "bytes=-20", "bytes=100-", " bytes=1-1,3-4"}},
        {"server request bodies",
         serverBodies,
         {"{\"installId\": \"0123456789abcdef0123456789abcdef\", \"leaderboard\": \"tipbox_iq\", "
          "\"score\": 50, \"at\": 1798000000}",
          "{\"kind\":\"design\",\"name\":\"login\"}\n{\"kind\":\"ad\"}\n"}},
        {"server setting pairs", serverSettingPairs, {"showAd1=true", "adsRate=30", "a.b-c_d=x=y"}},
        {"level codes", levelCodes, {"0000Y000Y00G6D2", "#level=0000y000y00g6d2", "x=1&level=-"}},
        {"tile-list lines", tileListLines, {"8,15,16,40", " 25 ,1,2\r\n14,35", "x,99,-3,"}},
        {"remote settings",
         remoteSettings,
         {"{\"showAd3\": true, \"ad3VideoURL\": \"https://cdn.example.com/a.mp4\"}",
          "{\"version\": \"1.0\", \"n\": 3, \"z\": null, \"o\": {\"a\": [1]}}", "[true]"}},
    };
    return all;
}

}  // namespace tb::fuzz
