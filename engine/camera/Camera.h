#pragma once
// Camera: a component that looks at the scene from its object, along the
// object's +z (x to the right of the screen, y up it), with an orthographic or a
// perspective projection onto the screen (Screen.h).
//
//   auto main = engine::Camera::Main(world);          // none when no camera qualifies
//   if (main) ray = main->ScreenToRay(touch);
//
// The main camera is the first camera, in scene order (depth first, as files list
// objects), that is active (enabled, on an object active in the scene) and whose
// object is tagged "MainCamera". It is looked up on each call, so a switched-off
// or retagged camera gives way to the next one at once, and a removed one at the
// end of the frame, when its removal takes effect; keep the Handle, never the
// pointer, across frames.
//
// Each conversion takes the object's world pose and the screen size as they are
// at the call. To convert many points in one frame, take View() once.
//
// Settings out of range (from a scene file or a direct write) are not used: the
// camera logs them once and projects with the default instead. The setters
// refuse them and keep the value they had.

#include <string_view>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/camera/CameraView.h"
#include "engine/camera/Ray.h"
#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace engine {

class World;

class Camera : public Component {
public:
  static void Describe(TypeBuilder<Camera>& type) {
    type.Name("Camera");
    type.Field<&Camera::Orthographic>("Orthographic");
    type.Field<&Camera::OrthographicSize>("OrthographicSize");
    type.Field<&Camera::FieldOfView>("FieldOfView");
    type.Field<&Camera::NearClipPlane>("NearClipPlane");
    type.Field<&Camera::FarClipPlane>("FarClipPlane");
  }

  static constexpr std::string_view kMainTag = "MainCamera";
  static Handle<Camera> Main(const World& world);

  // Each returns whether the value was taken; a refused one is logged.
  bool SetOrthographicSize(float size);                // [Limit: > 0]
  bool SetFieldOfView(float degrees);                  // [Limit: 0 < x < 180]
  bool SetClipPlanes(float nearPlane, float farPlane); // [Limit: 0 < nearPlane < farPlane]

  // The settings as the conversions use them: out-of-range ones replaced.
  Lens UsedLens() const;
  CameraView View() const;

  Ray ScreenToRay(const glm::vec2& screenPoint) const { return View().ScreenToRay(screenPoint); }
  glm::vec3 ScreenToWorld(const glm::vec2& screenPoint, float depth) const {
    return View().ScreenToWorld(screenPoint, depth);
  }
  ScreenPoint WorldToScreen(const glm::vec3& worldPoint) const { return View().WorldToScreen(worldPoint); }

  void OnCreate() override;
  void OnActivate() override;
  void OnDeactivate() override;

  bool Orthographic = false;
  float OrthographicSize = 5.0F;                      // world units: half the view height; [Limit: > 0]
  static constexpr float kDefaultFieldOfView = 60.0F; // degrees
  float FieldOfView = kDefaultFieldOfView;            // degrees, vertical; [Limit: 0 < x < 180]
  float NearClipPlane = 0.3F;                         // world units; [Limit: > 0]
  float FarClipPlane = 1000.0F;                       // world units; [Limit: > NearClipPlane]

private:
  // Which settings have been reported as out of range, so a bad value is logged
  // once rather than on every conversion; cleared when the value is good again.
  mutable bool sizeReported_ = false;
  mutable bool fieldOfViewReported_ = false;
  mutable bool planesReported_ = false;
};

} // namespace engine
