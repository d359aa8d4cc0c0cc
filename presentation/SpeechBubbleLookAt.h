#pragma once
// SpeechBubbleLookAt: the billboard of a speech bubble (LookAtCamera's facing,
// after every per-frame step), plus a pop-in each time the bubble is shown: its x
// and y scale drop to 0.1 and grow back along ease-out-back over 0.25 s of real
// time, so a paused game (time scale 0) still sees the bubble open, at full speed.
//
// The pop-in grows back to the scale the bubble has when it is shown. A bubble
// hidden mid-pop settles at once at that scale (the tweens' rule for an object
// switched off), so showing it again pops in afresh and it never shrinks. z is
// left alone. No settings.

#include "engine/core/Component.h"

namespace game {

class SpeechBubbleLookAt : public engine::Component {
public:
  static void Describe(engine::TypeBuilder<SpeechBubbleLookAt>& type);

  static constexpr float kPopFrom = 0.1F;     // x and y scale at the start of the pop-in
  static constexpr float kPopSeconds = 0.25F; // real seconds

  void OnActivate() override;
  void OnAfterFrame() override;

private:
  bool saidNoTarget_ = false;
};

} // namespace game
