/*
 * Looks up the mesh renderer once, at creation, and disables that component alone.
 */
#include "presentation/HideMesh.h"

#include <fmt/format.h>

#include "engine/core/SceneObject.h"
#include "engine/log/Log.h"
#include "engine/render/MeshRenderer.h"

namespace game {

ENGINE_REGISTER_COMPONENT(HideMesh);

void HideMesh::Describe(engine::TypeBuilder<HideMesh>& type) { type.Name("HideMesh"); }

void HideMesh::OnCreate() {
  engine::MeshRenderer* renderer = Object().GetComponent<engine::MeshRenderer>();
  // The return is needed because the call below goes through this pointer.
  if (renderer == nullptr) {
    engine::log::Error(fmt::format("HideMesh: '{}' has no mesh renderer to hide", Object().Name()));
    return;
  }
  renderer->SetEnabled(false);
}

} // namespace game
