// Shared flags and counters that every part of the game reads: the swipe gate, the block colour.
#pragma once

#include "platform/math.h"

// Static holder: values live for the whole process and are not persisted.
// Reset() restores the start-up values; the main scene set-up calls it every time it builds a
// world, so a second world in the same process (tests) starts like a fresh launch.
class MyData {
  public:
    static inline tb::Color PlayerColor{0, 0, 0, 0};  // the block's colour this level
    static inline bool CanTouch = true;               // swipes move the block only while true
    static inline bool isMovingUp = false;
    // From the block standing on the hole to the next level's placement: a pass is under way,
    // and swipes come back only with that placement.
    static inline bool isPassing = false;
    static inline int GoldMultiple = 10;
    static inline int AllLevelsCount = 0;
    static inline int CurrentLevelCount = 1;
    static inline int GoldCount = 0;
    static inline int CanHaptic = 1;  // 1 lets a refused move vibrate
    static inline int ClickRateBtnTimes = 1;
    static inline int PlayTimes = 0;

    static void Reset();
    // A panel that covered the board has closed: swipes come back, unless a pass is under way.
    static void ReleaseTouch();
};
