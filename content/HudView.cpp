// The HUD of the main scene on a 1080 x 1920 portrait canvas: level and star counters on top,
// the six-level progress row, tips, round buttons at the bottom and sides, and what showing
// and hiding each of them does.
#include "content/HudView.h"

#include <string>

#include "content/MainSceneParts.h"
#include "content/ProceduralArt.h"
#include "content/SceneHelpers.h"
#include "content/panels/HomePanels.h"
#include "platform/tween.h"

namespace tb::content {

HudView& HudView::build(World& world, GameObject& canvas) {
    auto& hud = fullScreen(world, "HUD", &canvas);
    // What sits at the screen's edges keeps clear of notches and rounded corners.
    hud.addComponent<SafeArea>();
    auto& view = hud.addComponent<HudView>();

    // Top: the level, the star counter, the sound and haptic switches.
    view.levelCount_ =
        &label(world, "LevelCount", &hud, kTop, {0, -130}, {480, 120}, "Level 1", 84, kInk, true);
    auto& starRoot = element(world, "StarCountRoot", &hud, kTopRight, {-170, -130}, {260, 100});
    image(starRoot, kPaper, 50);
    auto& starIcon = element(world, "StarIcon", &starRoot, kLeft, {55, 0}, {70, 70});
    image(starIcon, kGold).texture = art().starIcon;
    view.starIcon_ = &starIcon.transform();
    view.starCount_ =
        &label(world, "StarCount", &starRoot, kCentre, {35, 0}, {160, 90}, "0", 60, kInk, true);
    view.starPulse_ = &starRoot.transform();

    view.shakeBtn_ =
        &iconButton(world, "ShakeBtn", &hud, kTopLeft, {110, -130}, 120, kBlue, art().vibrateIcon);
    view.shakeOff_ = &lockMark(world, "ShakeLockObj", view.shakeBtn_->gameObject(), 120);
    view.soundBtn_ =
        &iconButton(world, "SoundBtn", &hud, kTopLeft, {250, -130}, 120, kBlue, art().speakerIcon);
    view.soundOff_ = &lockMark(world, "SoundLockObj", view.soundBtn_->gameObject(), 120);

    // The six-level cycle: five ordinary levels lit one by one, then the special one, whose
    // kind the marker on the last slot tells.
    auto& normal = element(world, "NormalLevelRootObj", &hud, kTop, {0, -260}, {620, 70});
    for (int k = 0; k < 6; ++k) {
        auto& slot =
            panel(world, "Progress" + std::to_string(k + 1), &normal, kCentre,
                  {(static_cast<float>(k) - 2.5f) * 100.0f, 0}, {80, 28}, Color::white(), 14);
        view.progress_.push_back(&slot);
    }
    auto& challengeMark =
        panel(world, "ChallengeObjInNormalLevel", &normal, kCentre, {250, 0}, {64, 64}, kRed, 32);
    caption(world, challengeMark.gameObject(), "20s", 24);
    view.challengeInNormal_ = &challengeMark.gameObject();
    auto& rewardMark =
        panel(world, "RewardObjInNormalLevel", &normal, kCentre, {250, 0}, {64, 64}, kGold, 32);
    starBadge(world, rewardMark.gameObject(), 64);
    view.rewardInNormal_ = &rewardMark.gameObject();
    view.normalRoot_ = &normal;

    // A special level: a banner of its kind; the challenge's countdown hangs under its banner,
    // so it shows only on a challenge level.
    auto& special = element(world, "SpecialLevelRootObj", &hud, kTop, {0, -270}, {640, 90});
    auto& challenge =
        element(world, "ChallengeObjInSpecialLevel", &special, kCentre, {0, 0}, {640, 90});
    image(challenge, kRed, 45);
    caption(world, challenge, "Challenge level!", 50);
    auto& timer =
        panel(world, "ChallengeLevelTimeObj", &challenge, kBottom, {0, -70}, {220, 100}, kDim, 50);
    view.clock_ = &timer.gameObject();
    view.clock_->hide();
    view.clockText_ = &label(world, "TimeCountText", &timer.gameObject(), kCentre, {0, 0},
                             {200, 90}, "20", 68, Color::white(), true);
    view.challengeInSpecial_ = &challenge;
    // Wider than the challenge's banner and a little smaller in type: its words need the room on
    // one line, and the banner stays clear of the gold mode's button at the top left.
    auto& reward = element(world, "RewardObjInSepecialLevel", &special, kCentre, {0, 0}, {720, 90});
    image(reward, kGold, 45);
    caption(world, reward, "Reward level: grab the stars!", 40, kInk);
    view.rewardInSpecial_ = &reward;
    view.specialRoot_ = &special;
    special.hide();

    // Tips of the first two levels.
    auto& tips = panel(world, "TipsUI", &hud, kBottom, {0, 440}, {900, 150}, kDim, 40);
    view.tips_ = &tips.gameObject();
    view.leftRightTips_ = &label(world, "LeftRightTips", view.tips_, kCentre, {0, 0}, {860, 130},
                                 "Swipe right to tip the box  >>", 50, Color::white(), true)
                               .gameObject();
    view.upDownTips_ = &label(world, "UpDownTips", view.tips_, kCentre, {0, 0}, {860, 130},
                              "Now swipe down  vv", 50, Color::white(), true)
                            .gameObject();
    view.upDownTips_->hide();
    view.tips_->hide();

    // The skin and IQ buttons at the bottom corners, with the tips that introduce them.
    view.skinBtn_ = &iconButton(world, "SkinBtn", &hud, kBottomLeft, {140, 190}, 150,
                                Color(1.0f, 0.6f, 0.25f), art().boxIcon);
    view.skinTips_ =
        &panel(world, "SkinTipsUI", &hud, kBottomLeft, {260, 350}, {380, 100}, kPaper, 30)
             .gameObject();
    caption(world, *view.skinTips_, "New box skins!", 42, kInk);
    view.iqBtn_ = &button(world, "IQBtn", &hud, kBottomRight, {-140, 190}, {150, 150},
                          Color(0.6f, 0.4f, 0.95f), "", 48);
    picture(world, "Bulb", &view.iqBtn_->gameObject(), kTop, {0, -42}, {56, 56}, homeIcons().bulb);
    label(world, "IQText", &view.iqBtn_->gameObject(), kCentre, {0, -22}, {140, 70}, "IQ", 50,
          Color::white(), true);
    view.iqTips_ =
        &panel(world, "IQTipsUI", &hud, kBottomRight, {-260, 350}, {380, 100}, kPaper, 30)
             .gameObject();
    caption(world, *view.iqTips_, "Test your IQ!", 42, kInk);
    view.skinBtn_->gameObject().hide();
    view.iqBtn_->gameObject().hide();
    view.skinTips_->hide();
    view.iqTips_->hide();

    HudView* v = &view;
    view.skinBtn_->onClick.add([v] { v->skinTapped.invoke(); }, v);
    view.iqBtn_->onClick.add([v] { v->iqTapped.invoke(); }, v);
    return view;
}

void HudView::buildLevelTotal(World& world) {
    levelTotal_ = &label(world, "maxLevelText", &gameObject(), kBottomLeft, {120, 40}, {200, 50},
                         "", 28, kInk);
    levelTotal_->gameObject().hide();  // an editing aid
}

void HudView::buildCover(World& world, GameObject& canvas) {
    auto& black = fullScreen(world, "BlackScreen", &canvas);
    image(black, Color::black());
    black.addComponent<BlackScreenFade>();
    cover_ = &black;
    black.hide();
}

void HudView::CoverLoad() {
    if (!cover_) return;
    cover_->hide();
    cover_->show();
}

void HudView::ShowLevelCaption(const std::string& caption) {
    levelCount_->text = caption;
}

void HudView::ShowStars(int count) {
    starCount_->text = std::to_string(count);
}

void HudView::PulseStars() {
    Transform* target = starPulse_;
    tween::killAll(target->gameObject());
    target->setLocalScale(Vec3::one());
    tween::scaleTo(*target, 1.3f, 0.12f).onComplete([target] {
        tween::scaleTo(*target, 1.0f, 0.18f).setEase(Ease::OutBack);
    });
}

void HudView::ShowLevelTotal(int levels) {
    if (levelTotal_) levelTotal_->text = std::to_string(levels);
}

void HudView::ShowFirstTip() {
    tips_->show();
    leftRightTips_->show();
    upDownTips_->hide();
}

void HudView::ShowSecondTip() {
    upDownTips_->show();
    leftRightTips_->hide();
}

void HudView::HideTips() {
    tips_->hide();
}

void HudView::ShowSpecialKind(bool reward) {
    rewardInNormal_->setShown(reward);
    rewardInSpecial_->setShown(reward);
    challengeInNormal_->setShown(!reward);
    challengeInSpecial_->setShown(!reward);
}

void HudView::ArmClock(int seconds) {
    clock_->show();
    clockText_->text = std::to_string(seconds);
}

void HudView::ShowClock(int seconds) {
    clockText_->text = std::to_string(seconds);
}

void HudView::ShowProgressRow(int lit) {
    normalRoot_->show();
    specialRoot_->hide();
    for (int k = 0; k < static_cast<int>(progress_.size()); ++k)
        progress_[static_cast<std::size_t>(k)]->color =
            k + 1 <= lit ? Color::yellow() : Color::white();
}

void HudView::ShowSpecialBanner() {
    normalRoot_->hide();
    specialRoot_->show();
}

void HudView::ShowFeatureButton(Feature feature, bool shown) {
    featureButton(feature).gameObject().setShown(shown);
}

void HudView::ShowFeatureTip(Feature feature, bool shown) {
    tip(feature).setShown(shown);
}

bool HudView::FeatureTipShown(Feature feature) const {
    return tip(feature).shown();
}

void HudView::HideButtonsAndStars() {
    shakeBtn_->gameObject().hide();
    soundBtn_->gameObject().hide();
    skinBtn_->gameObject().hide();
    iqBtn_->gameObject().hide();
    starPulse_->gameObject().hide();
}

void HudView::HideLevelAndRows() {
    levelCount_->gameObject().hide();
    normalRoot_->hide();
    specialRoot_->hide();
}

}  // namespace tb::content
