/*
 * Binds the scene settings to the renderer's fields and repairs them at creation, so
 * GatherDrawList can copy size and colour without checking them. Only OnCreate runs the repair, so
 * code that assigns these fields later must keep their ranges itself.
 */
#include "engine/render/MeshRenderer.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/core/SceneObject.h"
#include "engine/log/Log.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(MeshRenderer);

void MeshRenderer::Describe(TypeBuilder<MeshRenderer>& type) {
  type.Name("MeshRenderer");
  type.Choice<&MeshRenderer::Shape, kShapeNames>("Shape");
  type.Field<&MeshRenderer::Color>("Color");
  type.Field<&MeshRenderer::Alpha>("Alpha");
  type.Field<&MeshRenderer::Size>("Size");
  type.Field<&MeshRenderer::enabledSetting_>("Enabled");
}

namespace {

// A colour part the drawing can use: clamped to 0 .. 1, a NaN taken as 1.
bool RepairPart(float& part) {
  // A NaN is caught before std::clamp, which has no defined answer for one. 1.5 becomes 1 and -0.2
  // becomes 0.
  const float safe = std::isnan(part) ? 1.0F : std::clamp(part, 0.0F, 1.0F);
  const bool changed = safe != part || std::isnan(part);
  part = safe;
  return changed;
}

} // namespace

void MeshRenderer::OnCreate() {
  if (!enabledSetting_) SetEnabled(false);

  bool colorRepaired = RepairPart(Alpha);
  // RepairPart stands left of the `||`; on the right, short-circuiting would skip the remaining
  // parts after the first repair.
  for (int i = 0; i < 3; ++i) colorRepaired = RepairPart(Color[i]) || colorRepaired;
  if (colorRepaired)
    log::Error(fmt::format("render: the mesh renderer of '{}' has a colour part outside 0 .. 1; using ({}, {}, {}, {})",
                           Object().Name(), Color.r, Color.g, Color.b, Alpha));

  bool sizeRepaired = false;
  for (int i = 0; i < 3; ++i) {
    // Zero is accepted, and each coordinate is repaired alone: (2, -1, 0) becomes (2, 1, 0).
    if (std::isfinite(Size[i]) && Size[i] >= 0.0F) continue;
    Size[i] = 1.0F;
    sizeRepaired = true;
  }
  if (sizeRepaired)
    log::Error(
        fmt::format("render: the mesh renderer of '{}' has a size that is negative or not finite; using ({}, {}, {})",
                    Object().Name(), Size.x, Size.y, Size.z));
}

} // namespace engine
