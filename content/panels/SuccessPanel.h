// The success panel of a special level: its title, the IQ bonus after a challenge, and the gift
// area (the free SciBox, a box for a video, or a handful of stars) with its buttons.
#pragma once

#include <vector>

#include "flow/panels/SuccessPanel.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace tb::content {

class UnlockIQNoticeView;

// On the panel's own object, "ChallengeSuccessUI"; it builds the widgets below it and keeps
// them.
class SuccessPanelView final : public Component, public SuccessPanel {
  public:
    // The panel on the canvas, hidden, with the IQ notice on its card.
    static SuccessPanelView& build(World& world, GameObject& canvas);

    int GiftCount() const override { return static_cast<int>(gifts_.size()); }
    TypeId* Gift(int i) override;
    void ClearGift() override;
    void Show(bool rewardLevel) override;
    bool Shown() const override { return gameObject().shown(); }
    void Hide() override { gameObject().hide(); }
    void ShowIQ(int iq) override;
    void CountIQ(int iq) override;
    void Unwrap() override;
    void OfferSciBox() override;
    void OfferStars(int count) override;
    void OfferBox(int index) override;
    void TakeStars() override;
    int FlyStars(int count, std::function<void()> arrived) override;
    void ShowWay(Way way) override;

    UnlockIQNoticeView& unlockIQNotice() const { return *unlockIQ_; }
    // Where the star gift's stars fly to: the star counter's icon, set by the scene.
    Transform* starsEnd = nullptr;

  private:
    Button& way(Way w) const;

    Text* title_ = nullptr;
    GameObject* iqShow_ = nullptr;
    Text* iqCount_ = nullptr;
    GameObject* light_ = nullptr;
    GameObject* sciBox_ = nullptr;
    GameObject* star_ = nullptr;
    Text* starCount_ = nullptr;
    Transform* starsFrom_ = nullptr;
    Template starIcon_;
    std::vector<TypeId*> gifts_;
    Button* open_ = nullptr;
    Button* useSciBox_ = nullptr;
    Button* videoGetGift_ = nullptr;
    Button* noThanks_ = nullptr;
    Button* getStarGift_ = nullptr;
    UnlockIQNoticeView* unlockIQ_ = nullptr;
};

}  // namespace tb::content
