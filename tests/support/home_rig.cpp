// The IQ and home-screen tests' additions to the flow fixture.
#include "tests/support/home_rig.h"

#include <chrono>
#include <thread>

#include "services/Ads.h"
#include "time/MyDailyRewards.h"

using namespace tb;

namespace flowtest {

// The constructor's body is just this call, so the /time route is already registered when a test
// first asks for url().
void HomeServer::setDate(const std::string& date) {
    date_ = date;
    serve();
}

void HomeServer::delay(std::chrono::milliseconds d) {
    delay_ = d;
    serve();
}

// The route is registered as one whole answer, so changing the date or the delay builds it again
// from both members and keeps the other one.
void HomeServer::serve() {
    server_.on("/time", LoopbackReply::answer("ok").withHeader("Date", date_).withDelay(delay_));
}

// HomeServer owns the kit, so it can be attached to more than one world; the count restarts here
// and waitForSettings() does not see an earlier world's fetch.
void CountedRemoteSettings::attach(World& world) {
    HttpRemoteSettings::attach(world);
    taken = 0;
    addFetchCompleted([this](const ConfigResponse&) { ++taken; }, this);
}

// Call it before into(), which wires in the settings kit only if it exists by then.
void HomeServer::serveSettings(const std::string& document) {
    server_.on("/settings.json", LoopbackReply::answer(document));
    remote_ = std::make_unique<CountedRemoteSettings>();
}

// The options receive plain pointers to web_ and the kit, so this object must outlive the world
// made from them.
void HomeServer::into(HeadlessWorld::Options& o) {
    o.web = &web_;
    o.settings.emplace_back(MyDailyRewards::kNetTimeUrlSetting, url());
    // Nothing else the game fetches leaves the loopback server.
    o.settings.emplace_back("levelConfigURL", server_.url("/tipbox/LevelConfig.txt"));
    if (!remote_) return;
    o.settings.emplace_back(HttpRemoteSettings::kUrlKey, server_.url("/settings.json"));
    CountedRemoteSettings* remote = remote_.get();
    // The hook already in the options is copied and runs first, so a test's other services stay
    // while its remoteSettings is replaced.
    auto more = o.services;
    o.services = [remote, more](Services& s) {
        if (more) more(s);
        s.remoteSettings = remote;
    };
}

// The limit is five seconds of real time, not a number of frames, because the server answers on
// the real clock. Without a document it waits the whole time and returns false.
bool HomeServer::waitForSettings(FlowWorld& w) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline) {
        if (remote_ && remote_->taken > 0) return true;
        w.frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

namespace {
TestAdNetworkSettings AtOnce() {
    TestAdNetworkSettings s;
    s.loadDelaySeconds = 0;
    return s;
}
}  // namespace

VideoReady::VideoReady() : network(AtOnce()) {
    GameData::build.isNoAdPackage = false;
}

// Puts back the built-in defaults, not the values found at construction.
VideoReady::~VideoReady() {
    GameData::build = GameData::BuiltWith();
}

std::string DecemberDate(int day, int hour) {
    // Day 1 gives index (1 - 1 + 2) % 7 = 2, "Tue"; day 18 gives 19 % 7 = 5, "Fri".
    static const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    // 1 December 2026 is a Tuesday.
    const std::string name = kDays[(day - 1 + 2) % 7];
    auto two = [](int v) { return std::string(v < 10 ? "0" : "") + std::to_string(v); };
    return name + ", " + two(day) + " Dec 2026 " + two(hour) + ":10:00 GMT";
}

MyDailyRewards& DailyRewards(FlowWorld& w) {
    Ads* ads = Ads::instance;
    if (ads && !ads->myDailyRewards)
        ads->myDailyRewards = ads->gameObject().getComponent<MyDailyRewards>();
    if (!ads || !ads->myDailyRewards) throw std::runtime_error("no server time on the ad manager");
    return *ads->myDailyRewards;
}

bool WaitForServerTime(FlowWorld& w) {
    MyDailyRewards& daily = DailyRewards(w);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline) {
        // Being initialized is not enough: a time fetch may still be running.
        if (daily.isInitialized && !daily.isSequenceRunning("IServerTime")) return true;
        w.frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

std::string TextOf(FlowWorld&, Text* text) {
    return text ? text->text : "<none>";
}

Color ColorOf(const std::vector<Image*>& strip, int k) {
    // at() throws for an index outside the strip; a negative k turns into a huge one and throws
    // too.
    return strip.at(static_cast<std::size_t>(k))->color;
}

}  // namespace flowtest
