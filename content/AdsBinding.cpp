// One listener per controller on the earned-reward event, removed with the controller.
#include "content/AdsBinding.h"

#include "services/Ads.h"

namespace tb::content {

void RewardReceiverBinding::bind() {
    if (boundTo_ || !receiver || !Ads::instance) return;
    boundTo_ = Ads::instance;
    token_ = boundTo_->OnUserEarnedRewardEvent.add(receiver, this);
}

void RewardReceiverBinding::onDestroy() {
    // The manager outlives scenes; at the end of the run it may already be gone.
    if (boundTo_ && boundTo_ == Ads::instance) boundTo_->OnUserEarnedRewardEvent.remove(token_);
    boundTo_ = nullptr;
}

}  // namespace tb::content
