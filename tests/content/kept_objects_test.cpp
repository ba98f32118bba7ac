// The objects kept across scene loads: made once per world, found again by a second scene, and
// what a kept component sees of the scene it was made in once that scene is gone.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "content/KeptObjects.h"
#include "content/MainScene.h"
#include "core/PlayerControl.h"
#include "flow/Game.h"
#include "flow/shared/MyData.h"
#include "platform/event.h"
#include "platform/scene.h"
#include "platform/ui.h"
#include "presentation/SoundManager.h"
#include "tests/support/world_rig.h"

using namespace tb;

namespace {

constexpr const char* kSecondScene = "Second";

// A scene of another mode: it takes the kept objects as every scene does and adds its own.
struct SecondScene {
    KeptObjects found;
    int builds = 0;
    void build(World& world) {
        found = ensureKeptObjects(world);
        ++builds;
        world.createObject("SecondBoard");
    }
};

int rootsNamed(World& world, const std::string& name) {
    int n = 0;
    for (GameObject* r : world.roots()) n += r->name() == name && !r->isDestroyed() ? 1 : 0;
    return n;
}

// What a kept service might do: watch the block of the scene it was started in.
class BlockWatcher : public Component {
  public:
    Ref<PlayerControl> block;
    Subscription passes;
    int passCount = 0;
    void watch(PlayerControl& pc) {
        block = pc;
        passes = pc.PassLevelEvent.subscribe([this] { ++passCount; });
    }
};

std::unique_ptr<WorldRig> worldWith(SecondScene& second, const char* firstScene) {
    WorldRig::Options o;
    o.beforeScene = [&second](WorldRig& h) {
        h->registerScene(kMainSceneName, buildMainScene);
        h->registerScene(kSecondScene, [&second](World& w) { second.build(w); });
    };
    auto hw = std::make_unique<WorldRig>(std::move(o));
    EXPECT_TRUE(hw->world().loadScene(firstScene));
    hw->frames(1);
    return hw;
}

}  // namespace

TEST(KeptObjects, SurviveASceneLoadAndAreFoundByTheNextScene) {
    SecondScene second;
    auto hw = worldWith(second, kMainSceneName);
    World& world = hw->world();
    GameObject* ads = world.findAny(kAdsObjectName);
    GameObject* sound = world.findAny(kSoundObjectName);
    ASSERT_NE(ads, nullptr);
    ASSERT_NE(sound, nullptr);
    ASSERT_NE(SoundManager::instance, nullptr);
    EXPECT_EQ(&SoundManager::instance->gameObject(), sound);
    const Ref<GameObject> adsRef(*ads), soundRef(*sound);
    const Ref<Game> game(world.findAny("Game")->getComponent<Game>());
    ASSERT_TRUE(game);

    // The canvas for what kept components show hangs under the kept root, above the scene's.
    GameObject* keptCanvas = ads->findChild(kKeptCanvasName);
    ASSERT_NE(keptCanvas, nullptr);
    ASSERT_NE(keptCanvas->getComponent<Canvas>(), nullptr);
    ASSERT_NE(world.findAny("Canvas"), nullptr);
    EXPECT_GT(keptCanvas->getComponent<Canvas>()->sortOrder,
              world.findAny("Canvas")->getComponent<Canvas>()->sortOrder);
    auto& overlay = world.createObject("Overlay", keptCanvas);
    const Ref<GameObject> overlayRef(overlay);

    // Run state a fresh launch would not have: a load must not reset it.
    MyData::CanHaptic = 0;
    SoundManager::volume = 0.25f;

    ASSERT_TRUE(world.loadScene(kSecondScene));
    hw->frames(1);
    EXPECT_EQ(second.builds, 1);
    EXPECT_EQ(second.found.adsManager, ads);
    EXPECT_EQ(second.found.soundPlayer, sound);
    EXPECT_EQ(second.found.canvas, keptCanvas);
    EXPECT_TRUE(adsRef);
    EXPECT_TRUE(soundRef);
    EXPECT_TRUE(overlayRef) << "what a kept component shows lives under the kept root";
    EXPECT_FALSE(game) << "the main scene's controller went with its scene";
    EXPECT_EQ(world.findAny("Player"), nullptr);
    EXPECT_NE(world.findAny("SecondBoard"), nullptr);
    EXPECT_EQ(rootsNamed(world, kAdsObjectName), 1);
    EXPECT_EQ(rootsNamed(world, kSoundObjectName), 1);
    EXPECT_EQ(&SoundManager::instance->gameObject(), sound);
    EXPECT_EQ(MyData::CanHaptic, 0);
    EXPECT_FLOAT_EQ(SoundManager::volume, 0.25f);

    // And back to the main scene: still one of each, still the same ones.
    ASSERT_TRUE(world.loadScene(kMainSceneName));
    hw->frames(1);
    EXPECT_EQ(rootsNamed(world, kAdsObjectName), 1);
    EXPECT_EQ(rootsNamed(world, kSoundObjectName), 1);
    EXPECT_EQ(world.findAny(kAdsObjectName), ads);
    EXPECT_EQ(MyData::CanHaptic, 0);
    ASSERT_NE(Game::instance, nullptr);
    GameObject* caption = world.findAny("LevelCount");
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->getComponent<Text>()->text, "Level 1");
}

TEST(KeptObjects, AWorldWhoseFirstSceneIsAnotherStillStartsFresh) {
    MyData::CanHaptic = 0;  // left behind by an earlier world of this process
    MyData::CanTouch = false;
    SoundManager::volume = 0.0f;
    SecondScene second;
    auto hw = worldWith(second, kSecondScene);
    ASSERT_NE(second.found.adsManager, nullptr);
    ASSERT_NE(second.found.soundPlayer, nullptr);
    EXPECT_EQ(MyData::CanHaptic, 1);
    EXPECT_TRUE(MyData::CanTouch);
    EXPECT_FLOAT_EQ(SoundManager::volume, 1.0f);
    ASSERT_NE(SoundManager::instance, nullptr);
    EXPECT_EQ(&SoundManager::instance->world(), &hw->world());

    // The main scene loaded after it uses those objects and builds no others.
    ASSERT_TRUE(hw->world().loadScene(kMainSceneName));
    hw->frames(1);
    EXPECT_EQ(hw->world().findAny(kAdsObjectName), second.found.adsManager);
    EXPECT_EQ(rootsNamed(hw->world(), kSoundObjectName), 1);
}

TEST(KeptObjects, AKeptComponentLetsGoOfTheSceneItWasMadeIn) {
    SecondScene second;
    auto hw = worldWith(second, kMainSceneName);
    World& world = hw->world();
    auto* pc = world.findAny("Player")->getComponent<PlayerControl>();
    ASSERT_NE(pc, nullptr);
    auto& watcher = world.findAny(kAdsObjectName)->addComponent<BlockWatcher>();
    watcher.watch(*pc);
    pc->PassLevelEvent.invoke();
    EXPECT_EQ(watcher.passCount, 1);
    EXPECT_TRUE(watcher.passes.active());

    ASSERT_TRUE(world.loadScene(kSecondScene));
    hw->frames(1);
    EXPECT_FALSE(watcher.block) << "the block of the unloaded scene";
    EXPECT_FALSE(watcher.passes.active()) << "its event went with it";
    watcher.passes.reset();  // and ending it now is harmless

    // A new main scene has a new block; the watcher can take it up again.
    ASSERT_TRUE(world.loadScene(kMainSceneName));
    hw->frames(1);
    ASSERT_NE(PlayerControl::instance, nullptr);
    watcher.watch(*PlayerControl::instance);
    PlayerControl::instance->PassLevelEvent.invoke();
    EXPECT_EQ(watcher.passCount, 2);
}
