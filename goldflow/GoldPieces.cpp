// The coin pieces of the gold scene: one drifts off when shown, one pays a coin's worth.
#include <string>

#include "flow/shared/MyData.h"
#include "goldflow/GameControl.h"
#include "platform/random.h"
#include "platform/tween.h"

using namespace tb;

void MoveGold::onShow() {
    Random& random = world().random();
    const int dx = random.range(-3, 3);
    const int dz = random.range(-3, 3);
    const Vec3 to =
        transform().localPosition() + Vec3(static_cast<float>(dx), 0.0f, static_cast<float>(dz));
    tween::moveTo(transform(), to, 2.0f);
}

void BornGoldMove::DestroyObj() {
    MyData::GoldCount += MyData::GoldMultiple;
    if (GameControl::instance) GameControl::instance->SetGoldText();
    const float seconds = GoldSound ? GoldSound->length() : 0.0f;
    tween::delayedCall(gameObject(), seconds, [this] { world().destroy(gameObject()); });
}
