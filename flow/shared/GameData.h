// Build flags and the language of this build of the game.
#pragma once

// Static holder: the values of the game as configured; nothing changes them during a run.
// Reset() restores them; the main scene set-up calls it every time it builds a world
// (tests that try the other code paths set a flag after the build and rely on the next Reset).
class GameData {
  public:
    enum class Language : int { Default = 0, ChineseSimplified = 1, English = 2 };

    static inline int totalScores = 0;
    static inline Language language = Language::Default;
    static inline bool isRecordPackage = false;  // recording build: bare board, no home buttons
    static inline bool isNoAdPackage = true;     // no ads are requested or shown

    static void Reset();
};
