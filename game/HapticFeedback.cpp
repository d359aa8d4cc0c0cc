/*
 * Forwards each haptic request to the device unless the player's switch is off; RequestHaptic adds
 * a check that the scene has a haptics component.
 */
#include "game/HapticFeedback.h"

#include "game/GameManager.h"

namespace game {

ENGINE_REGISTER_COMPONENT(HapticFeedback);

void HapticFeedback::Describe(engine::TypeBuilder<HapticFeedback>& type) {
  type.Name("HapticFeedback");
  type.Method<&HapticFeedback::Selection>("Selection");
  type.Method<&HapticFeedback::Success>("Success");
  type.Method<&HapticFeedback::Warning>("Warning");
  type.Method<&HapticFeedback::Failure>("Failure");
  type.Method<&HapticFeedback::LightImpact>("LightImpact");
  type.Method<&HapticFeedback::MediumImpact>("MediumImpact");
  type.Method<&HapticFeedback::HeavyImpact>("HeavyImpact");
}

void HapticFeedback::Dispatch(engine::HapticKind kind) {
  // Only a present manager with Haptics at 0 blocks the request; without a manager it goes
  // through.
  if (GameManager* manager = GameManager::Instance.Get(); manager != nullptr && manager->Haptics == 0) return;
  // The one way to the device, so a kind outside the table is refused here as
  // everywhere else.
  engine::haptics::Play(kind);
}

void RequestHaptic(engine::HapticKind kind) {
  const GameManager* manager = GameManager::Instance.Get();
  // The handle is only tested, since Dispatch is static and needs no object.
  if (manager != nullptr && manager->VibrationManager) HapticFeedback::Dispatch(kind);
}

} // namespace game
