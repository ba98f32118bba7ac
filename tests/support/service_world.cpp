// The cross-promotion tests' world: kits on a loopback server, and a review service on a script.
#include "tests/support/service_world.h"

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "services/MyAds.h"
#include "tests/support/paths.h"

namespace tb {

namespace {

// Runs the main scene headless against a loopback server and steps it until its network work is
// done. ServiceWorld registers the replies first, then points the game's addresses at that server
// and hands its own kits to the scene. The scripted review client counts the calls made on it and
// answers card requests as the test chose, but leaves launches for the test to complete.
class ScriptedReviewClient : public ReviewClient {
  public:
    explicit ScriptedReviewClient(ScriptedReview& kit) : kit_(kit) {}
    std::shared_ptr<ReviewCardRequest> requestReviewFlow() override {
        ++kit_.cardRequests;
        auto op = std::make_shared<ReviewCardRequest>();
        // Read at the time of the request, so a later change of cardError affects only later
        // requests.
        ReviewErrorCode error = kit_.cardError;
        World* w = kit_.attachedWorld();
        // Without a world there is nothing to post to, so the request fails before the caller even
        // receives it.
        if (!w) {
            op->complete(ReviewErrorCode::ErrorRequestingFlow);
            return op;
        }
        w->post([op, error] {
            op->complete(error, error == ReviewErrorCode::NoError ? std::make_shared<ReviewCard>()
                                                                  : nullptr);
        });
        return op;
    }
    std::shared_ptr<ReviewLaunch> launchReviewFlow(std::shared_ptr<ReviewCard>) override {
        ++kit_.launches;
        // Each launch replaces the last one; a test that needs an earlier launch must keep its own
        // pointer.
        kit_.lastLaunch = std::make_shared<ReviewLaunch>();
        return kit_.lastLaunch;
    }

  private:
    // A reference, so the ScriptedReview must outlive each client it creates.
    ScriptedReview& kit_;
};

}  // namespace

std::unique_ptr<ReviewClient> ScriptedReview::createClient() {
    ++clients;
    return std::make_unique<ScriptedReviewClient>(*this);
}

ServiceWorld::ServiceWorld(ServiceWorldOptions options) : web_(nullptr) {
    // An empty document registers nothing, so the address answers 404 unless `serve` sets a reply.
    if (!options.remoteDocument.empty())
        server_.on("/settings.json", LoopbackReply::answer(options.remoteDocument));
    // Runs before the url() calls below, because url() picks the drop port only for a Drop reply
    // already set.
    if (options.serve) options.serve(server_);
    HeadlessWorld::Options o;
    o.scene = buildMainScene;
    o.sceneName = kMainSceneName;
    o.folder = dir_.path();
    o.seed = options.seed;
    o.web = &web_;
    o.settings = options.settings;
    // noRemoteAddress wins over serverDown when both are set.
    o.settings.emplace_back("remoteSettingsURL",
                            options.noRemoteAddress ? std::string()
                            : options.serverDown ? LoopbackServer::closedPortUrl("/settings.json")
                                                 : server_.url("/settings.json"));
    // Every address the game may fetch stays on the loopback server.
    o.settings.emplace_back("netTimeURL", server_.url("/time"));
    o.settings.emplace_back("levelConfigURL", server_.url("/tipbox/LevelConfig.txt"));
    o.services = [this, video = options.video](Services& s) {
        s.video = video;
        s.analytics = &analytics_;
        s.remoteSettings = &remote_;
        s.review = &review_;
    };
    // hw_ is the last member declared and so the first destroyed, while the kits, server and
    // folder it uses still exist.
    hw_ = std::make_unique<HeadlessWorld>(std::move(o));
}

bool ServiceWorld::settle(int maxSeconds) {
    // The server answers in real time: frames are stepped with short sleeps between them.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(maxSeconds);
    auto settled = [this] {
        // An empty in-flight count alone is also true before the first fetch, so a completed
        // settings fetch is required too.
        bool taken = !remote_.origins.empty() && web_.inFlight() == 0;
        return taken && (!MyAds::instance || MyAds::instance->DownloadsRunning() == 0);
    };
    while (!settled()) {
        // Returns false on timeout; a world already settled returns true without stepping a frame.
        if (std::chrono::steady_clock::now() > deadline) return false;
        hw_->stepFrames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void ServiceWorld::restart() {
    // The server's request log and the recorded design events are not cleared, so counts run on
    // across a restart.
    hw_->reopen();
}

std::string ServiceWorld::testVideo() {
    std::ifstream in(testpaths::sourceDir() + "/content/Resources/HouseAdTest.mp4",
                     std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    // A file that cannot be opened gives an empty string, not an error.
    return s.str();
}

}  // namespace tb
