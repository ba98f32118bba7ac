// The language switch and the small scene components: the groups by language, the scene's tips
// in two languages, the scene switch by name and the recogniser's UI mode.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "content/MainScene.h"
#include "flow/Game.h"
#include "flow/shared/GameData.h"
#include "platform/gestures.h"
#include "presentation/Ball.h"
#include "presentation/Language.h"
#include "presentation/LoadExamples.h"
#include "presentation/UICompatibility.h"
#include "tests/support/world_rig.h"

using namespace tb;

// Each language gets a fresh world, so an object hidden in one case cannot affect the next. The
// shared object stands in both lists, and the table settles which one wins: it ends shown under
// English and hidden under ChineseSimplified, so it follows the English list. Default leaves all
// three objects as the scene set them.
TEST(Language, ShowsOneGroupAndHidesTheOther) {
    struct Case {
        GameData::Language language;
        bool englishOnly, chineseOnly, both;  // shown afterwards
    };
    // The scene shows the English-only and Chinese-only objects and hides the shared one.
    const Case cases[] = {
        {GameData::Language::Default, true, true, false},
        {GameData::Language::English, true, false, true},
        {GameData::Language::ChineseSimplified, false, true, false},
    };
    for (const Case& c : cases) {
        WorldRig hw;
        World& w = hw.world();
        GameObject& en = w.createObject("en");
        GameObject& zh = w.createObject("zh");
        GameObject& shared = w.createObject("both");
        shared.hide();
        // Set before endBuild, because the switch runs there and reads the language at that
        // moment.
        GameData::language = c.language;
        w.beginBuild();
        auto& language = w.createObject("Language").addComponent<Language>();
        // Both lists carry a null entry, which the switch has to pass over without stopping: in
        // the Chinese list the null comes before the objects.
        language.English = {&en, nullptr, &shared};
        language.ChineseSimplified = {nullptr, &zh, &shared};
        w.endBuild();  // the switch runs as the component comes alive
        EXPECT_EQ(en.shown(), c.englishOnly) << static_cast<int>(c.language);
        EXPECT_EQ(zh.shown(), c.chineseOnly) << static_cast<int>(c.language);
        EXPECT_EQ(shared.shown(), c.both) << static_cast<int>(c.language);
    }
    // The language is static and would otherwise stay ChineseSimplified for the tests that run
    // after this one.
    GameData::Reset();
}

// Here the language arrives as a text setting of the rig and not through GameData. Default and
// English both expect the English tip, so only ChineseSimplified flips the pair. The Chinese
// wording is checked in all three rounds, also while its object is hidden.
TEST(Language, TheTipsOfTheMainSceneInTheBuildsLanguage) {
    for (const char* setting : {"Default", "ChineseSimplified", "English"}) {
        WorldRig::Options o;
        o.scene = buildMainScene;
        o.sceneName = kMainSceneName;
        o.settings = {{"language", setting}};
        WorldRig hw(std::move(o));
        hw.frames(1);  // level 1: the first tip is up
        GameObject* tip = hw.world().findAny("LeftRightTips");
        ASSERT_NE(tip, nullptr);
        GameObject* english = tip->findChild("English");
        GameObject* chinese = tip->findChild("ChineseSimplified");
        ASSERT_TRUE(english && chinese);
        const bool inChinese = std::string(setting) == "ChineseSimplified";
        EXPECT_EQ(english->shownInTree(), !inChinese) << setting;
        EXPECT_EQ(chinese->shownInTree(), inChinese) << setting;
        EXPECT_NE(chinese->getComponent<Text>()->text.find("向右滑动"), std::string::npos);
    }
}

TEST(SceneComponents, SwitchScenesByNameAndSetTheUiMode) {
    WorldRig hw;
    World& w = hw.world();
    int built = 0;
    // Registering only stores the builder under its name; the counter shows later that one load
    // ran it exactly once.
    w.registerScene("GoldScene", [&built](World& world) {
        ++built;
        world.createObject("GoldRoot");
    });
    w.beginBuild();
    auto& holder = w.createObject("Buttons");
    auto& loader = holder.addComponent<LoadExamples>();
    auto& compatibility = holder.addComponent<UICompatibility>();
    holder.addComponent<Ball>();
    w.endBuild();

    compatibility.SetCompatibility(true);
    EXPECT_TRUE(w.gestures().uiMode());
    compatibility.SetCompatibility(false);
    EXPECT_FALSE(w.gestures().uiMode());

    // An unknown name has to leave a log line that names it. The scene stays usable, as the next
    // load goes through the same component.
    loader.LoadExample("NoSuchScene");
    EXPECT_TRUE(hw.log().contains("NoSuchScene"));
    loader.LoadExample("GoldScene");
    // The switch is checked after a frame has run. The old scene's objects go with it, so loader,
    // compatibility and holder must not be used from here on.
    hw.frames(1);
    EXPECT_EQ(built, 1);
    EXPECT_EQ(w.sceneName(), "GoldScene");
    EXPECT_NE(w.findAny("GoldRoot"), nullptr);
    EXPECT_EQ(w.findAny("Buttons"), nullptr);  // the old scene's objects are gone
}
