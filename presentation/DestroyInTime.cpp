/*
 * Checks the delay at each activation, then hands the timed removal to the world.
 */
#include "presentation/DestroyInTime.h"

#include <fmt/format.h>

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"

namespace game {

ENGINE_REGISTER_COMPONENT(DestroyInTime);

void DestroyInTime::Describe(engine::TypeBuilder<DestroyInTime>& type) {
  type.Name("DestroyInTime");
  type.Field<&DestroyInTime::DestroyTime>("DestroyTime");
}

void DestroyInTime::OnActivate() {
  if (DestroyTime < 0) {
    engine::log::Error(
        fmt::format("DestroyInTime: '{}' has a DestroyTime of {} s; using 0", Object().Name(), DestroyTime));
    // The corrected value stays in the field, so a later activation finds 0 and logs nothing.
    DestroyTime = 0;
  }
  GetWorld().RemoveAfter(Object(), static_cast<float>(DestroyTime));
}

} // namespace game
