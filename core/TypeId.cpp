// Names of the box skins, as they are stored.
#include "core/TypeId.h"

namespace {
// Links a skin's enum value, its text and its store key through one table indexed by the enum's
// number, so the table must keep the enum's order.
constexpr std::string_view kNames[kTypesIDCount] = {
    "Default",  "SciBox",   "SpeakerBox", "ColorBox", "IronBox",
    "MoneyBox", "StoneBox", "WoodBox",    "GrassBox",
};
}

std::string_view TypesIDName(TypesID type) {
    int v = static_cast<int>(type);
    return v >= 0 && v < kTypesIDCount ? kNames[v] : std::string_view{};
}

std::optional<TypesID> TypesIDFromName(std::string_view name) {
    for (int i = 0; i < kTypesIDCount; ++i)
        if (kNames[i] == name) return static_cast<TypesID>(i);
    return std::nullopt;
}

std::optional<TypesID> TypesIDFromValue(int value) {
    if (value < 0 || value >= kTypesIDCount) return std::nullopt;
    return static_cast<TypesID>(value);
}

// For a value outside the table the name is empty, so the key is just "has".
std::string TypesIDOwnershipKey(TypesID type) {
    return "has" + std::string(TypesIDName(type));
}
