// The IQ panel as the controller drives it: the score, the two daily tasks with their strips
// of seven day cards, and its taps.
#pragma once

#include <string>

#include "platform/event.h"

// Built by content (content/panels/IQPanel.h); the controller reaches none of its widgets.
// A task is 1 (levels passed) or 2 (moves made); a day is a place on the strips, from 0.
class IQPanel {
  public:
    virtual ~IQPanel() = default;

    virtual void Show() = 0;
    virtual void Hide() = 0;
    virtual int StripDays() const = 0;
    // Every day's cards of both tasks: the first `daysDone` done, the others not yet.
    virtual void PaintStrips(int daysDone) = 0;
    // A task's line with today's cards (`today` -1: no card is today's).
    virtual void ShowTask(int task, int today, bool reached, bool claimed,
                          const std::string& progress) = 0;
    // A claim: today's card turns and takes the done colour, the button is spent.
    virtual void ShowClaimed(int task, int today) = 0;
    virtual void ShowIQ(int iq) = 0;
    // One more point: the score shown and pulsed.
    virtual void PulseIQ(int iq) = 0;
    virtual void PulseRank() = 0;

    tb::Event<> closeTapped;
    tb::Event<> rankTapped;
    tb::Event<int> claimTapped;  // the task claimed
};

// The panel of a scene that has none: no days, shows nothing.
class NoIQPanel final : public IQPanel {
  public:
    void Show() override {}
    void Hide() override {}
    int StripDays() const override { return 0; }
    void PaintStrips(int) override {}
    void ShowTask(int, int, bool, bool, const std::string&) override {}
    void ShowClaimed(int, int) override {}
    void ShowIQ(int) override {}
    void PulseIQ(int) override {}
    void PulseRank() override {}
};
