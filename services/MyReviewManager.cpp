// The review sequence: a fresh client per request, the card, then the flow; failures are silent.
#include "services/MyReviewManager.h"

using namespace tb;

void MyReviewManager::RequestReviews() {
    startSequence("StartRequestReviews", StartRequestReviews());
}

Sequence MyReviewManager::StartRequestReviews() {
    _reviewManager = world().review().createClient();
    // The client may be replaced by a later request while this one waits; keep its requests.
    auto request = _reviewManager->requestReviewFlow();
    co_await until([&] { return request->done(); });
    if (request->error() != ReviewErrorCode::NoError) co_return;
    _playReviewInfo = request->result();
    auto launch = _reviewManager->launchReviewFlow(_playReviewInfo);
    co_await until([&] { return launch->done(); });
    _playReviewInfo = nullptr;
}
