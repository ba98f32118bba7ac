// The main game's progress record on the real scene: every row of its table is read at
// creation under its own key, and the box rows are the keys the collection writes.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/TypeId.h"
#include "flow/progress/Progress.h"
#include "tests/support/world_rig.h"

using tb::StoreSeed;
using tb::WorldRig;

TEST(ProgressRecord, EveryRowIsReadAtCreationUnderItsOwnKey) {
    // Each key seeded with a value of its own (kept at 1 or 2 where a value means a state, and
    // the level above 1, so the start-up's own corrections leave them as they are).
    StoreSeed seed;
    std::set<std::string> keys;
    for (int i = 0; i < Progress::kIntCount; ++i) {
        const Progress::IntRow& row = Progress::kInts[i];
        EXPECT_TRUE(keys.insert(row.key).second) << "two rows under " << row.key;
        seed.ints.push_back({row.key, 1 + i % 2});
    }
    WorldRig w(WorldRig::mainScene(seed));
    Game& g = w.game();
    for (int i = 0; i < Progress::kIntCount; ++i) {
        const Progress::IntRow& row = Progress::kInts[i];
        EXPECT_EQ(g.*row.field, 1 + i % 2) << row.key;
        EXPECT_STREQ(g.KeyOf(g.*row.field), row.key);
    }
}

TEST(ProgressRecord, TheBoxRowsAreTheOwnershipKeysInTheirOrder) {
    const Progress fresh;
    int box = 0;
    for (int i = 0; i < Progress::kIntCount; ++i) {
        const Progress::IntRow& row = Progress::kInts[i];
        if (row.group != Progress::Group::Boxes) continue;
        EXPECT_EQ(row.key, TypesIDOwnershipKey(static_cast<TypesID>(box))) << box;
        // Only the plain box is owned before anything is stored.
        EXPECT_EQ(fresh.*row.field, box == 0 ? 1 : 0) << row.key;
        ++box;
    }
    EXPECT_EQ(box, kTypesIDCount);
}
