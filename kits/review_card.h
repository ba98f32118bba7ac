// The desktop's in-app review: a card drawn in the game ("Enjoying Tipbox?", five stars and
// "Not now") on a root of its own; a star opens the game's store page. The flow completes when
// the card closes.
#pragma once

#include <memory>
#include <string>

#include "platform/review.h"

namespace tb {

class GameObject;

class CardReview : public Review {
  public:
    static constexpr const char* kStoreUrlKey = "storeURL";
    static constexpr const char* kRootName = "ReviewCard";
    static constexpr int kSortOrder = 900;  // above the game's canvases

    std::unique_ptr<ReviewClient> createClient() override;
    void detach() override;

    // The card on screen, if any (its root object).
    GameObject* card() const { return card_; }
    // What a tap on a star or on "Not now" does; the buttons call these.
    void rate(int stars);
    void dismiss();

  private:
    friend class CardReviewClient;
    std::shared_ptr<ReviewLaunch> show();
    void close();

    GameObject* card_ = nullptr;
    std::shared_ptr<ReviewLaunch> launch_;
    bool pausedByCard_ = false;
};

}  // namespace tb
