// The success panel of a special level as the controller drives it: its title, the IQ bonus,
// the gift on offer and the ways on, and their taps.
#pragma once

#include <functional>

#include "platform/event.h"

class TypeId;

// The panel itself, its widgets and their layout, is content's (content/panels/SuccessPanel.h);
// the order things show and hide in, and every wait between them, are the controller's.
class SuccessPanel {
  public:
    // The buttons that lead on from the panel.
    enum class Way { OpenGift, UseSciBox, VideoGetGift, NoThanks, GetStarGift };

    virtual ~SuccessPanel() = default;

    // The gift boxes it can offer, each with its box type and ownership mark; the controller
    // takes the list at creation.
    virtual int GiftCount() const = 0;
    virtual TypeId* Gift(int i) = 0;

    // The latest gift cleared away: its light, the free SciBox, every gift box, and the Use,
    // video, no-thanks and open buttons, hidden in that order.
    virtual void ClearGift() = 0;
    // The panel with the title of its kind ("Get Rewards!" or "Challenge Success!"), without
    // the IQ bonus.
    virtual void Show(bool rewardLevel) = 0;
    virtual bool Shown() const = 0;
    virtual void Hide() = 0;

    // The IQ bonus shown at this figure; then counted on, the figure pulsing at each step.
    virtual void ShowIQ(int iq) = 0;
    virtual void CountIQ(int iq) = 0;

    // The gift unwrapped: the open button goes, the light comes, every offer hidden.
    virtual void Unwrap() = 0;
    // One offer shown: the free SciBox, a handful of stars, or the gift box of that index.
    virtual void OfferSciBox() = 0;
    virtual void OfferStars(int count) = 0;
    virtual void OfferBox(int index) = 0;
    // The star gift taken: its button, the stars and the light go.
    virtual void TakeStars() = 0;
    // The taken stars burst out of the gift and fly, one by one, into the star counter, each
    // calling arrived() as it gets there. Returns how many fly (0 on a panel without stars).
    virtual int FlyStars(int count, std::function<void()> arrived) = 0;

    virtual void ShowWay(Way way) = 0;

    tb::Event<> openTapped;
    tb::Event<> useSciBoxTapped;
    tb::Event<> videoGetGiftTapped;
    tb::Event<> noThanksTapped;
    tb::Event<> getStarGiftTapped;
};

// The panel of a scene that has none: shows nothing, offers no gift.
class NoSuccessPanel final : public SuccessPanel {
  public:
    int GiftCount() const override { return 0; }
    TypeId* Gift(int) override { return nullptr; }
    void ClearGift() override {}
    void Show(bool) override {}
    bool Shown() const override { return false; }
    void Hide() override {}
    void ShowIQ(int) override {}
    void CountIQ(int) override {}
    void Unwrap() override {}
    void OfferSciBox() override {}
    void OfferStars(int) override {}
    void OfferBox(int) override {}
    void TakeStars() override {}
    int FlyStars(int, std::function<void()>) override { return 0; }
    void ShowWay(Way) override {}
};
