// The kits tests plug into the world rig: time server, ad network, analytics, review, settings.
#include "tests/support/kits_rig.h"

#include <chrono>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "content/MainScene.h"
#include "services/MyAds.h"
#include "tests/support/paths.h"
#include "time/MyDailyRewards.h"

namespace tb {

// ---------------------------------------------------------------------------------------------
// Server time and remote settings

void HomeServer::setDate(const std::string& date) {
    // Stored before serve(), which reads the member to build the header.
    date_ = date;
    serve();
}

void HomeServer::delay(std::chrono::milliseconds d) {
    delay_ = d;
    serve();
}

// Date and delay travel in the same reply, so either setter registers the whole /time answer
// again.
void HomeServer::serve() {
    server_.on("/time", LoopbackReply::answer("ok").withHeader("Date", date_).withDelay(delay_));
}

// Counts from zero for each world the kit is attached to. The base attach runs first, then the
// listener that does the counting is added.
void CountedRemoteSettings::attach(World& world) {
    HttpRemoteSettings::attach(world);
    taken = 0;
    addFetchCompleted([this](const ConfigResponse&) { ++taken; }, this);
}

// Makes a new kit each time, so options filled by an earlier into() would still point at the one
// it replaces: give the document first, then call into().
void HomeServer::serveSettings(const std::string& document) {
    server_.on("/settings.json", LoopbackReply::answer(document));
    remote_ = std::make_unique<CountedRemoteSettings>();
}

// Wires the world to this server by plain pointers, so the server object has to be destroyed after
// the world. The time and level addresses are set in any case; the settings address and kit only
// when a document was given.
void HomeServer::into(WorldRig::Options& o) {
    o.web = &web_;
    o.settings.emplace_back(MyDailyRewards::kNetTimeUrlSetting, url());
    // Nothing else the game fetches leaves the loopback server.
    o.settings.emplace_back("levelConfigURL", server_.url("/tipbox/LevelConfig.txt"));
    if (!remote_) return;
    o.settings.emplace_back(HttpRemoteSettings::kUrlKey, server_.url("/settings.json"));
    CountedRemoteSettings* remote = remote_.get();
    // Keeps the hook that was there and calls it first, so this kit wins if both set
    // remoteSettings.
    auto more = o.services;
    o.services = [remote, more](Services& s) {
        if (more) more(s);
        s.remoteSettings = remote;
    };
}

// Steps frames with a millisecond's sleep between them, giving the server real time to answer. The
// count is not reset here, so a second call on the same world returns true at once after one
// completed fetch.
bool HomeServer::waitForSettings(WorldRig& w) {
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

// The flag is global, so this object must exist before the world that reads it is built.
VideoReady::VideoReady() : network(AtOnce()) {
    GameData::build.isNoAdPackage = false;
}

// Resets the whole build record to its defaults, so a value set before construction is not brought
// back.
VideoReady::~VideoReady() {
    GameData::build = GameData::BuiltWith();
}

// Minutes and seconds are fixed: DecemberDate(5, 3) gives "Sat, 05 Dec 2026 03:10:00 GMT". Only
// the hour and day move the time, and both are padded to two digits.
std::string DecemberDate(int day, int hour) {
    static const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    // 1 December 2026 is a Tuesday.
    const std::string name = kDays[(day - 1 + 2) % 7];
    auto two = [](int v) { return std::string(v < 10 ? "0" : "") + std::to_string(v); };
    return name + ", " + two(day) + " Dec 2026 " + two(hour) + ":10:00 GMT";
}

// If the manager's field is still empty, the component is looked up on the manager's own object
// and stored in the field. Throws when there is no manager or no such component, so callers get a
// valid reference.
MyDailyRewards& DailyRewards(WorldRig&) {
    Ads* ads = Ads::instance;
    if (ads && !ads->myDailyRewards)
        ads->myDailyRewards = ads->gameObject().getComponent<MyDailyRewards>();
    if (!ads || !ads->myDailyRewards) throw std::runtime_error("no server time on the ad manager");
    return *ads->myDailyRewards;
}

bool WaitForServerTime(WorldRig& w) {
    MyDailyRewards& daily = DailyRewards(w);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline) {
        // Waits for the sequence to end as well, so no fetch is still under way when the test goes
        // on.
        if (daily.isInitialized && !daily.isSequenceRunning("IServerTime")) return true;
        w.frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

std::string TextOf(WorldRig&, Text* text) {
    return text ? text->text : "<none>";
}

Color ColorOf(const std::vector<Image*>& strip, int k) {
    return strip.at(static_cast<std::size_t>(k))->color;
}

// ---------------------------------------------------------------------------------------------
// The ad manager's kits

AdKits::AdKits(Config c) : config(std::move(c)), flags(config.noAds), network(config.network) {}

// The test network replaces any ad kit in the config, while the recording analytics steps in only
// if the config gives none. Both are passed as pointers to members, so this object must outlive
// the world.
WorldRig::Options AdKits::options() {
    WorldRig::Options o;
    o.scene = buildMainScene;
    o.sceneName = kMainSceneName;
    o.kits = config.kits;
    o.kits.ads = &network;
    if (!o.kits.analytics) o.kits.analytics = &analytics;
    o.settings = config.settings;
    o.web = config.web;
    o.beforeScene = config.beforeScene;
    return o;
}

// ---------------------------------------------------------------------------------------------
// Cross promotion

namespace {

// Holds no state of its own: counts and the last launch go to the kit, where the test can read
// them after the client is gone. The kit must outlive the client.
class ScriptedReviewClient : public ReviewClient {
  public:
    explicit ScriptedReviewClient(ScriptedReview& kit) : kit_(kit) {}
    std::shared_ptr<ReviewCardRequest> requestReviewFlow() override {
        ++kit_.cardRequests;
        auto op = std::make_shared<ReviewCardRequest>();
        // Copied at the time of the request, so changing cardError afterwards affects only later
        // requests.
        ReviewErrorCode error = kit_.cardError;
        World* w = kit_.attachedWorld();
        // With no world attached there is nothing to post to, so the request fails on the spot.
        if (!w) {
            op->complete(ReviewErrorCode::ErrorRequestingFlow);
            return op;
        }
        // Posted to the world instead of completed here, so the caller holds the request before
        // its answer comes. The captured pointer keeps the request alive until then, and a card is
        // handed over only with NoError.
        w->post([op, error] {
            op->complete(error, error == ReviewErrorCode::NoError ? std::make_shared<ReviewCard>()
                                                                  : nullptr);
        });
        return op;
    }
    std::shared_ptr<ReviewLaunch> launchReviewFlow(std::shared_ptr<ReviewCard>) override {
        ++kit_.launches;
        // Left pending: the test completes it through lastLaunch, so it decides when the review
        // ends. A second launch replaces the pointer.
        kit_.lastLaunch = std::make_shared<ReviewLaunch>();
        return kit_.lastLaunch;
    }

  private:
    ScriptedReview& kit_;
};

}  // namespace

std::unique_ptr<ReviewClient> ScriptedReview::createClient() {
    ++clients;
    return std::make_unique<ScriptedReviewClient>(*this);
}

// The answers are registered here, before any world exists, so the first fetch already finds them.
// An empty document registers none for /settings.json.
ServiceKits::ServiceKits(ServiceKitsOptions options) : options_(std::move(options)), web_(nullptr) {
    if (!options_.remoteDocument.empty())
        server_.on("/settings.json", LoopbackReply::answer(options_.remoteDocument));
    if (options_.serve) options_.serve(server_);
}

WorldRig::Options ServiceKits::options() {
    WorldRig::Options o;
    o.scene = buildMainScene;
    o.sceneName = kMainSceneName;
    o.seed = options_.seed;
    o.web = &web_;
    o.settings = options_.settings;
    // noRemoteAddress is tested first and wins over serverDown; with neither set, the address is
    // the live server's.
    o.settings.emplace_back("remoteSettingsURL",
                            options_.noRemoteAddress ? std::string()
                            : options_.serverDown ? LoopbackServer::closedPortUrl("/settings.json")
                                                  : server_.url("/settings.json"));
    // Every address the game may fetch stays on the loopback server.
    o.settings.emplace_back("netTimeURL", server_.url("/time"));
    o.settings.emplace_back("levelConfigURL", server_.url("/tipbox/LevelConfig.txt"));
    // The hook captures this and hands out pointers to members, so the kits must outlive the
    // world; the decoder pointer is copied and may be null.
    o.services = [this, video = options_.video](Services& s) {
        s.video = video;
        s.analytics = &analytics_;
        s.remoteSettings = &remote_;
        s.review = &review_;
    };
    return o;
}

bool ServiceKits::settle(WorldRig& w, int maxSeconds) {
    // The server answers in real time: frames are stepped with short sleeps between them.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(maxSeconds);
    // Settled means that at least one settings fetch has completed, whatever its origin, that no
    // web request is in flight, and that no download is running. Without a MyAds instance the
    // download part counts as met.
    auto settled = [this] {
        bool taken = !remote_.origins.empty() && web_.inFlight() == 0;
        return taken && (!MyAds::instance || MyAds::instance->DownloadsRunning() == 0);
    };
    // The test comes before the first frame, so a world that is already settled runs no frame.
    while (!settled()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        w.frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Read in binary mode so that no platform changes line-end bytes. If the file cannot be opened,
// the result is an empty string.
std::string ServiceKits::testVideo() {
    std::ifstream in(testpaths::sourceDir() + "/content/Resources/HouseAdTest.mp4",
                     std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace tb
