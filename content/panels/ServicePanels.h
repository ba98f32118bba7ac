// The ad manager's own panels: the two house-ad panels of the level-passed screen and the
// more-games panel, built on the kept canvas so they live as long as the ad manager.
#pragma once

#include "platform/scene.h"
#include "platform/ui.h"
#include "services/HouseAdPanel.h"
#include "services/MoreGamesPanel.h"

class MyAds;
class MyMoreGames;

namespace tb::content {

// Adds the house ads, the more-games panel and the review manager to the ad manager's object,
// with their panels on the kept canvas; and the native share bridge on a kept object of its own
// (once per world).
void addCrossPromotion(World& world, GameObject& adsObject, GameObject& keptCanvas);
void buildNativeShare(World& world);

// HPAD: a wide card with a 16:9 video; SPAD: a square video beside its texts. Both hidden. On
// their layer's object, "HouseAds"; handed to the house-ads manager.
class HouseAdPanelView final : public Component, public HouseAdPanel {
  public:
    static HouseAdPanelView& build(World& world, GameObject& keptCanvas);

    void Show(Card card, const std::string& videoPath, const std::string& name,
              const std::string& title) override;
    void Hide(Card card) override;
    void HideAll() override;

  private:
    struct Face {
        Button* button = nullptr;
        VideoSurface* video = nullptr;
        Text* name = nullptr;
        Text* title = nullptr;
    };
    Face& Of(Card card) { return card == Card::Wide ? wide_ : square_; }
    Face wide_, square_;
};
void buildHouseAdPanels(World& world, GameObject& keptCanvas, MyAds& ads);
// Nine tiles in a 3 x 3 grid, each with its app's name and its "NO.k" label, and a close
// button; hidden until opened. On its own object, "MyMoreGamesUI"; handed to the manager.
class MoreGamesPanelView final : public Component, public MoreGamesPanel {
  public:
    static MoreGamesPanelView& build(World& world, GameObject& keptCanvas);

    void Show() override { gameObject().show(); }
    void Hide() override { gameObject().hide(); }
    bool Shown() const override { return gameObject().shown(); }
};
void buildMoreGamesPanel(World& world, GameObject& keptCanvas, MyMoreGames& moreGames);

}  // namespace tb::content
