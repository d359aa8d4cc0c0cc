#pragma once
// Autoplayer: a player made of code. Before each frame it looks at the screen
// (ShopView) and, when it has something to do, taps a screen point through the
// input state, exactly as a finger would; it never reads the game's components
// or calls them. It plays the shop floor (greets the customer waiting longest,
// fetches, packs, picks up, hands over, parks a box it cannot use yet, takes the
// assistant back to the shelf after a hand-over, out of the served customer's way) and
// the result pages' buttons.
//
//   bot::Autoplayer player({.skill = 0.8, .seed = 7, .step = 1.0F / 60.0F});
//   while (playing) {
//     player.BeforeFrame(world, stages.input.State());
//     world.Frame(step);
//   }
//
// Skill runs from 0 (careless) to 1 (quick and right): it sets the reaction time,
// from kSlowestReaction down to kQuickestReaction, and how often it makes the
// mistakes a person makes (a wrong shoe, a late greeting, a customer left for
// another, the wrong one of several waiting greeted first). Every draw comes from
// its own generator, seeded by `seed`, so the game's own random numbers are the
// same with or without it, and one seed and skill replay the same taps.
//
// Limits: it knows only what shows, and it only taps: what is out of the picture
// (a customer past the screen's edge) it waits for, and it never pans the camera.
// A packed box is taken only once it has stood for kPackedBoxWait (its taps are
// switched on after 1.2 s). It waits for the assistant to stand still before its
// next tap, so it never redirects a walk on purpose; a tap that changes nothing is
// tried twice, then left until the screen changes.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "bot/ShopView.h"
#include "engine/core/Handle.h"
#include "engine/core/Random.h"
#include "engine/input/ScriptedInput.h"

namespace engine {
class InputState;
class World;
} // namespace engine

namespace bot {

class Autoplayer {
public:
  struct Settings {
    double skill = 1.0; // [Limit: 0 .. 1]
    std::uint64_t seed = 1;
    float step = 1.0F / 60.0F; // seconds per frame, as the world is played [Limit: > 0]
  };
  struct Tap {
    std::uint64_t frame = 0; // the bot's own frame count, from 0
    glm::vec2 at{0.0F};      // pixels
    std::string what;        // what it meant to tap, for logs and tests
    bool operator==(const Tap&) const = default;
  };

  static constexpr double kQuickestReaction = 0.25; // seconds, at skill 1
  static constexpr double kSlowestReaction = 2.0;   // seconds, at skill 0
  static constexpr double kPackedBoxWait = 1.3;     // seconds a packed box has stood before it is tapped

  explicit Autoplayer(Settings settings);

  // Draws this level's mistakes and delays afresh from the seed, the layout and how
  // often this layout was started before, so that a level plays the same whether
  // it is reached by playing the levels before it or started directly, and a
  // retry is a new try. Call when a level has loaded, before its first frame is
  // read (LevelRecorder::AfterFrame does).
  void StartLevel(std::int32_t layout);

  // Reads the screen and queues this frame's touches; call once before each frame.
  void BeforeFrame(const engine::World& world, engine::InputState& input);

  const std::vector<Tap>& Taps() const { return taps_; }
  std::uint64_t TapCount() const { return taps_.size(); }
  // Taps whose walk was still under way, or whose screen had not settled, 10 s on:
  // the bot then looks again as a person would tap again. A game in which walks
  // always arrive leaves this at 0.
  std::uint64_t HeldUpCount() const { return heldUp_; }

private:
  struct Signature {
    std::int32_t heldShoe = 0, heldBox = 0, stored = 0, packed1 = 0, packed2 = 0, waiting = 0;
    std::string following;
    std::int32_t order = 0;
    bool page = false;
    bool operator==(const Signature&) const = default;
  };

  void Forget();
  void Watch(const ShopView& view);
  bool Settled(const ShopView& view) const;
  // The last tap's walk has ended and what it did shows, or nothing will.
  bool PlayedOut(const ShopView& view) const;
  std::optional<Tap> Decide(const ShopView& view);
  std::optional<Tap> DecideOnTheFloor(const ShopView& view);
  std::optional<Tap> Greet(const ShopView& view, bool carelessly);
  std::optional<Tap> FetchShoe(const ShopView& view, std::int32_t shoe);
  std::optional<Tap> Pack(const ShopView& view);
  std::optional<Tap> PickUp(const ShopView& view, std::int32_t shoe);
  std::optional<Tap> Park(const ShopView& view);
  void Make(const Tap& tap, const ShopView& view);
  static Signature SignatureOf(const ShopView& view);

  bool Chance(double probability);
  std::uint64_t Frames(double seconds) const;
  std::uint64_t ReactionFrames();

  Settings settings_;
  std::mt19937_64 random_;
  engine::StartSeeds levelSeeds_; // by layout
  std::vector<Tap> taps_;
  engine::ScriptedInput gesture_;
  std::uint64_t frame_ = 0;
  ShopView::Memory memory_; // where its eyes find things in the scene tree

  // What it remembers of the scene it is looking at; forgotten on every new scene.
  engine::Handle<engine::SceneObject> floor_;
  glm::vec3 lastAssistant_{0.0F};
  std::uint64_t stillFrames_ = 0;
  std::uint64_t lastTapFrame_ = 0;
  std::uint64_t heldUp_ = 0;
  bool tapped_ = false;
  Signature atTap_;
  Signature seen_;
  std::optional<std::uint64_t> settledAt_;
  std::uint64_t reaction_ = 0;
  std::uint64_t notBefore_ = 0; // a late greeting holds everything until then
  std::string greeted_;         // the customer last sent for, until it is served, angry or gone
  std::map<std::string, std::uint64_t> waitingSince_;
  std::array<std::int32_t, ShopView::kOpenBoxes> packedSeen_{};
  std::array<std::uint64_t, ShopView::kOpenBoxes> packedSince_{};
  std::string lateFor_;         // the waiting customer a late greeting was drawn for
  std::string steppedAsideFor_; // the served customer the assistant last made way for
  std::int32_t lastOrder_ = 1;  // the shoe of the last box handed over
  std::string refused_;         // the tap that twice in a row changed nothing
  int refusals_ = 0;
  std::optional<std::uint64_t> outOfSightSince_;
  std::optional<std::uint64_t> abandonDrawnFor_; // the look (settledAt_) the last draw was for
};

} // namespace bot
