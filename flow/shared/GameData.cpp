// Start-up values of the build flags.
#include "flow/shared/GameData.h"

void GameData::Reset() {
    totalScores = 0;
    language = Language::Default;
    isRecordPackage = false;
    isNoAdPackage = true;
}
