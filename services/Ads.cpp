// The ad manager's operations (bodies follow).
#include "services/Ads.h"

const char* AdPlacementName(AdPlacement placement) {
    switch (placement) {
        case AdPlacement::Null:
            return "Null";
        case AdPlacement::Skip:
            return "Skip";
        case AdPlacement::Unlock:
            return "Unlock";
        case AdPlacement::GetGift:
            return "GetGift";
    }
    return "Null";
}

void Ads::onCreate() {}
void Ads::onShow() {}
void Ads::onStart() {}
void Ads::onDestroy() {}
void Ads::ShowBanner() {}
void Ads::HideBanner() {}
bool Ads::HasInterstitialAd() {
    return false;
}
void Ads::ShowInterstitialAd() {}
bool Ads::HasRewardedAd() {
    return false;
}
void Ads::ShowRewardedAd() {}
bool Ads::ShouldShowAds() {
    return false;
}
bool Ads::IsTabletDevice() {
    return false;
}
void Ads::InitAdsSDK() {}
void Ads::HandleInitCompleteAction() {}
void Ads::RequestBannerAd() {}
void Ads::RequestAndLoadInterstitialAd() {}
void Ads::RequestAndLoadRewardedAd1() {}
tb::AdRequest Ads::CreateAdRequest() {
    return {{"game"}};
}
void Ads::OnBannerAdLoaded() {}
void Ads::OnBannerAdFailedToLoad() {}
void Ads::OnBannerAdOpening() {}
void Ads::OnBannerAdClosed() {}
void Ads::OnInterstitialAdLoaded() {}
void Ads::OnInterstitialAdFailedToLoad() {}
void Ads::OnInterstitalAdOpening() {}
void Ads::OnInterstitialAdClosed() {}
void Ads::OnRewardedAd1Loaded() {}
void Ads::OnRewardedAd1FailedToLoad() {}
void Ads::OnRewardedAd1FailedToShow() {}
void Ads::OnRewardedAd1Opening() {}
void Ads::OnRewardedAd1Closed() {}
void Ads::OnUserEarnedReward() {}
void Ads::InitCloudSDK() {}
void Ads::InitializeCloud() {}
void Ads::InitSocialSDK() {}
void Ads::InitCallback() {}
void Ads::OnHideGame(bool) {}
void Ads::ShareSocial() {}
void Ads::ShareCallback(const tb::ShareResult&) {}
void Ads::TryLogin() {}
void Ads::ShowCJUI() {}
void Ads::MyOnRemoteConfigsUpdateFunction() {}
bool Ads::LogTaskCompletion(const tb::ServiceTask&, const std::string&) {
    return false;
}
void Ads::OnMessageReceived(const tb::CloudMessage&) {}
void Ads::OnTokenReceived(const std::string&) {}
void Ads::ToggleTokenOnInit() {}
tb::DateTime Ads::localNow() const {
    return {};
}
void Ads::adEvent(tb::AdAction, tb::AdType) {}
