#include "bot/Autoplayer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include <glm/geometric.hpp>

#include "engine/core/Random.h"
#include "engine/core/World.h"

namespace bot {
namespace {

// A frame's walk is far longer than this; a standing agent moves none.
constexpr float kStillDistance = 1e-4F;
// Frames the assistant must stand before the next tap: its arrival has been handled by then.
constexpr std::uint64_t kStillFrames = 6;
// How long an unchanged screen is waited on after a tap before the bot looks again:
// a refused tap, or a hand-over of a box the customer did not order.
constexpr double kNothingHappened = 0.75;
// Taps in a row at the same thing, with nothing to show for them, before the bot stops.
constexpr int kRefusalsTried = 2;
// Seconds a carried box waits for the customer who ordered it to come into sight.
constexpr double kOutOfSightWait = 3.0;
// Seconds; the longest walk across the shop takes about four.
constexpr double kHeldUp = 10.0;

const CustomerView* Named(const ShopView& view, const std::string& name) {
  for (const CustomerView& customer : view.customers)
    if (customer.name == name) return &customer;
  return nullptr;
}

} // namespace

Autoplayer::Autoplayer(Settings settings) : settings_(settings), random_(settings.seed), levelSeeds_(settings.seed) {
  settings_.skill = std::clamp(std::isnan(settings_.skill) ? 0.0 : settings_.skill, 0.0, 1.0);
  if (!(settings_.step > 0.0F)) settings_.step = 1.0F / 60.0F;
}

void Autoplayer::StartLevel(std::int32_t layout) { random_.seed(levelSeeds_.Next(static_cast<std::uint64_t>(layout))); }

void Autoplayer::BeforeFrame(const engine::World& world, engine::InputState& input) {
  // A glance each frame; where things are on the screen only once there is a decision to make.
  ShopView view = ShopView::Glance(world, memory_);
  Watch(view);
  if (gesture_.Done() && Settled(view)) {
    if (!settledAt_) {
      settledAt_ = frame_;
      reaction_ = ReactionFrames();
    }
    if (frame_ - *settledAt_ >= reaction_ && frame_ >= notBefore_) {
      view.LookCloser(world, memory_);
      if (const std::optional<Tap> tap = Decide(view)) {
        // The same tap refused twice over an unchanged screen is not tried a third time
        // until something changes: the game is not taking it.
        if (tap->what != refused_ || refusals_ < kRefusalsTried) Make(*tap, view);
      }
    }
  }
  gesture_.FeedNextFrame(input);
  ++frame_;
}

void Autoplayer::Forget() {
  tapped_ = false;
  settledAt_.reset();
  stillFrames_ = 0;
  notBefore_ = 0;
  greeted_.clear();
  lateFor_.clear();
  steppedAsideFor_.clear();
  refused_.clear();
  refusals_ = 0;
  outOfSightSince_.reset();
  abandonDrawnFor_.reset();
  waitingSince_.clear();
  packedSeen_ = {};
  packedSince_ = {};
  seen_ = {};
}

void Autoplayer::Watch(const ShopView& view) {
  if (view.floor != floor_) {
    Forget();
    floor_ = view.floor;
  }
  stillFrames_ = glm::distance(view.assistant, lastAssistant_) < kStillDistance ? stillFrames_ + 1 : 0;
  lastAssistant_ = view.assistant;
  if (tapped_ && frame_ - lastTapFrame_ == Frames(kHeldUp) && !PlayedOut(view)) ++heldUp_;
  for (std::size_t i = 0; i < packedSeen_.size(); ++i)
    if (view.packedShoe[i] != packedSeen_[i]) {
      packedSeen_[i] = view.packedShoe[i];
      packedSince_[i] = frame_;
    }
  for (auto it = waitingSince_.begin(); it != waitingSince_.end();) {
    const CustomerView* customer = Named(view, it->first);
    it = customer == nullptr || !customer->waiting ? waitingSince_.erase(it) : std::next(it);
  }
  for (const CustomerView& customer : view.customers)
    if (customer.waiting) waitingSince_.emplace(customer.name, frame_);
  if (!greeted_.empty()) {
    const CustomerView* customer = Named(view, greeted_);
    // Served, sent away, gone, or the greeting never went out (its bar is still shown once it settled).
    if (customer == nullptr || customer->holdsBox || (customer->reacting && !customer->waiting) ||
        (customer->waiting && Settled(view)))
      greeted_.clear();
  }
  // Something new to see: a person needs its reaction time again.
  const Signature now = SignatureOf(view);
  if (now != seen_) {
    seen_ = now;
    if (settledAt_) settledAt_ = frame_;
    refused_.clear();
    refusals_ = 0;
  } else if (tapped_ && !settledAt_ && Settled(view) && !taps_.empty()) {
    // The last tap has played out and nothing it was meant to do shows.
    if (SignatureOf(view) == atTap_) {
      refusals_ = taps_.back().what == refused_ ? refusals_ + 1 : 1;
      refused_ = taps_.back().what;
    }
  }
}

bool Autoplayer::Settled(const ShopView& view) const {
  if (!tapped_) return true;
  if (frame_ - lastTapFrame_ < 2) return false;
  // A walk this long is held up for good; a person would tap again. The game must
  // never come to this: it is counted (HeldUpCount) for the runs to report.
  if (frame_ - lastTapFrame_ >= Frames(kHeldUp)) return true;
  return PlayedOut(view);
}

bool Autoplayer::PlayedOut(const ShopView& view) const {
  if (stillFrames_ < kStillFrames) return false;
  return SignatureOf(view) != atTap_ || stillFrames_ >= Frames(kNothingHappened);
}

std::optional<Autoplayer::Tap> Autoplayer::Decide(const ShopView& view) {
  if (view.completePage) {
    if (view.nextLevelButton.shown) return Tap{frame_, view.nextLevelButton.screen, "next level"};
    return std::nullopt;
  }
  if (view.failPage) {
    if (view.retryButton.shown) return Tap{frame_, view.retryButton.screen, "retry"};
    return std::nullopt;
  }
  if (!view.hudShown) return std::nullopt;
  return DecideOnTheFloor(view);
}

std::optional<Autoplayer::Tap> Autoplayer::DecideOnTheFloor(const ShopView& view) {
  const CustomerView* following = nullptr;
  bool anyWaiting = false;
  for (const CustomerView& customer : view.customers) {
    anyWaiting = anyWaiting || (customer.waiting && customer.body.shown);
    if (customer.order != 0 && !customer.holdsBox && (following == nullptr || customer.name == greeted_))
      following = &customer;
  }
  // On the way to greet: the bubble shows once the customer is near.
  if (following == nullptr && !greeted_.empty() && Named(view, greeted_) != nullptr) return std::nullopt;
  const double careless = 1.0 - settings_.skill;
  // Drawn once for each look at the shop, not on every frame spent waiting on it.
  if (following != nullptr && anyWaiting && abandonDrawnFor_ != settledAt_) {
    abandonDrawnFor_ = settledAt_;
    if (Chance(0.1 * careless)) return Greet(view, true);
  }

  if (view.heldBox != 0) {
    if (following != nullptr && following->order == view.heldBox) {
      // Out of sight it cannot be tapped. It follows the assistant: a while later the
      // box is parked, and the walk there brings the customer along.
      if (!following->body.shown) {
        if (!outOfSightSince_) outOfSightSince_ = frame_;
        if (frame_ - *outOfSightSince_ < Frames(kOutOfSightWait)) return std::nullopt;
        outOfSightSince_.reset();
        return Park(view);
      }
      outOfSightSince_.reset();
      lastOrder_ = following->order;
      return Tap{frame_, following->body.screen, "hand over to " + following->name};
    }
    // Parked, the box waits for a customer who orders it; a box no one here wants goes too,
    // since the next shoe cannot be fetched while it is carried.
    if (view.storedBox == 0 || following != nullptr) return Park(view);
    if (anyWaiting) return Greet(view, false);
    return std::nullopt;
  }
  if (following != nullptr) {
    const std::int32_t shoe = following->order;
    if (view.storedBox == shoe && view.storage.shown) return Tap{frame_, view.storage.screen, "take stored box"};
    for (std::size_t i = 0; i < view.packedShoe.size(); ++i) {
      if (view.packedShoe[i] == shoe) return PickUp(view, shoe);
      // Its box is on the way: the packed one shows when the packing ends.
      if (view.packing[i] == shoe) return std::nullopt;
    }
    if (view.heldShoe == shoe) return Pack(view);
    return FetchShoe(view, shoe);
  }
  if (anyWaiting) return Greet(view, false);
  // Idle after a hand-over: the assistant goes back to the shelf, out of the served
  // customer's way to pay, and to the shoe last asked for, which the next customer
  // may ask for again.
  for (const CustomerView& customer : view.customers)
    if (customer.holdsBox && customer.name != steppedAsideFor_ && view.heldShoe == 0 && view.heldBox == 0) {
      steppedAsideFor_ = customer.name;
      const auto shoe = static_cast<std::size_t>(lastOrder_ - 1);
      if (shoe < view.shelf.size() && view.shelf[shoe].shown)
        return Tap{frame_, view.shelf[shoe].screen, "step aside to shelf shoe " + std::to_string(lastOrder_)};
    }
  // Nothing asked for: what is in hand is made ready for whoever comes next, when the
  // storage place can take it off the table.
  if (view.heldShoe != 0 && view.storedBox == 0) return Pack(view);
  if (view.storedBox == 0)
    for (std::size_t i = 0; i < view.packedShoe.size(); ++i)
      if (view.packedShoe[i] != 0) return PickUp(view, view.packedShoe[i]);
  return std::nullopt;
}

std::optional<Autoplayer::Tap> Autoplayer::Greet(const ShopView& view, bool carelessly) {
  std::vector<const CustomerView*> waiting;
  for (const CustomerView& customer : view.customers)
    if (customer.waiting && customer.body.shown && customer.name != greeted_) waiting.push_back(&customer);
  if (waiting.empty()) return std::nullopt;
  // The one waiting longest: the longest bar, then the first seen.
  const CustomerView* chosen = *std::max_element(waiting.begin(), waiting.end(), [this](auto* a, auto* b) {
    if (a->patience != b->patience) return a->patience < b->patience;
    return waitingSince_[a->name] > waitingSince_[b->name];
  });
  const double careless = 1.0 - settings_.skill;
  if (waiting.size() > 1 && (carelessly || Chance(careless))) {
    std::uniform_int_distribution<std::size_t> pick(0, waiting.size() - 1);
    chosen = waiting[pick(random_)];
  }
  if (chosen->name != lateFor_) {
    lateFor_ = chosen->name;
    if (Chance(0.5 * careless)) {
      std::uniform_real_distribution<double> late(4.0, 10.0);
      notBefore_ = frame_ + Frames(late(random_));
      return std::nullopt;
    }
  }
  greeted_ = chosen->name;
  return Tap{frame_, chosen->body.screen, "greet " + chosen->name};
}

std::optional<Autoplayer::Tap> Autoplayer::FetchShoe(const ShopView& view, std::int32_t shoe) {
  std::int32_t taken = shoe;
  if (view.shelf.size() > 1 && Chance(0.35 * (1.0 - settings_.skill))) {
    std::uniform_int_distribution<std::int32_t> other(1, static_cast<std::int32_t>(view.shelf.size()) - 1);
    taken = 1 + (shoe - 1 + other(random_)) % static_cast<std::int32_t>(view.shelf.size());
  }
  if (taken < 1 || static_cast<std::size_t>(taken) > view.shelf.size()) return std::nullopt;
  const Spot& spot = view.shelf[static_cast<std::size_t>(taken - 1)];
  if (!spot.shown) return std::nullopt;
  return Tap{frame_, spot.screen, "shelf shoe " + std::to_string(taken)};
}

std::optional<Autoplayer::Tap> Autoplayer::Pack(const ShopView& view) {
  for (std::size_t i = 0; i < view.openBoxes.size(); ++i)
    if (view.packedShoe[i] == 0 && view.openBoxes[i].shown)
      return Tap{frame_, view.openBoxes[i].screen, "open box " + std::to_string(i + 1)};
  // Both places on the table are taken: one of their boxes makes room.
  return PickUp(view, view.packedShoe[0]);
}

std::optional<Autoplayer::Tap> Autoplayer::PickUp(const ShopView& view, std::int32_t shoe) {
  for (std::size_t i = 0; i < view.packedShoe.size(); ++i)
    if (view.packedShoe[i] == shoe && shoe != 0) {
      if (!view.packed[i].shown || frame_ - packedSince_[i] < Frames(kPackedBoxWait)) return std::nullopt;
      return Tap{frame_, view.packed[i].screen, "packed box " + std::to_string(shoe)};
    }
  return std::nullopt;
}

std::optional<Autoplayer::Tap> Autoplayer::Park(const ShopView& view) {
  if (!view.storage.shown) return std::nullopt;
  return Tap{frame_, view.storage.screen, "park box " + std::to_string(view.heldBox)};
}

void Autoplayer::Make(const Tap& tap, const ShopView& view) {
  gesture_ = engine::ScriptedInput{};
  gesture_.Tap(tap.at);
  taps_.push_back(tap);
  tapped_ = true;
  lastTapFrame_ = frame_;
  atTap_ = SignatureOf(view);
  settledAt_.reset();
  stillFrames_ = 0;
}

Autoplayer::Signature Autoplayer::SignatureOf(const ShopView& view) {
  Signature signature;
  signature.heldShoe = view.heldShoe;
  signature.heldBox = view.heldBox;
  signature.stored = view.storedBox;
  signature.packed1 = view.packedShoe[0];
  signature.packed2 = view.packedShoe[1];
  signature.page = view.completePage || view.failPage;
  for (const CustomerView& customer : view.customers) {
    if (customer.waiting) ++signature.waiting;
    if (customer.order != 0 && !customer.holdsBox) {
      signature.following = customer.name;
      signature.order = customer.order;
    }
  }
  return signature;
}

bool Autoplayer::Chance(double probability) {
  if (probability <= 0.0) return false;
  std::uniform_real_distribution<double> draw(0.0, 1.0);
  return draw(random_) < probability;
}

std::uint64_t Autoplayer::Frames(double seconds) const {
  return static_cast<std::uint64_t>(std::ceil(seconds / static_cast<double>(settings_.step)));
}

std::uint64_t Autoplayer::ReactionFrames() {
  const double mean = kSlowestReaction + (kQuickestReaction - kSlowestReaction) * settings_.skill;
  std::uniform_real_distribution<double> spread(0.8, 1.2);
  return Frames(mean * spread(random_));
}

} // namespace bot
