// The IQ panel: the score with its leaderboard button, and the two daily tasks, each with its
// progress, its claim button and a strip of seven day cards (two images a day).
#pragma once

#include <string>
#include <vector>

#include "flow/panels/IQPanel.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace tb::content {

// On the panel's own object, "IQUI"; it builds the widgets below it and keeps them.
class IQPanelView final : public Component, public IQPanel {
  public:
    // The panel on the canvas, hidden.
    static IQPanelView& build(World& world, GameObject& canvas);

    void Show() override { gameObject().show(); }
    void Hide() override { gameObject().hide(); }
    int StripDays() const override { return static_cast<int>(Task1DaysImageA.size()); }
    void PaintStrips(int daysDone) override;
    void ShowTask(int task, int today, bool reached, bool claimed,
                  const std::string& progress) override;
    void ShowClaimed(int task, int today) override;
    void ShowIQ(int iq) override { IQCountText->text = std::to_string(iq); }
    void PulseIQ(int iq) override;
    void PulseRank() override;

    // The widgets, named as in the scene; the tests read them.
    Text* IQCountText = nullptr;
    Button* IQRankBtn = nullptr;
    Button* IQTask1ClaimBtn = nullptr;
    Text* IQTask1ClaimText = nullptr;
    Button* IQTask2ClaimBtn = nullptr;
    Text* IQTask2ClaimText = nullptr;
    Text* Task1ProgressText = nullptr;
    Text* Task2ProgressText = nullptr;
    std::vector<Image*> Task1DaysImageA, Task1DaysImageB, Task2DaysImageA, Task2DaysImageB;
    Color PassedColor, NotPassedColor, TodayColor;
};

}  // namespace tb::content
