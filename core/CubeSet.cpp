// Ground tile behaviour: tint under the block, fade back, flip after a pass, editor codes.
#include "core/CubeSet.h"

#include <memory>
#include <optional>

#include "core/OwnMaterial.h"
#include "flow/shared/MyData.h"
#include "platform/physics.h"
#include "platform/tween.h"

using namespace tb;

namespace {
// Editor colours of the tile codes 0..3.
const Color kCodeColors[4] = {Color::black(), Color::white(), Color(1, 0, 0, 1), Color(0, 1, 0, 1)};
}  // namespace

void CubeSet::onCreate() {
    myMaterial = TakeOwnMaterial(gameObject().getComponentInChildren<MeshRenderer>(true));
}

void CubeSet::onShow() {
    ResetColor();
}

void CubeSet::onHide() {
    ResetColor();
}

void CubeSet::ResetColor() {
    hasPassLevel = false;
    ++colorGeneration_;
    if (!myMaterial) return;
    myMaterial->color = Color::white();
    if (DefaultTex) myMaterial->mainTexture = DefaultTex;
}

void CubeSet::SetID(int id) {
    ID = id;
    if (id < 0 || id > 3) return;
    ++colorGeneration_;
    if (myMaterial) myMaterial->color = kCodeColors[id];
}

void CubeSet::FlipGround() {
    hasPassLevel = true;
    ++colorGeneration_;  // a fade still under way must not whiten the flipped tile
    tween::rotateLocalBy(transform(), Vec3(0, 0, -180), 0.5f).onComplete([this] {
        if (!myMaterial) return;
        if (passlevelTex) myMaterial->mainTexture = passlevelTex;
        myMaterial->color = MyData::PlayerColor;
    });
}

bool CubeSet::HasPlayerUp() {
    return world()
        .physics()
        .raycast(transform().position(), Vec3::up(), 2.0f, Physics::layerMask({"Player"}))
        .has_value();
}

void CubeSet::onTriggerBegin(GameObject& other) {
    if (other.name() != "Player" || hasPassLevel) return;
    ++colorGeneration_;  // the block is back: a fade from its last visit gives up
    if (myMaterial) myMaterial->color = MyData::PlayerColor;
}

void CubeSet::onTriggerEnd(GameObject& other) {
    if (other.name() != "Player" || hasPassLevel || !myMaterial) return;
    const std::uint64_t generation = ++colorGeneration_;
    auto from = std::make_shared<std::optional<Color>>();
    tween::value(gameObject(), 0.0f, 1.0f, 0.5f, [this, generation, from](float t) {
        if (generation != colorGeneration_ || !myMaterial) return;
        if (!*from) *from = myMaterial->color;  // the colour when the fade begins
        myMaterial->color = Color::lerp(**from, Color::white(), t);
    }).setDelay(0.2f);
}
