// Every text of the real scenes fits its box: each Text of the main and gold scenes (shown or
// not: every panel's, every banner's) and of the game services kit's panels, in English and
// Chinese, on the 9:16 canvas and on a tall phone's, measured by the renderer's own line
// breaking and fonts.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "content/GoldScene.h"
#include "content/MainScene.h"
#include "content/aids/MoveCounter.h"
#include "frontends/render/font.h"
#include "kits/local_game_services.h"
#include "platform/scene.h"
#include "platform/ui.h"
#include "presentation/Language.h"
#include "tests/support/world_rig.h"

using namespace tb;

namespace {

constexpr const char* kFace = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kBoldFace = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
// Slack for rounding, in canvas units.
constexpr float kSlack = 1.0f;

// The renderer's two DejaVu faces; false with the reason when one cannot be read.
bool loadFaces(render::FontAtlas& fonts, std::string& error) {
    return fonts.load(render::FaceStyle::Regular, kFace, &error) &&
           fonts.load(render::FaceStyle::Bold, kBoldFace, &error);
}

std::string pathOf(const GameObject& o) {
    std::string p = o.name();
    for (const GameObject* up = o.parent(); up; up = up->parent()) p = up->name() + "/" + p;
    return p;
}

void collect(GameObject& o, std::vector<GameObject*>& out) {
    out.push_back(&o);
    for (GameObject* c : o.children()) collect(*c, out);
}

// The texts that do not fit their boxes: wider than the box (a word or an unbroken line that
// cannot wrap), more lines than the box holds (their ink: every line but the last at the
// face's spacing, the last one font size high), or wrapped so that one word stands alone on
// the last line (a one-line label that ran over by a word).
// At a player's text scale above 1 each text is measured at the size the renderer draws it
// (FontAtlas::fittedFontSize); `grown` counts the texts drawn larger than designed.
std::vector<std::string> overflowing(World& world, render::FontAtlas& fonts, int& measured,
                                     float textScale = 1.0f, int* grown = nullptr,
                                     bool heavier = false) {
    // What the language switch hides is the other language's: not on screen in this one.
    std::set<const GameObject*> otherLanguage;
    std::vector<GameObject*> all;
    for (GameObject* root : world.roots()) collect(*root, all);
    for (GameObject* o : all)
        if (auto* l = o->getComponent<Language>())
            for (const auto* group : {&l->English, &l->ChineseSimplified})
                for (GameObject* g : *group)
                    if (g && !g->shown()) otherLanguage.insert(g);
    std::vector<std::string> bad;
    for (GameObject* o : all) {
        const Text* t = o->getComponent<Text>();
        const RectTransform* rt = o->getComponent<RectTransform>();
        if (!t || !rt || t->text.empty()) continue;
        bool hiddenByLanguage = false;
        for (const GameObject* up = o; up; up = up->parent())
            hiddenByLanguage = hiddenByLanguage || otherLanguage.count(up);
        if (hiddenByLanguage) continue;
        const Rect box = rt->rect();
        ++measured;
        const render::FontAtlas::TextStyle style =
            fonts.fittedStyle(t->text, t->fontSize, t->bold, box, textScale, heavier);
        const float size = style.size;
        if (size < t->fontSize) bad.push_back(pathOf(*o) + ": drawn smaller than designed");
        if (grown && size > t->fontSize * 1.05f) ++*grown;
        const render::FontAtlas::Extent e = fonts.measure(t->text, size, style.bold, box.width);
        const render::FontAtlas::Extent atDesign =
            fonts.measure(t->text, t->fontSize, t->bold, box.width);
        const float ink =
            e.lines > 0 ? e.lineHeight * static_cast<float>(e.lines - 1) + size : 0.0f;
        // A larger size may not leave a word alone that the design size does not.
        if (e.width > box.width + kSlack || ink > box.height + kSlack ||
            (e.orphan && ((textScale <= 1.0f && !heavier) || !atDesign.orphan)))
            bad.push_back(pathOf(*o) + " \"" + t->text + "\": " + std::to_string(e.lines) +
                          " line(s), " + std::to_string(static_cast<int>(e.width)) + " x " +
                          std::to_string(static_cast<int>(ink)) + " in a box of " +
                          std::to_string(static_cast<int>(box.width)) + " x " +
                          std::to_string(static_cast<int>(box.height)) +
                          (e.orphan ? ", a word alone on its last line" : ""));
    }
    return bad;
}

}  // namespace

TEST(TextFit, EveryTextOfEverySceneFitsItsBox) {
    render::FontAtlas fonts;
    std::string error;
    if (!loadFaces(fonts, error)) GTEST_SKIP() << "no DejaVu faces: " << error;
    struct Scene {
        const char* name;
        SceneBuilder build;
    } scenes[] = {{kMainSceneName, buildMainScene}, {kGoldSceneName, buildGoldScene}};
    struct Shape {
        const char* what;
        CanvasShape shape;
    } shapes[] = {
        {"9:16 (540 x 960, 1080 x 1920)", {}},
        {"a 390 x 844 phone", ui::canvasShapeFor(1170, 2532)},
    };
    for (const Scene& scene : scenes)
        for (const char* language : {"English", "ChineseSimplified"})
            for (const Shape& shape : shapes) {
                SCOPED_TRACE(std::string(scene.name) + ", " + language + ", " + shape.what);
                // The game services kit's own panels too: the leaderboard, the achievements.
                LocalGameServices services;
                WorldRig::Options o;
                o.kits.gameServices = &services;
                o.scene = scene.build;
                o.sceneName = scene.name;
                o.settings = {{"language", language}};
                const CanvasShape s = shape.shape;
                o.beforeScene = [s](WorldRig& h) {
                    registerScenes(h.world());
                    h.world().setCanvasShape(s);
                };
                WorldRig hw(std::move(o));
                hw.frames(2);  // the scene's start: levels loaded, texts set
                int measured = 0;
                for (const std::string& b : overflowing(hw.world(), fonts, measured))
                    ADD_FAILURE() << b;
                // The walk met the scene's panels, not an empty world.
                EXPECT_GT(measured, 20);
                // One kit panel at a time, as they replace each other.
                World& w = hw.world();
                const std::function<void()> kitPanels[] = {
                    [&] { w.gameServices().showLeaderboardUI("tipbox_iq"); },
                    [&] { w.gameServices().showAchievementsUI(); },
                };
                for (const auto& open : kitPanels) {
                    open();
                    hw.frames(2);
                    int kitMeasured = 0;
                    for (const std::string& b : overflowing(w, fonts, kitMeasured))
                        ADD_FAILURE() << b;
                    EXPECT_GT(kitMeasured, measured) << "the kit's panel was not built";
                }
            }
}

// The player's larger text (the textScale setting, the browser's text size) and the high
// contrast's bold text: every text of the main and gold scenes, drawn at the size and in the
// face the renderer picks within its box, still fits it, none is drawn smaller than designed,
// and texts with room do grow.
TEST(TextFit, LargerTextStillFitsEveryBox) {
    render::FontAtlas fonts;
    std::string error;
    if (!loadFaces(fonts, error)) GTEST_SKIP() << "no DejaVu faces: " << error;
    struct Scene {
        const char* name;
        SceneBuilder build;
    } scenes[] = {{kMainSceneName, buildMainScene}, {kGoldSceneName, buildGoldScene}};
    for (const Scene& scene : scenes)
        for (const char* language : {"English", "ChineseSimplified"})
            for (float scale : {1.0f, 1.25f, 1.5f, 2.0f})
                for (bool heavier : {false, true}) {
                    if (scale == 1.0f && !heavier) continue;  // the test above
                    SCOPED_TRACE(std::string(scene.name) + ", " + language + ", text x" +
                                 std::to_string(scale) + (heavier ? ", bold" : ""));
                    LocalGameServices services;
                    WorldRig::Options o;
                    o.kits.gameServices = &services;
                    o.scene = scene.build;
                    o.sceneName = scene.name;
                    o.settings = {{"language", language}};
                    o.beforeScene = [](WorldRig& h) { registerScenes(h.world()); };
                    WorldRig hw(std::move(o));
                    hw.frames(2);
                    int measured = 0, grown = 0;
                    for (const std::string& b :
                         overflowing(hw.world(), fonts, measured, scale, &grown, heavier))
                        ADD_FAILURE() << b;
                    EXPECT_GT(measured, 20);
                    if (scale > 1.0f) {
                        EXPECT_GT(grown, measured / 10) << "hardly any text grew";
                    }
                    hw.world().gameServices().showLeaderboardUI("tipbox_iq");
                    hw.frames(2);
                    int kitMeasured = 0;
                    for (const std::string& b :
                         overflowing(hw.world(), fonts, kitMeasured, scale, nullptr, heavier))
                        ADD_FAILURE() << b;
                }
}

// The move counter's card with par and a best of three digits (a long level played the long
// way) holds its three lines.
TEST(TextFit, TheMoveCounterCardFitsWithParAndBest) {
    render::FontAtlas fonts;
    std::string error;
    if (!loadFaces(fonts, error)) GTEST_SKIP() << "no DejaVu faces: " << error;
    for (int level : {3, 40, 90, 130})
        for (int best : {4, 99, 999}) {
            SCOPED_TRACE("level " + std::to_string(level) + ", best " + std::to_string(best));
            WorldRig::Options o = WorldRig::board(std::nullopt, level);
            o.store.fill = [level, best](Store& s) {
                s.setInt(content::MoveCounter::BestKey(level), best);
            };
            WorldRig w(std::move(o));
            w.seconds(1.0);
            GameObject* line = w.world().findAny("MoveCountText");
            ASSERT_NE(line, nullptr);
            const std::string text = line->getComponent<Text>()->text;
            EXPECT_NE(text.find("Best " + std::to_string(best)), std::string::npos) << text;
            int measured = 0;
            for (const std::string& b : overflowing(w.world(), fonts, measured))
                if (b.find("MoveCountText") != std::string::npos) ADD_FAILURE() << b;
        }
}
