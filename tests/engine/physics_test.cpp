// Ray queries against layers and trigger contacts of oriented boxes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/physics.h"
#include "platform/scene.h"

namespace tb {
namespace {

using Contacts = std::vector<std::string>;

// Writes "<own name> begin|end <other name>" for every contact notification it gets.
class ContactLog : public Component {
  public:
    explicit ContactLog(Contacts& log) : log_(log) {}
    void onTriggerBegin(GameObject& other) override {
        log_.push_back(gameObject().name() + " begin " + other.name());
    }
    void onTriggerEnd(GameObject& other) override {
        log_.push_back(gameObject().name() + " end " + other.name());
    }

  private:
    Contacts& log_;
};

class PhysicsTest : public ::testing::Test {
  protected:
    GameObject& box(const std::string& name, Vec3 position, Vec3 size, int layer,
                    bool trigger = false, GameObject* parent = nullptr) {
        GameObject& o = world.createObject(name, parent);
        o.transform().setPosition(position);
        o.setLayer(layer);
        o.addComponent<BoxCollider>(Vec3{}, size, trigger);
        o.addComponent<ContactLog>(log);
        return o;
    }
    // A unit tile on the ground layer, top face at y = 0.5 like the board's.
    GameObject& tile(const std::string& name, float x, float z = 0) {
        return box(name, {x, 0, z}, {1, 1, 1}, layers::Ground);
    }
    // The block's trigger volume, standing on the tile at (x, z).
    GameObject& block(float x = 0, float z = 0) {
        return box("Player", {x, 1.5f, z}, {0.8f, 2.2f, 0.8f}, layers::Player, true);
    }
    Contacts take() {
        Contacts out;
        out.swap(log);
        return out;
    }
    void step() { world.physics().updateContacts(); }

    World world;
    Contacts log;
};

TEST(PhysicsLayers, NamesAndMasks) {
    EXPECT_EQ(Physics::nameToLayer("Default"), 0);
    EXPECT_EQ(Physics::nameToLayer("UI"), 5);
    EXPECT_EQ(Physics::nameToLayer("Ground"), 8);
    EXPECT_EQ(Physics::nameToLayer("Player"), 9);
    EXPECT_EQ(Physics::nameToLayer("ground"), -1);
    EXPECT_EQ(Physics::nameToLayer(""), -1);
    EXPECT_EQ(Physics::layerMask({"Ground", "Player"}), (1u << 8) | (1u << 9));
    EXPECT_EQ(Physics::layerMask({"Default", "Nope"}), 1u);
    EXPECT_EQ(Physics::layerMask({}), 0u);
}

struct RayCase {
    const char* what;
    Vec3 origin;
    Vec3 direction;
    float maxDistance;
    std::uint32_t mask;
    const char* expected;  // "" for no hit
    float distance;
};

TEST_F(PhysicsTest, RaysHitTheNearestShownColliderOfTheMaskedLayers) {
    const std::uint32_t ground = Physics::layerMask({"Ground"});
    const std::uint32_t player = Physics::layerMask({"Player"});
    tile("T0", 0);
    tile("T1", 1);
    tile("T2", 2).hide();
    box("Slab", {0, -2, 0}, {1, 1, 1}, layers::Ground);  // top at -1.5, like the hole's support
    box("Prop", {1, 1.5f, 0}, {1, 1, 1}, layers::Default);
    block(5);  // a trigger on the Player layer
    // A 1x1x3 box turned a quarter about y lies along x: x from 5.5 to 8.5.
    GameObject& rotated = box("Rotated", {7, 0, 3}, {1, 1, 3}, layers::Ground);
    rotated.transform().setEulerAngles({0, 90, 0});
    // A unit cube turned 45 degrees about z: its top corner is at sqrt(0.5).
    box("Diamond", {0, 0, 6}, {1, 1, 1}, layers::Ground).transform().setEulerAngles({0, 0, 45});
    // Scaled, parented: the parent at x = 10 scaled 2, the child 1 along its local x, so the
    // child's unit box is centred at x = 12, 2 wide, top at y = 1.
    GameObject& parent = world.createObject("Parent");
    parent.transform().setPosition({10, 0, 0});
    parent.transform().setLocalScale({2, 2, 2});
    GameObject& child = box("Child", {}, {1, 1, 1}, layers::Ground, false, &parent);
    child.transform().setLocalPosition({1, 0, 0});

    const RayCase cases[] = {
        {"straight down onto a tile", {0, 1.5f, 0}, {0, -1, 0}, 2, ground, "T0", 1},
        {"a hit exactly at the maximum counts", {0, 1.5f, 0}, {0, -1, 0}, 1, ground, "T0", 1},
        {"just short of the tile", {0, 1.5f, 0}, {0, -1, 0}, 0.99f, ground, "", 0},
        {"direction need not be unit", {0, 1.5f, 0}, {0, -7, 0}, 2, ground, "T0", 1},
        {"zero direction hits nothing", {0, 1.5f, 0}, {0, 0, 0}, 2, ground, "", 0},
        {"negative reach hits nothing", {0, 1.5f, 0}, {0, -1, 0}, -1, ground, "", 0},
        {"nearest of two in a row", {-3, 0, 0}, {1, 0, 0}, 10, ground, "T0", 2.5f},
        {"layers outside the mask are passed", {1, 5, 0}, {0, -1, 0}, 10, ground, "T1", 4.5f},
        {"the mask picks the prop's layer", {1, 5, 0}, {0, -1, 0}, 10, 1u, "Prop", 3},
        {"all layers: the prop is nearer", {1, 5, 0}, {0, -1, 0}, 10, kAllLayers, "Prop", 3},
        {"a hidden tile is not there", {2, 1.5f, 0}, {0, -1, 0}, 10, ground, "", 0},
        {"starting inside skips that box", {0, 0, 0}, {0, -1, 0}, 10, ground, "Slab", 1.5f},
        {"starting on a face skips that box", {0, 0.5f, 0}, {0, -1, 0}, 10, ground, "Slab", 2},
        {"a layer without colliders", {0, 1.5f, 0}, {0, -1, 0}, 10, 1u << 7, "", 0},
        {"triggers are hit", {5, 5, 0}, {0, -1, 0}, 10, player, "Player", 2.4f},
        {"rotated box, along its turned length", {8, 2, 3}, {0, -1, 0}, 5, ground, "Rotated", 1.5f},
        {"rotated box, beside its turned width", {7, 2, 4}, {0, -1, 0}, 5, ground, "", 0},
        {"box turned 45 degrees: its corner",
         {0, 5, 6},
         {0, -1, 0},
         10,
         ground,
         "Diamond",
         5 - 0.70710678f},
        {"scaled parent: child box", {12.9f, 5, 0}, {0, -1, 0}, 10, ground, "Child", 4},
        {"scaled parent: beyond the child", {13.1f, 5, 0}, {0, -1, 0}, 10, ground, "", 0},
        {"slanted ray", {-2, 2.5f, 0}, {1, -1, 0}, 10, ground, "T0", 2 * 1.41421356f},
    };
    for (const RayCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::optional<RayHit> hit =
            world.physics().raycast(c.origin, c.direction, c.maxDistance, c.mask);
        if (std::string(c.expected).empty()) {
            EXPECT_FALSE(hit.has_value()) << "hit " << hit->object->name();
            continue;
        }
        ASSERT_TRUE(hit.has_value());
        EXPECT_EQ(hit->object->name(), c.expected);
        EXPECT_NEAR(hit->distance, c.distance, 1e-4f);
        Vec3 expectedPoint = c.origin + normalize(c.direction) * c.distance;
        EXPECT_NEAR(distance(hit->point, expectedPoint), 0, 1e-4f);
        EXPECT_EQ(hit->collider, hit->object->getComponent<BoxCollider>());
    }
}

TEST_F(PhysicsTest, RaysFollowMovedAndShownAgainColliders) {
    GameObject& t = tile("T", 0);
    auto down = [&] { return world.physics().raycast({3, 1.5f, 0}, {0, -1, 0}, 2); };
    EXPECT_FALSE(down());
    t.transform().setPosition({3, 0, 0});
    ASSERT_TRUE(down());
    EXPECT_EQ(down()->object, &t);
    // Hidden through a parent, then shown again.
    GameObject& board = world.createObject("Board");
    t.setParent(&board);
    board.hide();
    EXPECT_FALSE(down());
    board.show();
    EXPECT_TRUE(down());
}

TEST_F(PhysicsTest, RaycastAllSortsByDistance) {
    tile("Far", 4);
    tile("Near", 1);
    box("Mid", {2.5f, 0, 0}, {1, 1, 1}, layers::Default, true);
    tile("Behind", -2);
    std::vector<RayHit> hits = world.physics().raycastAll({0, 0, 0}, {2, 0, 0}, 3.5f);
    std::vector<std::string> names;
    std::vector<float> distances;
    for (const RayHit& h : hits) {
        names.push_back(h.object->name());
        distances.push_back(h.distance);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Near", "Mid", "Far"}));
    EXPECT_NEAR(distances[0], 0.5f, 1e-5f);
    EXPECT_NEAR(distances[1], 2.0f, 1e-5f);
    EXPECT_NEAR(distances[2], 3.5f, 1e-5f);
}

struct OverlapCase {
    const char* what;
    Vec3 position;
    Vec3 euler;
    Vec3 size;
    bool overlaps;
};

TEST_F(PhysicsTest, OverlapIsStrict) {
    // Against a unit trigger cube at the origin.
    const OverlapCase cases[] = {
        {"resting on top, faces flush", {0, 1, 0}, {}, {1, 1, 1}, false},
        {"flush within float noise", {0, 0.99999f, 0}, {}, {1, 1, 1}, false},
        {"sunk in by a thousandth", {0, 0.999f, 0}, {}, {1, 1, 1}, true},
        {"side by side", {1, 0, 0}, {}, {1, 1, 1}, false},
        {"edge to edge", {1, 1, 0}, {}, {1, 1, 1}, false},
        {"corner to corner", {1, 1, 1}, {}, {1, 1, 1}, false},
        {"neighbour turned a quarter", {1, 0, 0}, {0, 90, 0}, {1, 1, 1}, false},
        {"neighbour turned a half about z", {0, 1, 0}, {0, 0, 180}, {1, 1, 1}, false},
        {"a corner of a 45-degree box touching",
         {0.5f + 0.70710678f, 0, 0},
         {0, 45, 0},
         {1, 1, 1},
         false},
        {"a corner of a 45-degree box sunk in",
         {0.5f + 0.70710678f - 0.01f, 0, 0},
         {0, 45, 0},
         {1, 1, 1},
         true},
        {"contained", {0.1f, 0, 0}, {10, 20, 30}, {0.2f, 0.2f, 0.2f}, true},
        {"containing", {0, 0, 0}, {}, {3, 3, 3}, true},
        {"far away", {0, 10, 0}, {}, {1, 1, 1}, false},
        {"no volume", {0, 0, 0}, {}, {1, 0, 1}, false},
    };
    GameObject& trigger = box("Trigger", {}, {1, 1, 1}, layers::Default, true);
    for (const OverlapCase& c : cases) {
        SCOPED_TRACE(c.what);
        GameObject& other = box("Other", c.position, c.size, layers::Ground);
        other.transform().setEulerAngles(c.euler);
        step();
        std::vector<GameObject*> contacts =
            world.physics().contactsOf(*trigger.getComponent<BoxCollider>());
        EXPECT_EQ(contacts.size(), c.overlaps ? 1u : 0u);
        world.destroy(other);
        step();
        take();
    }
}

TEST_F(PhysicsTest, CrossedEdgesAreSeparatedByTheEdgeAxis) {
    // Two diamonds whose ridges cross at right angles: every face axis overlaps, only the
    // cross of the two ridge directions (y) separates them while the gap is open.
    GameObject& lower = box("Lower", {}, {1, 1, 1}, layers::Default, true);
    lower.transform().setEulerAngles({0, 0, 45});  // ridge along z at y = 0.707
    GameObject& upper = box("Upper", {0, 1.5f, 0}, {1, 1, 1}, layers::Default);
    upper.transform().setEulerAngles({45, 0, 0});  // ridge along x at y = 1.5 - 0.707
    step();
    EXPECT_EQ(take(), Contacts{});
    upper.transform().setPosition({0, 1.4f, 0});
    step();
    EXPECT_EQ(take(), (Contacts{"Lower begin Upper", "Upper begin Lower"}));
}

TEST_F(PhysicsTest, ARollingBlockTouchesTilesAStarAndTheHoleAtTheRightAngles) {
    // The block stands on T0, lies over the star at x = 2, then stands on the hole marker at
    // x = 3 (no tile there). Each quarter turn is five steps of 18 degrees over the bottom edge.
    tile("T0", 0);
    tile("T1", 1);
    tile("T2", 2);
    box("Star", {2, 1, 0}, {0.5f, 0.5f, 0.5f}, layers::Default, true);
    box("PassLevel", {3, 0, 0}, {0.6f, 1, 0.6f}, layers::Default, true);
    GameObject& player = block();

    std::vector<std::pair<int, std::string>> events;
    auto record = [&](int step) {
        for (std::string& e : take())
            if (e.rfind("Player ", 0) == 0) events.push_back({step, e});
    };
    step();
    record(0);
    int n = 0;
    for (Vec3 pivot : {Vec3{0.5f, 0.5f, 0}, Vec3{2.5f, 0.5f, 0}}) {
        for (int i = 0; i < 5; ++i) {
            player.transform().rotateAround(pivot, {0, 0, 1}, -18);
            step();
            record(++n);
        }
    }
    // Snapping to the exact pose changes nothing.
    player.transform().setPosition({3, 1.5f, 0});
    player.transform().setRotation(Quat::identity());
    step();
    record(++n);

    using E = std::pair<int, std::string>;
    EXPECT_EQ(events, (std::vector<E>{{0, "Player begin T0"},
                                      {3, "Player end T0"},
                                      {4, "Player begin Star"},
                                      {9, "Player end Star"},
                                      {9, "Player begin PassLevel"}}));
}

TEST_F(PhysicsTest, BothSidesHearEachPairOnce) {
    GameObject& a = box("A", {}, {1, 1, 1}, layers::Default, true);
    box("B", {0.5f, 0, 0}, {1, 1, 1}, layers::Default, true);  // two triggers: one pair
    box("C", {-0.5f, 0, 0}, {1, 1, 1}, layers::Ground);        // solid
    box("D", {-0.4f, 0, 0}, {1, 1, 1}, layers::Ground);        // solids never pair
    // A second collider on A's own object overlaps A's trigger, yet never pairs with it.
    a.addComponent<BoxCollider>(Vec3{}, Vec3{2, 2, 2}, true);
    step();
    Contacts got = take();
    std::sort(got.begin(), got.end());
    // A (with two colliders) meets B, C and D once each; B also overlaps D.
    // B and C only touch (x = 0), so they do not pair.
    EXPECT_EQ(got, (Contacts{"A begin B", "A begin C", "A begin D", "B begin A", "B begin D",
                             "C begin A", "D begin A", "D begin B"}));
    step();
    EXPECT_EQ(take(), Contacts{});  // a lasting overlap is told once
}

TEST_F(PhysicsTest, AnObjectWithSeveralCollidersEndsWithItsLastOverlap) {
    GameObject& a = box("A", {}, {1, 1, 1}, layers::Default, true);
    a.addComponent<BoxCollider>(Vec3{1.5f, 0, 0}, Vec3{1, 1, 1}, true);    // reaches x 1..2
    GameObject& b = box("B", {0.9f, 0, 0}, {0.6f, 1, 1}, layers::Ground);  // x 0.6..1.2
    step();
    EXPECT_EQ(take(), (Contacts{"A begin B", "B begin A"}));
    b.transform().setPosition({1.6f, 0, 0});  // now only under the second collider
    step();
    EXPECT_EQ(take(), Contacts{});
    b.transform().setPosition({3, 0, 0});  // clear of both
    step();
    EXPECT_EQ(take(), (Contacts{"A end B", "B end A"}));
}

TEST_F(PhysicsTest, HiddenLeavesWithoutEndAndBeginsAnewWhenShown) {
    GameObject& board = world.createObject("Board");
    GameObject& t = box("T", {}, {1, 1, 1}, layers::Ground, false, &board);
    GameObject& player = block();
    const BoxCollider& trigger = *player.getComponent<BoxCollider>();
    step();
    EXPECT_EQ(take(), (Contacts{"Player begin T", "T begin Player"}));

    t.hide();
    EXPECT_TRUE(world.physics().contactsOf(trigger).empty());
    step();
    EXPECT_EQ(take(), Contacts{});
    t.show();
    step();
    EXPECT_EQ(take(), (Contacts{"Player begin T", "T begin Player"}));

    // Through a parent, and the trigger's own side.
    board.hide();
    step();
    board.show();
    player.hide();
    step();
    player.show();
    step();
    EXPECT_EQ(take(), (Contacts{"Player begin T", "T begin Player"}));

    // Moved away while hidden: no end when shown again either.
    t.hide();
    step();
    t.transform().setPosition({5, 0, 0});
    t.show();
    step();
    EXPECT_EQ(take(), Contacts{});
    EXPECT_EQ(world.physics().contactsOf(trigger), std::vector<GameObject*>{});
}

TEST_F(PhysicsTest, DestroyedObjectsGiveNoEnd) {
    GameObject& t = tile("T", 0);
    GameObject& u = tile("U", 0, 0.3f);
    GameObject& player = block();
    step();
    take();
    world.destroy(t);  // outside a frame: removed at once
    step();
    EXPECT_EQ(take(), Contacts{});
    world.destroy(player);
    step();
    EXPECT_EQ(take(), Contacts{});
    EXPECT_FALSE(u.isDestroyed());
}

// Destroys a named object when its own object's contact begins.
class DestroyOnBegin : public Component {
  public:
    explicit DestroyOnBegin(std::string victim) : victim_(std::move(victim)) {}
    void onTriggerBegin(GameObject& other) override {
        if (GameObject* v = world().findAny(victim_)) world().destroy(*v);
    }

  private:
    std::string victim_;
};

TEST_F(PhysicsTest, HandlersThatDestroyStopTheNoticesOfWhatTheyDestroyed) {
    for (bool inFrame : {true, false}) {
        SCOPED_TRACE(inFrame ? "inside a frame" : "outside a frame");
        for (GameObject* root : world.roots()) world.destroy(*root);
        tile("A", 0);
        tile("B", 0, 0.2f);
        // Destroys itself before its own log hears of the contact.
        GameObject& bomb = world.createObject("Bomb");
        bomb.transform().setPosition({0, 0, -0.2f});
        bomb.addComponent<BoxCollider>();
        bomb.addComponent<DestroyOnBegin>("Bomb");
        bomb.addComponent<ContactLog>(log);
        // The block's handler destroys B while A's begin goes out: B's begin is never sent.
        block().addComponent<DestroyOnBegin>("B");

        if (inFrame)
            world.frame(0.02);  // one physics step; removal waits for the frame's end
        else
            step();  // removal comes as soon as the notices are out
        EXPECT_EQ(take(), (Contacts{"Player begin A", "A begin Player", "Player begin Bomb"}));
        EXPECT_EQ(world.findAny("B"), nullptr);
        EXPECT_EQ(world.findAny("Bomb"), nullptr);
        step();
        EXPECT_EQ(take(), Contacts{});  // and no ends for them later
    }
}

TEST_F(PhysicsTest, ContactsAreUpdatedByTheFramesPhysicsSteps) {
    GameObject& player = block();
    tile("T", 0);
    world.frame(0.02);
    EXPECT_EQ(take(), (Contacts{"Player begin T", "T begin Player"}));
    EXPECT_EQ(world.physics().contactsOf(*player.getComponent<BoxCollider>()).size(), 1u);
    player.transform().setPosition({0, 5, 0});
    world.frame(0.02);
    EXPECT_EQ(take(), (Contacts{"Player end T", "T end Player"}));
}

// The broad phase must find every overlapping pair a lone pair would: a seeded field of boxes
// at mixed scales (a crowd near the board, far strays, huge slabs, turned boxes, triggers among
// them) is checked pair by pair against worlds that hold only those two boxes.
TEST(PhysicsBroadPhase, FindsThePairsALonePairWould) {
    struct Piece {
        Vec3 position, size, turn;
        bool trigger;
    };
    std::uint32_t state = 12345;
    auto next = [&state](float lo, float hi) {
        state = state * 1664525u + 1013904223u;
        return lo + (hi - lo) * static_cast<float>(state >> 8) / static_cast<float>(1u << 24);
    };
    std::vector<Piece> pieces;
    for (int i = 0; i < 70; ++i) {  // the crowd: often overlapping, a third turned
        Vec3 turn = i % 3 == 0 ? Vec3{next(0, 90), next(0, 90), next(0, 90)} : Vec3{};
        pieces.push_back({{next(-4, 4), next(-1, 3), next(-4, 4)},
                          {next(0.2f, 2), next(0.2f, 2), next(0.2f, 2)},
                          turn,
                          i % 6 == 0});
    }
    for (int i = 0; i < 6; ++i)  // strays far out, in pairs that overlap each other
        pieces.push_back(
            {{5000.0f * (i / 2 % 2 ? 1 : -1), 0.3f * (i % 2), 9000}, {1, 1, 1}, {}, i % 2 == 0});
    pieces.push_back({{0, -1, 0}, {3000, 1, 3000}, {}, false});           // a huge solid slab
    pieces.push_back({{0, 2, 0}, {1e4f, 0.5f, 0.3f}, {0, 45, 0}, true});  // a long turned trigger

    auto build = [](World& w, const Piece& s, const std::string& name) {
        GameObject& o = w.createObject(name);
        o.transform().setPosition(s.position);
        o.transform().setLocalRotation(Quat::euler(s.turn));
        o.addComponent<BoxCollider>(Vec3{}, s.size, s.trigger);
        return &o;
    };
    World world;
    std::vector<GameObject*> objects;
    for (std::size_t i = 0; i < pieces.size(); ++i)
        objects.push_back(build(world, pieces[i], "B" + std::to_string(i)));
    world.physics().updateContacts();

    int pairs = 0;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (!pieces[i].trigger) continue;
        std::vector<GameObject*> got =
            world.physics().contactsOf(*objects[i]->getComponent<BoxCollider>());
        for (std::size_t j = 0; j < pieces.size(); ++j) {
            if (j == i) continue;
            World lone;
            GameObject* a = build(lone, pieces[i], "a");
            build(lone, pieces[j], "b");
            lone.physics().updateContacts();
            bool expected = !lone.physics().contactsOf(*a->getComponent<BoxCollider>()).empty();
            bool found = std::find(got.begin(), got.end(), objects[j]) != got.end();
            EXPECT_EQ(found, expected) << "trigger B" << i << " and B" << j;
            pairs += expected ? 1 : 0;
        }
    }
    EXPECT_GT(pairs, 20);  // the field does overlap: the check above is not vacuous
}

}  // namespace
}  // namespace tb
