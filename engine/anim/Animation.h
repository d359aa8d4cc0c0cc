#pragma once
// Animation: one clip that plays on its object from the start each time the
// component becomes active; switching it off and on again restarts it (the
// packing at the table does exactly that). Game time; a clip that does not loop
// holds its last pose.

#include <string>

#include "engine/core/Component.h"

namespace engine {

class Animation : public Component {
public:
  static void Describe(TypeBuilder<Animation>& type);

  std::string Clip;    // the clip's name, for the drawing
  float Length = 1.0F; // seconds [Limit: > 0]
  bool Loop = false;

  float ClipTime() const { return time_; } // seconds into the clip
  bool Playing() const { return IsActive() && (Loop || time_ < Length); }
  int TimesStarted() const { return timesStarted_; }

  void OnActivate() override;
  void OnFrame() override;

private:
  float time_ = 0.0F;
  int timesStarted_ = 0;
};

} // namespace engine
