// The in-app review service: a client asks for a review card, then launches the review flow
// with it. Both steps complete later, on the game loop; a sequence waits for them.
//
//   auto request = client->requestReviewFlow();
//   co_await until([&] { return request->done(); });
#pragma once

#include <memory>

#include "platform/kit.h"

namespace tb {

enum class ReviewErrorCode {
    NoError = 0,
    ErrorRequestingFlow,
    ErrorLaunchingFlow,
    PlayStoreNotFound,
};

// What the service hands out to be shown: opaque to the game.
struct ReviewCard {
    virtual ~ReviewCard() = default;
};

// One asynchronous step: done once, with an error code and (for a card request) the card.
template <class Result>
class ReviewOperation {
  public:
    bool done() const { return done_; }
    ReviewErrorCode error() const { return error_; }
    const std::shared_ptr<Result>& result() const { return result_; }

    // For review kits: the one completion; later ones are ignored.
    void complete(ReviewErrorCode error, std::shared_ptr<Result> result = nullptr) {
        if (done_) return;
        done_ = true;
        error_ = error;
        result_ = std::move(result);
    }

  private:
    bool done_ = false;
    ReviewErrorCode error_ = ReviewErrorCode::NoError;
    std::shared_ptr<Result> result_;
};

using ReviewCardRequest = ReviewOperation<ReviewCard>;
struct ReviewFlowDone {};
using ReviewLaunch = ReviewOperation<ReviewFlowDone>;

class ReviewClient {
  public:
    virtual ~ReviewClient() = default;
    virtual std::shared_ptr<ReviewCardRequest> requestReviewFlow() = 0;
    virtual std::shared_ptr<ReviewLaunch> launchReviewFlow(std::shared_ptr<ReviewCard> card) = 0;
};

class Review : public WorldKit {
  public:
    virtual std::unique_ptr<ReviewClient> createClient() = 0;
};

}  // namespace tb
