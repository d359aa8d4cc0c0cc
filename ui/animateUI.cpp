/*
 * Plays one tween, or one endless loop, on an element each time it is activated. OnCreate first
 * replaces scene values that a tween could not use, so the later steps take them as they are.
 * OnActivate either starts a loop and stops there, or hides the element and schedules AnimateMe by
 * name. AnimateMe then restores the scale and starts at most one entrance tween towards the
 * element's resting state.
 */
#include "ui/animateUI.h"

#include <cmath>
#include <string_view>

#include <fmt/format.h>

#include "engine/core/SceneObject.h"
#include "engine/log/Log.h"
#include "engine/tween/Tweener.h"

namespace game {

ENGINE_REGISTER_COMPONENT(animateUI);

namespace {

// A scene value no tween can work with is told and replaced, so the element still
// shows instead of vanishing into a NaN or a tween that never runs.
void Keep(float& value, bool valid, float safe, std::string_view field, const engine::SceneObject& object) {
  if (valid) return;
  // Logged before the assignment below, so the message still shows the rejected value.
  engine::log::Error(fmt::format("ui: animateUI on '{}' has a {} of {}; it is {}", object.Name(), field, value, safe));
  value = safe;
}

} // namespace

void animateUI::Describe(engine::TypeBuilder<animateUI>& type) {
  type.Name("animateUI");
  type.Field<&animateUI::PositionX>("PositionX");
  type.Field<&animateUI::PositionY>("PositionY");
  type.Field<&animateUI::ScaleThis>("ScaleThis");
  type.Field<&animateUI::delay>("delay");
  type.Field<&animateUI::time>("time");
  type.Field<&animateUI::MoveFromX>("MoveFromX");
  type.Field<&animateUI::MoveFromY>("MoveFromY");
  type.Field<&animateUI::MovementX>("MovementX");
  type.Field<&animateUI::loop>("loop");
  type.Field<&animateUI::LoopMovenentX>("LoopMovenentX");
  type.Field<&animateUI::scaleLength>("scaleLength");
  // OnActivate cancels and schedules this method by the same string, so a rename has to change all
  // three places.
  type.Method<&animateUI::AnimateMe>("AnimateMe");
  type.Method<&animateUI::PlaySound>("PlaySound");
}

void animateUI::OnCreate() {
  const engine::SceneObject& object = Object();
  Keep(delay, delay >= 0.0F && std::isfinite(delay), 0.0F, "delay", object);
  // A one-shot tween of 0 seconds ends on its first step: 0 means at once. A
  // ping-pong whose legs last 0 never leaves its far end, so a loop needs more.
  Keep(time, time >= 0.0F && std::isfinite(time), 0.25F, "time", object);
  // Runs after the check above, so a NaN or negative time is already 0.25 here and only a true 0
  // is caught. Without a loop flag, 0 stays.
  if ((loop || LoopMovenentX) && time == 0.0F) {
    engine::log::Error(fmt::format("ui: animateUI on '{}' has a time of 0 for a loop, whose legs would never leave "
                                   "their far end; it is 0.25",
                                   object.Name()));
    time = 0.25F;
  }
  // Positions and distances may be negative, so these are only tested for being finite.
  Keep(MoveFromX, std::isfinite(MoveFromX), 0.0F, "MoveFromX", object);
  Keep(MoveFromY, std::isfinite(MoveFromY), 0.0F, "MoveFromY", object);
  Keep(MovementX, std::isfinite(MovementX), 0.0F, "MovementX", object);
  Keep(scaleLength, std::isfinite(scaleLength), 1.05F, "scaleLength", object);
}

void animateUI::OnActivate() {
  engine::SceneObject& element = Object();
  actualscale_ = element.LocalScale().x;
  // An entrance still waiting from an earlier activation would show the element
  // too early; this activation starts afresh.
  CancelCalls("AnimateMe");

  if (loop) {
    // The axes leave z out, so the 0 in the values does not flatten the element.
    Tweens().Start({.kind = engine::TweenKind::ScaleTo,
                    .target = element,
                    .values = {scaleLength, scaleLength, 0.0F},
                    .axes = engine::Axes::XY,
                    .duration = time,
                    .ease = engine::Ease::Linear,
                    .loop = engine::Loop::PingPong});
    return;
  }
  if (LoopMovenentX) {
    // The far end is worked out from the position at activation: at x 2 with a MovementX of -3,
    // the slide runs between 2 and -1.
    Tweens().Start({.kind = engine::TweenKind::MoveTo,
                    .target = element,
                    .values = {element.Position().x + MovementX, 0.0F, 0.0F},
                    .axes = engine::Axes::X,
                    .duration = time,
                    .ease = engine::Ease::Linear,
                    .loop = engine::Loop::PingPong});
    return;
  }
  CallLater("AnimateMe", delay);
  // Hides the element by scale while it stays active. AnimateMe has to undo this, as nothing else
  // here does.
  element.SetLocalScale({0.0F, 0.0F, 0.0F});
}

void animateUI::AnimateMe() {
  engine::SceneObject& element = Object();
  // Has to come before the tweens: a slide leaves scale alone, so the element would stay
  // invisible, and the growing entrance takes its end scale from here.
  element.SetLocalScale({1.0F, 1.0F, 1.0F});
  if (PositionX) {
    // A from-tween ends where the element stands now: with MoveFromX -10 and the element at x 4,
    // it slides from -10 to 4.
    Tweens().Start({.kind = engine::TweenKind::MoveFrom,
                    .target = element,
                    .values = {MoveFromX, 0.0F, 0.0F},
                    .axes = engine::Axes::X,
                    .duration = time,
                    .ease = engine::Ease::Linear});
  } else if (PositionY) {
    Tweens().Start({.kind = engine::TweenKind::MoveFrom,
                    .target = element,
                    .values = {0.0F, MoveFromY, 0.0F},
                    .axes = engine::Axes::Y,
                    .duration = time,
                    .ease = engine::Ease::Linear});
  } else if (ScaleThis) {
    // x and y grow from 0.5 to the 1 set above, passing it slightly before settling because of the
    // ease; z stays at 1.
    Tweens().Start({.kind = engine::TweenKind::ScaleFrom,
                    .target = element,
                    .values = {0.5F, 0.5F, 0.0F},
                    .axes = engine::Axes::XY,
                    .duration = time,
                    .ease = engine::Ease::EaseOutBack,
                    .realTime = true});
  }
}

} // namespace game
