// Stars won but not yet stored in "starCount": the pass reward between the pass and its payout,
// a reward level's stars and a star gift until the next payout, kept in a record of their own.
#include <string>

#include "flow/Game.h"
#include "platform/log.h"
#include "platform/scene.h"
#include "platform/store.h"

using namespace tb;

namespace {

// Every star the player has that the stored count does not hold, with `toCome` still flying.
StoreChange PendingChange(const Store& store, const Progress& progress, int toCome) {
    const int owed =
        progress.starCount - store.getInt(progress.KeyOf(progress.starCount), 0) + toCome;
    if (owed <= 0) return {Game::kPendingStarsKey, std::nullopt};
    return {Game::kPendingStarsKey, owed};
}

}  // namespace

void Game::StorePass() {
    Store& store = world().store();
    // The pass reward is drawn when the panel opens; until then the least draw is owed.
    const int toCome = isSpecialLevel ? 0 : 10 * goldMultiple;
    store.apply({{KeyOf(playTimes), playTimes},
                 {KeyOf(UIShowLevelCount), UIShowLevelCount},
                 PendingChange(store, *this, toCome)});
}

void Game::RecordPendingStars(int toCome) {
    Store& store = world().store();
    store.apply({PendingChange(store, *this, toCome)});
}

void Game::StorePaidStars() {
    // One write: a kill cannot keep the paid count beside a record that would pay it again.
    world().store().apply({{KeyOf(starCount), starCount}, {kPendingStarsKey, std::nullopt}});
}

void Game::PayPendingStars() {
    Store& store = world().store();
    if (!store.hasKey(kPendingStarsKey)) return;
    const int owed = store.getInt(kPendingStarsKey, 0);
    if (owed > 0) {
        starCount += owed;
        world().log().info("progress: " + std::to_string(owed) +
                           " stars won in the last run were paid now");
    }
    StorePaidStars();
}
