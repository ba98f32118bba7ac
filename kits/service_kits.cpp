// The one list of service kits both front ends serve.
#include "kits/service_kits.h"

#include "kits/analytics_log.h"
#include "kits/local_cloud.h"
#include "kits/local_game_services.h"
#include "kits/remote_settings_http.h"
#include "kits/review_card.h"
#include "kits/test_ad_network.h"

namespace tb {

// Creates and owns the seven service kits, then hands them out beside the platform's parts in one
// Services value. Only the ad network takes anything from the settings, read once here.
ServiceKits::ServiceKits(const Settings& settings)
    : remoteSettings_(std::make_unique<HttpRemoteSettings>()),
      review_(std::make_unique<CardReview>()),
      ads_(std::make_unique<TestAdNetwork>(TestAdNetworkSettings::fromSettings(settings))),
      analytics_(std::make_unique<AnalyticsLog>()),
      cloud_(std::make_unique<LocalCloudMessaging>()),
      appAnalytics_(std::make_unique<LocalAppAnalytics>()),
      gameServices_(std::make_unique<LocalGameServices>()) {}

// Defined here because the header only forward-declares the kits, and unique_ptr needs their full
// types to delete them.
ServiceKits::~ServiceKits() = default;

// The kit pointers stay owned by this object, so it must outlive whoever uses the result. Platform
// parts left null are passed on as null.
Services ServiceKits::services(const PlatformParts& p) const {
    Services s;
    s.store = p.store;
    s.files = p.files;
    s.web = p.web;
    s.device = p.device;
    s.log = p.log;
    s.settings = p.settings;
    s.audio = p.audio;
    s.haptics = p.haptics;
    s.share = p.share;
    s.video = p.video;
    s.social = p.social;
    s.remoteSettings = remoteSettings_.get();
    s.review = review_.get();
    s.ads = ads_.get();
    s.analytics = analytics_.get();
    s.cloudMessaging = cloud_.get();
    s.appAnalytics = appAnalytics_.get();
    s.gameServices = gameServices_.get();
    return s;
}

}  // namespace tb
