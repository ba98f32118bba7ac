// The nine box skins and the tag that links a menu button or gift entry to one of them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/scene.h"

enum class TypesID : int {
    Default = 0,
    SciBox = 1,
    SpeakerBox = 2,
    ColorBox = 3,
    IronBox = 4,
    MoneyBox = 5,
    StoneBox = 6,
    WoodBox = 7,
    GrassBox = 8,
};

constexpr int kTypesIDCount = 9;

// "Default", "SciBox", ...; an empty text for a value outside 0..8.
std::string_view TypesIDName(TypesID type);
// The type whose name equals the text exactly; none for any other text.
std::optional<TypesID> TypesIDFromName(std::string_view name);
// The type of a value 0..8; none for any other value.
std::optional<TypesID> TypesIDFromValue(int value);
// The store key of a type's ownership: "has" + name ("hasWoodBox").
std::string TypesIDOwnershipKey(TypesID type);

// Tags a skin-menu button or a gift entry; the collection screen reads and writes it.
class TypeId : public tb::Component {
  public:
    bool hasGetType = false;  // the player owns this box type
    TypesID typeID = TypesID::Default;
};
