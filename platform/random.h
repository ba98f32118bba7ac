// The game's one seeded random generator, with the two ranges it uses.
#pragma once

#include <cstdint>
#include <deque>

namespace tb {

class Random {
  public:
    explicit Random(std::uint64_t seed = 1) { setSeed(seed); }
    void setSeed(std::uint64_t seed);
    // Whole number in [min, max); min when max <= min.
    int range(int min, int max);
    // Float in [min, max].
    float range(float min, float max);
    // Tests script the next draws: each value is returned by the next range() call (an int
    // draw takes the value as it is, clamped into its range; a float draw likewise).
    void script(std::initializer_list<double> draws) { scripted_.insert(scripted_.end(), draws); }
    void clearScript() { scripted_.clear(); }
    std::uint64_t nextRaw();

  private:
    std::uint64_t state_[2]{};
    std::deque<double> scripted_;
};

}  // namespace tb
