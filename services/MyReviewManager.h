// Asks the platform's in-app review service for a review card and shows it.
#pragma once

#include <memory>

#include "platform/review.h"
#include "platform/scene.h"
#include "platform/sequence.h"

class MyReviewManager : public tb::Component {
  public:
    std::unique_ptr<tb::ReviewClient> _reviewManager;
    std::shared_ptr<tb::ReviewCard> _playReviewInfo;

    void RequestReviews();
    tb::Sequence StartRequestReviews();
};
