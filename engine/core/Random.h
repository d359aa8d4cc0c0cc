#pragma once
// Random integers for game rules. One generator for the whole game, seedable, so
// that a test or a bot run repeats exactly: the same seed gives the same numbers
// on every machine (the mapping to a range is our own, not the standard library's,
// whose distributions differ between implementations).

#include <cstdint>
#include <map>

namespace engine {

class Random {
public:
  // Restarts the sequence. The game seeds at start and at every level
  // (game/LevelDraws); tests seed in SetUp.
  static void Seed(std::uint64_t seed);

  // An integer in [min, max): min included, max excluded. When max <= min the
  // range is empty and min is returned, so a count of zero choices cannot crash.
  static int Range(int min, int max);

  // A float in [0, 1).
  static float Value();

  // A seed for a stream of its own, from a seed and a key (a level, a try):
  // neighbouring seeds and keys give unrelated streams.
  static std::uint64_t Branch(std::uint64_t seed, std::uint64_t key);

private:
  static std::uint32_t Next();
};

// Seeds for what is started again and again (a level): each start of a key gets a
// stream of its own from the seed, the key and how often that key started before,
// so the n-th start of a key draws the same whatever else started in between.
class StartSeeds {
public:
  explicit StartSeeds(std::uint64_t seed) : seed_(seed) {}
  std::uint64_t Next(std::uint64_t key) { return Random::Branch(Random::Branch(seed_, key), starts_[key]++); }

private:
  std::uint64_t seed_;
  std::map<std::uint64_t, std::uint64_t> starts_;
};

} // namespace engine
