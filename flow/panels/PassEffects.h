// The celebration of a pass as the controller drives it: the two bursts over the pass and
// success panels, and the reward's stars flying into the star counter.
#pragma once

// The effects themselves are content's (content/panels/PassEffects.h).
class PassEffects {
  public:
    enum class Burst { First, Second };

    virtual ~PassEffects() = default;

    // A burst shown afresh, so that one still shown from an earlier panel bursts again.
    virtual void Play(Burst burst) = 0;
    // Both bursts away, the first, then the second.
    virtual void HideBursts() = 0;
    // This many stars fly from the pass panel's reward star into the star counter.
    virtual void FlyStars(int count) = 0;
};

// The effects of a scene that has none: show nothing.
class NoPassEffects final : public PassEffects {
  public:
    void Play(Burst) override {}
    void HideBursts() override {}
    void FlyStars(int) override {}
};
