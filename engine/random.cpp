// The seeded generator: xoroshiro128+ seeded by splitmix64, with integer-only range mapping so
// every standard library (and the browser build) draws the same numbers.
#include "platform/random.h"

#include <algorithm>
#include <cmath>

namespace tb {

namespace {

std::uint64_t splitmix64(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

std::uint64_t rotl(std::uint64_t x, int k) {
    return (x << k) | (x >> (64 - k));
}

}  // namespace

void Random::setSeed(std::uint64_t seed) {
    std::uint64_t x = seed;
    state_[0] = splitmix64(x);
    state_[1] = splitmix64(x);
    if (state_[0] == 0 && state_[1] == 0) state_[1] = 1;  // the one state it cannot leave
}

std::uint64_t Random::nextRaw() {
    std::uint64_t s0 = state_[0], s1 = state_[1];
    std::uint64_t result = s0 + s1;
    s1 ^= s0;
    state_[0] = rotl(s0, 24) ^ s1 ^ (s1 << 16);
    state_[1] = rotl(s1, 37);
    return result;
}

int Random::range(int min, int max) {
    if (!scripted_.empty()) {
        double v = scripted_.front();
        scripted_.pop_front();
        if (max <= min) return min;
        if (std::isnan(v)) return min;
        double f = std::floor(v);
        f = std::clamp(f, static_cast<double>(min), static_cast<double>(max) - 1);
        return static_cast<int>(f);
    }
    if (max <= min) return min;
    // span < 2^32. Lemire's multiply-shift on the high 32 bits (the + variant's low bits are
    // weak), with rejection so every value is equally likely.
    std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min);
    std::uint64_t m = (nextRaw() >> 32) * span;
    std::uint32_t low = static_cast<std::uint32_t>(m);
    if (low < span) {
        std::uint32_t threshold = static_cast<std::uint32_t>((0x100000000ULL - span) % span);
        while (low < threshold) {
            m = (nextRaw() >> 32) * span;
            low = static_cast<std::uint32_t>(m);
        }
    }
    return static_cast<int>(static_cast<std::int64_t>(min) + static_cast<std::int64_t>(m >> 32));
}

float Random::range(float min, float max) {
    float lo = std::min(min, max), hi = std::max(min, max);
    if (!scripted_.empty()) {
        double v = scripted_.front();
        scripted_.pop_front();
        if (std::isnan(v) || std::isnan(lo) || std::isnan(hi)) return min;
        return std::clamp(static_cast<float>(v), lo, hi);
    }
    if (std::isnan(min) || std::isnan(max)) return min;
    // 24 high bits give every float step of [0, 1] the same chance; both ends included.
    float u = static_cast<float>(nextRaw() >> 40) / static_cast<float>((1u << 24) - 1);
    float v = min + (max - min) * u;
    return std::clamp(v, lo, hi);
}

}  // namespace tb
