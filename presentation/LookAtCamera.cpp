/*
 * Turns the object through a static helper that SpeechBubbleLookAt also calls; the helper only
 * returns false on failure and leaves the logging to its caller.
 */
#include "presentation/LookAtCamera.h"

#include <fmt/format.h>
#include <glm/vec3.hpp>

#include "engine/core/SceneObject.h"
#include "engine/log/Log.h"
#include "game/GameManager.h"

namespace game {

ENGINE_REGISTER_COMPONENT(LookAtCamera);

void LookAtCamera::Describe(engine::TypeBuilder<LookAtCamera>& type) { type.Name("LookAtCamera"); }

bool LookAtCamera::FaceGameManager(engine::SceneObject& object) {
  const GameManager* manager = GameManager::Instance.Get();
  if (manager == nullptr) return false;
  object.LookAt(manager->Object().Position(), glm::vec3(0.0F, 1.0F, 0.0F));
  return true;
}

void LookAtCamera::OnAfterFrame() {
  // The turn is tried before the flag is read, so a manager that appears after the error was
  // logged is still faced.
  if (FaceGameManager(Object()) || saidNoTarget_) return;
  saidNoTarget_ = true;
  engine::log::Error(
      fmt::format("billboard: no game manager to face for '{}'; it keeps the turn it has", Object().Name()));
}

} // namespace game
