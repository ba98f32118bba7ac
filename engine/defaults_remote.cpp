// The default remote settings and review service: defaults for every fetch, no review card.
#include <algorithm>

#include "engine/defaults.h"
#include "platform/scene.h"

namespace tb {

// Handlers are kept with an owner tag, and a fetch posts one failed response, marked as defaults,
// to those registered when the post runs. Review operations take no such detour: they are returned
// already completed with an error.
void DefaultRemoteSettings::addFetchCompleted(FetchCompleted handler, const void* owner) {
    if (handler) handlers_.emplace_back(owner, std::move(handler));
}

void DefaultRemoteSettings::removeFetchCompleted(const void* owner) {
    // Drops every handler added under this owner, not just the first.
    std::erase_if(handlers_, [owner](const auto& h) { return h.first == owner; });
}

void DefaultRemoteSettings::fetchConfigs(const UserAttributes&, const AppAttributes&) {
    World* w = attachedWorld();
    // With no world there is no loop to post to, so the handlers are not called.
    if (!w) return;
    // The call holds a bare this, so these settings must live until it has run.
    w->post([this] {
        ConfigResponse response;
        response.requestOrigin = ConfigOrigin::Default;
        response.status = ConfigRequestStatus::Failed;
        auto handlers = handlers_;  // a handler may remove itself
        for (auto& h : handlers) h.second(response);
    });
}

namespace {

class NoReviewClient : public ReviewClient {
  public:
    std::shared_ptr<ReviewCardRequest> requestReviewFlow() override {
        auto op = std::make_shared<ReviewCardRequest>();
        op->complete(ReviewErrorCode::PlayStoreNotFound);
        return op;
    }
    std::shared_ptr<ReviewLaunch> launchReviewFlow(std::shared_ptr<ReviewCard>) override {
        auto op = std::make_shared<ReviewLaunch>();
        op->complete(ReviewErrorCode::ErrorLaunchingFlow);
        return op;
    }
};

}  // namespace

std::unique_ptr<ReviewClient> NoReview::createClient() {
    return std::make_unique<NoReviewClient>();
}

}  // namespace tb
