// The decorative surroundings of the board: four sets (meadow with trees, pillars, floating
// rocks, islands in the sea), one shown per level, none under the board (an empty cell must
// look empty).
#include <cmath>
#include <string>
#include <vector>

#include "content/MainSceneParts.h"
#include "content/ProceduralArt.h"

namespace tb::content {

namespace {

// A repeatable pseudo-random value in [0, 1) for layout, so every run looks the same.
float jitter(int i, int salt) {
    // Hashes the piece number together with a salt. A different salt for each property keeps a
    // piece's distance, size and turn unrelated; changing a salt or an index rearranges the
    // scenery. Unsigned arithmetic wraps, so large products are well defined.
    unsigned h = static_cast<unsigned>(i) * 2654435761u ^ static_cast<unsigned>(salt) * 40503u;
    h ^= h >> 15;
    h *= 2246822519u;
    h ^= h >> 13;
    // The remainder runs from 0 to 9999, so the largest result is 0.9999 and never 1.
    return static_cast<float>(h % 10000u) / 10000.0f;
}

// Points on a ring round the board, outside its 6 x 9 footprint.
Vec3 ringPoint(int i, int count, float margin, float y) {
    // The half step centres each point in its share of the circle: with a count of 8 the first
    // lies at 22.5 degrees and the rest follow 45 degrees apart.
    const float a = 2.0f * kPi * (static_cast<float>(i) + 0.5f) / static_cast<float>(count);
    // Half the board's 6 x 9 plus the margin. The ring is an ellipse, so it runs close to the
    // board's corners: a margin of 2 at 45 degrees gives x of about 3.5 and z of about 4.6. Wide
    // pieces therefore go through clearOfBoard as well.
    const float rx = 3.0f + margin, rz = 4.5f + margin;
    return {rx * std::cos(a), y, rz * std::sin(a)};
}

// Pushes a point outward from the board until a piece `halfWidth` across clears the board's
// 6 x 9 footprint with a little room, so scenery never hides under or over a tile.
Vec3 clearOfBoard(Vec3 p, float halfWidth) {
    const float gap = 0.6f;
    for (int i = 0; i < 40; ++i) {
        // Being clear along one axis is enough for no overlap. A half width of 1 needs x beyond
        // 4.6 or z beyond 6.1, on either side.
        if (std::fabs(p.x) - halfWidth > 3.0f + gap || std::fabs(p.z) - halfWidth > 4.5f + gap)
            return p;
        // Scaling both by the same factor keeps the direction from the board's centre; the height
        // is left alone.
        p.x *= 1.08f, p.z *= 1.08f;
    }
    // Reached after 40 steps, about 21 times the starting distance. The limit matters for a point
    // at the centre, which scaling can't move: it comes back unchanged.
    return p;
}

// A tree from simple shapes: a trunk under two stacked, turned crowns.
void tree(World& world, GameObject& set, const std::string& name, Vec3 foot, float height,
          const std::shared_ptr<Material>& bark, const std::shared_ptr<Material>& leaves,
          float turn) {
    // Boxes are placed by their centre, so this trunk runs from the foot up to 0.6 of the height.
    addBox(world, name + "Trunk", &set, foot + Vec3(0, height * 0.3f, 0),
           {0.22f * height, height * 0.6f, 0.22f * height}, bark);
    // Spans 0.475 to 0.925 of the height, so it swallows the trunk's upper end.
    auto& low = addBox(world, name + "Crown", &set, foot + Vec3(0, height * 0.7f, 0),
                       {0.8f * height, 0.45f * height, 0.8f * height}, leaves);
    low.transform().setLocalRotation(Quat::euler(0, turn, 0));
    // Spans 0.825 to 1.175 of the height, overlapping the lower crown so no gap shows. The whole
    // tree is thus a little taller than `height`.
    auto& high = addBox(world, name + "Top", &set, foot + Vec3(0, height * 1.0f, 0),
                        {0.5f * height, 0.35f * height, 0.5f * height}, leaves);
    high.transform().setLocalRotation(Quat::euler(0, turn + 45.0f, 0));
}

void meadow(World& world, GameObject& set) {
    auto grass = makeMaterial("meadow_grass", Color(0.45f, 0.75f, 0.35f));
    auto earth = makeMaterial("meadow_earth", Color(0.55f, 0.4f, 0.28f));
    auto rock = makeMaterial("meadow_rock", Color(0.65f, 0.65f, 0.68f));
    // Four fields framing the board, their tops a little below the tiles.
    addBox(world, "FieldLeft", &set, {-9, -1.2f, 0}, {10, 1, 24}, grass);
    addBox(world, "FieldRight", &set, {9, -1.2f, 0}, {10, 1, 24}, grass);
    // The side fields end at x = -4 and 4, so a width of 8 just fills the space between them.
    // These two begin 5.5 from the centre, which leaves an 8 x 11 opening round the 6 x 9 board.
    addBox(world, "FieldTop", &set, {0, -1.2f, 9.5f}, {8, 1, 8}, grass);
    addBox(world, "FieldBottom", &set, {0, -1.2f, -9.5f}, {8, 1, 8}, grass);
    // The top of the earth, at -1.7, meets the underside of the grass.
    addBox(world, "EarthLeft", &set, {-9, -2.2f, 0}, {10, 1, 24}, earth);
    addBox(world, "EarthRight", &set, {9, -2.2f, 0}, {10, 1, 24}, earth);
    for (int i = 0; i < 10; ++i) {
        Vec3 p = ringPoint(i, 10, 2.0f + 2.0f * jitter(i, 1), -0.5f);
        float s = 0.4f + 0.6f * jitter(i, 2);
        auto& r = addBox(world, "Rock" + std::to_string(i), &set, p + Vec3(0, s * 0.5f - 0.2f, 0),
                         {s, s * 0.8f, s}, rock);
        r.transform().setLocalRotation(Quat::euler(0, 360.0f * jitter(i, 3), 0));
    }
    auto bark = makeMaterial("meadow_bark", Color(0.5f, 0.34f, 0.2f));
    auto leaves = makeMaterial("meadow_leaves", Color(0.25f, 0.6f, 0.3f));
    for (int i = 0; i < 8; ++i) {
        // The foot is at -0.7, the top of the fields. The widest crown is 0.8 * 2.2 = 1.76 across,
        // about 1.24 from centre to corner, so the half width of 1 plus the built-in gap covers it
        // at any turn.
        Vec3 p = clearOfBoard(ringPoint(i, 8, 3.5f + 3.0f * jitter(i, 20), -0.7f), 1.0f);
        tree(world, set, "Tree" + std::to_string(i), p, 1.4f + 0.8f * jitter(i, 21), bark, leaves,
             360.0f * jitter(i, 22));
    }
}

void pillars(World& world, GameObject& set) {
    auto stone = makeMaterial("pillar_stone", Color(0.85f, 0.82f, 0.75f));
    auto cap = makeMaterial("pillar_cap", Color(0.95f, 0.6f, 0.35f));
    for (int i = 0; i < 16; ++i) {
        Vec3 p = ringPoint(i, 16, 1.5f + 1.5f * jitter(i, 4), 0);
        // Tops lie between -0.6 and -3.1, all below the board.
        float top = -0.6f - 2.5f * jitter(i, 5);
        float height = 8.0f;
        // The centre is half the height below `top`, so a change of height moves only the lower
        // end.
        addBox(world, "Pillar" + std::to_string(i), &set, {p.x, top - height * 0.5f, p.z},
               {1.0f, height, 1.0f}, stone);
        // Half its 0.2 thickness above `top`, the cap rests on the pillar and juts out 0.1 on each
        // side.
        addBox(world, "Cap" + std::to_string(i), &set, {p.x, top + 0.1f, p.z}, {1.2f, 0.2f, 1.2f},
               cap);
    }
}

void floatingRocks(World& world, GameObject& set) {
    auto rock = makeMaterial("floating_rock", Color(0.6f, 0.55f, 0.52f));
    auto under = makeMaterial("floating_rock_under", Color(0.45f, 0.4f, 0.38f));
    auto turf = makeMaterial("floating_turf", Color(0.45f, 0.78f, 0.35f));
    auto bark = makeMaterial("floating_bark", Color(0.5f, 0.34f, 0.2f));
    auto leaves = makeMaterial("floating_leaves", Color(0.3f, 0.65f, 0.3f));
    for (int i = 0; i < 10; ++i) {
        float w = 1.0f + 1.4f * jitter(i, 8);
        // A turned square reaches at most 0.71 of its width from its centre, so 0.75 clears the
        // board at any angle. The height given here is replaced on the next line.
        Vec3 p = clearOfBoard(ringPoint(i, 10, 2.5f + 3.0f * jitter(i, 6), 0), w * 0.75f);
        p.y = -2.5f + 3.0f * jitter(i, 7);
        const std::string n = "Rock" + std::to_string(i);
        const float turn = 360.0f * jitter(i, 10);
        // A turf-topped slab over a narrower, darker underside: a rock adrift in the sky.
        addBox(world, n + "Turf", &set, p + Vec3(0, 0.3f * w, 0), {w, 0.15f * w, w}, turf)
            .transform()
            .setLocalRotation(Quat::euler(0, turn, 0));
        // The same turn as the turf keeps their sides parallel, and the slightly smaller width
        // leaves a rim of turf.
        addBox(world, n, &set, p, {w * 0.95f, 0.5f * w, w * 0.95f}, rock)
            .transform()
            .setLocalRotation(Quat::euler(0, turn, 0));
        addBox(world, n + "Under", &set, p - Vec3(0, 0.45f * w, 0),
               {w * 0.55f, 0.5f * w, w * 0.55f}, under)
            .transform()
            .setLocalRotation(Quat::euler(0, turn + 20.0f, 0));
        // Every second rock gets a tree, its foot on top of the turf: 0.3 + 0.15 / 2 = 0.375 of
        // the width.
        if (i % 2 == 0)
            tree(world, set, n + "Tree", p + Vec3(0, 0.375f * w, 0), 0.9f + 0.5f * jitter(i, 11),
                 bark, leaves, turn);
    }
}

void islands(World& world, GameObject& set) {
    auto sand = makeMaterial("island_sand", Color(0.95f, 0.88f, 0.65f));
    auto palm = makeMaterial("island_green", Color(0.3f, 0.7f, 0.4f));
    auto sea = makeMaterial("island_sea", Color(0.18f, 0.45f, 0.75f, 1));
    auto bark = makeMaterial("island_bark", Color(0.55f, 0.38f, 0.22f));
    // The sea is well below the board, so empty cells still read as a drop.
    addBox(world, "Sea", &set, {0, -8.0f, 0}, {60, 0.5f, 60}, sea);
    for (int i = 0; i < 8; ++i) {
        Vec3 p = ringPoint(i, 8, 3.0f + 2.0f * jitter(i, 12), -2.5f - 1.5f * jitter(i, 13));
        float w = 1.5f + 1.5f * jitter(i, 14);
        // Islands are not turned, so half the width is enough here.
        p = clearOfBoard(p, w * 0.5f);
        addBox(world, "Island" + std::to_string(i), &set, p, {w, 0.6f, w}, sand);
        // Raised by half the island's 0.6 thickness, so the foot is on its top face.
        tree(world, set, "Palm" + std::to_string(i), p + Vec3(0, 0.3f, 0),
             1.0f + 0.6f * jitter(i, 15), bark, palm, 360.0f * jitter(i, 16));
    }
}

}  // namespace

// Makes a new material on each call, even for a name already used, so pieces share one only when
// they are given the same pointer.
std::shared_ptr<Material> makeMaterial(const std::string& name, Color color,
                                       std::shared_ptr<Texture> texture) {
    auto m = std::make_shared<Material>();
    m->name = name;
    m->color = color;
    m->mainTexture = std::move(texture);
    return m;
}

// The shared cube is 1 x 1 x 1, so `scale` is the box's size in its parent's units, and `position`
// is the box's centre relative to the parent.
GameObject& addBox(World& world, const std::string& name, GameObject* parent, Vec3 position,
                   Vec3 scale, const std::shared_ptr<Material>& material) {
    auto& o = world.createObject(name, parent);
    o.transform().setLocalPosition(position);
    o.transform().setLocalScale(scale);
    o.addComponent<MeshRenderer>(art().cube, material);
    return o;
}

// Builds all the sets at once and returns them in table order, so reordering the table changes
// which set an index means.
std::vector<GameObject*> buildSurroundings(World& world, GameObject& root) {
    using Builder = void (*)(World&, GameObject&);
    const std::pair<const char*, Builder> sets[] = {
        {"OutGround_Meadow", meadow},
        {"OutGround_Pillars", pillars},
        {"OutGround_FloatingRocks", floatingRocks},
        {"OutGround_Islands", islands},
    };
    std::vector<GameObject*> out;
    for (const auto& [name, build] : sets) {
        auto& set = world.createObject(name, &root);
        build(world, set);
        // `out` is empty only on the first pass, so the meadow starts shown and the others hidden.
        // This must come before the push_back.
        set.setShown(out.empty());  // the level load picks one
        out.push_back(&set);
    }
    return out;
}

}  // namespace tb::content
