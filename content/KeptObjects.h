// The objects every scene shares (ad manager, sound player): built once per world by whichever
// scene comes first, and found again by every later one.
#pragma once

namespace tb {
class World;
class GameObject;
}  // namespace tb

inline constexpr const char* kAdsObjectName = "AdsManager";
inline constexpr const char* kSoundObjectName = "SoundManager";
inline constexpr const char* kKeptCanvasName = "KeptCanvas";

struct KeptObjects {
    tb::GameObject* adsManager = nullptr;   // the ad manager's object and its services
    tb::GameObject* soundPlayer = nullptr;  // SoundManager
    // The canvas for what kept components show (panels, overlays): under the kept root, so it
    // survives scene loads, and drawn above the scenes' own canvases.
    tb::GameObject* canvas = nullptr;
};

// Every scene set-up calls this first. In a world that has none of them yet it resets the
// shared static holders, so each world starts like a fresh launch, and builds the kept roots;
// a reload or another scene gets the same objects back and resets nothing.
KeptObjects ensureKeptObjects(tb::World& world);
