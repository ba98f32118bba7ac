// The gold scene's HUD: the level caption, the gold counter, the tutorial's hints, the share
// notice and the black cover of a level load.
#pragma once

#include "goldflow/panels/GoldHud.h"
#include "platform/scene.h"
#include "platform/ui.h"

class GameControl;
class LoadExamples;

namespace tb::content::gold {

// On the HUD's own object, "HUD", beside the home panel of its home buttons and switches (which
// the build hands to the controller too).
class GoldHudView final : public Component, public GoldHud {
  public:
    // The HUD on the canvas; its way home loads the main scene through `scenes`.
    static GoldHudView& build(World& world, GameObject& canvas, GameControl& control,
                              LoadExamples& scenes);
    // The black cover, built last so that it covers everything (buildGoldBlackScreen).
    void coverWith(GameObject& cover) { cover_ = &cover; }

    void ShowLevel(int level) override;
    void ShowGold(int gold) override;
    void ShowLeftRightTip() override;
    void ShowUpDownTip() override;
    void HideTips() override;
    void ShowShareNotice(bool shown) override;
    void CoverBoard() override;

    // The gold counter's coin, where the coins of a pass land.
    Transform& goldIcon() const { return *goldIcon_; }

  private:
    Text* level_ = nullptr;
    Text* gold_ = nullptr;
    Transform* goldIcon_ = nullptr;
    GameObject* tips_ = nullptr;
    GameObject* leftRightTip_ = nullptr;
    GameObject* upDownTip_ = nullptr;
    GameObject* shareNotice_ = nullptr;
    GameObject* cover_ = nullptr;
};

}  // namespace tb::content::gold
