#pragma once
// Animation: one clip that plays on its object from the start each time the
// component becomes active; switching it off and on again restarts it (the
// packing at the table does exactly that), and so does hiding and showing its
// object. Game time: a time scale of 0 holds it. A clip that does not loop holds
// its last pose; one that loops starts over each Length seconds.
//
// ClipTime counts game time over the frames after the one it started in,
// whenever in that frame it was switched on, so it does not hang on the order of
// the steps. A Length that is not above 0 (or not a number) is logged at creation
// with the object's name, and the clip plays for 1 s.

#include <cstdint>
#include <string>

#include "engine/core/Component.h"

namespace engine {

class Animation : public Component {
public:
  static void Describe(TypeBuilder<Animation>& type);

  std::string Clip;    // the clip's name, for the drawing
  float Length = 1.0F; // seconds [Limit: > 0]
  bool Loop = false;

  float ClipTime() const { return time_; } // seconds into the clip, 0 .. Length
  bool Playing() const { return IsActive() && (Loop || time_ < UsedLength()); }
  int TimesStarted() const { return timesStarted_; }

  void OnCreate() override;
  void OnActivate() override;
  void OnFrame() override;

private:
  float UsedLength() const;

  float time_ = 0.0F;
  int timesStarted_ = 0;
  std::uint64_t startedFrame_ = 0; // the clock's frame of the latest start
};

} // namespace engine
