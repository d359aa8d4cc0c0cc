/*
 * Plays the shop at random through the same input queue a window would fill. Each frame
 * BeforeFrame reads the screen, lets the helper play if the level has one, may start an intent or
 * a gesture, queues the events due now and draws the frame's length. Gestures are written ahead
 * into pending_, a list of future frames, so several can overlap. Nearly all choices draw from the
 * one generator, so adding, removing or reordering a draw changes every later choice of a seeded
 * run.
 */
#include "bot/Monkey.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "bot/Autoplayer.h"
#include "engine/camera/Screen.h"
#include "engine/core/World.h"
#include "engine/input/InputState.h"
#include "game/GameManager.h"
#include "game/SaveData.h"
#include "game/SaveFile.h"

namespace bot {
namespace {

// Chances per frame at 60 frames a second; a person's rates, sped up.
constexpr double kGestureWhileIdle = 1.0 / 12.0;    // about five gestures a second
// Applies while events are still pending, so at 60 frames a second a second gesture joins about
// every 3.3 seconds of continuous touching.
constexpr double kGestureOverAnother = 1.0 / 200;   // a second hand joins one under way
constexpr double kGestureWhenAssisted = 1.0 / 1200; // one every 20 s: the bot still wins levels
constexpr double kPause = 1.0 / 1800;               // about every 30 s of play
constexpr double kFocusLoss = 1.0 / 2400;           // about every 40 s
constexpr double kOnPausePage = 1.0 / 40;           // its buttons, about two thirds of a second in
constexpr double kOnResultPage = 1.0 / 50;
constexpr double kChooseLayout = 0.5; // share of results and restarts after which it sets the layout
constexpr int kFingerIds = 1'000'000; // ids wrap here, as a device's do

} // namespace

// The seed is mixed ("monkey" in ASCII) so that the monkey's draws never run in
// step with an autoplayer's or the game's seeded with the same number.
Monkey::Monkey(Settings settings) : settings_(std::move(settings)), random_(settings_.seed ^ 0x6d6f6e6b6579ULL) {
  // Written as a negated comparison so that a NaN, which fails every comparison, is replaced along
  // with zero and negative values.
  if (!(settings_.step > 0.0F)) settings_.step = 1.0F / 60.0F;
  if (!(settings_.longestFrame > 0.0F)) settings_.longestFrame = kLongestFrame;
}

// Defined here, where Autoplayer is a complete type; the header only declares it, and unique_ptr
// needs the full type to delete it.
Monkey::~Monkey() = default;

float Monkey::BeforeFrame(engine::World& world, engine::InputState& input) {
  const ShopView view = ShopView::Read(world, memory_);
  // A changed floor handle is the sign of a new scene. The helper is replaced here, before it
  // could play on with what it knew of the old level.
  if (view.floor != floor_) {
    floor_ = view.floor;
    NewLevel(world);
  }
  if (helper_) {
    // Only the difference is added, because each assisted level brings a new helper whose own
    // count starts afresh.
    const std::uint64_t before = helper_->TapCount();
    helper_->BeforeFrame(world, input);
    counts_.botTaps += helper_->TapCount() - before;
  }
  Act(world, view);
  // Entry 0 is queued and removed, which moves every later entry one frame nearer. Events left
  // from the last level are not dropped on a load, so a finger that is down still gets its lift or
  // cancel.
  if (!pending_.empty()) {
    for (const engine::InputEvent& event : pending_.front()) input.Queue(event);
    pending_.erase(pending_.begin());
  }
  ++counts_.frames;
  return FrameSeconds();
}

void Monkey::NewLevel(const engine::World& /*world*/) {
  ++counts_.levels;
  resultSeen_ = false;
  helper_.reset();
  if (const game::GameManager* manager = game::GameManager::Instance.Get()) {
    const std::size_t layouts = manager->AllLevels.size();
    // The list only grows, so the counts gathered so far survive every load.
    if (layouts_.size() < layouts) layouts_.resize(layouts, 0);
    // CurrentLevel counts from 1 and the list from 0: level 3 adds to entry 2. A level outside the
    // list is not counted.
    if (manager->CurrentLevel >= 1 && static_cast<std::size_t>(manager->CurrentLevel) <= layouts_.size())
      ++layouts_[static_cast<std::size_t>(manager->CurrentLevel - 1)];
  }
  if (Chance(kAssistedShare)) {
    ++counts_.assistedLevels;
    std::uniform_real_distribution<double> skill(0.8, 1.0);
    // The braces fix the order of the two draws, skill before seed, which keeps a seeded run
    // repeatable.
    helper_ = std::make_unique<Autoplayer>(
        Autoplayer::Settings{.skill = skill(random_), .seed = random_(), .step = settings_.step});
  }
}

void Monkey::Act(engine::World& world, const ShopView& view) {
  // Intents wait until no events are pending, so a button tap never starts in the middle of a
  // gesture. An intent carried out also takes the place of this frame's gesture.
  if (Idle() && Intend(world, view)) return;
  const double chance = helper_ ? kGestureWhenAssisted : Idle() ? kGestureWhileIdle : kGestureOverAnother;
  if (Chance(chance)) Gesture(view);
}

// Returns true when it has acted for this frame, and false to leave room for a random gesture. The
// pause page is looked at first, then the result pages, and the HUD last.
bool Monkey::Intend(engine::World& world, const ShopView& view) {
  if (view.pausePage) {
    if (!Chance(kOnPausePage)) return false;
    std::uniform_real_distribution<double> which(0.0, 1.0);
    const double pick = which(random_);
    // One draw splits the choice: 55% resume, 15% restart, 17% sound and 13% haptics.
    if (pick < 0.55) {
      ++counts_.resumes;
      TapButton(view.closeButton);
    } else if (pick < 0.70) {
      ++counts_.restarts;
      // The layout is written before the tap is queued, so the progress is already changed when
      // the restart loads.
      if (Chance(kChooseLayout)) ChooseLayout();
      TapButton(view.restartButton);
    } else {
      ++counts_.switches;
      TapButton(pick < 0.87 ? view.soundButton : view.hapticsButton);
    }
    return true;
  }
  // The page stays up for many frames; resultSeen_ makes the win or loss count, and the layout
  // choice happen, once per level.
  if ((view.completePage || view.failPage) && !resultSeen_) {
    // A result decided: the next load may be of another layout, whoever reloads.
    resultSeen_ = true;
    ++(view.completePage ? counts_.won : counts_.lost);
    if (Chance(kChooseLayout)) ChooseLayout();
  }
  if (view.completePage || view.failPage) {
    const Spot& button = view.completePage ? view.nextLevelButton : view.retryButton;
    // No chance is drawn until the button shows, so the wait of about 50 frames starts from that
    // moment.
    if (!button.shown || !Chance(kOnResultPage)) return false;
    ++counts_.resultTaps;
    TapButton(button);
    return true;
  }
  if (!view.hudShown) return false;
  if (Chance(kPause) && view.pauseButton.shown) {
    ++counts_.pauses;
    TapButton(view.pauseButton);
    return true;
  }
  if (Chance(kFocusLoss)) {
    ++counts_.focusLosses;
    // Calling an empty std::function throws, hence the test; the loss is counted either way.
    if (settings_.onFocusLost) settings_.onFocusLost(world);
    return true;
  }
  return false;
}

// Press and lift fall in successive frames, so the press lasts one frame. A hidden button gets no
// events.
void Monkey::TapButton(const Spot& spot) {
  if (!spot.shown) return;
  const int finger = NewFinger();
  At(0, engine::InputEvent::TouchDown(finger, spot.screen));
  At(1, engine::InputEvent::TouchUp(finger, spot.screen));
}

void Monkey::ChooseLayout() {
  if (layouts_.empty()) return;
  // Load counts of 3, 1 and 1 give layouts 2 and 3 as candidates. The least value is always in the
  // list, so there is at least one candidate and size() - 1 below cannot wrap.
  const std::uint64_t least = *std::min_element(layouts_.begin(), layouts_.end());
  std::vector<std::int32_t> candidates;
  for (std::size_t i = 0; i < layouts_.size(); ++i)
    if (layouts_[i] == least) candidates.push_back(static_cast<std::int32_t>(i + 1));
  std::uniform_int_distribution<std::size_t> pick(0, candidates.size() - 1);
  const std::int32_t layout = candidates[pick(random_)];
  // The rest of the progress as the game left it: only the level is another install's.
  if (game::SaveData::StartAtLevel(layout)) ++ownSaves_;
}

// One draw from 0 to 99 picks the kind, and the limits below are running totals: 20% plain taps,
// 30% aimed, 3% double, 15% drags, 4% holds, 7% pinches, 3% three fingers, 5% cancels, 8% mouse,
// 5% wheel. Each kind schedules its whole course at once.
void Monkey::Gesture(const ShopView& view) {
  std::uniform_int_distribution<int> kind(0, 99);
  const int pick = kind(random_);
  // Every call draws a new target, and with nothing in view it falls back to any point on the
  // screen.
  const auto aimed = [this, &view] {
    const std::optional<Spot> seen = SomethingSeen(view);
    return seen ? Near(*seen, 12.0F) : Anywhere();
  };
  if (pick < 20) { // a tap anywhere
    ++counts_.taps;
    const int finger = NewFinger();
    const glm::vec2 at = Anywhere();
    At(0, engine::InputEvent::TouchDown(finger, at));
    At(1, engine::InputEvent::TouchUp(finger, at));
  } else if (pick < 50) { // a tap on something on screen, as a player aims
    ++counts_.aimedTaps;
    const int finger = NewFinger();
    const glm::vec2 at = aimed();
    At(0, engine::InputEvent::TouchDown(finger, at));
    At(1, engine::InputEvent::TouchUp(finger, at));
  } else if (pick < 53) { // a double tap
    counts_.taps += 2;
    const glm::vec2 at = aimed();
    // The presses start at offsets 0 and 3 and lift at 1 and 4, each with its own finger id but at
    // the same place.
    for (std::size_t twice = 0; twice < 2; ++twice) {
      const int finger = NewFinger();
      At(twice * 3, engine::InputEvent::TouchDown(finger, at));
      At(twice * 3 + 1, engine::InputEvent::TouchUp(finger, at));
    }
  } else if (pick < 68) { // a drag, from anywhere or off something seen
    ++counts_.drags;
    const int finger = NewFinger();
    // Picks 53 to 62 start anywhere and 63 to 67 on something seen, so a third of the drags are
    // aimed.
    const glm::vec2 from = pick < 63 ? Anywhere() : aimed();
    const glm::vec2 to = Anywhere();
    const int frames = Frames(1, 60);
    At(0, engine::InputEvent::TouchDown(finger, from));
    // With 4 frames the moves reach 25, 50, 75 and 100% of the way at offsets 1 to 4, and the
    // finger lifts at offset 5, already at its goal.
    for (int i = 1; i <= frames; ++i)
      At(static_cast<std::size_t>(i),
         engine::InputEvent::TouchMove(finger,
                                       from + (to - from) * (static_cast<float>(i) / static_cast<float>(frames))));
    At(static_cast<std::size_t>(frames + 1), engine::InputEvent::TouchUp(finger, to));
  } else if (pick < 72) { // a long press
    ++counts_.holds;
    const int finger = NewFinger();
    const glm::vec2 at = aimed();
    const int frames = Frames(2, 120);
    At(0, engine::InputEvent::TouchDown(finger, at));
    At(static_cast<std::size_t>(frames), engine::InputEvent::TouchUp(finger, at));
  } else if (pick < 79) { // a pinch
    ++counts_.pinches;
    const glm::vec2 centre = Anywhere();
    std::uniform_real_distribution<float> distance(0.0F, 900.0F);
    std::uniform_real_distribution<float> angle(0.0F, 2.0F * std::numbers::pi_v<float>);
    const float from = distance(random_);
    const float to = distance(random_);
    const glm::vec2 along(std::cos(angle(random_)), std::sin(angle(random_)));
    const int frames = Frames(1, 45);
    const int first = NewFinger();
    const int second = NewFinger();
    // The two points mirror each other about the centre, so the middle of the pinch stays put
    // while the fingers close or spread. They are not clamped and may lie off the screen.
    const auto place = [&](float apart) {
      return std::pair{centre - along * apart * 0.5F, centre + along * apart * 0.5F};
    };
    auto [a, b] = place(from);
    At(0, engine::InputEvent::TouchDown(first, a));
    // The second finger lands at offset 3 at the latest and the moves begin at 4, so neither
    // finger moves before it is down. The lifts start at frames + 4, after the last move.
    At(static_cast<std::size_t>(Frames(0, 3)), engine::InputEvent::TouchDown(second, b));
    for (int i = 1; i <= frames; ++i) {
      std::tie(a, b) = place(from + (to - from) * (static_cast<float>(i) / static_cast<float>(frames)));
      At(static_cast<std::size_t>(i + 3), engine::InputEvent::TouchMove(first, a));
      At(static_cast<std::size_t>(i + 3), engine::InputEvent::TouchMove(second, b));
    }
    // The fingers lift in either order, one sometimes a few frames after the other.
    At(static_cast<std::size_t>(frames + 4 + Frames(0, 5)), engine::InputEvent::TouchUp(first, a));
    At(static_cast<std::size_t>(frames + 4 + Frames(0, 5)), engine::InputEvent::TouchUp(second, b));
  } else if (pick < 82) { // three fingers, landing and lifting apart, some cancelled
    ++counts_.threeFingers;
    for (int f = 0; f < 3; ++f) {
      const int finger = NewFinger();
      glm::vec2 at = Anywhere();
      const auto down = static_cast<std::size_t>(Frames(0, 4));
      const int frames = Frames(1, 40);
      At(down, engine::InputEvent::TouchDown(finger, at));
      std::uniform_real_distribution<float> step(-25.0F, 25.0F);
      for (int i = 1; i <= frames; ++i) {
        // A random walk of up to 25 pixels a frame on each axis, not clamped, so a finger may
        // wander off the screen.
        at += glm::vec2(step(random_), step(random_));
        At(down + static_cast<std::size_t>(i), engine::InputEvent::TouchMove(finger, at));
      }
      const auto up = down + static_cast<std::size_t>(frames + 1);
      At(up, Chance(0.25) ? engine::InputEvent::TouchCancel(finger, at) : engine::InputEvent::TouchUp(finger, at));
    }
  } else if (pick < 87) { // a touch the system takes away: a call, a system gesture
    ++counts_.cancels;
    const int finger = NewFinger();
    const glm::vec2 at = aimed();
    const int frames = Frames(0, 30);
    At(0, engine::InputEvent::TouchDown(finger, at));
    if (frames > 0) At(static_cast<std::size_t>(frames), engine::InputEvent::TouchMove(finger, Near({true, at}, 30)));
    At(static_cast<std::size_t>(frames + 1), engine::InputEvent::TouchCancel(finger, at));
  } else if (pick < 95) { // the mouse: a click or a drag with the left button
    ++counts_.mouse;
    const glm::vec2 from = Chance(0.5) ? aimed() : Anywhere();
    // Half of the time the end is the start, which makes a click; its moves then all repeat the
    // same point.
    const glm::vec2 to = Chance(0.5) ? from : Anywhere();
    const int frames = Frames(1, 30);
    At(0, engine::InputEvent::PointerMove(from));
    At(1, engine::InputEvent::PointerDown(from));
    for (int i = 1; i <= frames; ++i)
      At(static_cast<std::size_t>(i + 1),
         engine::InputEvent::PointerMove(from + (to - from) * (static_cast<float>(i) / static_cast<float>(frames))));
    At(static_cast<std::size_t>(frames + 2), engine::InputEvent::PointerUp(to));
  } else { // the wheel
    ++counts_.wheels;
    std::uniform_real_distribution<float> notches(-5.0F, 5.0F);
    const int frames = Frames(1, 20);
    for (int i = 0; i < frames; ++i) At(static_cast<std::size_t>(i), engine::InputEvent::Wheel(notches(random_)));
  }
}

// Events for one frame keep the order they were added in. Writing at offset 4 into a list of 2
// makes it 5 long, and the empty entries between still count as pending, so Idle stays false
// across the gaps in a gesture.
void Monkey::At(std::size_t offset, const engine::InputEvent& event) {
  if (pending_.size() <= offset) pending_.resize(offset + 1);
  pending_[offset].push_back(event);
}

float Monkey::FrameSeconds() {
  std::uniform_real_distribution<double> draw(0.0, 1.0);
  const double pick = draw(random_);
  const float longest = settings_.longestFrame;
  // The usual step is capped too, so no frame lasts longer than longestFrame even when step is set
  // above it.
  if (pick < 0.80) return std::min(settings_.step, longest);
  if (pick < 0.85) return 0.0F;
  // The longest frame has a share of its own, since the even draw below would hardly ever land on
  // it exactly. That draw takes the remaining 12%.
  if (pick < 0.88) return longest;
  std::uniform_real_distribution<float> any(0.0F, longest);
  return any(random_);
}

glm::vec2 Monkey::Anywhere() {
  const glm::vec2 size = engine::screen::Size();
  std::uniform_real_distribution<float> x(0.0F, size.x);
  std::uniform_real_distribution<float> y(0.0F, size.y);
  glm::vec2 at(x(random_), y(random_));
  // The very edges, now and then: a finger at the rim of the glass.
  if (Chance(0.05)) at.x = Chance(0.5) ? 0.0F : size.x;
  // The axes are drawn separately, so about one point in 400 has both forced to an edge and lands
  // in a corner.
  if (Chance(0.05)) at.y = Chance(0.5) ? 0.0F : size.y;
  return at;
}

glm::vec2 Monkey::Near(const Spot& spot, float pixels) {
  std::uniform_real_distribution<float> off(-pixels, pixels);
  const glm::vec2 size = engine::screen::Size();
  // The offset is drawn per axis, giving a square around the spot, and the clamp keeps a target
  // near the edge on the screen.
  return glm::clamp(spot.screen + glm::vec2(off(random_), off(random_)), glm::vec2(0.0F), size);
}

std::optional<Spot> Monkey::SomethingSeen(const ShopView& view) {
  std::vector<Spot> seen;
  const auto add = [&seen](const Spot& spot) {
    if (spot.shown) seen.push_back(spot);
  };
  for (const Spot& shoe : view.shelf) add(shoe);
  for (const Spot& box : view.openBoxes) add(box);
  for (const Spot& box : view.packed) add(box);
  add(view.storage);
  // The shop floor only: its buttons have intents of their own, at a person's
  // pace, and taps anywhere find them now and then.
  for (const CustomerView& customer : view.customers) add(customer.body);
  // An empty list has to leave here, or size() - 1 below would wrap to a huge index. Otherwise
  // each spot is equally likely, so a full shelf draws more taps than the single storage place.
  if (seen.empty()) return std::nullopt;
  std::uniform_int_distribution<std::size_t> pick(0, seen.size() - 1);
  return seen[pick(random_)];
}

int Monkey::NewFinger() {
  const int finger = nextFinger_;
  // Ids run from 1 to 1,000,000: after the last, 1,000,000 % 1,000,000 + 1 gives 1 again, and 0 is
  // never handed out.
  nextFinger_ = nextFinger_ % kFingerIds + 1;
  return finger;
}

bool Monkey::Chance(double probability) {
  std::uniform_real_distribution<double> draw(0.0, 1.0);
  // The draw is below 1, so a probability of 0 never passes and 1 always does. Each call uses up a
  // draw whatever the outcome.
  return draw(random_) < probability;
}

int Monkey::Frames(int least, int most) {
  // Both ends are included.
  std::uniform_int_distribution<int> frames(least, most);
  return frames(random_);
}

} // namespace bot
