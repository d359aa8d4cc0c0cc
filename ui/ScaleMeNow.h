#pragma once
// ScaleMeNow: pops a page element in each time it becomes active. The element
// drops to scale zero at once and, `Delay` game seconds later, springs back over
// `Time` seconds to the scale it had at activation. Both count game time.
//
// `Time` is the scene's name for the duration; it hides Component::Time(), so
// code here reads the clock through GetWorld().GetClock().

#include "engine/core/Component.h"

namespace game {

class ScaleMeNow : public engine::Component {
public:
  static void Describe(engine::TypeBuilder<ScaleMeNow>& type);

  float Time = 0.25F;    // seconds of the pop-in; 0 at once [Limit: >= 0]
  float Delay = 0.25F;   // seconds hidden before it [Limit: >= 0]
  bool FirstTime = true; // kept for the scene; nothing reads it

  void OnCreate() override;
  void OnActivate() override;
};

} // namespace game
