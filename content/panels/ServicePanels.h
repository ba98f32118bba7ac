// The ad manager's own panels: the two house-ad panels of the level-passed screen and the
// more-games panel, built on the kept canvas so they live as long as the ad manager.
#pragma once

#include "platform/scene.h"
#include "services/MoreGamesPanel.h"

class MyAds;
class MyMoreGames;

namespace tb::content {

// Adds the house ads, the more-games panel and the review manager to the ad manager's object,
// with their panels on the kept canvas; and the native share bridge on a kept object of its own
// (once per world).
void addCrossPromotion(World& world, GameObject& adsObject, GameObject& keptCanvas);
void buildNativeShare(World& world);

// HPAD: a wide card with a 16:9 video; SPAD: a square video beside its texts. Both hidden.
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
