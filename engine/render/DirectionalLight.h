#pragma once
// DirectionalLight: the scene's sunlight, as a setting of the scene rather than
// of the drawing. Its direction is in its object's own axes, so a light placed
// under a turned object turns with it: a shop turned on the floor, with its
// camera and its light under one parent, looks the same from every turn.
//
// The draw list takes the first light in scene order (depth first) that takes
// part in the frame (enabled, on an object active in the scene); with none it
// keeps the draw list's own default light, so a scene that names no light still
// looks lit.
//
// Limits: a direction of zero length, or one that is not finite, is logged at
// creation and replaced by the default's; one written so later is drawn as the
// default's.

#include <glm/vec3.hpp>

#include "engine/core/Component.h"

namespace engine {

class DirectionalLight : public Component {
public:
  static void Describe(TypeBuilder<DirectionalLight>& type);

  // From above, a little from the left and the front of an unturned scene.
  static constexpr glm::vec3 kDefaultDirection{-0.3F, -1.0F, 0.4F};
  static constexpr glm::vec3 kDefaultColor{1.0F};

  glm::vec3 Direction = kDefaultDirection; // the way the light travels, its object's axes; [Limit: length > 0]
  glm::vec3 Color = kDefaultColor;         // red, green, blue [Limit: >= 0 each]

  // The way the light travels in the world, of unit length.
  glm::vec3 WorldDirection() const;

  void OnCreate() override;
};

} // namespace engine
