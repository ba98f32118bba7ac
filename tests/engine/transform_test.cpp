// Transforms: turning about an edge as a roll does, Euler angles, parenting and the world cache.
#include <gtest/gtest.h>

#include "platform/graphics.h"
#include "platform/scene.h"

namespace tb {
namespace {

constexpr float kEps = 1e-4f;

void expectNear(Vec3 a, Vec3 b, float eps = kEps) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// World-space extent of a 1x1x2 block (its long side along local y): the box's half-size
// vectors turned into world space.
Vec3 worldExtent(const Transform& t) {
    Vec3 ex = t.transformDirection({0.5f, 0, 0}), ey = t.transformDirection({0, 1, 0}),
         ez = t.transformDirection({0, 0, 0.5f});
    return {std::fabs(ex.x) + std::fabs(ey.x) + std::fabs(ez.x),
            std::fabs(ex.y) + std::fabs(ey.y) + std::fabs(ez.y),
            std::fabs(ex.z) + std::fabs(ey.z) + std::fabs(ez.z)};
}

// A standing block (centre 1.5 above the tile plane) rolled a quarter turn over a bottom
// edge, in nine 10-degree steps as the roll does.
TEST(Transform, RollingABlockOverAnEdgeMovesItsCentreAsTheGameExpects) {
    struct Case {
        const char* name;
        Vec3 pivotOffset;  // from the centre
        Vec3 axis;
        Vec3 centreAfter;
        Vec3 extentAfter;  // half sizes in world space
    };
    const Case cases[] = {
        {"right", {0.5f, -1, 0}, {0, 0, -1}, {1.5f, 1.0f, 0}, {1, 0.5f, 0.5f}},
        {"left", {-0.5f, -1, 0}, {0, 0, 1}, {-1.5f, 1.0f, 0}, {1, 0.5f, 0.5f}},
        {"up", {0, -1, 0.5f}, {1, 0, 0}, {0, 1.0f, 1.5f}, {0.5f, 0.5f, 1}},
        {"down", {0, -1, -0.5f}, {-1, 0, 0}, {0, 1.0f, -1.5f}, {0.5f, 0.5f, 1}},
    };
    for (const Case& c : cases) {
        World world;
        Transform& block = world.createObject("Block").transform();
        block.setPosition({0, 1.5f, 0});
        Vec3 pivot = block.position() + c.pivotOffset;
        for (int i = 0; i < 9; ++i) block.rotateAround(pivot, c.axis, 10);
        SCOPED_TRACE(c.name);
        expectNear(block.position(), c.centreAfter);
        expectNear(worldExtent(block), c.extentAfter);
    }
}

TEST(Transform, LyingBlockStandsUpAndRollsBack) {
    World world;
    Transform& block = world.createObject("Block").transform();
    block.setPosition({1.5f, 1.0f, 0});
    block.setRotation(Quat::angleAxis(90, {0, 0, -1}));
    // Lying along x, rolled right over its leading edge (1, -0.5, 0): stands 1.5 further on.
    block.rotateAround(block.position() + Vec3{1, -0.5f, 0}, {0, 0, -1}, 90);
    expectNear(block.position(), {3, 1.5f, 0});
    EXPECT_NEAR(angleBetween(block.rotation(), Quat::identity()), 180, 1e-2f);
    expectNear(worldExtent(block), {0.5f, 1, 0.5f});
}

TEST(Transform, EulerAnglesRoundTrip) {
    const Vec3 cases[] = {{0, 0, 0},   {10, 20, 30},   {0, 90, 0},  {45, 0, 0},
                          {0, 0, 270}, {30, 200, 350}, {80, 10, 5}, {300, 45, 120}};
    World world;
    Transform& t = world.createObject("T").transform();
    for (Vec3 e : cases) {
        t.setLocalEulerAngles(e);
        Vec3 back = t.localEulerAngles();
        // Compare as rotations: several Euler triples name one rotation.
        EXPECT_NEAR(angleBetween(Quat::euler(back), Quat::euler(e)), 0, 0.05f)
            << e.x << "," << e.y << "," << e.z;
        t.setEulerAngles(back);
        EXPECT_NEAR(angleBetween(t.rotation(), Quat::euler(e)), 0, 0.05f);
    }
    // Angles come back in [0, 360) and plain ones exactly as given.
    t.setLocalEulerAngles({10, 20, 30});
    expectNear(t.localEulerAngles(), {10, 20, 30}, 1e-3f);
    t.setLocalEulerAngles({-90, 0, 0});
    expectNear(t.localEulerAngles(), {270, 0, 0}, 1e-3f);
}

TEST(Transform, SetParentKeepsOrResetsTheWorldPose) {
    World world;
    Transform& parent = world.createObject("Parent").transform();
    parent.setPosition({10, 0, 0});
    parent.setRotation(Quat::angleAxis(90, {0, 1, 0}));
    parent.setLocalScale({2, 2, 2});

    Transform& a = world.createObject("A").transform();
    a.setPosition({10, 0, -4});
    a.setRotation(Quat::angleAxis(30, {1, 0, 0}));
    a.setParent(&parent, true);
    expectNear(a.position(), {10, 0, -4});
    EXPECT_NEAR(angleBetween(a.rotation(), Quat::angleAxis(30, {1, 0, 0})), 0, 0.01f);
    expectNear(a.localPosition(), {2, 0, 0});  // (0,0,-4) turned back by -90 about y, halved
    expectNear(a.localScale(), {0.5f, 0.5f, 0.5f});
    expectNear(a.lossyScale(), {1, 1, 1});

    Transform& b = world.createObject("B").transform();
    b.setLocalPosition({1, 0, 0});
    b.setParent(&parent, false);
    expectNear(b.localPosition(), {1, 0, 0});
    expectNear(b.position(), {10, 0, -2});

    // Back to the root keeping the pose.
    b.setParent(nullptr);
    expectNear(b.position(), {10, 0, -2});
    EXPECT_EQ(b.parent(), nullptr);
}

TEST(Transform, WorldCacheFollowsEveryAncestor) {
    World world;
    Transform& a = world.createObject("A").transform();
    Transform& b = world.createObject("B", &a.gameObject()).transform();
    Transform& c = world.createObject("C", &b.gameObject()).transform();
    c.setLocalPosition({0, 0, 1});
    expectNear(c.position(), {0, 0, 1});  // computed and cached
    a.setLocalPosition({5, 0, 0});
    expectNear(c.position(), {5, 0, 1});
    b.setLocalRotation(Quat::angleAxis(90, {0, 1, 0}));  // +z turns toward +x
    expectNear(c.position(), {6, 0, 0});
    a.setLocalScale({3, 3, 3});
    expectNear(c.position(), {8, 0, 0});
    expectNear(c.inverseTransformPoint({11, 0, 0}), {0, 0, 1});
    expectNear(c.transformPoint({0, 0, 1}), {11, 0, 0});
    c.gameObject().setParent(&a.gameObject(), false);
    expectNear(c.position(), {5, 0, 3});
}

TEST(Transform, TranslateAndRotateLocal) {
    World world;
    Transform& t = world.createObject("T").transform();
    Transform& child = world.createObject("C", &t.gameObject()).transform();
    child.setLocalPosition({1, 0, 0});
    t.translate({0, 2, 0});
    expectNear(child.position(), {1, 2, 0});
    t.rotateLocal({0, 0, 90});
    expectNear(child.position(), {0, 3, 0});
    child.translate({1, 0, 0});  // a world offset, whatever the parent's turn
    expectNear(child.position(), {1, 3, 0});
    expectNear(child.localPosition(), {1, -1, 0});
}

TEST(Camera, LooksAlongItsLocalPlusZWithPlusXOnTheRight) {
    World world;
    GameObject& o = world.createObject("Camera");
    auto& cam = o.addComponent<Camera>();
    o.transform().setPosition({0, 5, -10});
    // Unturned: the point straight ahead is on GL's viewing axis (eye -z), +x to the right
    // and +y up in the picture.
    expectNear(cam.view().transformPoint({0, 5, 0}), {0, 0, -10});
    expectNear(cam.view().transformPoint({2, 6, 0}), {2, 1, -10});
    // Turned 90 degrees about y: its +z now points along +x, and world -z is on the right.
    o.transform().setRotation(Quat::angleAxis(90, {0, 1, 0}));
    expectNear(cam.view().transformPoint({3, 5, -10}), {0, 0, -3});
    expectNear(cam.view().transformPoint({3, 5, -12}), {2, 0, -3});
    // Looking straight down at the board from above, with +z up the picture: +x is on the
    // right (no turn of a GL-style camera gives this).
    o.transform().setPosition({0, 10, 0});
    o.transform().setRotation(Quat::euler(90, 0, 0));
    Vec3 right = cam.view().transformPoint({1, 0, 0}), up = cam.view().transformPoint({0, 0, 1});
    EXPECT_GT(right.x, 0);
    EXPECT_GT(up.y, 0);
    EXPECT_LT(right.z, 0) << "in front";
    // A point ahead lands inside the clip volume.
    o.transform().setPosition({0, 5, 10});
    o.transform().setRotation(Quat::angleAxis(-90, {0, 1, 0}));
    Mat4 p = cam.projection(9.0f / 16.0f);
    Vec3 v = cam.view().transformPoint({-20, 5, 10});
    float w = -v.z;
    EXPECT_GT(w, 0);
    EXPECT_LT(std::fabs(p.at(2, 2) * v.z + p.at(2, 3)), w);
}

// On a screen narrower than the framed picture the view keeps that picture's width (what it
// frames stays across the screen) and shows more above and below; on a wider one the height.
TEST(Camera, KeepsTheFramedWidthOnNarrowerScreens) {
    World world;
    auto& cam = world.createObject("Camera").addComponent<Camera>();
    cam.fieldOfView = 40;
    // The picture's half-width and half-height at unit distance: 1 / P00 and 1 / P11.
    auto halfWidth = [&](float aspect) { return 1.0f / cam.projection(aspect).at(0, 0); };
    auto halfHeight = [&](float aspect) { return 1.0f / cam.projection(aspect).at(1, 1); };
    const float framed = 9.0f / 16.0f;
    for (float aspect : {0.3f, 0.462f, 0.5f}) {
        SCOPED_TRACE(aspect);
        EXPECT_NEAR(halfWidth(aspect), halfWidth(framed), 1e-4f);
        EXPECT_GT(halfHeight(aspect), halfHeight(framed));
    }
    for (float aspect : {framed, 1.0f, 2.16f}) {
        SCOPED_TRACE(aspect);
        EXPECT_NEAR(halfHeight(aspect), halfHeight(framed), 1e-4f);
    }
}

TEST(Light, ShinesAlongItsForwardAxis) {
    World world;
    GameObject& o = world.createObject("Sun");
    auto& light = o.addComponent<Light>();
    expectNear(light.direction(), {0, 0, 1});
    o.transform().setRotation(Quat::angleAxis(90, {1, 0, 0}));  // +z turns toward -y
    expectNear(light.direction(), {0, -1, 0});
}

TEST(Trail, RecordsPointsWhileEmittingAndDropsOldOnes) {
    World world;
    GameObject& o = world.createObject("Block");
    auto& trail = o.addComponent<Trail>();
    trail.time = 0.1f;
    for (int i = 0; i < 6; ++i) {
        o.transform().translate({0, 1, 0});
        world.frame(1.0 / 60);
    }
    EXPECT_GE(trail.points().size(), 5u);
    EXPECT_LE(trail.points().size(), 7u);
    EXPECT_EQ(trail.points().back().position, o.transform().position());
    trail.emitting = false;
    for (int i = 0; i < 10; ++i) world.frame(1.0 / 60);
    EXPECT_TRUE(trail.points().empty());
    trail.emitting = true;
    world.frame(1.0 / 60);
    o.hide();  // hiding clears the ribbon
    EXPECT_TRUE(trail.points().empty());
}

}  // namespace
}  // namespace tb
