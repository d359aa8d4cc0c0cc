#include "engine/anim/Animation.h"

#include "engine/time/Clock.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(Animation);

void Animation::Describe(TypeBuilder<Animation>& type) {
  type.Name("Animation");
  type.Field<&Animation::Clip>("Clip");
  type.Field<&Animation::Length>("Length");
  type.Field<&Animation::Loop>("Loop");
}

void Animation::OnActivate() {
  time_ = 0.0F;
  ++timesStarted_;
}

void Animation::OnFrame() { time_ += Time().DeltaTime(); }

} // namespace engine
