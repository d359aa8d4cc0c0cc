#pragma once
// MeshRenderer: what the drawing shows of its object, one primitive shape in one
// colour. The shape is centred on the object's origin and turns and scales with
// it; `Size` is its extent along the object's local x, y and z before the object's
// scale (a plane lies flat in local x and z; a cylinder, capsule or cone stands
// along local y, the cone's point up).
//
// Only data: a drawing back end reads the renderers of active objects each frame
// and draws those that are enabled; headless runs keep the data and draw nothing.
// The enabled switch is the component's own (Component::SetEnabled), so hiding
// a mesh leaves its object, its colliders and its children as they are.
//
// Scene settings: "Shape" is one of kShapeNames, and any other name is refused
// when the file is read; "Enabled" false switches the renderer off at creation.
// A colour part outside 0 .. 1 or not a number, or a size coordinate that is
// negative or not finite, is logged at creation with the object's name and made
// safe: the part clamped (a NaN becomes 1), the coordinate 1.

#include <array>
#include <cstdint>
#include <string_view>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/core/Component.h"

namespace engine {

enum class PrimitiveShape : std::uint8_t { Box, RoundedBox, Cylinder, Sphere, Capsule, Plane, Cone };

// How scene files write each shape, in the order of the enum.
inline constexpr std::array<std::string_view, 7> kShapeNames = {"Box",     "RoundedBox", "Cylinder", "Sphere",
                                                                "Capsule", "Plane",      "Cone"};

class MeshRenderer : public Component {
public:
  static void Describe(TypeBuilder<MeshRenderer>& type);

  PrimitiveShape Shape = PrimitiveShape::Box;
  glm::vec3 Color{1.0F}; // red, green, blue [Limit: 0 .. 1 each]
  float Alpha = 1.0F;    // 0 clear, 1 opaque [Limit: 0 .. 1]
  glm::vec3 Size{1.0F};  // local units [Limit: >= 0 each]

  glm::vec4 Rgba() const { return {Color, Alpha}; }
  static std::string_view NameOf(PrimitiveShape shape) { return kShapeNames[static_cast<std::size_t>(shape)]; }

  void OnCreate() override;

private:
  // The file's "Enabled". Applied at creation, and only when false: a HideMesh
  // listed before this renderer on the object may have switched it off already.
  bool enabledSetting_ = true;
};

} // namespace engine
