// The scene's binding of the game flow's reward receiver to the ad manager's earned-reward
// event: made once with the controller, undone when the controller goes with its scene.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/scene.h"

class Ads;

namespace tb::content {

class RewardReceiverBinding : public Component {
  public:
    std::function<void()> receiver;

    void onCreate() override { bind(); }
    void onStart() override { bind(); }  // the ad manager came later than this scene's build
    void onDestroy() override;

  private:
    void bind();
    std::uint64_t token_ = 0;
    ::Ads* boundTo_ = nullptr;
};

}  // namespace tb::content
