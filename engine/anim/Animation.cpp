/*
 * Tracks how far a clip has played in game time. OnActivate zeroes the time and notes the clock's
 * frame; OnFrame adds the time of later frames and wraps or clamps it to UsedLength.
 */
#include "engine/anim/Animation.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/core/SceneObject.h"
#include "engine/log/Log.h"
#include "engine/time/Clock.h"

namespace engine {
namespace {

constexpr float kSafeLength = 1.0F; // seconds

bool Usable(float length) { return std::isfinite(length) && length > 0.0F; }

} // namespace

ENGINE_REGISTER_COMPONENT(Animation);

void Animation::Describe(TypeBuilder<Animation>& type) {
  type.Name("Animation");
  type.Field<&Animation::Clip>("Clip");
  type.Field<&Animation::Length>("Length");
  type.Field<&Animation::Loop>("Loop");
}

void Animation::OnCreate() {
  if (!Usable(Length))
    log::Error(fmt::format("anim: animation '{}' of '{}' has Length {}; it must be above 0 s, so it plays for {} s",
                           Clip, Object().Name(), Length, kSafeLength));
}

void Animation::OnActivate() {
  time_ = 0.0F;
  startedFrame_ = Time().Frame();
  ++timesStarted_;
}

void Animation::OnFrame() {
  // This frame's DeltaTime covers time before the clip started.
  if (Time().Frame() == startedFrame_) return;
  const float length = UsedLength();
  time_ += Time().DeltaTime();
  // At length 2, a time of 2.5 becomes 0.5 when looping and 2 otherwise. A length of 0 would make
  // fmod return NaN.
  time_ = Loop ? std::fmod(time_, length) : std::min(time_, length);
}

float Animation::UsedLength() const { return Usable(Length) ? Length : kSafeLength; }

} // namespace engine
