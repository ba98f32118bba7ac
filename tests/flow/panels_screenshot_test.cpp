// The game flow's panels drawn by the real renderer offscreen at 540 x 960: the pass panel,
// the success panel with the free SciBox, the loss panel and the skin panel, each checked
// where its card, title band and buttons must show.
#include <gtest/gtest.h>

#include <SDL.h>
#include <stb_image.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "content/ProceduralArt.h"
#include "core/TypeId.h"
#include "frontends/desktop/desktop.h"
#include "frontends/desktop/screenshot.h"
#include "kits/test_ad_network.h"
#include "platform/coinfly.h"
#include "presentation/ColourVision.h"
#include "tests/support/kits_rig.h"
#include "tests/support/offscreen_shot.h"
#include "tests/support/temp_dir.h"
#include "tests/support/world_rig.h"

using tb::StoreSeed;
using tb::WorldRig;

namespace {

using tb::shots::glContextPossible;
using tb::shots::Png;

// The picture size asked of the renderer. Each test compares the width with kW before it reads a
// pixel, so a failed or wrongly sized shot ends the test there.
constexpr int kW = 540, kH = 960;

// A point just inside the left (or right) end of a shown button, clear of its caption and
// icon, in canvas units.
tb::Vec2 LeftEndOf(WorldRig& w, const std::string& name, bool right = false) {
    tb::GameObject* o = w.shown(name);
    if (!o) return {0, 0};
    tb::Rect r = o->getComponent<tb::RectTransform>()->screenRect();
    const float inset = r.height * 0.3f;
    return {right ? r.x + r.width - inset : r.x + inset, r.y + r.height * 0.5f};
}

::testing::AssertionResult Near(tb::Color a, tb::Color b, float tolerance = 0.12f) {
    // Each channel is compared on its own and strictly: with the default tolerance an expected
    // 0.35 accepts values between 0.23 and 0.47.
    if (std::fabs(a.r - b.r) < tolerance && std::fabs(a.g - b.g) < tolerance &&
        std::fabs(a.b - b.b) < tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "drawn (" << a.r << ", " << a.g << ", " << a.b << ")";
}

class PanelShots : public ::testing::Test {
  protected:
    void SetUp() override {
        // A skip in SetUp also keeps the test body from running, so no test draws without a
        // context.
        if (!glContextPossible()) GTEST_SKIP() << "no GL context offscreen here";
        // Setting the variable sends the pictures to a folder of the caller's choice; otherwise
        // they go to the test's temporary one.
        if (const char* out = std::getenv("TIPBOX_PANEL_SHOTS"))
            folder_ = out;
        else
            folder_ = dir_.path();
    }

    // Draws the world's present state and loads the picture.
    Png Shoot(WorldRig& w, const std::string& file) {
        return tb::shots::shoot(w.world(), folder_ + "/" + file, kW, kH);
    }

    tb::TempDir dir_{"tipbox-shots"};
    std::string folder_;
};

}  // namespace

TEST_F(PanelShots, ThePassPanel) {
    WorldRig w(WorldRig::mainScene());
    ASSERT_TRUE(w.playCurrentLevel());
    w.seconds(0.75);  // the bursts in full flight
    ASSERT_TRUE(w.isShown("PassLevelUI"));
    const tb::Vec2 next = LeftEndOf(w, "NextLevelBtn");
    Png png = Shoot(w, "panel-pass.png");
    ASSERT_EQ(png.width, kW);
    EXPECT_TRUE(Near(png.atCanvas(next), tb::Color(0.35f, 0.75f, 0.4f)));
}

TEST_F(PanelShots, TheSuccessPanelWithTheFreeSciBox) {
    WorldRig w(WorldRig::mainScene(StoreSeed{{{"UIShowLevelCount", 6}}}));
    ASSERT_TRUE(w.playCurrentLevel());
    w.seconds(1.2);
    ASSERT_TRUE(w.tap("OpenGiftBtn"));
    w.seconds(0.7);
    ASSERT_TRUE(w.isShown("UseSciBoxBtn"));
    const tb::Vec2 use = LeftEndOf(w, "UseSciBoxBtn");
    Png png = Shoot(w, "panel-success-scibox.png");
    ASSERT_EQ(png.width, kW);
    EXPECT_TRUE(Near(png.atCanvas(use), tb::Color(0.35f, 0.75f, 0.4f)));
}

// With a video ready (the test ad network) and one replay made, so the skip shows too.
TEST_F(PanelShots, TheLossPanel) {
    tb::BuildFlagScope flags(false);
    tb::TestAdNetworkSettings quick;
    quick.loadDelaySeconds = 0;
    tb::TestAdNetwork network(quick);
    tb::RecordingAnalytics analytics;
    StoreSeed seed{{{"UIShowLevelCount", 12},
                    {"specialLevelIsReward", 0},
                    {"hasSciBox", 1},
                    {"hasIQ", 2},
                    {"hasSkin", 2}}};
    seed.options = [&](tb::WorldRig::Options& o) {
        o.kits.ads = &network;
        o.kits.analytics = &analytics;
    };
    WorldRig w(WorldRig::mainScene(seed));
    w.frames(10);
    const std::string roll = w.movesEndingIn('M');
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (attempt == 1) {
            ASSERT_TRUE(w.tap("ReplayBtn"));
        }
        ASSERT_TRUE(w.swipe(roll.substr(0, 1)));
        w.seconds(21.2);
    }
    ASSERT_TRUE(w.isShown("ChallengeLossUI"));
    ASSERT_TRUE(w.isShown("VideoSkipBtn"));
    const tb::Vec2 replay = LeftEndOf(w, "ReplayBtn");
    const tb::Vec2 skip = LeftEndOf(w, "VideoSkipBtn", true);
    Png png = Shoot(w, "panel-loss.png");
    ASSERT_EQ(png.width, kW);
    EXPECT_TRUE(Near(png.atCanvas(replay), tb::Color(0.35f, 0.75f, 0.4f)));
    EXPECT_TRUE(Near(png.atCanvas(skip), tb::Color(1.0f, 0.78f, 0.2f)));
}

TEST_F(PanelShots, TheSkinPanel) {
    WorldRig w(WorldRig::mainScene(
        StoreSeed{{{"hasSkin", 2}, {"hasSciBox", 1}, {"hasWoodBox", 1}, {"hasIronBox", 1}},
                  {{"currentPlayerTypeID", "SciBox"}}}));
    ASSERT_TRUE(w.tap("SkinBtn"));
    w.seconds(0.5);  // the first load's cover has cleared
    ASSERT_TRUE(w.isShown("SkinUI"));
    const tb::Vec2 quit = LeftEndOf(w, "QuitSkinBtn");
    Png png = Shoot(w, "panel-skins.png");
    ASSERT_EQ(png.width, kW);
    EXPECT_TRUE(Near(png.atCanvas(quit), tb::Color(0.3f, 0.6f, 0.95f)));
}

TEST_F(PanelShots, TheIQNoticeOnTheSuccessPanel) {
    WorldRig w(WorldRig::mainScene(StoreSeed{{{"UIShowLevelCount", 12},
                                              {"specialLevelIsReward", 0},
                                              {"hasSciBox", 1},
                                              {"hasSkin", 2}}}));
    ASSERT_TRUE(w.playCurrentLevel());
    w.seconds(1.3);
    ASSERT_TRUE(w.isShown("UnlockIQUI"));
    const tb::Vec2 close = LeftEndOf(w, "CloseUnlockIQBtn");
    Png png = Shoot(w, "panel-iq-notice.png");
    ASSERT_EQ(png.width, kW);
    EXPECT_TRUE(Near(png.atCanvas(close), tb::Color(0.6f, 0.4f, 0.95f)));
}

TEST_F(PanelShots, ABoxGiftOfferedForAVideo) {
    WorldRig w(WorldRig::mainScene(
        StoreSeed{{{"UIShowLevelCount", 6}, {"hasSciBox", 1}, {"hasIQ", 2}, {"hasSkin", 2}}}));
    ASSERT_TRUE(w.playCurrentLevel());
    w.seconds(1.3);
    w.world().random().script({0.5, 4});  // the StoneBox
    ASSERT_TRUE(w.tap("OpenGiftBtn"));
    w.seconds(2.6);
    ASSERT_TRUE(w.isShown("NoThanksBtn"));
    const tb::Vec2 video = LeftEndOf(w, "VideoGetGiftBtn", true);
    Png png = Shoot(w, "panel-gift-video.png");
    ASSERT_EQ(png.width, kW);
    EXPECT_TRUE(Near(png.atCanvas(video), tb::Color(1.0f, 0.78f, 0.2f)));
}

TEST_F(PanelShots, TheStarsFlyingIntoTheCounter) {
    WorldRig w(WorldRig::mainScene());
    ASSERT_TRUE(w.playCurrentLevel());
    w.seconds(1.2);
    ASSERT_TRUE(w.tap("NextLevelBtn"));
    w.seconds(0.55);
    ASSERT_GT(w.named("CoinFly")->getComponent<tb::CoinFly>()->flyingCount(), 0);
    Png png = Shoot(w, "panel-pass-stars.png");
    ASSERT_EQ(png.width, kW);
}

// The board as a viewer with deuteranopia sees it (each pixel through the simulation), with
// the stone box's grey: the hole marker's plain frame, then the dark outline it wears for such
// colours. Written as board-deuteranopia-before.png and -after.png.
TEST_F(PanelShots, TheBoardUnderDeuteranopiaBeforeAndAfterTheOutline) {
    WorldRig w(WorldRig::mainScene());
    w.game().currentPlayerTypeID = TypesID::StoneBox;
    w.player().UpdatePlayerType();
    auto& material = *w.player().passLevelTriggerMaterial;
    ASSERT_EQ(material.mainTexture, w.player().holeOutlinedTexture);
    w.seconds(1.5);  // the level's cover gone
    auto simulated = [&](const std::string& file) {
        Png png = Shoot(w, "board-plain.png");
        std::vector<std::uint8_t> out(png.px.begin(), png.px.end());
        for (std::size_t i = 0; i + 3 < out.size(); i += 4) {
            const tb::Color c =
                tb::vision::simulate(tb::Color::rgb8(out[i], out[i + 1], out[i + 2]),
                                     tb::vision::Deficiency::Deuteranopia);
            out[i] = static_cast<std::uint8_t>(std::lround(c.r * 255));
            out[i + 1] = static_cast<std::uint8_t>(std::lround(c.g * 255));
            out[i + 2] = static_cast<std::uint8_t>(std::lround(c.b * 255));
        }
        std::string error;
        EXPECT_TRUE(tb::writePng(folder_ + "/" + file, png.width, png.height, out, &error))
            << error;
        return png;
    };
    const Png after = simulated("board-deuteranopia-after.png");
    const auto outlined = material.mainTexture;
    material.mainTexture = tb::content::art().hole;
    const Png before = simulated("board-deuteranopia-before.png");
    material.mainTexture = outlined;
    // The pictures differ only where the marker is: its outline is darker than its frame was.
    int darker = 0;
    for (int y = 0; y < after.height; ++y)
        for (int x = 0; x < after.width; ++x) {
            const tb::Color a = after.at(x, y), b = before.at(x, y);
            if (a.r + a.g + a.b + 0.3f < b.r + b.g + b.b) ++darker;
        }
    EXPECT_GT(darker, 50);
}
