#include "engine/core/Random.h"

namespace engine {
namespace {
// PCG32 (XSH RR): small state, good statistics, identical everywhere.
std::uint64_t state = 0x853c49e6748fea9bULL;
constexpr std::uint64_t kIncrement = 0xda3e39cb94b95bdbULL;
constexpr std::uint64_t kMultiplier = 6364136223846793005ULL;
} // namespace

// The first step brings the increment into the zeroed state, the second mixes in the seed before
// any number is handed out.
void Random::Seed(std::uint64_t seed) {
  state = 0;
  Next();
  state += seed;
  Next();
}

std::uint32_t Random::Next() {
  const std::uint64_t old = state;
  state = old * kMultiplier + kIncrement;
  const auto xorshifted = static_cast<std::uint32_t>(((old >> 18U) ^ old) >> 27U);
  const auto rot = static_cast<std::uint32_t>(old >> 59U);
  return (xorshifted >> rot) | (xorshifted << ((32U - rot) & 31U));
}

int Random::Range(int min, int max) {
  if (max <= min) return min;
  const auto span = static_cast<std::uint32_t>(static_cast<std::int64_t>(max) - min);
  // Lemire's multiply-and-reject: unbiased without a division on the common path.
  std::uint64_t product = static_cast<std::uint64_t>(Next()) * span;
  auto low = static_cast<std::uint32_t>(product);
  if (low < span) {
    // This is 2^32 mod span: for span 6 it is 4, so a low half of 0 to 3 is drawn again.
    const std::uint32_t threshold = (0U - span) % span;
    while (low < threshold) {
      product = static_cast<std::uint64_t>(Next()) * span;
      low = static_cast<std::uint32_t>(product);
    }
  }
  return static_cast<int>(static_cast<std::int64_t>(min) + static_cast<std::int64_t>(product >> 32U));
}

std::uint64_t Random::Branch(std::uint64_t seed, std::uint64_t key) {
  // SplitMix64's finaliser over both, so that a key one apart changes every bit.
  const auto mix = [](std::uint64_t x) {
    x += 0x9e3779b97f4a7c15ULL;
    x = (x ^ (x >> 30U)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27U)) * 0x94d049bb133111ebULL;
    return x ^ (x >> 31U);
  };
  return mix(mix(seed) ^ key);
}

// 24 bits fit a float exactly, so the largest result stays below 1.
float Random::Value() { return static_cast<float>(Next() >> 8U) * (1.0F / 16777216.0F); }

} // namespace engine
