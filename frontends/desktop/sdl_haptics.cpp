// Controller rumble strengths per haptic kind.
#include "frontends/desktop/sdl_haptics.h"

#include <SDL.h>

namespace tb {

SdlHaptics::~SdlHaptics() {
    closeAll();
}

// Clearing the list after the closes leaves no stale handles, so a second call, such as the
// destructor's after an explicit one, has nothing to do.
void SdlHaptics::closeAll() {
    for (auto* gc : controllers_) SDL_GameControllerClose(gc);
    controllers_.clear();
}

void SdlHaptics::pulse(HapticKind kind) {
    if (controllers_.empty()) return;
    // The low- and high-frequency motors each take 0 to 0xFFFF. A kind that matches no case keeps
    // these zeros, which SDL treats as a request to stop rumbling.
    Uint16 low = 0, high = 0;
    Uint32 ms = 0;
    switch (kind) {
        case HapticKind::Selection:
            low = 0x0000, high = 0x3000, ms = 20;
            break;
        case HapticKind::LightImpact:
            low = 0x2000, high = 0x4000, ms = 30;
            break;
        case HapticKind::MediumImpact:
            low = 0x5000, high = 0x7000, ms = 40;
            break;
        case HapticKind::HeavyImpact:
            low = 0xA000, high = 0xC000, ms = 60;
            break;
        case HapticKind::Warning:
            low = 0x6000, high = 0x6000, ms = 80;
            break;
        case HapticKind::Success:
            low = 0x4000, high = 0x8000, ms = 60;
            break;
        case HapticKind::Failure:
            low = 0x8000, high = 0x8000, ms = 120;
            break;
    }
    for (auto* gc : controllers_) SDL_GameControllerRumble(gc, low, high, ms);
}

// SDL's added event carries a device index, while its removed event carries an instance id, so the
// two handlers look controllers up differently. Plain joysticks without a controller mapping are
// ignored.
void SdlHaptics::controllerAdded(int deviceIndex) {
    if (!SDL_IsGameController(deviceIndex)) return;
    SDL_GameController* gc = SDL_GameControllerOpen(deviceIndex);
    if (!gc) return;
    for (auto* c : controllers_) {
        if (c == gc) {  // already open: SDL handed out the same handle with one more reference
            SDL_GameControllerClose(gc);
            return;
        }
    }
    controllers_.push_back(gc);
}

void SdlHaptics::controllerRemoved(int instanceId) {
    for (auto it = controllers_.begin(); it != controllers_.end(); ++it) {
        SDL_Joystick* j = SDL_GameControllerGetJoystick(*it);
        if (j && SDL_JoystickInstanceID(j) == instanceId) {
            // Close while the iterator is still valid. The erase then invalidates it, so the loop
            // must return here.
            SDL_GameControllerClose(*it);
            controllers_.erase(it);
            return;
        }
    }
}

}  // namespace tb
