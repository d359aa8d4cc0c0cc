/*
 * Turns raw device events into one steady picture of touches, pointer and wheel per frame. Queue
 * filters events and stores them in order; Apply clears the last frame's one-frame facts, then
 * feeds the queue through ApplyOne until a handler returns false, which leaves that event and
 * those behind it for the next frame. Touch handlers also work the pointer: the touch marked
 * drivesPointer presses, moves and releases it through the same state the mouse uses. Readers
 * therefore see a state that changes only inside Apply.
 */
#include "engine/input/InputState.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include <fmt/format.h>
#include <glm/geometric.hpp>

#include "engine/input/InputRecord.h"
#include "engine/log/Log.h"

namespace engine {
namespace {

bool Finite(glm::vec2 at) { return std::isfinite(at.x) && std::isfinite(at.y); }

// Text for log lines only; a value outside the enum falls through the switch to the last return.
const char* NameOf(InputEventKind kind) {
  switch (kind) {
  case InputEventKind::TouchDown:
    return "touch down";
  case InputEventKind::TouchMove:
    return "touch move";
  case InputEventKind::TouchUp:
    return "touch up";
  case InputEventKind::TouchCancel:
    return "touch cancel";
  case InputEventKind::PointerDown:
    return "pointer down";
  case InputEventKind::PointerMove:
    return "pointer move";
  case InputEventKind::PointerUp:
    return "pointer up";
  case InputEventKind::Wheel:
    return "wheel";
  }
  return "unknown event";
}

} // namespace

void InputState::Queue(const InputEvent& event) {
  // A wheel event is judged by its wheel value, any other kind by its position. This test must
  // precede the far-off one, since a NaN compares false with every limit and would slip through
  // there.
  const bool finite = event.kind == InputEventKind::Wheel ? std::isfinite(event.wheel) : Finite(event.position);
  if (!finite) {
    if (!reportedNotANumber_)
      log::Error(fmt::format("input: {} (finger {}) has a value that is not a number; dropped, as is any later one",
                             NameOf(event.kind), event.fingerId));
    reportedNotANumber_ = true;
    return;
  }
  // Each axis is tested alone and the limit itself passes: x = 1e6 is kept, x = -1000001 is
  // dropped.
  if (event.kind != InputEventKind::Wheel &&
      (std::abs(event.position.x) > kFarOffPixels || std::abs(event.position.y) > kFarOffPixels)) {
    // A camera that pans or pinches by such a point leaves every number behind.
    if (!reportedFarOff_)
      log::Error(fmt::format("input: {} (finger {}) at ({}, {}) lies far off any screen; dropped, as is any later "
                             "one",
                             NameOf(event.kind), event.fingerId, event.position.x, event.position.y));
    reportedFarOff_ = true;
    return;
  }
  // Events held over from earlier frames count too: with 4095 waiting one more fits, with 4096
  // none does.
  if (queue_.size() >= kMaxQueued) {
    // Once per flood: a back end that never lets a frame run would otherwise fill the log too.
    if (!reportedFullQueue_)
      log::Error(fmt::format("input: more than {} events wait for a frame; {} and later ones dropped", kMaxQueued,
                             NameOf(event.kind)));
    reportedFullQueue_ = true;
    return;
  }
  queue_.push_back(event);
  if (record_ != nullptr) record_->Event(event);
}

void InputState::Apply(double realSeconds) {
  // Touches that showed their lift last frame go first; once the loop below sets Stationary, a
  // lifted finger would look down again. The erase keeps the order of the rest.
  std::erase_if(touches_, [](const Tracked& tracked) { return !IsDown(tracked.touch); });
  for (Tracked& tracked : touches_) {
    tracked.touch.phase = TouchPhase::Stationary;
    tracked.touch.deltaPosition = glm::vec2{0.0F};
  }
  // Only one-frame facts are cleared. pointerHeld_ and pointerPosition_ carry over, since a held
  // button sends no event each frame.
  pointerWentDown_ = false;
  pointerWentUp_ = false;
  pointerCancelled_ = false;
  wheel_ = 0.0F;

  // Down, move and up queued together apply as down and move now, up next frame. The first event
  // in the queue can't be refused, because whatever would make it wait was just cleared, so each
  // call with a non-empty queue makes progress.
  std::size_t used = 0;
  while (used < queue_.size() && ApplyOne(queue_[used], realSeconds)) ++used;
  queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(used));
  // Room may have been made, so the next flood gets its own log line.
  reportedFullQueue_ = false;
}

// The reference holds until the next Apply, which may erase or add touches. The assert is gone in
// NDEBUG builds, so callers must keep the range themselves.
const Touch& InputState::GetTouch(int index) const {
  assert(index >= 0 && index < TouchCount() && "InputState::GetTouch: ask only for indices below TouchCount()");
  return touches_[static_cast<std::size_t>(index)].touch;
}

bool InputState::ApplyOne(const InputEvent& event, double now) {
  switch (event.kind) {
  case InputEventKind::TouchDown:
    return TouchDown(event, now);
  case InputEventKind::TouchMove:
    TouchMove(event);
    return true;
  case InputEventKind::TouchUp:
  case InputEventKind::TouchCancel:
    return TouchLift(event, now);
  case InputEventKind::PointerDown:
    return PointerDown(event.position);
  case InputEventKind::PointerMove:
    pointerPosition_ = event.position;
    return true;
  case InputEventKind::PointerUp:
    return PointerUp(event.position);
  // Turns within a frame add up: 1, 1 and -0.5 give 1.5.
  case InputEventKind::Wheel:
    wheel_ += event.wheel;
    return true;
  }
  // Returning true drops the event; false would leave it blocking the queue for good.
  log::Error(fmt::format("input: event of unknown kind {} dropped", static_cast<int>(event.kind)));
  return true;
}

bool InputState::TouchDown(const InputEvent& event, double now) {
  if (Tracked* same = Find(event.fingerId)) {
    // Lifted this frame: its Ended frame must show before the finger comes back.
    if (!IsDown(same->touch)) return false;
    log::Error(fmt::format("input: finger {} went down at ({}, {}) while already down; dropped", event.fingerId,
                           event.position.x, event.position.y));
    return true;
  }
  if (touches_.size() >= kMaxTouches) {
    log::Error(
        fmt::format("input: finger {} is more than the {} touches followed; dropped", event.fingerId, kMaxTouches));
    return true;
  }
  // Taken before the new touch is added, which would otherwise count itself.
  const bool first = !AnyTouchDown();
  // The pointer must show its release before this finger presses it again.
  if (first && PointerEnded()) return false;

  Tracked tracked;
  tracked.touch.fingerId = event.fingerId;
  tracked.touch.phase = TouchPhase::Began;
  tracked.touch.position = event.position;
  tracked.downAt = event.position;
  tracked.touch.tapCount = 1;
  // With a tap lifted at 1.0 s, a press at 1.25 s and 30 pixels away counts 2; at 1.5 s, or 50
  // pixels away, it counts 1. Distance runs between the two down points, not from the lift.
  if (lastTap_ && now - lastTap_->liftedAt <= kTapSeconds &&
      glm::distance(event.position, lastTap_->downAt) <= kTapPixels)
    tracked.touch.tapCount = lastTap_->count + 1;
  // If the mouse already holds the button, this finger doesn't drive the pointer, so lifting it
  // can't end the mouse's press.
  tracked.drivesPointer = first && !pointerHeld_;
  // The result can be ignored: PointerDown refuses only after an ended press, and that case
  // returned above.
  if (tracked.drivesPointer) PointerDown(event.position);
  touches_.push_back(tracked);
  return true;
}

void InputState::TouchMove(const InputEvent& event) {
  Tracked* tracked = Find(event.fingerId);
  // Find also returns a finger in its Ended or Canceled frame, hence the second test.
  if (tracked == nullptr || !IsDown(tracked->touch)) {
    log::Error(fmt::format("input: finger {} moved to ({}, {}) but is not down; dropped", event.fingerId,
                           event.position.x, event.position.y));
    return;
  }
  Touch& touch = tracked->touch;
  if (event.position == touch.position) return;
  // Several moves in a frame add up: x from 10 to 14 to 20 gives 10, not 6.
  touch.deltaPosition += event.position - touch.position;
  touch.position = event.position;
  // Began must stay visible for its frame, so a move in that frame doesn't overwrite it.
  if (touch.phase != TouchPhase::Began) touch.phase = TouchPhase::Moved;
  if (tracked->drivesPointer) pointerPosition_ = event.position;
}

bool InputState::TouchLift(const InputEvent& event, double now) {
  const bool cancel = event.kind == InputEventKind::TouchCancel;
  Tracked* tracked = Find(event.fingerId);
  if (tracked == nullptr || !IsDown(tracked->touch)) {
    log::Error(fmt::format("input: finger {} {} at ({}, {}) but is not down; dropped", event.fingerId,
                           cancel ? "was cancelled" : "lifted", event.position.x, event.position.y));
    return true;
  }
  Touch& touch = tracked->touch;
  if (touch.phase == TouchPhase::Began) return false;
  // A touch can outlast its press: the mouse's release ends it, then a mouse press starts another.
  // If the finger lifts in the frame of that new press, the lift waits so the press shows first.
  if (tracked->drivesPointer && pointerWentDown_) return false;

  // The lift's own position counts as movement, so the final delta reaches the lift point.
  touch.deltaPosition += event.position - touch.position;
  touch.position = event.position;
  touch.phase = cancel ? TouchPhase::Canceled : TouchPhase::Ended;
  // Only the down and lift points matter, not the way between or the time held. The count is
  // stored so the next quick press can add one to it.
  if (!cancel && glm::distance(event.position, tracked->downAt) <= kTapPixels)
    lastTap_ = LastTap{tracked->downAt, now, touch.tapCount};
  else
    lastTap_.reset();
  if (tracked->drivesPointer) {
    if (cancel)
      PointerCancel(event.position);
    else
      PointerUp(event.position);
  }
  return true;
}

bool InputState::PointerDown(glm::vec2 at) {
  // Checked before anything is written, so a waiting press leaves the position alone until it
  // applies.
  if (PointerEnded()) return false;
  pointerPosition_ = at;
  if (pointerHeld_) return true; // a second device pressing the same button changes nothing
  pointerHeld_ = true;
  pointerWentDown_ = true;
  return true;
}

bool InputState::PointerUp(glm::vec2 at) {
  // Press and release in one frame would hide the held state; the release waits one frame.
  if (pointerWentDown_) return false;
  pointerPosition_ = at;
  if (!pointerHeld_) return true; // pressed outside the window, released inside: nothing to end
  pointerHeld_ = false;
  pointerWentUp_ = true;
  return true;
}

// Called only where PointerUp could be, so the same frame rules hold: the lift
// that drives it has already waited for the press to show.
bool InputState::PointerCancel(glm::vec2 at) {
  pointerPosition_ = at;
  if (!pointerHeld_) return true;
  pointerHeld_ = false;
  pointerCancelled_ = true;
  return true;
}

InputState::Tracked* InputState::Find(int fingerId) {
  for (Tracked& tracked : touches_)
    if (tracked.touch.fingerId == fingerId) return &tracked;
  return nullptr;
}

// A touch in its Ended or Canceled frame doesn't count, so a new finger can be first while the old
// one is still listed.
bool InputState::AnyTouchDown() const {
  return std::any_of(touches_.begin(), touches_.end(), [](const Tracked& tracked) { return IsDown(tracked.touch); });
}

} // namespace engine
