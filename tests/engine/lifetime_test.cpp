// Lifetimes across scenes: weak references that go empty with their target, subscriptions that
// end with the component holding them, events with arguments, and sequences kept by the
// component that started them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/event.h"
#include "platform/scene.h"
#include "platform/sequence.h"
#include "tests/engine/frame_step.h"

namespace tb {
namespace {

class Marker : public Component {};
class Special : public Marker {};

// Listens to an event for as long as it lives.
class Listener : public Component {
  public:
    Subscription subscription;
    int heard = 0;
    void listenTo(Event<>& e) {
        subscription = e.subscribe([this] { ++heard; });
    }
};

TEST(Ref, GoesEmptyWhenItsObjectOrComponentIsDestroyed) {
    World world;
    GameObject& parent = world.createObject("Parent");
    GameObject& child = world.createObject("Child", &parent);
    auto& marker = child.addComponent<Special>();
    Ref<GameObject> parentRef(parent), childRef(child);
    Ref<Special> special(marker);
    Ref<Marker> base = special;  // to a base class, sharing the same life
    Ref<GameObject> none;
    EXPECT_EQ(childRef.get(), &child);
    EXPECT_EQ(base.get(), &marker);
    EXPECT_TRUE(special);
    EXPECT_FALSE(none);

    // Inside a frame the objects stay in memory until its end; the references let go at once.
    struct Destroyer : Component {
        GameObject* target = nullptr;
        bool sawChild = true;
        Ref<GameObject>* childRef = nullptr;
        void onFrame() override {
            if (!target) return;
            world().destroy(*target);
            sawChild = static_cast<bool>(*childRef);
            target = nullptr;
        }
    };
    auto& destroyer = world.createObject("Destroyer").addComponent<Destroyer>();
    destroyer.target = &parent;
    destroyer.childRef = &childRef;
    world.frame(kFrame);
    EXPECT_FALSE(destroyer.sawChild) << "empty from the destroy call, not the frame's end";
    EXPECT_FALSE(parentRef);
    EXPECT_FALSE(childRef);
    EXPECT_EQ(special.get(), nullptr);
    EXPECT_EQ(base.get(), nullptr);
    EXPECT_EQ(world.findAny("Child"), nullptr);

    // A reference taken to an object that is already going is empty from the start.
    GameObject& doomed = world.createObject("Doomed");
    world.destroy(doomed);
    GameObject& late = world.createObject("Late");
    Ref<GameObject> lateRef(late);
    world.destroy(late);
    EXPECT_FALSE(lateRef);
}

TEST(Ref, OutlivesItsWorldAndSeesAKeptRootAcrossASceneLoad) {
    Ref<GameObject> sceneObject, keptObject;
    Ref<Marker> keptMarker;
    {
        World world;
        world.registerScene("One", [&](World& w) { sceneObject = w.createObject("Board"); });
        world.registerScene("Two", [](World& w) { w.createObject("Other"); });
        GameObject& kept = world.createObject("Kept");
        kept.setKeepAcrossLoads(true);
        keptObject = kept;
        keptMarker = kept.addComponent<Marker>();
        ASSERT_TRUE(world.loadScene("One"));
        ASSERT_TRUE(sceneObject);

        ASSERT_TRUE(world.loadScene("Two"));
        EXPECT_FALSE(sceneObject) << "the scene it pointed into is gone";
        EXPECT_EQ(keptObject.get(), world.findAny("Kept"));
        EXPECT_TRUE(keptMarker);
        Ref<GameObject> copy = keptObject;
        EXPECT_TRUE(copy == keptObject);
    }
    // The world and all its objects are gone; the references are empty, not dangling.
    EXPECT_FALSE(keptObject);
    EXPECT_FALSE(keptMarker);
}

TEST(Subscription, EndsWithTheComponentThatHoldsIt) {
    World world;
    Event<> passed;
    auto& listener = world.createObject("Listener").addComponent<Listener>();
    listener.listenTo(passed);
    auto& other = world.createObject("Other").addComponent<Listener>();
    other.listenTo(passed);
    passed.invoke();
    EXPECT_EQ(listener.heard, 1);
    EXPECT_TRUE(listener.subscription.active());
    EXPECT_EQ(passed.size(), 2u);

    world.destroy(listener.gameObject());  // outside a frame: freed at once
    EXPECT_EQ(passed.size(), 1u);
    passed.invoke();  // would reach a freed listener if the subscription had stayed
    EXPECT_EQ(other.heard, 2);

    // Taken over by move, ended by reset or by a new subscription in its place.
    Subscription moved = std::move(other.subscription);
    EXPECT_FALSE(other.subscription.active());
    EXPECT_TRUE(moved.active());
    moved = passed.subscribe([] {});
    EXPECT_EQ(passed.size(), 1u) << "the assigned-over listener ended";
    moved.reset();
    EXPECT_TRUE(passed.empty());
}

TEST(Subscription, AnEventThatGoesFirstLeavesItEmpty) {
    World world;
    auto& listener = world.createObject("Listener").addComponent<Listener>();
    {
        Event<> shortLived;
        listener.listenTo(shortLived);
        EXPECT_TRUE(listener.subscription.active());
    }
    EXPECT_FALSE(listener.subscription.active());
    listener.subscription.reset();  // nothing left to remove: harmless
    world.destroy(listener.gameObject());
}

enum class Placement { Null, Skip, Unlock, GetGift };

TEST(Event, CarriesItsArgumentsToEveryListener) {
    Event<Placement, int> earned;
    std::vector<std::pair<Placement, int>> seen;
    std::uint64_t once = 0;
    once = earned.add([&](Placement p, int n) {
        seen.emplace_back(p, n);
        earned.remove(once);  // a listener may leave during the call
    });
    Subscription sub = earned.subscribe([&](Placement p, int n) { seen.emplace_back(p, n * 10); });
    earned.invoke(Placement::Skip, 1);
    earned.invoke(Placement::GetGift, 2);
    EXPECT_EQ(seen, (std::vector<std::pair<Placement, int>>{
                        {Placement::Skip, 1}, {Placement::Skip, 10}, {Placement::GetGift, 20}}));
    sub.reset();
    earned.invoke(Placement::Unlock, 3);
    EXPECT_EQ(seen.size(), 3u);

    // A listener that ends the object holding the event is safe.
    auto owned = std::make_unique<Event<const std::string&>>();
    std::string got;
    owned->add([&](const std::string& s) {
        got = s;
        owned.reset();
    });
    owned->invoke("gift");
    EXPECT_EQ(got, "gift");
    EXPECT_EQ(owned, nullptr);
}

// A controller that owns a countdown, and a block that asks for it to start.
class Controller : public Component {
  public:
    int ticks = 0;
    void StartCountdown() { startSequence("Countdown", countdown()); }
    Sequence countdown() {
        while (true) {
            co_await wait(1.0);
            ++ticks;
        }
    }
};

class Block : public Component {
  public:
    Controller* controller = nullptr;
    void firstMove() { controller->StartCountdown(); }
};

TEST(Sequence, StartedOnTheControllerIsStoppedByNameThere) {
    World world;
    auto& controller = world.createObject("Controller").addComponent<Controller>();
    auto& block = world.createObject("Block").addComponent<Block>();
    block.controller = &controller;
    block.firstMove();
    EXPECT_TRUE(controller.isSequenceRunning("Countdown"));
    EXPECT_FALSE(block.isSequenceRunning("Countdown"));

    block.stopSequence("Countdown");  // not the block's: nothing stops
    for (int i = 0; i < 130; ++i) world.frame(kFrame);
    EXPECT_EQ(controller.ticks, 2);

    // The block going away leaves the controller's countdown alone.
    world.destroy(block.gameObject());
    for (int i = 0; i < 60; ++i) world.frame(kFrame);
    EXPECT_EQ(controller.ticks, 3);

    controller.stopSequence("Countdown");
    EXPECT_FALSE(controller.isSequenceRunning("Countdown"));
    for (int i = 0; i < 120; ++i) world.frame(kFrame);
    EXPECT_EQ(controller.ticks, 3);
}

}  // namespace
}  // namespace tb
