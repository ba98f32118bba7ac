// Which level text the list is built from, the fetched level text and its cache, and the
// editor's save into the project's level file.
#include <memory>
#include <string>
#include <vector>

#include "flow/Game.h"
#include "flow/levels/LevelText.h"
#include "flow/sources/LevelTextCheck.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/sequence.h"
#include "platform/web.h"

using namespace tb;

namespace {

// The file's lines as a text reader gives them: split at line feeds, a carriage return before
// the feed dropped, and no empty line after a final feed.
std::vector<std::string> LinesOf(const std::string& text) {
    std::vector<std::string> lines = LevelText::SplitAt(text, '\n');
    if (!lines.empty() && lines.back().empty()) lines.pop_back();
    for (std::string& line : lines)
        if (!line.empty() && line.back() == '\r') line.pop_back();
    return lines;
}

}  // namespace

std::string Game::LevelConfigCachePath() {
    return world().files().persistentFolder() + "/Config/LevelConfig.txt";
}

void Game::SettingLevelConfigString() {
    // The editor edits the project's level file and plays nothing else.
    if (!isInEditorMode) {
        if (hasPendingLevelConfig_) {
            // A fetched text, checked and cached: taken into use now, between two levels.
            levelCacheText_ = std::move(pendingLevelConfig_);
            pendingLevelConfig_.clear();
            hasPendingLevelConfig_ = false;
            levelCacheInUse_ = true;
            isNewLevelConfig = true;
            world().log().info("Game: the fetched level text is in use from this level on");
        } else if (!levelCacheLooked_) {
            // A text cached by an earlier run is used from the start, if it still passes.
            levelCacheLooked_ = true;
            Files& files = world().files();
            const std::string path = LevelConfigCachePath();
            if (files.exists(path)) {
                std::optional<std::string> text = files.readText(path);
                LevelTextCheck::Result check =
                    text ? LevelTextCheck::Check(*text) : LevelTextCheck::Result{};
                if (text && check) {
                    levelCacheText_ = std::move(*text);
                    levelCacheInUse_ = true;
                } else {
                    world().log().warn("Game: the cached level text is not used: " +
                                       (text ? check.error : std::string("it cannot be read")));
                }
            }
        }
        if (levelCacheInUse_) {
            LevelConfigString = levelCacheText_;
            return;
        }
    }
    if (!LocalLevelDataPath.empty()) {
        Files& files = world().files();
        const std::string path = LocalLevelDataPath.front() == '/'
                                     ? LocalLevelDataPath
                                     : files.dataFolder() + "/" + LocalLevelDataPath;
        if (auto text = files.readText(path)) {
            LocalLevelDataText = std::move(*text);
        } else if (!levelFileWarned_) {
            levelFileWarned_ = true;
            world().log().warn("Game: the level file " + LocalLevelDataPath + " cannot be read");
        }
    }
    LevelConfigString = LocalLevelDataText;
}

void Game::DownloadLevelConfigTxt() {
    Files& files = world().files();
    const std::string folder = files.persistentFolder() + "/Config/";
    if (!files.isFolder(folder) && !files.createFolders(folder)) {
        world().log().error("Game: the level cache folder cannot be made: " + folder);
        return;
    }
    configCachedPathURL = LevelConfigCachePath();
    // Fresh settings may come more than once a run; the level text is fetched once.
    if (LevelConfigURL.empty() || levelConfigFetchStarted_) return;
    levelConfigFetchStarted_ = true;
    startSequence("DownloadTxt", DownloadTxt(LevelConfigURL));
}

Sequence Game::DownloadTxt(std::string url) {
    // Released with the sequence's frame, also when the sequence is stopped: the web layer
    // lets go of a request nobody holds.
    std::shared_ptr<WebRequest> request = world().web().get(url);
    // The frame owns the request; the wait looks at it through a plain pointer (a copy of the
    // shared pointer captured in the awaited lambda was released twice by g++ 12).
    WebRequest* pending = request.get();
    co_await nextFrame();
    co_await until([pending] { return pending->done(); });
    const WebResponse& response = request->response();
    const std::string where = webAddressForLog(url);
    if (response.outcome != WebOutcome::Success) {
        // Also a body the web layer could not take: nothing of it is written.
        world().log().info("Game: no level text from " + where + ": " +
                           webOutcomeName(response.outcome));
        co_return;
    }
    LevelTextCheck::Result check = LevelTextCheck::Check(response.body);
    if (!check) {
        world().log().warn("Game: the level text from " + where + " is refused: " + check.error);
        co_return;
    }
    if (configCachedPathURL.empty()) configCachedPathURL = LevelConfigCachePath();
    if (!world().files().writeAtomic(configCachedPathURL, response.body)) {
        world().log().error("Game: the level cache cannot be written: " + configCachedPathURL);
        co_return;
    }
    hasDownloadLevelConfig = true;
    world().log().info("Game: " + std::to_string(check.levels) + " levels fetched from " + where +
                       "; in use from the next level");
    startSequence("LoadLocalTxt", LoadLocalTxt(url, LevelConfigString));
}

Sequence Game::LoadLocalTxt(std::string url, std::string str) {
    // The read-back of the cache. The web layer fetches http(s) only, so the file is read
    // directly; what was written is checked again before it is offered to the next rebuild.
    (void)url;
    co_await nextFrame();
    if (configCachedPathURL.empty()) co_return;
    std::optional<std::string> text = world().files().readText(configCachedPathURL);
    if (!text) {
        world().log().warn("Game: the level cache cannot be read back: " + configCachedPathURL);
        co_return;
    }
    if (*text == str) co_return;  // already the text in use
    LevelTextCheck::Result check = LevelTextCheck::Check(*text);
    if (!check) {
        world().log().warn("Game: the level cache is refused: " + check.error);
        co_return;
    }
    pendingLevelConfig_ = std::move(*text);
    hasPendingLevelConfig_ = true;
}

void Game::SaveLevelData(int level) {
    Log& log = world().log();
    Files& files = world().files();
    std::optional<std::string> text = files.readText(fileName);
    if (!text) {
        log.error("Game: the level file cannot be read: " + fileName);
        return;
    }
    std::vector<std::string> lines = LinesOf(*text);
    const std::size_t n = lines.size();
    log.info("lines = " + std::to_string(n) + "  newLines : " + std::to_string(n + 1));

    std::string newLine;
    bool anyCode = false;
    for (std::size_t i = 0; i < GroundIDs.size(); ++i) {
        if (i) newLine += ',';
        newLine += GroundIDs[i];
        anyCode = anyCode || !GroundIDs[i].empty();
    }
    // A carriage return of CR-LF text is the line's ending, not part of its last code.
    while (!newLine.empty() && (newLine.back() == '\r' || newLine.back() == '\n'))
        newLine.pop_back();
    log.info("new Line = " + newLine);
    if (!anyCode) {
        log.error("Game: no level is loaded; nothing is saved");
        return;
    }

    // Inserted before the line that held the level so far; past the end, appended. A level
    // below 1 goes first.
    std::size_t at = n;
    if (level <= maxLevelCount) at = level < 1 ? 0 : static_cast<std::size_t>(level - 1);
    if (at > n) at = n;
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), newLine);

    std::string out;
    for (const std::string& line : lines) out += line + '\n';
    if (!files.writeAtomic(fileName, out)) {
        log.error("Game: the level file cannot be written: " + fileName);
        return;
    }
    ReadLevelsData();
}
