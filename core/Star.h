// A collectible star of a reward level: rises away when the block touches it and counts once.
#pragma once

#include <memory>

#include "core/LevelController.h"
#include "platform/audio.h"
#include "platform/scene.h"

class Star : public tb::Component {
  public:
    std::shared_ptr<tb::AudioClip> touchStarClip;
    tb::Ref<LevelController> game;  // who counts the star, set by the scene's star template

    void onTriggerBegin(tb::GameObject& other) override;

  private:
    bool picked_ = false;  // a touch while rising must not count the star twice
};
