// House ads: the remote settings taken in by origin, the video cache and its downloads, the
// random pick of a cached slot for the level-passed screen, and the taps on the two panels.
#include "services/MyAds.h"

#include "platform/analytics.h"
#include "platform/device.h"
#include "platform/files.h"
#include "platform/graphics.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/settings.h"
#include "platform/video.h"
#include "platform/web.h"
#include "presentation/SoundManager.h"
#include "services/Ads.h"
#include "services/MyMoreGames.h"

using namespace tb;

namespace {

// UTF-8 to UTF-16 code units; a byte that starts no valid sequence stands for U+FFFD.
std::u16string utf16Units(const std::string& text) {
    std::u16string out;
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        unsigned c = s[i];
        std::uint32_t cp = 0xFFFD;
        std::size_t len = 1;
        auto cont = [&](std::size_t k) { return i + k < n && (s[i + k] & 0xC0) == 0x80; };
        if (c < 0x80) {
            cp = c;
        } else if (c >= 0xC2 && c <= 0xDF && cont(1)) {
            cp = ((c & 0x1Fu) << 6) | (s[i + 1] & 0x3Fu);
            len = 2;
        } else if (c >= 0xE0 && c <= 0xEF && cont(1) && cont(2)) {
            std::uint32_t v = ((c & 0x0Fu) << 12) | ((s[i + 1] & 0x3Fu) << 6) | (s[i + 2] & 0x3Fu);
            // Overlong forms and surrogates fail here. A refused or incomplete sequence leaves cp
            // and len at their defaults, so one byte is consumed and the next is judged afresh: E2
            // 82 at the end of the text gives two U+FFFD.
            if (v >= 0x800 && (v < 0xD800 || v > 0xDFFF)) cp = v, len = 3;
        } else if (c >= 0xF0 && c <= 0xF4 && cont(1) && cont(2) && cont(3)) {
            std::uint32_t v = ((c & 0x07u) << 18) | ((s[i + 1] & 0x3Fu) << 12) |
                              ((s[i + 2] & 0x3Fu) << 6) | (s[i + 3] & 0x3Fu);
            if (v >= 0x10000 && v <= 0x10FFFF) cp = v, len = 4;
        }
        i += len;
        if (cp >= 0x10000) {
            // Splits the code point into a surrogate pair: U+1F600 less 0x10000 is 0xF600, whose
            // upper bits give D83D and lower ten bits DE00.
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}

// A file opened by the video player until its first picture shows, a few frames at most on the
// desktop, longer in the browser, whose element loads it by itself. Without a player (headless
// runs) only its first bytes are looked at.
class VideoTrial {
  public:
    // Either the trial is settled here (no player, or the file does not open) or clip_ is set and
    // poll decides. poll relies on this when it uses clip_ without a test.
    VideoTrial(VideoDecoder* decoder, Files& files, const std::string& path, std::int64_t now)
        : start_(now), last_(now) {
        if (!decoder) {
            std::optional<std::string> bytes = files.readText(path);
            if (!bytes)
                refusal_ = "it cannot be read";
            else if (!MyAds::LooksLikeVideo(*bytes))
                refusal_ = "it does not start like a video file";
            done_ = true;
            return;
        }
        std::string why;
        clip_ = decoder->open(path, &why);
        if (!clip_) {
            refusal_ = "the video player cannot open it (" + why + ")";
            done_ = true;
        }
    }

    // Asked once a frame with the real time: true once it is known.
    bool poll(std::int64_t now) {
        if (done_) return true;
        const double dt = static_cast<double>(now - last_) / 1e6;
        last_ = now;
        if (!clip_->advance(dt < 0 ? 0 : dt, picture_)) {
            refusal_ = "the video player cannot decode it";
            done_ = true;
        } else if (picture_.width > 0 && picture_.height > 0) {
            // A picture with a size is the proof sought, so refusal_ stays empty. This is tested
            // before the time limit, so a first picture on a late frame still counts.
            done_ = true;
        } else if (static_cast<double>(now - start_) / 1e6 > MyAds::kVideoCheckSeconds) {
            refusal_ = "no picture from it within " +
                       std::to_string(static_cast<int>(MyAds::kVideoCheckSeconds)) + " s";
            done_ = true;
        }
        // The clip goes as soon as the answer is known, before the caller replaces or removes the
        // file it was opened from.
        if (done_) clip_.reset();
        return done_;
    }
    const std::string& refusal() const { return refusal_; }

  private:
    std::unique_ptr<VideoClip> clip_;
    Texture picture_;
    std::int64_t start_, last_;
    std::string refusal_;
    bool done_ = false;
};

MyMoreGames* moreGamesOf(MyAds& ads) {
    if (Ads::instance && Ads::instance->myMoreGames) return Ads::instance->myMoreGames;
    return ads.gameObject().getComponent<MyMoreGames>();
}

}  // namespace

// Units at even positions feed one lane and those at odd positions the other, in unsigned
// arithmetic that wraps at 32 bits. The result names files kept between runs, so changing it would
// orphan the cached ones. For "a", lane1 becomes 5381 * 33 ^ 97 = 177604, lane2 stays 5381, and
// the sum wraps to 372029373.
std::int32_t MyAds::VideoUrlHash(const std::string& url) {
    std::uint32_t lane1 = 5381, lane2 = 5381;
    std::u16string units = utf16Units(url);
    for (std::size_t i = 0; i < units.size(); ++i) {
        std::uint32_t& lane = i % 2 == 0 ? lane1 : lane2;
        lane = (lane * 33u) ^ static_cast<std::uint32_t>(units[i]);
    }
    std::uint32_t h = lane1 + lane2 * 1566083941u;
    return static_cast<std::int32_t>(h);
}

// The name depends on the address alone, so a new video address for a slot means a new file. The
// hash is signed, so a name may start with a minus.
std::string MyAds::CacheFileName(const std::string& url) {
    return std::to_string(VideoUrlHash(url)) + ".mp4";
}

std::string MyAds::PercentEncode(const std::string& text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // Goes byte by byte, so a two-byte UTF-8 character becomes two escapes: C3 A9 gives %C3%A9.
    // The unsigned type keeps c >> 4 within 0 to 15.
    for (unsigned char c : text) {
        bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                    c == '-' || c == '.' || c == '_' || c == '~';
        if (keep) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        }
    }
    return out;
}

// Trailing slashes are dropped so that exactly one joins address and path, and the app ID is
// encoded so that a character such as & cannot start another query parameter.
std::string MyAds::StoreDetailsURL(const std::string& storeAddress, const std::string& appID) {
    std::string base = storeAddress;
    while (!base.empty() && base.back() == '/') base.pop_back();
    return base + "/store/apps/details?id=" + PercentEncode(appID);
}

// Gives pointers into the manager's own fields, so writing through a Slot changes the slot itself.
// Any number other than 1 to 4 yields slot 5.
MyAds::Slot MyAds::slot(int n) {
    switch (n) {
        case 1:
            return {&showAd1,  &ad1IsHPAD, &ad1AppID,         &ad1VideoURL,
                    &ad1Title, &ad1Name,   &ad1CachedPathURL, &ad1FileInfo};
        case 2:
            return {&showAd2,  &ad2IsHPAD, &ad2AppID,         &ad2VideoURL,
                    &ad2Title, &ad2Name,   &ad2CachedPathURL, &ad2FileInfo};
        case 3:
            return {&showAd3,  &ad3IsHPAD, &ad3AppID,         &ad3VideoURL,
                    &ad3Title, &ad3Name,   &ad3CachedPathURL, &ad3FileInfo};
        case 4:
            return {&showAd4,  &ad4IsHPAD, &ad4AppID,         &ad4VideoURL,
                    &ad4Title, &ad4Name,   &ad4CachedPathURL, &ad4FileInfo};
        default:
            return {&showAd5,  &ad5IsHPAD, &ad5AppID,         &ad5VideoURL,
                    &ad5Title, &ad5Name,   &ad5CachedPathURL, &ad5FileInfo};
    }
}

// The panel is borrowed, and later calls go through the pointer without a test, so it has to live
// as long as it is in use here.
void MyAds::AttachPanel(HouseAdPanel& panel) {
    panel_ = &panel;
    wide_ = panel.wideTapped.subscribe([this] { OnClickHPADBtn(); });
    square_ = panel.squareTapped.subscribe([this] { OnClickSPADBtn(); });
}

void MyAds::onCreate() {
    if (!instance) instance = this;
}

// The handler is added before the fetch starts so that its answer cannot be missed, and enabled_
// keeps a second showing from adding it twice. The key passed with it is what onDestroy removes it
// by; otherwise the lambda could call into a destroyed manager.
void MyAds::onShow() {
    if (enabled_) return;
    enabled_ = true;
    RemoteSettings& remote = world().remoteSettings();
    remote.addFetchCompleted([this](const ConfigResponse& r) { ApplyRemoteSettings(r); }, this);
    remote.setCustomUserId(kCustomUserId);
    remote.fetchConfigs(UserAttributes{}, AppAttributes{});
}

void MyAds::onDestroy() {
    world().remoteSettings().removeFetchCompleted(this);
    if (instance == this) instance = nullptr;
}

// Takes in a fetch answer by its origin. Default switches the five slots off and restores built-in
// values, Cached leaves the fields as they are, and Remote overwrites them and starts the video
// requests. Default leaves the slots' addresses and cached paths alone, since a slot that is not
// shown is not picked.
void MyAds::ApplyRemoteSettings(const ConfigResponse& response) {
    RemoteSettings& remote = world().remoteSettings();
    MyMoreGames* more = moreGamesOf(*this);
    switch (response.requestOrigin) {
        case ConfigOrigin::Default: {
            for (int n = 1; n <= 5; ++n) {
                Slot s = slot(n);
                *s.show = false;
                s.title->clear();
                s.name->clear();
            }
            showMore = false;
            showUpdate = false;
            if (more) more->ApplyBuiltInDefaults();
            if (LevelSourcesLink* sources = levelSources.get())
                sources->SetLevelConfigURL(world().settings().getString(kLevelConfigUrlKey));
            return;
        }
        case ConfigOrigin::Cached:
            return;
        case ConfigOrigin::Remote:
            break;
    }
    for (int n = 1; n <= 5; ++n)
        *slot(n).show = remote.getBool("showAd" + std::to_string(n), false);
    for (int n = 1; n <= 5; ++n)
        *slot(n).isHPAD = remote.getBool("ad" + std::to_string(n) + "IsHPAD", false);
    for (int n = 1; n <= 5; ++n)
        *slot(n).appID = remote.getString("ad" + std::to_string(n) + "AppID", "");
    for (int n = 1; n <= 5; ++n)
        *slot(n).videoURL = remote.getString("ad" + std::to_string(n) + "VideoURL", "");
    for (int n = 1; n <= 5; ++n)
        *slot(n).title = remote.getString("ad" + std::to_string(n) + "Title", "");
    for (int n = 1; n <= 5; ++n)
        *slot(n).name = remote.getString("ad" + std::to_string(n) + "Name", "");
    showMore = remote.getBool("showMore", false);
    showUpdate = remote.getBool("showUpdate", false);
    version = remote.getString("version", "");
    std::string ids[9];
    // The order is tied by index to the assignments below and differs from the panel's slot order,
    // so a key moved here must be moved there too: iskarID is keys[4] and arrives through ids[4].
    const char* keys[9] = {"cadrelID", "dunmoID",  "elvotID",  "fennicID", "iskarID",
                           "gorvinID", "hestleID", "ambrelID", "briskoID"};
    for (int i = 0; i < 9; ++i) ids[i] = remote.getString(keys[i], "");
    if (more) {
        more->cadrelID = ids[0], more->dunmoID = ids[1], more->elvotID = ids[2];
        more->fennicID = ids[3], more->iskarID = ids[4], more->gorvinID = ids[5];
        more->hestleID = ids[6], more->ambrelID = ids[7], more->briskoID = ids[8];
    }
    std::string levelConfigURL = remote.getString("LevelConfigURL", "");
    if (LevelSourcesLink* sources = levelSources.get()) {
        sources->SetLevelConfigURL(levelConfigURL);
        sources->DownloadLevelConfigTxt();
    }
    // Comes last because RequestAd reads the video addresses filled above. Slots that are not
    // shown cost no download.
    for (int n = 1; n <= 5; ++n)
        if (*slot(n).show) RequestAd(n);
}

std::string MyAds::CacheFolder() {
    return world().files().persistentFolder() + "/VideoCache/";
}

// Points the slot at its cache path, then downloads a missing file or tries a present one again.
// The path is set before the file need exist, which is why AdLoaded looks on disk as well.
void MyAds::RequestAd(int n) {
    Files& files = world().files();
    std::string folder = CacheFolder();
    if (!files.isFolder(folder)) files.createFolders(folder);
    Slot s = slot(n);
    *s.cachedPath = folder + CacheFileName(*s.videoURL);
    *s.fileInfo = *s.cachedPath;
    if (!files.exists(*s.fileInfo))
        startSequence("DownloadVideo", DownloadVideo(*s.videoURL, *s.fileInfo));
    else if (checking_[n] == 0)
        startSequence("CheckCachedVideo", CheckCachedVideo(n, *s.videoURL, *s.fileInfo));
}

bool MyAds::LooksLikeVideo(std::string_view b) {
    // MP4 and QuickTime open with a box whose type is at bytes 4..7; Matroska and WebM with
    // the EBML magic.
    if (b.size() >= 8) {
        std::string_view type = b.substr(4, 4);
        if (type == "ftyp" || type == "moov" || type == "mdat" || type == "free" ||
            type == "wide" || type == "skip")
            return true;
    }
    return b.size() >= 4 && b.substr(0, 4) == std::string_view("\x1A\x45\xDF\xA3", 4);
}

// Returns why an answer cannot be kept as a video, or an empty string if it can. The first failed
// test gives the reason, so an HTML error page sent with 404 is reported by its status and not as
// a text.
std::string MyAds::RefusalOfVideoAnswer(const WebResponse& r) {
    if (r.outcome != WebOutcome::Success) {
        std::string why = webOutcomeName(r.outcome);
        if (!r.error.empty()) why += " (" + r.error + ")";
        return why;
    }
    // 204, 304 and a redirect that was not followed are answers, but no video.
    if (r.status != 200) return "HTTP " + std::to_string(r.status) + ", not 200";
    if (r.body.empty()) return "an empty body";
    if (auto length = r.header("Content-Length")) {
        // A body the web layer decoded from gzip or the like has a length of its own.
        auto encoding = r.header("Content-Encoding");
        if (!encoding || webAsciiEqualNoCase(*encoding, "identity")) {
            if (*length != std::to_string(r.body.size()))
                return std::to_string(r.body.size()) + " bytes where " + *length +
                       " were announced";
        }
    }
    if (auto type = r.header("Content-Type")) {
        std::string t = type->substr(0, 5);
        if (webAsciiEqualNoCase(t, "text/")) return "a text (" + *type + ")";
    }
    if (!LooksLikeVideo(r.body)) return "it does not start like a video file";
    return {};
}

void MyAds::RequestAd1() {
    RequestAd(1);
}
void MyAds::RequestAd2() {
    RequestAd(2);
}
void MyAds::RequestAd3() {
    RequestAd(3);
}
void MyAds::RequestAd4() {
    RequestAd(4);
}
void MyAds::RequestAd5() {
    RequestAd(5);
}

// Fetches, tries and then stores one video. The strings are taken by value because the sequence
// runs on over many frames, during which a new remote answer may rewrite the slot's fields. A
// failure on the way is logged and ends the sequence.
Sequence MyAds::DownloadVideo(std::string url, std::string path) {
    WebOptions options;
    const Settings& settings = world().settings();
    std::int64_t cap =
        settings.getInt64(kVideoMaxBytesKey, static_cast<std::int64_t>(kDefaultVideoMaxBytes));
    if (cap > 0) options.maxBodyBytes = static_cast<std::size_t>(cap);
    // By size: a few seconds, and more for each MiB the answer announces.
    auto bounded = [](std::int64_t v, long def) {
        // Only 1 to 599999 ms is accepted: a setting of 600000 or -5 falls back to the default.
        return v > 0 && v < 600000 ? static_cast<long>(v) : def;
    };
    options.totalTimeoutMs = bounded(settings.getInt64(kVideoDeadlineKey, kDefaultVideoDeadlineMs),
                                     kDefaultVideoDeadlineMs);
    options.totalTimeoutMsPerMiB =
        bounded(settings.getInt64(kVideoDeadlinePerMiBKey, kDefaultVideoDeadlineMsPerMiB),
                kDefaultVideoDeadlineMsPerMiB);
    auto request = world().web().get(url, options);
    // The raw pointer holds for the whole wait, since request stays in this sequence's frame until
    // it is reset below.
    WebRequest* pending = request.get();
    co_await until([pending] { return pending->done(); });
    const std::string where = webAddressForLog(url);
    std::string refusal = RefusalOfVideoAnswer(request->response());
    if (!refusal.empty()) {
        world().log().info("house ads: the video from " + where + " is not kept: " + refusal);
        co_return;
    }
    // Copied out first, because the response is reached through the request that is released next.
    std::string body = request->response().body;
    request.reset();
    // Tried under a name of its own first: only a file the player opens as a video becomes
    // the slot's cached video, and it appears under that name in one step.
    Files& files = world().files();
    const std::string trial = path + ".new";
    if (!files.writeAtomic(trial, body)) {
        world().log().warn("house ads: the video cannot be written: " + trial);
        co_return;
    }
    auto check = std::make_shared<VideoTrial>(world().videoDecoder(), files, trial,
                                              world().unscaledTimeMicros());
    VideoTrial* checking = check.get();
    co_await until([this, checking] { return checking->poll(world().unscaledTimeMicros()); });
    refusal = check->refusal();
    check.reset();
    // Written anew from body instead of renaming the trial file, which is removed below whether
    // the check passed or not.
    if (refusal.empty() && !files.writeAtomic(path, body))
        refusal = "it cannot be written to " + path;
    files.remove(trial);
    if (!refusal.empty())
        world().log().info("house ads: the video from " + where + " is not kept: " + refusal);
}

Sequence MyAds::CheckCachedVideo(int n, std::string url, std::string path) {
    // While the count is above nought AdLoaded holds the slot back, so a file still under trial is
    // not shown.
    ++checking_[n];
    auto check = std::make_shared<VideoTrial>(world().videoDecoder(), world().files(), path,
                                              world().unscaledTimeMicros());
    VideoTrial* checking = check.get();
    co_await until([this, checking] { return checking->poll(world().unscaledTimeMicros()); });
    // Lowered before the early return, or a good video would stay held back. Nothing suspends
    // between here and the removal, so no later frame finds a refused file loaded.
    --checking_[n];
    if (check->refusal().empty()) co_return;
    world().log().info("house ads: the cached " + path + " is removed: " + check->refusal());
    world().files().remove(path);
    // The new download has its own trial in DownloadVideo and does not come back here, so a source
    // that keeps sending bad files causes no loop.
    startSequence("DownloadVideo", DownloadVideo(url, path));
}

// Sequences are counted by name, so these must match the names given to startSequence.
int MyAds::DownloadsRunning() const {
    return runningSequenceCount("DownloadVideo") + runningSequenceCount("CheckCachedVideo");
}

bool MyAds::AdLoaded(int n) {
    Slot s = slot(n);
    // slot() maps a number such as 0 or 9 to slot 5, so the range is tested before checking_ is
    // indexed.
    if (n >= 1 && n <= 5 && checking_[n] > 0) return false;  // not before its check is over
    return !s.cachedPath->empty() && world().files().exists(*s.cachedPath);
}

bool MyAds::AD1Loaded() {
    return AdLoaded(1);
}
bool MyAds::AD2Loaded() {
    return AdLoaded(2);
}
bool MyAds::AD3Loaded() {
    return AdLoaded(3);
}
bool MyAds::AD4Loaded() {
    return AdLoaded(4);
}
bool MyAds::AD5Loaded() {
    return AdLoaded(5);
}

bool MyAds::HasMyAd() {
    for (int n = 1; n <= 5; ++n)
        if (*slot(n).show && AdLoaded(n)) return true;
    return false;
}

void MyAds::ShowMyAd() {
    // Without this the loop below would not end when no slot is eligible. With only 2 and 5
    // eligible, a draw of 1, 3 or 4 is thrown away and another made.
    if (!HasMyAd()) return;
    int n = 0;
    do {
        n = world().random().range(1, 6);
    } while (!(*slot(n).show && AdLoaded(n)));
    ShowSlot(n);
}

void MyAds::ShowSlot(int n) {
    Slot s = slot(n);
    panel_->Show(*s.isHPAD ? HouseAdPanel::Card::Wide : HouseAdPanel::Card::Square, *s.cachedPath,
                 *s.name, *s.title);
    world().analytics().designEvent(*s.isHPAD ? "ShowMyHPAD" : "ShowMySPAD");
    // Kept for the tap: OnClickPanel opens this app's page even if new settings have changed the
    // slot since.
    currentAdAppID = *s.appID;
}

void MyAds::HideMyAd() {
    panel_->HideAll();
}

// Taps on either card end here. The page opened is that of the ad last shown, whichever card
// reports the tap, and only the tapped card is hidden.
void MyAds::OnClickPanel(HouseAdPanel::Card card, const char* event) {
    if (SoundManager::instance)
        SoundManager::instance->Play2DSound(buttonSound, SoundManager::volume, 0);
    world().device().openUrl(
        StoreDetailsURL(world().settings().getString(kStoreAddressKey), currentAdAppID));
    panel_->Hide(card);
    world().analytics().designEvent(event);
}

void MyAds::OnClickHPADBtn() {
    OnClickPanel(HouseAdPanel::Card::Wide, "ClickMyHPAD");
}

void MyAds::OnClickSPADBtn() {
    OnClickPanel(HouseAdPanel::Card::Square, "ClickMySPAD");
}

// The versions are compared as exact text: with a remote version of 1.4, an app reporting 1.4 can
// show the button, while 1.3 or 1.4.0 cannot.
bool MyAds::ShouldShowUpdateBtn() {
    return world().device().appVersion() == version && showUpdate;
}
