// What the IQ and home-screen tests add to the flow fixture: a loopback time server with the
// Date header a test sets, the server time reached through the ad manager, and the panel's
// texts and colours read back.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "flow/shared/GameData.h"
#include "kits/curl_web.h"
#include "kits/remote_settings_http.h"
#include "kits/test_ad_network.h"
#include "platform/ui.h"
#include "tests/support/flow_world.h"
#include "tests/support/loopback_server.h"

namespace tb {
class MyDailyRewards;
}

namespace flowtest {

// The remote-settings kit, counting the fetches it has completed.
class CountedRemoteSettings : public tb::HttpRemoteSettings {
  public:
    void attach(tb::World& world) override;
    int taken = 0;
};

// The game's web on a loopback server: every time fetch gets "ok" with the Date header of the
// day set, and, once a document is given, the remote settings are served too.
class HomeServer {
  public:
    explicit HomeServer(const std::string& date) { setDate(date); }
    void setDate(const std::string& date);
    // Every answer from now on comes this late.
    void delay(std::chrono::milliseconds d);
    std::string url() const { return server_.url("/time"); }
    std::size_t fetches() const { return server_.requestCount("/time"); }
    // A remote settings document (JSON) for the settings kit of the world.
    void serveSettings(const std::string& document);
    // The world's web, its time address and, with a document, its remote settings.
    void into(tb::HeadlessWorld::Options& o);
    // Frames (real time passing) until the remote settings have been taken in.
    bool waitForSettings(FlowWorld& w);

  private:
    void serve();
    std::string date_;
    std::chrono::milliseconds delay_{0};
    tb::LoopbackServer server_;
    tb::CurlWeb web_;
    std::unique_ptr<CountedRemoteSettings> remote_;
};

// A build with ads and the test ad network answering at once, for the worlds built while it
// lives: a rewarded video is ready a frame after start-up.
class VideoReady {
  public:
    VideoReady();
    ~VideoReady();
    void into(tb::HeadlessWorld::Options& o) { o.kits.ads = &network; }
    tb::TestAdNetwork network;
};

// "Fri, 18 Dec 2026 00:49:28 GMT" for a day of December 2026 at that hour (UTC).
std::string DecemberDate(int day, int hour = 1);

// The server time of the ad manager's object.
tb::MyDailyRewards& DailyRewards(FlowWorld& w);
// Frames (with real time passing) until the server time has been fetched and every fetch has
// ended; false if that never happened within a few seconds.
bool WaitForServerTime(FlowWorld& w);

std::string TextOf(FlowWorld& w, tb::Text* text);
tb::Color ColorOf(const std::vector<tb::Image*>& strip, int k);

}  // namespace flowtest
