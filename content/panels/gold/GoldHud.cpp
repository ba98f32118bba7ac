// The gold scene's HUD: the way back, the level caption and the gold counter on top, settings
// with the sound and vibration switches, the tutorial's hints, the home buttons at the bottom
// and the black cover of a level load.
#include "content/panels/gold/GoldHud.h"

#include <string>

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

GoldHudView& GoldHudView::build(World& world, GameObject& canvas, GameControl& control,
                                LoadExamples& scenes) {
    auto& hud = fullScreen(world, "HUD", &canvas);
    // What sits at the screen's edges keeps clear of notches and rounded corners.
    hud.addComponent<SafeArea>();
    auto& view = hud.addComponent<GoldHudView>();

    // Top: home (back to the main game), the level caption, the gold counter.
    Button& back = iconButton(world, "BackToMainBtn", &hud, kTopLeft, {110, -130}, 120,
                              Color(0.95f, 0.55f, 0.3f), goldArt().home);
    back.gameObject().addComponent<BackButton>();  // the phone's back leads home too
    back.onClick.add([&control, &scenes] {
        control.PlayBtnSound();
        scenes.LoadExample("Main");
    });
    label(world, "ModeTitle", &hud, kTop, {0, -70}, {600, 60}, "GOLD MODE", 40, kDeepGold, true);
    view.level_ =
        &label(world, "LevelCount", &hud, kTop, {0, -150}, {600, 110}, "Level 1", 84, kInk, true);

    auto& goldRoot =
        panel(world, "GoldCountRoot", &hud, kTopRight, {-180, -130}, {300, 104}, kPaper, 52);
    view.goldIcon_ = &picture(world, "GoldIcon", &goldRoot.gameObject(), kLeft, {58, 0}, {86, 86},
                              goldArt().coin)
                          .transform();
    view.gold_ = &label(world, "GoldCount", &goldRoot.gameObject(), kCentre, {40, 0}, {190, 90},
                        "0", 60, kInk, true);

    HomePanelView::Widgets widgets;
    buildSettings(world, hud, widgets);

    // Tutorial hints of the first two levels.
    view.tips_ =
        &panel(world, "TipsUI", &hud, kBottom, {0, 440}, {900, 150}, kDim, 40).gameObject();
    view.leftRightTip_ = &label(world, "leftRightTips", view.tips_, kCentre, {0, 0}, {860, 130},
                                "Swipe right to tip the box  >>", 46, Color::white(), true)
                              .gameObject();
    view.upDownTip_ = &label(world, "upDownTips", view.tips_, kCentre, {0, 0}, {860, 130},
                             "Now swipe down  vv", 46, Color::white(), true)
                           .gameObject();
    view.upDownTip_->hide();
    view.tips_->hide();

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
    view.shareNotice_ = &notice.gameObject();
    view.shareNotice_->hide();
    return view;
}

void GoldHudView::ShowLevel(int level) {
    level_->text = "Level " + std::to_string(level);
}

void GoldHudView::ShowGold(int gold) {
    gold_->text = std::to_string(gold);
}

void GoldHudView::ShowLeftRightTip() {
    leftRightTip_->show();
    upDownTip_->hide();
    tips_->show();
}

void GoldHudView::ShowUpDownTip() {
    upDownTip_->show();
    leftRightTip_->hide();
}

void GoldHudView::HideTips() {
    tips_->hide();
}

void GoldHudView::ShowShareNotice(bool shown) {
    shareNotice_->setShown(shown);
}

void GoldHudView::CoverBoard() {
    if (cover_) cover_->show();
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

void buildGoldBlackScreen(World& world, GameObject& canvas, GoldHudView& hud) {
    auto& black = fullScreen(world, "BlackScreen", &canvas);
    image(black, Color::black());
    black.addComponent<BlackScreenFade>();
    hud.coverWith(black);
    black.hide();
}

}  // namespace tb::content::gold
