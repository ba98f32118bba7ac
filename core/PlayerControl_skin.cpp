// The block's skins and its colour for the level, shared with the hole marker and the tiles.
#include "core/PlayerControl.h"
#include "core/TypeId.h"
#include "flow/shared/MyData.h"
#include "platform/random.h"
#include "presentation/ColourVision.h"

using namespace tb;

// Gives the block the look of the worn skin and leaves the colour in MyData::PlayerColor, where
// other code can read it. UpdatePlayerType gets the type from the level controller, has
// ApplyTypeColor draw a colour through ChooseTypeColor and tint the materials, then shows the one
// matching skin object. TakePlayerMaterials fills playerMaterials, and the plain box's tint
// reaches only what that list holds at the time.
void PlayerControl::UpdatePlayerType() {
    LevelController* controller = game.get();
    // Without a controller the block falls back to type 0, the plain box.
    const int type = controller ? static_cast<int>(controller->WornBoxType()) : 0;
    if (type < 0 || type >= kTypesIDCount) return;
    ApplyTypeColor(type);
    // The order must match the TypesID values, because the loop compares the index with the type:
    // 4 shows IronBoxTypeObj.
    GameObject* skins[kTypesIDCount] = {DefaultTypeObj,  SciBoxTypeObj,  SpeakerBoxTypeObj,
                                        ColorBoxTypeObj, IronBoxTypeObj, MoneyBoxTypeObj,
                                        StoneBoxTypeObj, WoodBoxTypeObj, GrassBoxTypeObj};
    for (int i = 0; i < kTypesIDCount; ++i)
        if (skins[i]) skins[i]->setShown(i == type);
}

void PlayerControl::ApplyTypeColor(int type) {
    if (type < 0 || type >= kTypesIDCount) return;
    // Most types draw at random, so a repeated call for the same type can change the colour.
    MyData::PlayerColor = ChooseTypeColor(type);
    if (passLevelTriggerMaterial) {
        passLevelTriggerMaterial->color = MyData::PlayerColor;
        if (holeOutlinedTexture) {
            // Saved once, before the next statement overwrites mainTexture, so a later colour that
            // needs no outline can get the plain texture back.
            if (!holePlainTexture_) holePlainTexture_ = passLevelTriggerMaterial->mainTexture;
            passLevelTriggerMaterial->mainTexture =
                alwaysOutlineHole || vision::holeNeedsOutline(MyData::PlayerColor)
                    ? holeOutlinedTexture
                    : holePlainTexture_;
        }
    }
    // Only the plain box is coloured by code; the other skins keep their own materials.
    if (type == static_cast<int>(TypesID::Default))
        for (auto& material : playerMaterials)
            if (material) material->color = MyData::PlayerColor;
}

Color PlayerControl::ChooseTypeColor(int type) {
    Random& random = world().random();
    auto oneOfTwo = [&](Color a, Color b) { return random.range(0.0f, 1.0f) < 0.5f ? a : b; };
    switch (static_cast<TypesID>(type)) {
        case TypesID::Default:
            // Any hue is allowed, but the lower bounds on saturation and value keep the box from
            // turning grey or dark.
            colorH = random.range(0.0f, 1.0f);
            colorS = random.range(0.6f, 0.9f);
            colorV = random.range(0.7f, 0.9f);
            return Color::fromHSV(colorH, colorS, colorV);
        case TypesID::SciBox:
            return oneOfTwo(SciBoxColor1, SciBoxColor2);
        case TypesID::SpeakerBox:
            return oneOfTwo(SpeakerBoxColor1, SpeakerBoxColor2);
        case TypesID::ColorBox: {
            const Color five[5] = {ColorBoxColor1, ColorBoxColor2, ColorBoxColor3, ColorBoxColor4,
                                   ColorBoxColor5};
            // The upper bound is exclusive, so a pick of 5 reads five[4].
            const int pick = random.range(1, 6);  // 1..5
            return five[pick >= 1 && pick <= 5 ? pick - 1 : 0];
        }
        case TypesID::IronBox:
            return oneOfTwo(IronBoxColor1, IronBoxColor2);
        case TypesID::MoneyBox:
            return MoneyBoxColor;
        case TypesID::StoneBox:
            return StoneBoxColor;
        case TypesID::WoodBox:
            return oneOfTwo(WoodBoxColor1, WoodBoxColor2);
        case TypesID::GrassBox:
            return oneOfTwo(GrassBoxColor1, GrassBoxColor2);
    }
    // Reached only for a value without a case; the current colour then stays.
    return MyData::PlayerColor;
}

void PlayerControl::TakePlayerMaterials() {
    // The first mesh that is visible within the block (own flags from the block down), so it
    // is found also while the board above the block is hidden during a level load.
    std::vector<GameObject*> stack{&gameObject()};
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        // Skips the whole subtree, so a hidden skin's mesh is not taken.
        if (!o->shown()) continue;
        if (auto* renderer = o->getComponent<MeshRenderer>(); renderer && renderer->mesh) {
            playerMaterials = renderer->materials;
            return;
        }
        const auto& children = o->children();
        // Pushed in reverse so that the first child is popped first: A, B, C go on as C, B, A.
        for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back(*it);
    }
}
