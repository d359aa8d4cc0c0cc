#pragma once
// animateUI: animates a page element each time it becomes active. Either an idle
// loop that runs for as long as the element shows (`loop`: a breathing scale;
// `LoopMovenentX`: a side-to-side slide along world x), or an entrance: the
// element is hidden at scale zero for `delay` game seconds, then AnimateMe shows it
// at (1, 1, 1) and slides it in from `MoveFromX` or `MoveFromY`, or grows it from
// half size, or just shows it. The flags are tried in that order and one animation
// at most runs per activation: `loop` beats everything, `delay` included.
//
// The delay and every tween count game time and stand still while the game is
// paused, except the growing entrance, which runs on real time so that a page
// shown over a paused game still finishes growing. An entrance always ends at
// (1, 1, 1), whatever scale the element had; the loops work from the element's
// own scale and position at activation.

#include "engine/core/Component.h"

namespace game {

class animateUI : public engine::Component {
public:
  static void Describe(engine::TypeBuilder<animateUI>& type);

  bool PositionX = false;     // entrance: slide in along world x from MoveFromX
  bool PositionY = false;     // entrance: slide in along world y from MoveFromY
  bool ScaleThis = false;     // entrance: grow from half size, on real time
  float delay = 0.0F;         // game seconds hidden before the entrance [Limit: >= 0]
  float time = 0.25F;         // seconds of every tween; of one leg for the loops [Limit: >= 0, > 0 for a loop]
  float MoveFromX = 0.0F;     // world x the x slide starts from
  float MoveFromY = 0.0F;     // world y the y slide starts from
  float MovementX = 0.0F;     // signed world distance of the side-to-side slide
  bool loop = false;          // idle: endless breathing scale
  bool LoopMovenentX = false; // idle: endless side-to-side slide
  float scaleLength = 1.05F;  // x and y scale at the far end of the breathing

  void OnCreate() override;
  void OnActivate() override;

  void AnimateMe();
  void PlaySound() {} // a hook for the scene to bind; does nothing

  // The element's local x scale when it last became active; kept for the scene,
  // no step reads it.
  float ActualScale() const { return actualscale_; }

private:
  float actualscale_ = 1.0F;
};

} // namespace game
