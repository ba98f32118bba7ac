// House ads and the remote settings: five slots of the game's own video ads for other apps,
// their video cache, the two panels of the level-passed screen, and the switches that the
// remote settings give the home screen, the more-games panel and the level sources.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/audio.h"
#include "platform/event.h"
#include "platform/remote_settings.h"
#include "platform/scene.h"
#include "platform/sequence.h"
#include "platform/ui.h"
#include "platform/web.h"
#include "services/HouseAdPanel.h"
#include "services/LevelSourcesLink.h"

class MyAds : public tb::Component {
  public:
    static inline MyAds* instance = nullptr;

    // Setting keys of the deployment.
    static constexpr const char* kStoreAddressKey = "storeAddress";
    static constexpr const char* kLevelConfigUrlKey = "levelConfigURL";
    static constexpr const char* kVideoMaxBytesKey = "houseAdVideoMaxBytes";
    static constexpr std::size_t kDefaultVideoMaxBytes = 16u * 1024u * 1024u;
    // A video's download is given up after this long plus this much per MiB it announces.
    static constexpr const char* kVideoDeadlineKey = "houseAdVideoDeadlineMs";
    static constexpr long kDefaultVideoDeadlineMs = 10000;
    static constexpr const char* kVideoDeadlinePerMiBKey = "houseAdVideoDeadlineMsPerMiB";
    static constexpr long kDefaultVideoDeadlineMsPerMiB = 4000;
    // How long the video player may take to show a downloaded file's first picture.
    static constexpr double kVideoCheckSeconds = 10.0;
    static constexpr const char* kCustomUserId = "some-user-id";

    // The file name of a slot's cached video: the two-lane hash of its address, then ".mp4".
    static std::int32_t VideoUrlHash(const std::string& url);
    static std::string CacheFileName(const std::string& url);
    // Why a finished download is no video to keep (empty: it may be): not a whole 200 answer,
    // shorter or longer than it announced, a text, or no video container at its start.
    static std::string RefusalOfVideoAnswer(const tb::WebResponse& response);
    // Whether bytes begin like an MP4/QuickTime or a Matroska/WebM file.
    static bool LooksLikeVideo(std::string_view bytes);
    // The store's details page of a package; the identifier is percent-encoded so that it
    // cannot reach beyond the query value.
    static std::string StoreDetailsURL(const std::string& storeAddress, const std::string& appID);
    static std::string PercentEncode(const std::string& text);

    bool showAd1 = false, showAd2 = false, showAd3 = false, showAd4 = false, showAd5 = false;
    bool ad1IsHPAD = true, ad2IsHPAD = true, ad3IsHPAD = true, ad4IsHPAD = true, ad5IsHPAD = true;
    std::string ad1AppID, ad2AppID, ad3AppID, ad4AppID, ad5AppID;
    std::string ad1VideoURL, ad2VideoURL, ad3VideoURL, ad4VideoURL, ad5VideoURL;
    std::string ad1Title, ad2Title, ad3Title, ad4Title, ad5Title;
    std::string ad1Name, ad2Name, ad3Name, ad4Name, ad5Name;
    std::string ad1CachedPathURL, ad2CachedPathURL, ad3CachedPathURL, ad4CachedPathURL,
        ad5CachedPathURL;
    // The download target of each slot (the same path as the cached one).
    std::string ad1FileInfo, ad2FileInfo, ad3FileInfo, ad4FileInfo, ad5FileInfo;

    std::string version;
    bool showMore = false;
    bool showUpdate = false;

    std::string currentAdAppID;
    std::shared_ptr<tb::AudioClip> buttonSound;
    // Where fresh remote settings send the level texts' address (the main scene's controller,
    // while there is one).
    tb::Ref<LevelSourcesLink> levelSources;

    // The two cards, handed over by content; their taps are OnClickHPADBtn and OnClickSPADBtn.
    void AttachPanel(HouseAdPanel& panel);

    void onCreate() override;
    void onShow() override;
    void onDestroy() override;

    void ShowMyAd();
    void HideMyAd();
    bool HasMyAd();
    bool AD1Loaded();
    bool AD2Loaded();
    bool AD3Loaded();
    bool AD4Loaded();
    bool AD5Loaded();
    bool ShouldShowUpdateBtn();
    void ApplyRemoteSettings(const tb::ConfigResponse& response);
    void RequestAd1();
    void RequestAd2();
    void RequestAd3();
    void RequestAd4();
    void RequestAd5();
    void OnClickHPADBtn();
    void OnClickSPADBtn();

    // The cache folder: the persistent data folder followed by "/VideoCache/".
    std::string CacheFolder();
    // Downloads in flight (the timed sequences of the download routine).
    int DownloadsRunning() const;

  private:
    struct Slot {
        bool* show;
        bool* isHPAD;
        std::string* appID;
        std::string* videoURL;
        std::string* title;
        std::string* name;
        std::string* cachedPath;
        std::string* fileInfo;
    };
    Slot slot(int n);
    bool AdLoaded(int n);
    void RequestAd(int n);
    void ShowSlot(int n);
    void OnClickPanel(HouseAdPanel::Card card, const char* event);
    tb::Sequence DownloadVideo(std::string url, std::string path);
    // A file already in the cache, opened as a video before the slot counts as loaded; one
    // that does not play is removed and fetched again.
    tb::Sequence CheckCachedVideo(int n, std::string url, std::string path);
    int checking_[6] = {};  // per slot: a check of its cached file is running

    bool enabled_ = false;
    NoHouseAdPanel noPanel_;
    HouseAdPanel* panel_ = &noPanel_;
    tb::Subscription wide_, square_;
};
