// The gold mode's HUD as its controller drives it: the level caption, the gold counter, the
// tutorial's hints, the share notice and the black cover of a level load.
#pragma once

// The HUD itself, its widgets and their layout, is content's (content/panels/gold/GoldHud.h); its
// home buttons and switches are the home panel's (flow/panels/HomePanel.h).
class GoldHud {
  public:
    virtual ~GoldHud() = default;

    // "Level " and the number.
    virtual void ShowLevel(int level) = 0;
    virtual void ShowGold(int gold) = 0;

    // The overlay with the left-right hint (the up-down one hidden).
    virtual void ShowLeftRightTip() = 0;
    // The up-down hint in place of the left-right one.
    virtual void ShowUpDownTip() = 0;
    virtual void HideTips() = 0;

    // That the share went to the clipboard (where there is no share sheet).
    virtual void ShowShareNotice(bool shown) = 0;

    // The black cover over the board while a level is put on it; it goes by itself.
    virtual void CoverBoard() = 0;
};

// The HUD of a scene that has none: shows nothing.
class NoGoldHud final : public GoldHud {
  public:
    void ShowLevel(int) override {}
    void ShowGold(int) override {}
    void ShowLeftRightTip() override {}
    void ShowUpDownTip() override {}
    void HideTips() override {}
    void ShowShareNotice(bool) override {}
    void CoverBoard() override {}
};
