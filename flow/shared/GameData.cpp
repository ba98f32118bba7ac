// Start-up values of the build flags, as the build settings give them.
#include "flow/shared/GameData.h"

#ifndef TIPBOX_NO_AD_PACKAGE
// Applies when the build passes no value: ads are off by default, and recording too.
#define TIPBOX_NO_AD_PACKAGE 1
#endif
#ifndef TIPBOX_RECORD_PACKAGE
#define TIPBOX_RECORD_PACKAGE 0
#endif

GameData::BuildFlags GameData::BuiltWith() {
    return {TIPBOX_RECORD_PACKAGE != 0, TIPBOX_NO_AD_PACKAGE != 0};
}

// Must stay above the two flags: statics of one source file are initialised in order, and both
// copy from build.
GameData::BuildFlags GameData::build = GameData::BuiltWith();
bool GameData::isRecordPackage = GameData::build.isRecordPackage;
bool GameData::isNoAdPackage = GameData::build.isNoAdPackage;

void GameData::Reset() {
    totalScores = 0;
    language = Language::Default;
    isRecordPackage = build.isRecordPackage;
    isNoAdPackage = build.isNoAdPackage;
}
