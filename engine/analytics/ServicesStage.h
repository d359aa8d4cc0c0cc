#pragma once
// ServicesStage: gives the analytics services their turn once a frame, so a pending
// start completes on the game thread at a known point of the frame. The app adds one,
// which must outlive its place in the world:
//
//   engine::analytics::ServicesStage services;
//   world.AddStage(engine::StageSlot::Input, services);

#include "engine/core/FrameStage.h"

namespace engine::analytics {

class ServicesStage final : public engine::FrameStage {
public:
  void Step(engine::World& world) override;
};

} // namespace engine::analytics
