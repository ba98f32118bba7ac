// Build flags and the language of this build of the game.
#pragma once

// Static holder: the values of the game as configured; nothing changes them during a run.
// Reset() restores them from `build`; the main scene set-up calls it every time it builds a
// fresh world. A test of the other code path sets `build` before the world is built (and puts
// it back with BuiltWith() afterwards), or sets a flag after the build.
class GameData {
  public:
    enum class Language : int { Default = 0, ChineseSimplified = 1, English = 2 };

    // The build settings (CMake options TIPBOX_NO_AD_PACKAGE and TIPBOX_RECORD_PACKAGE).
    struct BuildFlags {
        bool isRecordPackage;
        bool isNoAdPackage;
    };
    static BuildFlags BuiltWith();
    static BuildFlags build;

    static inline int totalScores = 0;
    static inline Language language = Language::Default;
    static bool isRecordPackage;  // recording build: bare board, no home buttons
    static bool isNoAdPackage;    // no ads are requested or shown

    static void Reset();
};
