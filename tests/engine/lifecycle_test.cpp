// The component lifecycle, builds, scene loads, deferred destruction and the object tree.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/log.h"
#include "platform/scene.h"
#include "platform/sequence.h"
#include "tests/engine/frame_step.h"

namespace tb {
namespace {

using Calls = std::vector<std::string>;

// Writes "<tag>.<operation>" for every lifecycle call it gets.
class Probe : public Component {
  public:
    // The log is held by reference, so it must outlive every probe. The tests declare `calls`
    // before `world`; locals are destroyed in reverse order, so the vector is still there while
    // the world is torn down.
    Probe(Calls& calls, std::string tag) : calls_(calls), tag_(std::move(tag)) {}
    void onCreate() override {
        note("create");
        // The hook runs after the entry is written, so whatever the hook causes is logged after
        // this probe's own "create".
        if (onCreateHook) onCreateHook();
    }
    void onShow() override { note("show"); }
    void onHide() override { note("hide"); }
    void onStart() override { note("start"); }
    void onFrame() override {
        // Frame entries are opt-in, so a test that compares the whole log can run several frames
        // without listing each one. The hook below runs whether or not they are logged.
        if (logFrames) note("frame");
        if (onFrameHook) onFrameHook();
    }
    void onDestroy() override { note("destroy"); }

    bool logFrames = false;
    std::function<void()> onCreateHook;
    std::function<void()> onFrameHook;
    Probe* partner = nullptr;  // a reference a build sets after adding the component

  private:
    void note(const char* op) { calls_.push_back(tag_ + "." + op); }
    Calls& calls_;
    std::string tag_;
};

// Covers the plain path with no build open: addComponent on a shown object has already called
// create and show when it returns, while start is left to the next frame.
TEST(Lifecycle, OutsideBuildsCreationIsImmediateAndStartWaitsForTheFrame) {
    Calls calls;
    World world;
    GameObject& a = world.createObject("A");
    auto& probe = a.addComponent<Probe>(calls, "a");
    EXPECT_EQ(calls, (Calls{"a.create", "a.show"}));
    EXPECT_TRUE(probe.created());
    EXPECT_FALSE(probe.started());

    world.frame(kFrame);
    // A second frame adds nothing to the expected log: start must not repeat, and this probe does
    // not log its frames.
    world.frame(kFrame);
    a.hide();
    a.hide();  // no change, no call
    a.show();
    // The object is shown at this point, so destroying it gives a hide first and then the destroy.
    // Those are the last two entries expected below.
    world.destroy(a);  // outside a frame: at once
    EXPECT_EQ(calls,
              (Calls{"a.create", "a.show", "a.start", "a.hide", "a.show", "a.hide", "a.destroy"}));
    EXPECT_EQ(world.objectCount(), 0u);
}

TEST(Lifecycle, BuildDefersCreationToItsEndInTreeOrder) {
    Calls calls;
    World world;
    world.beginBuild();
    GameObject& root = world.createObject("Root");
    GameObject& hidden = world.createObject("Hidden", &root);
    // Hidden before its component is added, so the end of the build passes that component over and
    // leaves it uncreated.
    hidden.hide();
    GameObject& child = world.createObject("Child", &root);
    // Components are added child first and root last, the reverse of the expected order. The log
    // can then only match if creation follows the tree and not the order of adding.
    auto& c = child.addComponent<Probe>(calls, "child");
    auto& h = hidden.addComponent<Probe>(calls, "hidden");
    auto& r = root.addComponent<Probe>(calls, "root");
    auto& r2 = root.addComponent<Probe>(calls, "root2");
    // References set after the components were added are in place when they are created.
    Probe* seen = nullptr;
    // The hook reads `partner` at creation time, and both are set only after addComponent has
    // returned. With immediate creation the hook would come too late and `seen` would stay null.
    r.onCreateHook = [&] { seen = r.partner; };
    r.partner = &c;
    world.beginBuild();  // nested builds end with the outermost
    world.endBuild();
    EXPECT_TRUE(calls.empty());
    world.endBuild();

    EXPECT_EQ(seen, &c);
    // Each component gets its create and show as a pair before the next one is touched, and two
    // components on one object go in the order they were added.
    EXPECT_EQ(calls, (Calls{"root.create", "root.show", "root2.create", "root2.show",
                            "child.create", "child.show"}));
    EXPECT_FALSE(h.created());
    (void)r2;

    calls.clear();
    hidden.show();  // first shown: created now
    world.frame(kFrame);
    // Starts follow the order of creation, not the tree: Hidden sits before Child under Root, but
    // it was created last and so starts last.
    EXPECT_EQ(calls, (Calls{"hidden.create", "hidden.show", "root.start", "root2.start",
                            "child.start", "hidden.start"}));
}

// An object counts as shown in the tree only if its own flag and those of all its ancestors are
// set. Components hear about changes of that combined state, not of the flag alone, and parents
// are told before children.
TEST(Lifecycle, ShowAndHidePropagateThroughTheTree) {
    Calls calls;
    World world;
    GameObject& root = world.createObject("Root");
    GameObject& mid = world.createObject("Mid", &root);
    GameObject& leaf = world.createObject("Leaf", &mid);
    GameObject& off = world.createObject("Off", &root);
    off.hide();
    root.addComponent<Probe>(calls, "root");
    mid.addComponent<Probe>(calls, "mid");
    leaf.addComponent<Probe>(calls, "leaf");
    off.addComponent<Probe>(calls, "off");
    // Drops the create and show entries made while the tree was set up, so the checks below see
    // only the calls caused by each step.
    calls.clear();

    root.hide();
    EXPECT_EQ(calls, (Calls{"root.hide", "mid.hide", "leaf.hide"}));
    EXPECT_TRUE(mid.shown());  // its own flag is untouched
    EXPECT_FALSE(mid.shownInTree());
    calls.clear();

    // This still clears Mid's own flag, though no call is made. That is why showing Root next
    // reaches Root alone: Mid now blocks itself and Leaf, and Off was hidden from the start.
    mid.hide();  // already out of the tree: nothing
    root.show();
    EXPECT_EQ(calls, (Calls{"root.show"}));
    calls.clear();

    // Reparenting under a hidden object hides; back under a shown one shows.
    leaf.setParent(&off);
    EXPECT_TRUE(calls.empty());  // leaf was not shown (mid is hidden)
    // Leaf's own flag was never cleared; only Mid's kept it out. Directly under the shown Root
    // nothing blocks it, so it is shown, without a second create.
    leaf.setParent(&root);
    EXPECT_EQ(calls, (Calls{"leaf.show"}));
    calls.clear();
    leaf.setParent(&off);
    EXPECT_EQ(calls, (Calls{"leaf.hide"}));
}

// The log is built from three stretches: a hidden frame that adds nothing, two shown frames that
// give start, frame, frame, and a hide and show between frames followed by one more frame. The
// last stretch has no second start, because start belongs to the component's life and not to each
// showing.
TEST(Lifecycle, StartRunsOnceBeforeTheFirstFrameInWhichItIsShown) {
    Calls calls;
    World world;
    GameObject& a = world.createObject("A");
    auto& p = a.addComponent<Probe>(calls, "a");
    p.logFrames = true;
    a.hide();
    world.frame(kFrame);  // hidden at the frame's start: no start, no frame call
    a.show();
    world.frame(kFrame);
    world.frame(kFrame);
    a.hide();
    a.show();
    world.frame(kFrame);
    EXPECT_EQ(calls, (Calls{"a.create", "a.show", "a.hide", "a.show", "a.start", "a.frame",
                            "a.frame", "a.hide", "a.show", "a.frame"}));
}

TEST(Lifecycle, ComponentAddedDuringAFrameStartsAndRunsFromTheNextFrame) {
    Calls calls;
    World world;
    GameObject& spawner = world.createObject("Spawner");
    auto& s = spawner.addComponent<Probe>(calls, "spawner");
    bool spawned = false;
    s.onFrameHook = [&] {
        // The hook runs in both frames, so without this guard the second would create another
        // object and add entries to the log.
        if (spawned) return;
        spawned = true;
        GameObject& o = world.createObject("New");
        o.addComponent<Probe>(calls, "new").logFrames = true;
    };
    world.frame(kFrame);
    world.frame(kFrame);
    // The first frame gives the spawner's start and the new probe's create and show; the second
    // gives the new probe's start and frame. The spawner's own frames are not logged.
    EXPECT_EQ(calls, (Calls{"spawner.create", "spawner.show", "spawner.start", "new.create",
                            "new.show", "new.start", "new.frame"}));
}

// Destruction inside a frame has two halves. The hides happen within the destroy call, and the
// destroy callbacks wait until the frame is over, so code still running on the object does not
// lose it.
TEST(Lifecycle, DestroyInsideAFrameHidesAtOnceAndRemovesAtTheFrameEnd) {
    Calls calls;
    World world;
    GameObject& killer = world.createObject("Killer");
    GameObject& victim = world.createObject("Victim");
    GameObject& child = world.createObject("Child", &victim);
    auto& k = killer.addComponent<Probe>(calls, "killer");
    auto& v = victim.addComponent<Probe>(calls, "victim");
    child.addComponent<Probe>(calls, "child");
    v.logFrames = true;
    // An earlier frame gets the starts out of the way, so that after the clear the log holds only
    // what the destruction causes.
    world.frame(kFrame);
    calls.clear();

    bool stillThere = false;
    k.onFrameHook = [&] {
        if (victim.isDestroyed()) return;
        world.destroy(victim);
        // Marks the moment destroy returned. Entries before it in the log happened inside the
        // call, and entries after it were put off.
        calls.push_back("destroy called");
        // Gone from the tree's queries at once, but the object is still valid this frame.
        stillThere = victim.isDestroyed() && child.isDestroyed() &&
                     world.findAny("Victim") == nullptr && world.objectCount() == 1 &&
                     world.roots().size() == 1 && !child.shownInTree();
    };
    world.frame(kFrame);
    EXPECT_TRUE(stillThere);
    // Killer runs first (added first); the victim gets no frame call once destroyed.
    EXPECT_EQ(calls, (Calls{"victim.hide", "child.hide", "destroy called", "victim.destroy",
                            "child.destroy"}));
    EXPECT_EQ(world.objectCount(), 1u);
}

TEST(Lifecycle, NeverCreatedComponentsGetNoDestroy) {
    Calls calls;
    World world;
    GameObject& a = world.createObject("A");
    // Hiding before the component is added means it never gets its create. Destroying the object
    // then gives neither hide nor destroy, so onDestroy can count on onCreate having run.
    a.hide();
    a.addComponent<Probe>(calls, "a");
    world.destroy(a);
    EXPECT_TRUE(calls.empty());
}

TEST(Lifecycle, ObjectsMadeWhileDestroyingGoWithTheirParent) {
    Calls calls;
    World world;
    GameObject& a = world.createObject("A");
    auto& p = a.addComponent<Probe>(calls, "a");
    (void)p;
    struct MakesChildOnHide : Component {
        // Runs from inside the destruction of its own object and adds a child to it. The removal
        // has to pick up that late child as well, or it would be left behind with a parent that is
        // gone.
        void onHide() override { world().createObject("Late", &gameObject()); }
    };
    a.addComponent<MakesChildOnHide>();
    world.destroy(a);
    EXPECT_EQ(world.objectCount(), 0u);
    EXPECT_EQ(world.findAny("Late"), nullptr);
}

TEST(Lifecycle, SceneLoadReplacesTheRootsNotKept) {
    Calls calls;
    World world;
    world.registerScene("One", [&](World& w) {
        GameObject& a = w.createObject("OneRoot");
        // The child's component is added before the root's, yet "one.create" is expected first:
        // the scene function runs inside a build, so creation waits and follows the tree.
        w.createObject("OneChild", &a).addComponent<Probe>(calls, "oneChild");
        a.addComponent<Probe>(calls, "one");
    });
    world.registerScene("Two", [&](World& w) {
        w.createObject("TwoRoot").addComponent<Probe>(calls, "two");
        calls.push_back("built two");  // creation waits for the build's end
    });
    // Loading a name that was not registered returns false, and the next load works as usual.
    EXPECT_FALSE(world.loadScene("Three"));
    ASSERT_TRUE(world.loadScene("One"));
    EXPECT_EQ(world.sceneName(), "One");
    GameObject& kept = world.createObject("Kept");
    kept.setKeepAcrossLoads(true);
    kept.addComponent<Probe>(calls, "kept");
    world.frame(kFrame);
    EXPECT_EQ(calls,
              (Calls{"one.create", "one.show", "oneChild.create", "oneChild.show", "kept.create",
                     "kept.show", "one.start", "oneChild.start", "kept.start"}));
    calls.clear();

    // The old roots are hidden and destroyed before the new scene's function runs, which is why
    // "built two" comes after "oneChild.destroy". The kept root gets no calls at all.
    ASSERT_TRUE(world.loadScene("Two"));
    EXPECT_EQ(calls, (Calls{"one.hide", "oneChild.hide", "one.destroy", "oneChild.destroy",
                            "built two", "two.create", "two.show"}));
    EXPECT_NE(world.findAny("Kept"), nullptr);
    EXPECT_EQ(world.findAny("OneRoot"), nullptr);
    // The two objects are Kept and TwoRoot; OneChild went with its parent.
    EXPECT_EQ(world.objectCount(), 2u);
}

// A load asked for during a frame puts off everything, even the hiding of the old roots. This
// differs from destroy, which hides within the call.
TEST(Lifecycle, SceneLoadInsideAFrameHappensAtItsEnd) {
    Calls calls;
    World world;
    world.registerScene("One", [&](World& w) {
        auto& p = w.createObject("OneRoot").addComponent<Probe>(calls, "one");
        p.logFrames = true;
        // `w` refers to the world itself, so the captured reference stays good after the scene
        // function has returned and the hook runs in a later frame.
        p.onFrameHook = [&w] { w.loadScene("Two"); };
    });
    world.registerScene(
        "Two", [&](World& w) { w.createObject("TwoRoot").addComponent<Probe>(calls, "two"); });
    world.loadScene("One");
    calls.clear();

    struct Late : Component {
        Calls* calls;
        void onFrame() override { calls->push_back("late.frame"); }
    };
    // Created after the scene's root, so its turn comes after the probe that asks for the load.
    // "late.frame" before "one.hide" shows that the rest of the frame runs with the old scene in
    // place.
    world.createObject("Late").setKeepAcrossLoads(true);
    // `calls` has no initial value and onFrame uses it unchecked, so it must be set before the
    // next frame.
    world.findAny("Late")->addComponent<Late>().calls = &calls;
    world.frame(kFrame);
    EXPECT_EQ(world.sceneName(), "Two");
    EXPECT_EQ(calls, (Calls{"one.start", "one.frame", "late.frame", "one.hide", "one.destroy",
                            "two.create", "two.show"}));
    EXPECT_NE(world.findAny("Late"), nullptr);
}

TEST(Lifecycle, TemplatesBuildBeforeCreationAndTakeTheirPose) {
    Calls calls;
    World world;
    // The template's function runs inside a build: "built" is logged before any create, although
    // both components were added earlier in the function.
    Template tile{"Tile", [&](GameObject& root) {
                      root.addComponent<Probe>(calls, "tile");
                      world.createObject("Top", &root).addComponent<Probe>(calls, "top");
                      calls.push_back("built");
                  }};
    GameObject& board = world.createObject("Board");
    board.transform().setPosition({10, 0, 0});
    // The pose is given in world space, not relative to the parent. With Board at (10, 0, 0), a
    // world position of (1, 2, 3) becomes the local position (1 - 10, 2 - 0, 3 - 0) = (-9, 2, 3).
    GameObject& t = world.instantiate(tile, {1, 2, 3}, Quat::identity(), &board);
    EXPECT_EQ(calls, (Calls{"built", "tile.create", "tile.show", "top.create", "top.show"}));
    EXPECT_EQ(t.parent(), &board);
    EXPECT_EQ(t.transform().position(), Vec3(1, 2, 3));
    EXPECT_EQ(t.transform().localPosition(), Vec3(-9, 2, 3));
    EXPECT_NE(t.findChild("Top"), nullptr);
}

TEST(Lifecycle, ExceptionsInCallbacksAreLoggedAndTheFrameGoesOn) {
    Log log;
    Calls calls;
    Services services;
    services.log = &log;
    World world(services);
    struct Thrower : Component {
        void onFrame() override { throw std::runtime_error("boom"); }
    };
    // The throwing component is added first, so its exception comes before P's turn. Finding
    // "p.frame" at the end of the log then proves that the frame carried on past it.
    world.createObject("T").addComponent<Thrower>();
    auto& p = world.createObject("P").addComponent<Probe>(calls, "p");
    p.logFrames = true;
    world.frame(kFrame);
    EXPECT_TRUE(log.contains(LogLevel::Error, "boom"));
    EXPECT_EQ(calls.back(), "p.frame");
}

TEST(Lifecycle, CallbacksMayChangeTheTreeWhileItIsWalked) {
    Calls calls;
    World world;
    // Every frame each spawner destroys the previous spawnee and makes a new one, and hides
    // and shows a sibling; nothing may be skipped twice or called after its destruction.
    GameObject& root = world.createObject("Root");
    GameObject& sib = world.createObject("Sib", &root);
    sib.addComponent<Probe>(calls, "sib");
    GameObject* last = nullptr;
    auto& s = world.createObject("Spawner", &root).addComponent<Probe>(calls, "spawner");
    s.onFrameHook = [&] {
        // The old spawnee is only removed at the end of this frame, while the walk is over. `last`
        // is replaced on the next line, so the pointer is not used again after its object is gone.
        if (last) world.destroy(*last);
        last = &world.createObject("Spawnee", &root);
        last->addComponent<Probe>(calls, "spawnee").onCreateHook = [&] {
            sib.hide();
            sib.show();
        };
    };
    for (int i = 0; i < 5; ++i) world.frame(kFrame);
    // Root, Sib, Spawner and the newest spawnee remain.
    EXPECT_EQ(world.objectCount(), 4u);
    int created = 0, destroyed = 0;
    for (auto& c : calls) {
        created += c == "spawnee.create";
        destroyed += c == "spawnee.destroy";
    }
    EXPECT_EQ(created, 5);
    // The first frame has no earlier spawnee to destroy, so five frames make five and remove four.
    EXPECT_EQ(destroyed, 4);
}

// Objects that destroy themselves from their own code, in and out of frames: nothing may
// be freed while that code still runs (the sanitizer build catches it if it is).
TEST(Lifecycle, ObjectsMayDestroyThemselvesFromTheirOwnCode) {
    World world;
    struct SelfDestruct : Component {
        // Left unset for A and B. Only run() reads it, and only C starts that sequence, after
        // setting it.
        int* steps;
        bool inCreate = false;
        void onCreate() override {
            if (inCreate) world().destroy(gameObject());
        }
        void onFrame() override { world().destroy(gameObject()); }
        Sequence run() {
            ++*steps;
            world().destroy(gameObject());
            ++*steps;  // this component is still alive until the sequence suspends
            co_await nextFrame();
            ++*steps;
        }
    };
    int steps = 0;
    // In onCreate, outside a frame.
    world.createObject("A").addComponent<SelfDestruct>().inCreate = false;
    GameObject& b = world.createObject("B");
    // Hidden so that `inCreate` can be set before onCreate runs. Added to a shown object, the
    // component would be created at once and still see false.
    b.hide();
    auto& sb = b.addComponent<SelfDestruct>();
    sb.inCreate = true;
    b.show();
    EXPECT_EQ(world.findAny("B"), nullptr);
    // In a sequence's first step, outside a frame.
    GameObject& c = world.createObject("C");
    c.hide();
    auto& sc = c.addComponent<SelfDestruct>();
    sc.steps = &steps;
    // The sequence runs up to its first co_await before this line is done, with no frame needed.
    // Both increments around the destroy call have therefore happened, and `steps` is 2.
    sc.startSequence("run", sc.run());
    EXPECT_EQ(steps, 2);
    EXPECT_EQ(world.findAny("C"), nullptr);
    // In onFrame, inside a frame ("A").
    world.frame(kFrame);
    EXPECT_EQ(world.objectCount(), 0u);
    // Gives the suspended sequence a frame in which it could resume. It ended with its component,
    // so the third increment must not happen and `steps` stays at 2.
    world.frame(kFrame);
    EXPECT_EQ(steps, 2);
}

TEST(Lifecycle, ComponentsAddedAndObjectsDestroyedMidFrameAreHandledSafely) {
    Calls calls;
    World world;
    GameObject& a = world.createObject("A");
    GameObject& b = world.createObject("B");
    auto& pa = a.addComponent<Probe>(calls, "a");
    auto& pb = b.addComponent<Probe>(calls, "b");
    pb.logFrames = true;
    world.frame(kFrame);
    calls.clear();
    pa.onFrameHook = [&] {
        // Grow A's component list while the world walks it, and end B before its turn.
        for (int i = 0; i < 8; ++i) a.addComponent<Probe>(calls, "extra");
        world.destroy(b);
        pa.onFrameHook = nullptr;
    };
    world.frame(kFrame);
    int extras = 0;
    for (auto& c : calls) extras += c == "extra.create";
    EXPECT_EQ(extras, 8);
    for (auto& c : calls) EXPECT_NE(c, "b.frame");
    // B's destroy waits for the end of the frame, so it comes after the creates of all the extras,
    // which happen during the hook.
    EXPECT_EQ(calls.back(), "b.destroy");
}

TEST(SceneTree, FindsByNamePathAndShownState) {
    World world;
    GameObject& canvas = world.createObject("Canvas");
    GameObject& panel = world.createObject("Panel", &canvas);
    GameObject& next = world.createObject("NextBtn", &panel);
    GameObject& other = world.createObject("Other");
    GameObject& deep = world.createObject("NextBtn", &other);
    // Roots have a sibling order too. This moves Other ahead of Canvas, which decides which of the
    // two objects named "NextBtn" a search of the world meets first.
    other.setSiblingIndex(0);

    struct Case {
        const char* path;
        GameObject* expect;
    };
    // A path starts at the direct children and must match part by part. "NextBtn" alone fails
    // because it is a grandchild of Canvas, and a slash at either end leaves a part that matches
    // nothing.
    for (const Case& c : {Case{"Panel/NextBtn", &next}, Case{"Panel", &panel},
                          Case{"Panel/", nullptr}, Case{"/Panel", nullptr}, Case{"", nullptr},
                          Case{"Panel/Missing", nullptr}, Case{"NextBtn", nullptr}})
        EXPECT_EQ(canvas.findChild(c.path), c.expect) << c.path;
    EXPECT_EQ(canvas.transform().find("Panel/NextBtn"), &next.transform());
    // Unlike findChild, this takes a bare name and looks below the direct children.
    EXPECT_EQ(canvas.findInTree("NextBtn"), &next);

    EXPECT_EQ(world.find("NextBtn"), &deep);  // "Other" is the first root now
    // Hiding the root takes `deep` out of find, which only returns objects shown in the tree, so
    // the one under Canvas is found instead. findAny ignores the shown state and still returns
    // `deep`.
    other.hide();
    EXPECT_EQ(world.find("NextBtn"), &next);
    EXPECT_EQ(world.findAny("NextBtn"), &deep);
    panel.hide();
    EXPECT_EQ(world.find("NextBtn"), nullptr);
    EXPECT_EQ(world.roots(), (std::vector<GameObject*>{&other, &canvas}));
    EXPECT_EQ(world.objectCount(), 5u);
}

TEST(SceneTree, SiblingOrderAndLayers) {
    World world;
    GameObject& p = world.createObject("P");
    GameObject& a = world.createObject("A", &p);
    GameObject& b = world.createObject("B", &p);
    GameObject& c = world.createObject("C", &p);
    a.setAsLastSibling();
    EXPECT_EQ(p.children(), (std::vector<GameObject*>{&b, &c, &a}));
    // An index below zero is taken as the front and not refused.
    a.setSiblingIndex(-5);
    EXPECT_EQ(p.children(), (std::vector<GameObject*>{&a, &b, &c}));
    // Moves C from the end into the middle, giving A, C, B; the transform's child list must show
    // the same order.
    c.setSiblingIndex(1);
    EXPECT_EQ(c.siblingIndex(), 1);
    EXPECT_EQ(p.transform().childCount(), 3);
    EXPECT_EQ(&p.transform().child(1), &c.transform());

    // The call is made on P, but the check is on its child B, since the layer is meant to reach
    // the whole subtree.
    p.setLayerInTree(layers::Ground);
    EXPECT_EQ(b.layer(), layers::Ground);

    // A parent cannot go under its own descendant; the tree stays as it was.
    p.setParent(&a);
    EXPECT_EQ(p.parent(), nullptr);
    EXPECT_EQ(a.parent(), &p);
}

}  // namespace
}  // namespace tb
