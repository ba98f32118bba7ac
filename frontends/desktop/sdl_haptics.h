// Haptics on the desktop: a rumble on every connected game controller, nothing without one.
#pragma once

#include <vector>

#include "platform/haptics.h"

struct _SDL_GameController;

namespace tb {

class SdlHaptics : public Haptics {
  public:
    SdlHaptics() = default;
    ~SdlHaptics() override;
    SdlHaptics(const SdlHaptics&) = delete;
    SdlHaptics& operator=(const SdlHaptics&) = delete;

    void pulse(HapticKind kind) override;

    // The desktop loop hands over controllers as they come and go (SDL device events).
    void controllerAdded(int deviceIndex);
    void controllerRemoved(int instanceId);
    int controllerCount() const { return static_cast<int>(controllers_.size()); }
    void closeAll();

  private:
    std::vector<_SDL_GameController*> controllers_;
};

}  // namespace tb
