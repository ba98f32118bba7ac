// Constant texts and deployment settings (store pages, privacy page, ad identifiers).
#pragma once

#include <string>

namespace tb {
class Settings;
}

// Static holder. Reset() empties the deployment values (texts keep their fixed value); the main
// scene set-up calls it every time it builds a world. Load() then fills the deployment values
// from the settings (content/settings.json and its overrides); Game calls it when it is
// created, so every world reads its own settings.
class ConstData {
  public:
    // Setting keys.
    static constexpr const char* kStoreURLKey = "storeURL";
    static constexpr const char* kStorePartURLKey = "storePartURL";
    static constexpr const char* kPackageIdKey = "packageName";
    static constexpr const char* kPrivacyURLKey = "privacyURL";
    static constexpr const char* kAdAppIdKey = "adAppId";
    static constexpr const char* kBannerAdIdKey = "adBannerId";
    static constexpr const char* kInterstitialAdIdKey = "adInterstitialId";
    static constexpr const char* kRewardedAdIdKey = "adRewardedId";
    static constexpr const char* kSplashAdIdKey = "adSplashId";

    // The store's details page of this app: ".../store/apps/details?id=<package>".
    static inline std::string storeURL;
    // The same address up to and including "?id=", for other apps' pages.
    static inline std::string storePartURL;
    static inline std::string shareText = "Can you flip the box in the hole?";
    static inline std::string privacyURL;
    static inline std::string adAppId;
    static inline std::string bannerAdId;
    static inline std::string interstitialAdId;
    static inline std::string rewardedAdId;
    static inline std::string splashAdId;

    static void Reset();
    // Reads every deployment value; a missing storeURL is built from storePartURL + packageName.
    static void Load(const tb::Settings& settings);
};
