// The language switch: by GameData.language, one group shown and the other hidden; Default
// leaves both as the scene has them.
#include "presentation/Language.h"

#include "flow/shared/GameData.h"

using namespace tb;

namespace {
void SetAll(const std::vector<GameObject*>& group, bool shown) {
    for (GameObject* o : group)
        if (o) o->setShown(shown);
}
}  // namespace

void Language::onCreate() {
    SettingLanguages();
}

void Language::SettingLanguages() {
    switch (GameData::language) {
        case GameData::Language::ChineseSimplified:
            SetAll(ChineseSimplified, true);
            SetAll(English, false);
            break;
        case GameData::Language::English:
            SetAll(ChineseSimplified, false);
            SetAll(English, true);
            break;
        case GameData::Language::Default:
            break;
    }
}
