#pragma once
// LookAtCamera: a billboard. After every per-frame step of the frame it turns its
// object's +z toward the object that carries GameManager::Instance (the camera's
// object), world up kept up, so labels and bars read from the camera wherever a
// walk, tween or parent has put them this frame.
//
// Without a game manager (a scene that has none, or before it registers) the
// object keeps the turn it has; that is said once per billboard. No settings.

#include "engine/core/Component.h"

namespace engine {
class SceneObject;
}

namespace game {

class LookAtCamera : public engine::Component {
public:
  static void Describe(engine::TypeBuilder<LookAtCamera>& type);

  void OnAfterFrame() override;

  // Turns `object` toward the game manager's object; false when there is none.
  static bool FaceGameManager(engine::SceneObject& object);

private:
  bool saidNoTarget_ = false;
};

} // namespace game
