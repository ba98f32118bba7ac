// The texts of the main scene that exist in two languages, and the language switch over them.
// The build's language comes from the "language" setting (Default, English or
// ChineseSimplified); with Default the English texts show, as the scene has them.
#include <string>

#include "content/MainSceneParts.h"
#include "flow/Game.h"
#include "flow/shared/GameData.h"
#include "platform/settings.h"
#include "platform/ui.h"
#include "presentation/Language.h"

namespace tb::content {

namespace {

struct Bilingual {
    GameObject* english = nullptr;
    GameObject* chinese = nullptr;
};

// Splits the text on `holder` (or on its caption) into an English child and a Chinese one,
// alike in size, colour and weight; the Chinese one starts hidden.
Bilingual Split(World& world, GameObject* holder, const std::string& chinese) {
    Bilingual out;
    if (!holder) return out;
    Text* source = holder->getComponent<Text>();
    GameObject* at = holder;
    if (!source)
        if (GameObject* caption = holder->findChild("Caption")) {
            source = caption->getComponent<Text>();
            at = caption;
        }
    if (!source) return out;
    auto make = [&](const char* name, const std::string& text) {
        auto& o = world.createObject(name, at);
        o.addComponent<RectTransform>().stretch();
        auto& t = o.addComponent<Text>();
        t.text = text;
        t.fontSize = source->fontSize;
        t.color = source->color;
        t.align = source->align;
        t.bold = source->bold;
        return &o;
    };
    out.english = make("English", source->text);
    out.chinese = make("ChineseSimplified", chinese);
    out.chinese->hide();
    source->text.clear();  // the children draw it now
    return out;
}

GameData::Language LanguageSetting(World& world) {
    const std::string name = world.settings().getString("language", "Default");
    if (name == "ChineseSimplified" || name == "zh-Hans" || name == "zh") {
        return GameData::Language::ChineseSimplified;
    }
    if (name == "English" || name == "en") return GameData::Language::English;
    return GameData::Language::Default;
}

}  // namespace

void buildLanguages(World& world, Game& game) {
    GameData::language = LanguageSetting(world);
    GameObject* canvas = world.findAny("Canvas");
    if (!canvas) return;
    auto& languages = canvas->addComponent<Language>();
    auto add = [&](GameObject* holder, const std::string& chinese) {
        Bilingual b = Split(world, holder, chinese);
        if (b.english) languages.English.push_back(b.english);
        if (b.chinese) languages.ChineseSimplified.push_back(b.chinese);
    };
    // The HUD's own texts, found by their objects' names.
    auto inHud = [canvas](const char* name) { return canvas->findInTree(name); };
    add(inHud("LeftRightTips"), "向右滑动，翻转箱子  >>");
    add(inHud("UpDownTips"), "现在向下滑动  vv");
    add(inHud("SkinTipsUI"), "新的箱子皮肤！");
    add(inHud("IQTipsUI"), "测测你的智商！");
    add(inHud("ChallengeObjInSpecialLevel"), "挑战关卡！");
    add(inHud("RewardObjInSepecialLevel"), "奖励关卡：收集星星！");
}

}  // namespace tb::content
