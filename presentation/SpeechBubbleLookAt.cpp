/*
 * Starts a pop-in tween at each activation and borrows LookAtCamera's static helper for the
 * facing, with a log flag of its own.
 */
#include "presentation/SpeechBubbleLookAt.h"

#include <fmt/format.h>

#include "engine/core/SceneObject.h"
#include "engine/log/Log.h"
#include "engine/tween/Tweener.h"
#include "presentation/LookAtCamera.h"

namespace game {

ENGINE_REGISTER_COMPONENT(SpeechBubbleLookAt);

void SpeechBubbleLookAt::Describe(engine::TypeBuilder<SpeechBubbleLookAt>& type) { type.Name("SpeechBubbleLookAt"); }

void SpeechBubbleLookAt::OnActivate() {
  // ScaleFrom takes the starting scale, not the final one. The 0 given for z is not applied,
  // because the axes are limited to x and y.
  Tweens().Start({.kind = engine::TweenKind::ScaleFrom,
                  .target = &Object(),
                  .values = {kPopFrom, kPopFrom, 0.0F},
                  .axes = engine::Axes::XY,
                  .duration = kPopSeconds,
                  .ease = engine::Ease::EaseOutBack,
                  .realTime = true});
}

void SpeechBubbleLookAt::OnAfterFrame() {
  if (LookAtCamera::FaceGameManager(Object()) || saidNoTarget_) return;
  saidNoTarget_ = true;
  engine::log::Error(
      fmt::format("billboard: no game manager to face for '{}'; it keeps the turn it has", Object().Name()));
}

} // namespace game
