#pragma once
// DestroyInTime: removes its object DestroyTime game seconds after the object
// becomes active, for one-shot effects that clean up after themselves.
//
// Each activation asks again, and an earlier request is not withdrawn: an effect
// hidden and shown again goes at whichever removal comes due first. The removal
// counts game time, so a paused game keeps its effects until play goes on.
// A negative DestroyTime is logged with the object's name and taken as 0 (removed
// at the end of the next frame).

#include <cstdint>

#include "engine/core/Component.h"

namespace game {

class DestroyInTime : public engine::Component {
public:
  static void Describe(engine::TypeBuilder<DestroyInTime>& type);

  std::int32_t DestroyTime = 2; // game seconds [Limit: >= 0]

  void OnActivate() override;
};

} // namespace game
