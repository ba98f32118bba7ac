// The HUD of the main scene: its counters, tips, progress row, special banner with its clock,
// round buttons and the cover of a load, kept by one component.
#pragma once

#include <vector>

#include "flow/panels/Hud.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace tb::content {

// On the HUD's own object, "HUD".
class HudView final : public Component, public Hud {
  public:
    // The HUD on the canvas. Its sound and vibration switches, with their off marks, are laid
    // out here but kept and heard by the home panel (content/panels/HomeButtons.cpp).
    static HudView& build(World& world, GameObject& canvas);
    // The editing aid's level total, after the home buttons, hidden.
    void buildLevelTotal(World& world);
    // The cover of a load, last on the canvas so that it is drawn over everything, hidden.
    void buildCover(World& world, GameObject& canvas);

    void CoverLoad() override;
    void ShowLevelCaption(const std::string& caption) override;
    void ShowStars(int count) override;
    void PulseStars() override;
    void ShowLevelTotal(int levels) override;
    void ShowFirstTip() override;
    void ShowSecondTip() override;
    void HideTips() override;
    void ShowSpecialKind(bool reward) override;
    void ArmClock(int seconds) override;
    void ShowClock(int seconds) override;
    void ShowProgressRow(int lit) override;
    void ShowSpecialBanner() override;
    void ShowFeatureButton(Feature feature, bool shown) override;
    void ShowFeatureTip(Feature feature, bool shown) override;
    bool FeatureTipShown(Feature feature) const override;
    void HideButtonsAndStars() override;
    void HideLevelAndRows() override;

    // The switches and their off marks, for the home panel.
    Button& shakeButton() const { return *shakeBtn_; }
    GameObject& shakeOffMark() const { return *shakeOff_; }
    Button& soundButton() const { return *soundBtn_; }
    GameObject& soundOffMark() const { return *soundOff_; }

    // The star counter's icon, where the won stars fly to.
    Transform& starIcon() const { return *starIcon_; }

  private:
    GameObject& tip(Feature feature) const {
        return feature == Feature::Skin ? *skinTips_ : *iqTips_;
    }
    Button& featureButton(Feature feature) const {
        return feature == Feature::Skin ? *skinBtn_ : *iqBtn_;
    }

    GameObject* cover_ = nullptr;
    Text* levelCount_ = nullptr;
    Text* starCount_ = nullptr;
    Transform* starIcon_ = nullptr;
    Transform* starPulse_ = nullptr;
    Text* levelTotal_ = nullptr;
    GameObject* tips_ = nullptr;
    GameObject* leftRightTips_ = nullptr;
    GameObject* upDownTips_ = nullptr;
    GameObject* normalRoot_ = nullptr;
    GameObject* specialRoot_ = nullptr;
    std::vector<Image*> progress_;
    GameObject* challengeInNormal_ = nullptr;
    GameObject* rewardInNormal_ = nullptr;
    GameObject* challengeInSpecial_ = nullptr;
    GameObject* rewardInSpecial_ = nullptr;
    GameObject* clock_ = nullptr;
    Text* clockText_ = nullptr;
    Button* shakeBtn_ = nullptr;
    Button* soundBtn_ = nullptr;
    GameObject* shakeOff_ = nullptr;
    GameObject* soundOff_ = nullptr;
    Button* skinBtn_ = nullptr;
    GameObject* skinTips_ = nullptr;
    Button* iqBtn_ = nullptr;
    GameObject* iqTips_ = nullptr;
};

}  // namespace tb::content
