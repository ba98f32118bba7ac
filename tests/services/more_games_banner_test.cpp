// The more-games panel and the banner of the test ad network: hidden while the panel is open
// on a phone, kept on a tablet, shown again on closing.
#include <gtest/gtest.h>

#include "services/MyAds.h"
#include "services/MyMoreGames.h"
#include "tests/support/kits_rig.h"

using namespace tb;

TEST(MoreGamesBanner, APhoneHidesTheBannerWhileThePanelIsOpenATabletKeepsIt) {
    struct Case {
        const char* device;
        int w, h;
        float dpi;
        bool bannerWhileOpen;
    } cases[] = {
        {"phone", 1080, 1920, 440, false},
        {"tablet", 1600, 2560, 320, true},
    };
    for (const auto& c : cases) {
        AdKits kits;
        WorldRig rig(kits.options());
        rig.device().setScreen(c.w, c.h, c.dpi);
        SettleAds(rig);
        ASSERT_TRUE(kits.network.bannerVisible()) << c.device;
        ASSERT_EQ(rig.ads().myAds, MyAds::instance);
        MyMoreGames& more = *rig.ads().myMoreGames;

        rig.ads().myAds->showMore = false;
        more.ShowMoreGamesUI();  // not allowed: nothing changes
        EXPECT_FALSE(more.PanelShown());
        EXPECT_TRUE(kits.network.bannerVisible()) << c.device;

        rig.ads().myAds->showMore = true;
        more.ShowMoreGamesUI();
        EXPECT_TRUE(more.PanelShown());
        EXPECT_EQ(kits.network.bannerVisible(), c.bannerWhileOpen) << c.device;
        ASSERT_TRUE(rig.tapButton(*rig.world().findAny("CloseMoreGamesBtn"))) << c.device;
        EXPECT_FALSE(more.PanelShown());
        EXPECT_TRUE(kits.network.bannerVisible()) << c.device;
    }
}
