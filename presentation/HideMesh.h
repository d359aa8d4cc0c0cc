#pragma once
// HideMesh: switches off the MeshRenderer of its object when the object is
// created, for objects that must be there (a collider to tap, a parent to carry
// children, a spot to walk to) but not be seen. The object stays active; its
// colliders, children and other components are left as they are.
//
// An object without a MeshRenderer is said once, with its name, and left alone.
// Showing the mesh again later is the renderer's own switch. No settings.

#include "engine/core/Component.h"

namespace game {

class HideMesh : public engine::Component {
public:
  static void Describe(engine::TypeBuilder<HideMesh>& type);

  void OnCreate() override;
};

} // namespace game
