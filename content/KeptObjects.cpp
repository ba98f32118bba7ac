// The kept roots of every scene and the once-per-world reset of the shared static holders.
#include "content/KeptObjects.h"

#include "content/ProceduralAudio.h"
#include "content/panels/ServicePanels.h"
#include "flow/shared/ConstData.h"
#include "flow/shared/GameData.h"
#include "flow/shared/MyData.h"
#include "platform/scene.h"
#include "platform/ui.h"
#include "presentation/SoundManager.h"
#include "services/Ads.h"
#include "time/MyDailyRewards.h"

using namespace tb;

namespace {

// Above the scenes' canvases (they use the default order 0).
constexpr int kKeptCanvasOrder = 100;

GameObject* keptRoot(World& world, const char* name) {
    for (GameObject* root : world.roots())
        if (root->name() == name && root->keepAcrossLoads() && !root->isDestroyed()) return root;
    return nullptr;
}

GameObject& buildSoundPlayer(World& world) {
    auto& object = world.createObject(kSoundObjectName);
    object.setKeepAcrossLoads(true);
    object.addComponent<SoundManager>().btnSound = content::sounds().button;
    return object;
}

GameObject& buildAdsManager(World& world) {
    auto& ads = world.createObject(kAdsObjectName);
    ads.setKeepAcrossLoads(true);
    // The ad services join the server time here as they are built.
    ads.addComponent<MyDailyRewards>();
    // Until the analytics' remote value arrives, an interstitial needs a minute of play.
    ads.addComponent<Ads>().adsRate = 60;
    auto& canvas = world.createObject(kKeptCanvasName, &ads);
    canvas.addComponent<Canvas>().sortOrder = kKeptCanvasOrder;
    content::addCrossPromotion(world, ads, canvas);
    return ads;
}

}  // namespace

KeptObjects ensureKeptObjects(World& world) {
    KeptObjects kept;
    kept.adsManager = keptRoot(world, kAdsObjectName);
    kept.soundPlayer = keptRoot(world, kSoundObjectName);
    if (!kept.adsManager && !kept.soundPlayer) {
        // The first scene of this world: the statics start as a fresh launch has them.
        MyData::Reset();
        GameData::Reset();
        ConstData::Reset();
        SoundManager::Reset();
    }
    world.beginBuild();
    if (!kept.soundPlayer) kept.soundPlayer = &buildSoundPlayer(world);
    if (!kept.adsManager) kept.adsManager = &buildAdsManager(world);
    content::buildNativeShare(world);
    world.endBuild();
    kept.canvas = kept.adsManager->findChild(kKeptCanvasName);
    return kept;
}
