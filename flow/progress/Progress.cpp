// The main game's table of stored values, and their reads and writes.
#include "flow/progress/Progress.h"

#include <iterator>

#include "platform/store.h"

using G = Progress::Group;

// In the order of their reads at creation.
const Progress::IntRow Progress::kInts[] = {
    {"hasSkin", &Progress::hasSkin, 0, G::Start},
    {"hasIQ", &Progress::hasIQ, 0, G::Start},
    {"IQCount", &Progress::IQCount, 10, G::Start},
    {"playTimes", &Progress::playTimes, 0, G::Start},
    {"starCount", &Progress::starCount, 0, G::Start},
    {"hasClickRate", &Progress::hasClickRate, 0, G::Start},
    {"UIShowLevelCount", &Progress::UIShowLevelCount, 1, G::Start},
    {"canHaptic", &Progress::canHaptic, 1, G::Start},
    {"specialLevelIsReward", &Progress::specialLevelIsReward, 1, G::Start},
    {"task1CompleteLevelCount", &Progress::task1CompleteLevelCount, 0, G::Tasks},
    {"task2CompleteStepCount", &Progress::task2CompleteStepCount, 0, G::Tasks},
    {"todayTask1HasClaimIQ", &Progress::todayTask1HasClaimIQ, 0, G::Tasks},
    {"todayTask2HasClaimIQ", &Progress::todayTask2HasClaimIQ, 0, G::Tasks},
    // The boxes owned, in the order of TypesID ("has" and the box's name).
    {"hasDefault", &Progress::hasDefault, 1, G::Boxes},
    {"hasSciBox", &Progress::hasSciBox, 0, G::Boxes},
    {"hasSpeakerBox", &Progress::hasSpeakerBox, 0, G::Boxes},
    {"hasColorBox", &Progress::hasColorBox, 0, G::Boxes},
    {"hasIronBox", &Progress::hasIronBox, 0, G::Boxes},
    {"hasMoneyBox", &Progress::hasMoneyBox, 0, G::Boxes},
    {"hasStoneBox", &Progress::hasStoneBox, 0, G::Boxes},
    {"hasWoodBox", &Progress::hasWoodBox, 0, G::Boxes},
    {"hasGrassBox", &Progress::hasGrassBox, 0, G::Boxes},
};
// Taken from the table itself, so a row added above is counted without a second edit.
const int Progress::kIntCount = static_cast<int>(std::size(kInts));

// The int fields have no initialisers of their own, so a field left out of the table would hold
// garbage here. Each takes its row's fallback, IQCount 10 for example.
Progress::Progress() {
    for (const IntRow& row : kInts) this->*row.field = row.fallback;
}

// The field's present value is passed as the fallback, so on a fresh object a missing key ends at
// the constructor's default.
void Progress::ReadStored(const tb::Store& store) {
    for (const IntRow& row : kInts) this->*row.field = store.getInt(row.key, this->*row.field);
}

// A repeated read keeps what the run has reached when a key is missing; it does not go back to the
// row's fallback.
void Progress::ReadStored(const tb::Store& store, Group group) {
    for (const IntRow& row : kInts)
        if (row.group == group) this->*row.field = store.getInt(row.key, this->*row.field);
}

// Finds the row by the address of the field, not by its number, so two fields that both hold 0
// still get their own keys. The caller must pass the member of this very object: a copy of it, or
// another object's field, matches no row and gives null.
const char* Progress::KeyOf(const int& value) const {
    for (const IntRow& row : kInts)
        if (&(this->*row.field) == &value) return row.key;
    return nullptr;
}

// The one argument serves twice, as the address that picks the key and as the number to store.
void Progress::WriteStored(tb::Store& store, const int& value) const {
    WriteStored(store, value, value);
}

// Here `value` only picks the key; the field keeps its number, and the two differ until the caller
// sets it.
void Progress::WriteStored(tb::Store& store, const int& value, int stored) const {
    // A field outside the table is a fault of the caller's; nothing is written under no key.
    if (const char* key = KeyOf(value)) store.setInt(key, stored);
}

// A stored name that TypesIDFromName does not know leaves the box worn as it was.
void Progress::ReadWornBox(const tb::Store& store) {
    auto name = store.getString("currentPlayerTypeID", "Default");
    if (auto type = TypesIDFromName(name)) currentPlayerTypeID = *type;
}

// Stores the type it is given and leaves currentPlayerTypeID alone, so a caller that wants both to
// agree sets the field too.
void Progress::WriteWornBox(tb::Store& store, TypesID type) const {
    store.setString("currentPlayerTypeID", std::string(TypesIDName(type)));
}
