// Deployment settings read into the constant holder.
#include "flow/shared/ConstData.h"

#include "platform/settings.h"

void ConstData::Reset() {
    storeURL.clear();
    storePartURL.clear();
    shareText = "Can you flip the box in the hole?";
    privacyURL.clear();
    adAppId.clear();
    bannerAdId.clear();
    interstitialAdId.clear();
    rewardedAdId.clear();
    splashAdId.clear();
}

// Each read passes the present value as its default, so a missing key keeps what is there. Without
// a Reset() before it, values from an earlier Load would remain.
void ConstData::Load(const tb::Settings& settings) {
    storePartURL = settings.getString(kStorePartURLKey, storePartURL);
    storeURL = settings.getString(kStoreURLKey, storeURL);
    // Needs both reads above. An explicit storeURL wins; otherwise a part ending in "?id=" and the
    // package "a.b" give an address ending in "?id=a.b".
    if (storeURL.empty() && !storePartURL.empty() && settings.has(kPackageIdKey))
        storeURL = storePartURL + settings.getString(kPackageIdKey);
    privacyURL = settings.getString(kPrivacyURLKey, privacyURL);
    adAppId = settings.getString(kAdAppIdKey, adAppId);
    bannerAdId = settings.getString(kBannerAdIdKey, bannerAdId);
    interstitialAdId = settings.getString(kInterstitialAdIdKey, interstitialAdId);
    rewardedAdId = settings.getString(kRewardedAdIdKey, rewardedAdId);
    splashAdId = settings.getString(kSplashAdIdKey, splashAdId);
}
