// Which level text the list is built from, the fetched level text and its cache, and the
// editor's save into the project's level file.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "flow/Game.h"
#include "flow/levels/LevelText.h"
#include "flow/sources/LevelTextCheck.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/sequence.h"
#include "platform/settings.h"
#include "platform/stepped_job.h"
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

// The length and FNV-1a digest of a text, as the mark beside the cache holds them.
std::string MarkOf(const std::string& text) {
    std::uint64_t h = 14695981039346656037ull;
    for (unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ull;
    }
    char digest[17];
    std::snprintf(digest, sizeof digest, "%016llx", static_cast<unsigned long long>(h));
    return std::to_string(text.size()) + " " + digest + "\n";
}

// A level text checked away from the frame (tb::SteppedJob): on a worker thread, or a few lines
// at a time in the frames' own time. Dropping it stops the worker at its next few lines.
class LevelCheckJob {
  public:
    LevelCheckJob(std::string text, bool onWorker)
        : text_(std::move(text)),
          checker_(text_),
          work_([this](int lines) { return checker_.step(lines); }, onWorker && !checker_.done(),
                64, 8) {}

    // Asked once a frame: true once the check is over.
    bool poll() { return work_.poll(); }
    // Once poll() has said so.
    const LevelTextCheck::Result& result() const { return checker_.result(); }
    std::string takeText() { return std::move(text_); }

  private:
    std::string text_;  // before the checker, which reads it in place
    LevelTextCheck::Checker checker_;
    SteppedJob work_;  // last: it works on the checker
};

}  // namespace

std::string Game::LevelConfigCachePath() {
    return world().files().persistentFolder() + "/Config/LevelConfig.txt";
}

std::string Game::LevelConfigMarkPath() {
    return world().files().persistentFolder() + "/Config/LevelConfig.checked";
}

std::string Game::RefusalOfCheckedText(int levels) const {
    // A text cut short (a server that sent half its file) would take the player's level away.
    // A player already past the end of the text in use still gets a longer one.
    if (levels < UIShowLevelCount && levels < maxLevelCount)
        return std::to_string(levels) + " levels, but the player is on level " +
               std::to_string(UIShowLevelCount);
    return {};
}

void Game::SettingLevelConfigString() {
    // The editor edits the project's level file and plays nothing else.
    if (!isInEditorMode) {
        if (hasPendingLevelConfig_ && mayTakeFetchedText_) {
            // A fetched text, checked and cached: taken into use now, as the level number
            // changes (a restart or a replay keeps the board the player is on).
            levelCacheText_ = std::move(pendingLevelConfig_);
            pendingLevelConfig_.clear();
            hasPendingLevelConfig_ = false;
            levelCacheInUse_ = true;
            isNewLevelConfig = true;
            world().log().info("Game: the fetched level text is in use from this level on");
        } else if (!levelCacheLooked_) {
            // A text cached by an earlier run is used from the start if it is the one that
            // passed its check (its mark says so); otherwise it is checked off the frame and
            // taken in at a later level, if it passes.
            levelCacheLooked_ = true;
            Files& files = world().files();
            const std::string path = LevelConfigCachePath();
            if (files.exists(path)) {
                std::optional<std::string> text = files.readText(path);
                std::optional<std::string> mark = files.readText(LevelConfigMarkPath());
                if (!text) {
                    world().log().warn(
                        "Game: the cached level text is not used: it cannot be read");
                } else if (text->size() > LevelTextCheck::kMaxTextBytes) {
                    world().log().warn(
                        "Game: the cached level text is not used: " + std::to_string(text->size()) +
                        " bytes, more than " + std::to_string(LevelTextCheck::kMaxTextBytes));
                    files.remove(path);
                    files.remove(LevelConfigMarkPath());
                } else if (mark && *mark == MarkOf(*text)) {
                    levelCacheText_ = std::move(*text);
                    levelCacheInUse_ = true;
                } else {
                    startSequence("CheckCachedLevelText", CheckCachedLevelText(std::move(*text)));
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

Sequence Game::CheckCachedLevelText(std::string text) {
    // Owned by the sequence's frame: stopping the sequence stops the check.
    auto job = std::make_shared<LevelCheckJob>(std::move(text), levelCheckOnWorker);
    LevelCheckJob* pending = job.get();
    co_await until([pending] { return pending->poll(); });
    LevelTextCheck::Result check = job->result();
    std::string refusal = check ? RefusalOfCheckedText(check.levels) : check.error;
    if (!refusal.empty()) {
        world().log().warn("Game: the cached level text is not used: " + refusal);
        co_return;
    }
    std::string checked = job->takeText();
    world().files().writeAtomic(LevelConfigMarkPath(), MarkOf(checked));
    if (checked == LevelConfigString) co_return;
    world().log().info("Game: the cached level text passed its check; in use from the next level");
    pendingLevelConfig_ = std::move(checked);
    hasPendingLevelConfig_ = true;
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
    WebOptions options;
    // A text longer than any the check takes is not worth its download.
    options.maxBodyBytes = LevelTextCheck::kMaxTextBytes;
    const std::int64_t deadline =
        world().settings().getInt64(kLevelConfigDeadlineKey, kDefaultLevelConfigDeadlineMs);
    options.totalTimeoutMs = deadline > 0 && deadline < 600000 ? static_cast<long>(deadline)
                                                               : kDefaultLevelConfigDeadlineMs;
    // Released with the sequence's frame, also when the sequence is stopped: the web layer
    // lets go of a request nobody holds.
    std::shared_ptr<WebRequest> request = world().web().get(url, options);
    // The frame owns the request; the wait looks at it through a plain pointer (a copy of the
    // shared pointer captured in the awaited lambda was released twice by g++ 12).
    WebRequest* pending = request.get();
    co_await nextFrame();
    co_await until([pending] { return pending->done(); });
    const std::string where = webAddressForLog(url);
    if (request->response().outcome != WebOutcome::Success) {
        // Also a body the web layer could not take: nothing of it is written.
        world().log().info("Game: no level text from " + where + ": " +
                           webOutcomeName(request->response().outcome));
        co_return;
    }
    std::string body = request->response().body;
    request.reset();
    if (body == LevelConfigString) {
        world().log().info("Game: the level text from " + where + " is the one in use");
        co_return;
    }
    // Checked off the frame: a long text must not hold up the game.
    auto job = std::make_shared<LevelCheckJob>(std::move(body), levelCheckOnWorker);
    LevelCheckJob* checking = job.get();
    co_await until([checking] { return checking->poll(); });
    LevelTextCheck::Result check = job->result();
    std::string refusal = check ? RefusalOfCheckedText(check.levels) : check.error;
    if (!refusal.empty()) {
        world().log().warn("Game: the level text from " + where + " is refused: " + refusal);
        co_return;
    }
    std::string checked = job->takeText();
    job.reset();
    if (configCachedPathURL.empty()) configCachedPathURL = LevelConfigCachePath();
    // The mark goes first: a cache left without its own mark is only checked again.
    Files& files = world().files();
    if (!files.writeAtomic(LevelConfigMarkPath(), MarkOf(checked)) ||
        !files.writeAtomic(configCachedPathURL, checked)) {
        world().log().error("Game: the level cache cannot be written: " + configCachedPathURL);
        co_return;
    }
    hasDownloadLevelConfig = true;
    world().log().info("Game: " + std::to_string(check.levels) + " levels fetched from " + where +
                       "; in use from the next level");
    fetchedChecked_ = std::move(checked);
    startSequence("LoadLocalTxt", LoadLocalTxt(url, LevelConfigString));
}

Sequence Game::LoadLocalTxt(std::string url, std::string str) {
    // The read-back of the cache. The web layer fetches http(s) only, so the file is read
    // directly; it is offered to the next level only if it is still the text that passed.
    (void)url;
    co_await nextFrame();
    std::string checked = std::move(fetchedChecked_);
    fetchedChecked_.clear();
    if (configCachedPathURL.empty()) co_return;
    std::optional<std::string> text = world().files().readText(configCachedPathURL);
    if (!text) {
        world().log().warn("Game: the level cache cannot be read back: " + configCachedPathURL);
        co_return;
    }
    if (*text == str) co_return;  // already the text in use
    if (*text != checked) {
        world().log().warn("Game: the level cache changed after it was written; not used");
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
