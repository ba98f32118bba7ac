// Start-up values of the shared flags and counters.
#include "flow/shared/MyData.h"

void MyData::Reset() {
    PlayerColor = tb::Color(0, 0, 0, 0);
    CanTouch = true;
    isMovingUp = false;
    isPassing = false;
    GoldMultiple = 10;
    AllLevelsCount = 0;
    CurrentLevelCount = 1;
    GoldCount = 0;
    CanHaptic = 1;
    ClickRateBtnTimes = 1;
    PlayTimes = 0;
}

void MyData::ReleaseTouch() {
    CanTouch = !isPassing;
}
