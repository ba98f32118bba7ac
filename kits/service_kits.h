// The service kits every front end serves (ads, analytics, game services...), made in one place
// so the desktop and the page cannot drift; the platform's own parts are passed in.
#pragma once

#include <memory>

#include "platform/scene.h"

namespace tb {

class AnalyticsLog;
class CardReview;
class HttpRemoteSettings;
class LocalAppAnalytics;
class LocalCloudMessaging;
class LocalGameServices;
class Settings;
class TestAdNetwork;

// What differs by platform: the device parts and the social kit (the desktop's clipboard, the
// browser's share sheet). Audio, haptics and the share sheet may be left for the frontend.
struct PlatformParts {
    Store* store = nullptr;
    Files* files = nullptr;
    Web* web = nullptr;  // null: every request fails at once (offline runs)
    Device* device = nullptr;
    Log* log = nullptr;
    Settings* settings = nullptr;
    Audio* audio = nullptr;
    Haptics* haptics = nullptr;
    VideoDecoder* video = nullptr;  // null where nothing plays video (headless runs)
    ShareSheet* share = nullptr;
    Social* social = nullptr;
};

class ServiceKits {
  public:
    // Reads the ad network's test settings; the network is asked only by a build with ads
    // (the `ads` preset), as the game decides.
    explicit ServiceKits(const Settings& settings);
    ~ServiceKits();
    ServiceKits(const ServiceKits&) = delete;
    ServiceKits& operator=(const ServiceKits&) = delete;

    // The platform's parts with every kit beside them.
    Services services(const PlatformParts& platform) const;

    TestAdNetwork& ads() { return *ads_; }

  private:
    std::unique_ptr<HttpRemoteSettings> remoteSettings_;
    std::unique_ptr<CardReview> review_;
    std::unique_ptr<TestAdNetwork> ads_;
    std::unique_ptr<AnalyticsLog> analytics_;
    std::unique_ptr<LocalCloudMessaging> cloud_;
    std::unique_ptr<LocalAppAnalytics> appAnalytics_;
    std::unique_ptr<LocalGameServices> gameServices_;
};

}  // namespace tb
