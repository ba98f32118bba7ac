// The accessibility settings on the real main scene: what reduced motion stills, and that the
// rules go on as they were.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/ProceduralArt.h"
#include "content/panels/PanelArt.h"
#include "platform/coinfly.h"
#include "tests/support/world_rig.h"

using namespace tb;
using tb::StoreSeed;

namespace {

StoreSeed withSetting(const char* key, const char* value) {
    StoreSeed seed;
    seed.options = [key, value](WorldRig::Options& o) { o.settings.push_back({key, value}); };
    return seed;
}

struct Looks {
    Vec3 surroundingsAfterARoll;
    float flightSeconds = 0;
    float burstAlpha = 0;  // the most opaque piece of the pass's bursts 0.2 s in
    int passes = 0;
};

Looks playLevelOne(WorldRig& w) {
    Looks l;
    const Vec3 before = w.player().OutGroundRoot->localPosition();
    EXPECT_TRUE(w.swipe("R"));
    w.seconds(1.0);
    const Vec3 after = w.player().OutGroundRoot->localPosition();
    l.surroundingsAfterARoll = {after.x - before.x, after.y - before.y, after.z - before.z};
    EXPECT_TRUE(w.playToPass("R"));
    l.passes = w.passes();
    const CoinFly& fly = *w.named("CoinFly")->getComponent<CoinFly>();
    l.flightSeconds = fly.burstSeconds + fly.staggerSeconds + fly.flySeconds;
    w.seconds(0.2);
    for (GameObject* fx : {w.named("PassLevelFX1"), w.named("PassLevelFX2")})
        if (auto* burst = fx ? fx->getComponent<content::BurstEffect>() : nullptr)
            for (Image* bit : burst->bits) l.burstAlpha = std::max(l.burstAlpha, bit->color.a);
    return l;
}

}  // namespace

TEST(ReducedMotion, StillsTheSurroundingsTheBurstsAndShortensTheFlight) {
    Looks moving, still;
    {
        WorldRig plain(
            WorldRig::mainScene());  // one world at a time: the game's holders are static
        moving = playLevelOne(plain);
    }
    WorldRig reduced(WorldRig::mainScene(withSetting("reducedMotion", "1")));
    still = playLevelOne(reduced);

    EXPECT_GT(std::fabs(moving.surroundingsAfterARoll.x), 0.1f) << "the surroundings drift";
    EXPECT_EQ(still.surroundingsAfterARoll.x, 0.0f);
    EXPECT_EQ(still.surroundingsAfterARoll.z, 0.0f);
    EXPECT_GT(moving.burstAlpha, 0.5f);
    EXPECT_EQ(still.burstAlpha, 0.0f) << "no confetti, no sparkles";
    EXPECT_LT(still.flightSeconds, moving.flightSeconds * 0.5f);
    EXPECT_EQ(moving.passes, 1);
    EXPECT_EQ(still.passes, 1);
    // The bursts are shown and hidden as before: the flow does not know of the setting.
    EXPECT_TRUE(reduced.named("PassLevelFX1")->shown());
}

// High contrast: the tiles wear white with a dark edge and the hole marker its outline
// whatever the block's colour; off, the tiles keep their own look.
TEST(HighContrast, DarkEdgesOnTheTilesAndTheHoleMarker) {
    for (const char* on : {"0", "1"}) {
        SCOPED_TRACE(std::string("highContrast=") + on);
        WorldRig w(WorldRig::mainScene(withSetting("highContrast", on)));
        const bool high = on[0] == '1';
        const content::Art& art = content::art();
        int tiles = 0;
        for (GameObject* t : w.game().GroundRoot->gameObject().children())
            if (auto* mr = t->getComponent<MeshRenderer>(); mr && !mr->materials.empty()) {
                ++tiles;
                EXPECT_EQ(mr->materials[0]->mainTexture, high ? art.tileHighContrast : art.tile);
            }
        EXPECT_EQ(tiles, 54);
        PlayerControl& pc = w.player();
        int outlined = 0;
        for (int i = 0; i < 20; ++i) {
            pc.UpdatePlayerType();
            outlined += pc.passLevelTriggerMaterial->mainTexture == art.holeOutlined;
        }
        if (high) {
            EXPECT_EQ(outlined, 20);
        } else {
            EXPECT_LT(outlined, 20) << "off, the plain box's darker colours keep the plain marker";
        }
    }
}
