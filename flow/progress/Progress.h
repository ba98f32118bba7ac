// The main game's stored progress: the values, and one table of their keys, kinds and defaults.
#pragma once

#include <string>

#include "core/TypeId.h"

namespace tb {
class Store;
}

// What the main controller keeps in the store, each value under its own key, read at creation
// and written as it changes. Besides these rows: the box worn ("currentPlayerTypeID", text,
// "Default"), the sound level ("volume", the sound player's), the stars not yet paid
// (flow/progress/Game_pending.cpp) and the special level's kind kept for its level number
// (flow/levels/Game_levels.cpp).
struct Progress {
    // The rows are read in groups: at creation all of them, later the boxes and the day's tasks
    // again as the store may hold news of them.
    enum class Group { Start, Boxes, Tasks };
    struct IntRow {
        const char* key;
        int Progress::*field;
        int fallback;  // the value before anything is stored
        Group group;
    };
    static const IntRow kInts[];
    static const int kIntCount;

    Progress();  // every value at its default

    // Reads every row (at creation), or one group's; a key not stored leaves its value as it is.
    void ReadStored(const tb::Store& store);
    void ReadStored(const tb::Store& store, Group group);
    // Writes the value under its key (one of the fields below).
    void WriteStored(tb::Store& store, const int& value) const;
    // Writes another number under that value's key (the value itself changes later or not).
    void WriteStored(tb::Store& store, const int& value, int stored) const;
    // The key of one of the fields below.
    const char* KeyOf(const int& value) const;

    void ReadWornBox(const tb::Store& store);
    void WriteWornBox(tb::Store& store, TypesID type) const;

    TypesID currentPlayerTypeID = TypesID::Default;
    int hasDefault, hasSciBox, hasSpeakerBox, hasColorBox, hasIronBox, hasMoneyBox, hasStoneBox,
        hasWoodBox, hasGrassBox;
    int hasSkin;  // 0 locked, 1 unlocked with its tip, 2 introduced
    int hasIQ;    // the same states for the IQ feature
    int IQCount;
    int canHaptic;
    int starCount;
    int playTimes;
    int UIShowLevelCount;  // the player's current level (1-based)
    int hasClickRate;
    int specialLevelIsReward;  // kind of the next special level: 1 reward, 0 challenge
    int task1CompleteLevelCount, task2CompleteStepCount;
    int todayTask1HasClaimIQ, todayTask2HasClaimIQ;
};
