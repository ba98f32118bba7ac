// The gold scene's HUD: the way back, the level caption and the gold counter on top, settings
// with the sound and vibration switches, the tutorial's hints, the home buttons at the bottom
// and the black cover of a level load.
#include "content/GoldScene.h"
#include "content/ProceduralArt.h"
#include "content/SceneHelpers.h"
#include "content/panels/HomePanel.h"
#include "content/panels/gold/GoldUi.h"
#include "goldflow/GameControl.h"
#include "presentation/LoadExamples.h"

namespace tb::content::gold {

namespace {

// The settings button and the column of switches under it, which the button opens and closes.
void buildSettings(World& world, GameObject& hud, HomePanelView::Widgets& widgets) {
    auto& column = element(world, "SettingsColumn", &hud, kTopLeft, {110, -470}, {140, 300});
    widgets.settings = &iconButton(world, "SettingBtn", &hud, kTopLeft, {110, -260}, 120,
                                   Color(0.45f, 0.5f, 0.6f), goldArt().gear);
    widgets.shake =
        &iconButton(world, "ShakeBtn", &column, kTop, {0, -70}, 110, kBlue, art().vibrateIcon);
    widgets.shakeOff = &lockMark(world, "ShakeLockObj", widgets.shake->gameObject(), 110);
    widgets.sound =
        &iconButton(world, "SoundBtn", &column, kTop, {0, -200}, 110, kBlue, art().speakerIcon);
    widgets.soundOff = &lockMark(world, "SoundLockObj", widgets.sound->gameObject(), 110);
    widgets.shake->gameObject().hide();
    widgets.sound->gameObject().hide();
}

}  // namespace

Transform& buildGoldHud(World& world, GameObject& canvas, GameControl& control,
                        LoadExamples& scenes) {
    auto& hud = fullScreen(world, "HUD", &canvas);
    // What sits at the screen's edges keeps clear of notches and rounded corners.
    hud.addComponent<SafeArea>();

    // Top: home (back to the main game), the level caption, the gold counter.
    Button& back = iconButton(world, "BackToMainBtn", &hud, kTopLeft, {110, -130}, 120,
                              Color(0.95f, 0.55f, 0.3f), goldArt().home);
    back.gameObject().addComponent<BackButton>();  // the phone's back leads home too
    back.onClick.add([&control, &scenes] {
        control.PlayBtnSound();
        scenes.LoadExample("Main");
    });
    label(world, "ModeTitle", &hud, kTop, {0, -70}, {600, 60}, "GOLD MODE", 40, kDeepGold, true);
    control.LevelCount =
        &label(world, "LevelCount", &hud, kTop, {0, -150}, {600, 110}, "Level 1", 84, kInk, true);

    auto& goldRoot =
        panel(world, "GoldCountRoot", &hud, kTopRight, {-180, -130}, {300, 104}, kPaper, 52);
    auto& coin = picture(world, "GoldIcon", &goldRoot.gameObject(), kLeft, {58, 0}, {86, 86},
                         goldArt().coin);
    control.GoldCount = &label(world, "GoldCount", &goldRoot.gameObject(), kCentre, {40, 0},
                               {190, 90}, "0", 60, kInk, true);

    HomePanelView::Widgets widgets;
    buildSettings(world, hud, widgets);

    // Tutorial hints of the first two levels.
    auto& tips = panel(world, "TipsUI", &hud, kBottom, {0, 440}, {900, 150}, kDim, 40);
    control.TipsUI = &tips.gameObject();
    control.leftRightTips =
        &label(world, "leftRightTips", control.TipsUI, kCentre, {0, 0}, {860, 130},
               "Swipe right to tip the box  >>", 46, Color::white(), true)
             .gameObject();
    control.upDownTips = &label(world, "upDownTips", control.TipsUI, kCentre, {0, 0}, {860, 130},
                                "Now swipe down  vv", 46, Color::white(), true)
                              .gameObject();
    control.upDownTips->hide();
    control.TipsUI->hide();

    // Bottom: the rank button and the three home buttons sharing one place.
    widgets.rank = &iconButton(world, "RankBtn", &hud, kBottomRight, {-140, 190}, 140, kPurple,
                               goldArt().podium);
    widgets.rate =
        &button(world, "HomeUIRateBtn", &hud, kBottom, {0, 190}, {340, 124}, kGreen, "Rate us", 48);
    widgets.share =
        &button(world, "HomeUIShareBtn", &hud, kBottom, {0, 190}, {340, 124}, kBlue, "Share", 48);
    widgets.skip = &button(world, "HomeUISkipBtn", &hud, kBottom, {0, 190}, {380, 124}, kGold,
                           "Skip level", 48);
    for (Button* b : {widgets.rate, widgets.share, widgets.skip}) b->gameObject().hide();
    control.AttachHomePanel(HomePanelView::keep(hud, widgets));

    // Where there is no share sheet, the share goes to the clipboard and this says so.
    auto& notice = panel(world, "ShareTipsUI", &hud, kCentre, {0, -360}, {900, 110}, kDim, 55);
    label(world, "ShareTipsText", &notice.gameObject(), kCentre, {0, 0}, {860, 100},
          "Link copied: paste it to a friend!", 44, Color::white(), true);
    control.ShareTipsUI = &notice.gameObject();
    control.ShareTipsUI->hide();

    // Where the coins of a pass land.
    return coin.transform();
}

void buildGoldModeButton(World& world, GameObject& hud) {
    auto& entry = element(world, "GoldModeBtn", &hud, kTopLeft, {110, -290}, {130, 160});
    auto& scenes = entry.addComponent<LoadExamples>();
    auto& face = element(world, "Face", &entry, kTop, {0, -60}, {120, 120});
    image(face, kGold, 60);
    picture(world, "Coin", &face, kCentre, {0, 0}, {92, 92}, goldArt().coin);
    label(world, "Caption", &entry, kBottom, {0, 18}, {160, 40}, "GOLD", 32, kDeepGold, true);
    entry.addComponent<Button>().onClick.add([&scenes] { scenes.LoadExample(kGoldSceneName); });
}

void buildGoldBlackScreen(World& world, GameObject& canvas, GameControl& control) {
    auto& black = fullScreen(world, "BlackScreen", &canvas);
    image(black, Color::black());
    black.addComponent<BlackScreenFade>();
    control.BlackScreen = &black;
    black.hide();
}

}  // namespace tb::content::gold
