/*
 * Pops an element in from zero scale on activation. OnCreate makes the two scene values usable,
 * and OnActivate hands them unchecked to a single tween.
 */
#include "ui/ScaleMeNow.h"

#include <cmath>

#include <fmt/format.h>

#include "engine/core/SceneObject.h"
#include "engine/log/Log.h"
#include "engine/tween/Tweener.h"

namespace game {

ENGINE_REGISTER_COMPONENT(ScaleMeNow);

void ScaleMeNow::Describe(engine::TypeBuilder<ScaleMeNow>& type) {
  type.Name("ScaleMeNow");
  type.Field<&ScaleMeNow::Time>("Time");
  type.Field<&ScaleMeNow::Delay>("Delay");
  type.Field<&ScaleMeNow::FirstTime>("FirstTime");
}

void ScaleMeNow::OnCreate() {
  // A pop-in of 0 seconds ends on its first step, at the element's own scale: 0 means at once.
  if (!(Time >= 0.0F) || !std::isfinite(Time)) {
    engine::log::Error(fmt::format("ui: ScaleMeNow on '{}' has a Time of {}; it is 0.25", Object().Name(), Time));
    Time = 0.25F;
  }
  // The negated comparison also catches NaN, for which `Delay >= 0` is false; the finite test adds
  // infinity. A Delay of -1 becomes 0.25.
  if (!(Delay >= 0.0F) || !std::isfinite(Delay)) {
    engine::log::Error(fmt::format("ui: ScaleMeNow on '{}' has a Delay of {}; it is 0.25", Object().Name(), Delay));
    Delay = 0.25F;
  }
}

void ScaleMeNow::OnActivate() {
  // The zeros are the start scale; the tween ends at the scale the element has now.
  Tweens().Start({.kind = engine::TweenKind::ScaleFrom,
                  .target = Object(),
                  .values = {0.0F, 0.0F, 0.0F},
                  .duration = Time,
                  .delay = Delay,
                  .ease = engine::Ease::Spring});
}

} // namespace game
