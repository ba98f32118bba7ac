// The gold controller's pending reward: gold won at a pass that "GoldCount" does not hold yet,
// kept in a record of its own until the next-level sequence saves it, or the next start pays it.
#include <string>

#include "flow/shared/GameData.h"
#include "flow/shared/MyData.h"
#include "goldflow/GameControl.h"
#include "platform/log.h"
#include "platform/scene.h"
#include "platform/store.h"

using namespace tb;

StoreChange GameControl::PendingGoldChange() const {
    if (goldToCome <= 0) return {kPendingGoldKey, std::nullopt};
    return {kPendingGoldKey, goldToCome};
}

void GameControl::RecordPendingGold() {
    goldToCome = CurrentReward * MyData::GoldMultiple;
    world().store().apply({PendingGoldChange()});
}

void GameControl::PayPendingGold() {
    Store& store = world().store();
    if (!store.hasKey(kPendingGoldKey)) return;
    const int owed = store.getInt(kPendingGoldKey, 0);
    goldToCome = 0;
    if (owed > 0) {
        // As the next-level sequence pays it: to the total and to the scores.
        MyData::GoldCount += owed;
        GameData::totalScores += owed;
        world().log().info("progress: " + std::to_string(owed) +
                           " gold won in the last run was paid now");
    }
    store.apply({{kGoldKey, MyData::GoldCount},
                 {kScoresKey, GameData::totalScores},
                 {kPendingGoldKey, std::nullopt}});
}
