// The HUD of the main scene on a 1080 x 1920 portrait canvas: level and star counters on top,
// the six-level progress row, tips, round buttons at the bottom and sides; then the panels.
#include <string>

#include "content/LevelEvents.h"
#include "content/MainSceneParts.h"
#include "content/ProceduralArt.h"
#include "content/SceneHelpers.h"
#include "content/aids/PlayAids.h"
#include "content/panels/HomePanels.h"
#include "content/panels/IQPanel.h"
#include "content/panels/Panels.h"
#include "content/panels/RatePanel.h"
#include "flow/Game.h"
#include "platform/ui.h"

namespace tb::content {

void buildHud(World& world, Game& game) {
    auto& canvas = world.createObject("Canvas");
    canvas.addComponent<Canvas>();
    auto& hud = fullScreen(world, "HUD", &canvas);
    // What sits at the screen's edges keeps clear of notches and rounded corners.
    hud.addComponent<SafeArea>();

    // Top: the level, the star counter, the sound and haptic switches.
    game.LevelCount =
        &label(world, "LevelCount", &hud, kTop, {0, -130}, {480, 120}, "Level 1", 84, kInk, true);
    auto& starRoot = element(world, "StarCountRoot", &hud, kTopRight, {-170, -130}, {260, 100});
    image(starRoot, kPaper, 50);
    auto& starIcon = element(world, "StarIcon", &starRoot, kLeft, {55, 0}, {70, 70});
    image(starIcon, kGold).texture = art().starIcon;
    game.StarCount =
        &label(world, "StarCount", &starRoot, kCentre, {35, 0}, {160, 90}, "0", 60, kInk, true);
    game.starTweenAni = &starRoot.transform();

    game.ShakeBtn =
        &iconButton(world, "ShakeBtn", &hud, kTopLeft, {110, -130}, 120, kBlue, art().vibrateIcon);
    game.settings.ShakeLockObj = &lockMark(world, "ShakeLockObj", game.ShakeBtn->gameObject(), 120);
    game.SoundBtn =
        &iconButton(world, "SoundBtn", &hud, kTopLeft, {250, -130}, 120, kBlue, art().speakerIcon);
    game.settings.SoundLockObj = &lockMark(world, "SoundLockObj", game.SoundBtn->gameObject(), 120);

    // The six-level cycle: five ordinary levels lit one by one, then the special one, whose
    // kind the marker on the last slot tells.
    auto& normal = element(world, "NormalLevelRootObj", &hud, kTop, {0, -260}, {620, 70});
    game.ProgressImages.clear();
    for (int k = 0; k < 6; ++k) {
        auto& slot =
            panel(world, "Progress" + std::to_string(k + 1), &normal, kCentre,
                  {(static_cast<float>(k) - 2.5f) * 100.0f, 0}, {80, 28}, Color::white(), 14);
        game.ProgressImages.push_back(&slot);
    }
    auto& challengeMark =
        panel(world, "ChallengeObjInNormalLevel", &normal, kCentre, {250, 0}, {64, 64}, kRed, 32);
    caption(world, challengeMark.gameObject(), "20s", 24);
    game.ChallengeObjInNormalLevel = &challengeMark.gameObject();
    auto& rewardMark =
        panel(world, "RewardObjInNormalLevel", &normal, kCentre, {250, 0}, {64, 64}, kGold, 32);
    starBadge(world, rewardMark.gameObject(), 64);
    game.RewardObjInNormalLevel = &rewardMark.gameObject();
    game.NormalLevelRootObj = &normal;

    // A special level: a banner of its kind; the challenge's countdown hangs under its banner,
    // so it shows only on a challenge level.
    auto& special = element(world, "SpecialLevelRootObj", &hud, kTop, {0, -270}, {640, 90});
    auto& challenge =
        element(world, "ChallengeObjInSpecialLevel", &special, kCentre, {0, 0}, {640, 90});
    image(challenge, kRed, 45);
    caption(world, challenge, "Challenge level!", 50);
    auto& timer =
        panel(world, "ChallengeLevelTimeObj", &challenge, kBottom, {0, -70}, {220, 100}, kDim, 50);
    game.ChallengeLevelTimeObj = &timer.gameObject();
    game.ChallengeLevelTimeObj->hide();
    game.TimeCountText = &label(world, "TimeCountText", &timer.gameObject(), kCentre, {0, 0},
                                {200, 90}, "20", 68, Color::white(), true);
    game.ChallengeObjInSpecialLevel = &challenge;
    // Wider than the challenge's banner and a little smaller in type: its words need the room on
    // one line, and the banner stays clear of the gold mode's button at the top left.
    auto& reward = element(world, "RewardObjInSepecialLevel", &special, kCentre, {0, 0}, {720, 90});
    image(reward, kGold, 45);
    caption(world, reward, "Reward level: grab the stars!", 40, kInk);
    game.RewardObjInSepecialLevel = &reward;
    game.SpecialLevelRootObj = &special;
    special.hide();

    // Tips of the first two levels.
    auto& tips = panel(world, "TipsUI", &hud, kBottom, {0, 440}, {900, 150}, kDim, 40);
    game.TipsUI = &tips.gameObject();
    game.LeftRightTips = &label(world, "LeftRightTips", game.TipsUI, kCentre, {0, 0}, {860, 130},
                                "Swipe right to tip the box  >>", 50, Color::white(), true)
                              .gameObject();
    game.UpDownTips = &label(world, "UpDownTips", game.TipsUI, kCentre, {0, 0}, {860, 130},
                             "Now swipe down  vv", 50, Color::white(), true)
                           .gameObject();
    game.UpDownTips->hide();
    game.TipsUI->hide();

    // The skin and IQ buttons at the bottom corners, with the tips that introduce them.
    game.SkinBtn = &iconButton(world, "SkinBtn", &hud, kBottomLeft, {140, 190}, 150,
                               Color(1.0f, 0.6f, 0.25f), art().boxIcon);
    game.SkinTipsUI =
        &panel(world, "SkinTipsUI", &hud, kBottomLeft, {260, 350}, {380, 100}, kPaper, 30)
             .gameObject();
    caption(world, *game.SkinTipsUI, "New box skins!", 42, kInk);
    game.IQBtn = &button(world, "IQBtn", &hud, kBottomRight, {-140, 190}, {150, 150},
                         Color(0.6f, 0.4f, 0.95f), "", 48);
    picture(world, "Bulb", &game.IQBtn->gameObject(), kTop, {0, -42}, {56, 56}, homeIcons().bulb);
    label(world, "IQText", &game.IQBtn->gameObject(), kCentre, {0, -22}, {140, 70}, "IQ", 50,
          Color::white(), true);
    game.IQTipsUI =
        &panel(world, "IQTipsUI", &hud, kBottomRight, {-260, 350}, {380, 100}, kPaper, 30)
             .gameObject();
    caption(world, *game.IQTipsUI, "Test your IQ!", 42, kInk);
    game.SkinBtn->gameObject().hide();
    game.IQBtn->gameObject().hide();
    game.SkinTipsUI->hide();
    game.IQTipsUI->hide();

    // The home buttons, then the IQ and rate panels above the HUD.
    buildHomeButtons(world, hud, game);
    game.AttachIQPanel(IQPanelView::build(world, canvas));
    game.AttachRatePanel(RatePanelView::build(world, canvas));

    game.maxLevelText =
        &label(world, "maxLevelText", &hud, kBottomLeft, {120, 40}, {200, 50}, "", 28, kInk);
    game.maxLevelText->gameObject().hide();  // an editing aid

    // The panels of the game flow, one file each, above the HUD.
    buildPanels(world, canvas, game);
    // The play aids (content/aids): HUD elements and the pass panel's par line.
    buildPlayAids(world, hud, game);
    // The funnel's level lines.
    LevelEvents::build(world, hud, game);

    // Last, so it covers everything while a level is put on the board.
    auto& black = fullScreen(world, "BlackScreen", &canvas);
    image(black, Color::black());
    black.addComponent<BlackScreenFade>();
    game.BlackScreen = &black;
    black.hide();
}

}  // namespace tb::content
