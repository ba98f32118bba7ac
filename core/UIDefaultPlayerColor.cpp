// Menu preview of the default box: a fresh random colour every 2 s while shown.
#include "core/UIDefaultPlayerColor.h"

#include "core/OwnMaterial.h"
#include "platform/random.h"

using namespace tb;

// Each show starts a named loop that recolours the preview, and each hide clears the flag and
// stops it. The loop writes to the material taken in onStart; while that is null it still draws
// colours but paints nothing.
void UIDefaultPlayerColor::onStart() {
    playerMaterial = TakeOwnMaterial(gameObject().getComponentInChildren<MeshRenderer>(true));
}

void UIDefaultPlayerColor::onShow() {
    isShow = true;
    stopSequence("SettingRandomColor");
    startSequence("SettingRandomColor", SettingRandomColor());
}

void UIDefaultPlayerColor::onHide() {
    isShow = false;
    stopSequence("SettingRandomColor");
}

Sequence UIDefaultPlayerColor::SettingRandomColor() {
    while (isShow) {
        // Waiting first keeps the present colour for 2 s after each show.
        co_await wait(2.0);
        auto& random = world().random();
        colorH = random.range(0.0f, 1.0f);
        colorS = random.range(0.6f, 0.9f);
        colorV = random.range(0.7f, 0.9f);
        if (playerMaterial) playerMaterial->color = Color::fromHSV(colorH, colorS, colorV);
    }
}
