#pragma once
// CameraView: one camera's view of the screen at one moment, as a single
// view-projection matrix and its inverse. Every conversion between screen points
// and the world goes through these two matrices, and drawing uses the same
// ViewProjection, so what is drawn at a pixel is what a tap there picks.
//
//   const engine::CameraView view = camera.View();   // once per frame is enough
//   engine::Ray ray = view.ScreenToRay(touch);
//   engine::ScreenPoint where = view.WorldToScreen(shoe.Position());
//
// A view is a snapshot: it does not follow the camera's object or the screen size
// after it was made. Screen points are pixels, origin top-left, y down (Screen.h).
// The camera looks along its +z with +x to the right of the screen and +y up it;
// its world scale plays no part. Clip space is x, y and z in [-1, 1], z = -1 on
// the near plane.
//
// Inputs that are not finite are logged and replaced (the screen centre, the near
// plane, a point at the centre of the screen on the camera's plane), so no
// conversion returns a NaN.

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/camera/Ray.h"

namespace engine {

// What a camera's projection is, already checked (Camera refuses bad values).
struct Lens {
  bool orthographic = false;
  float orthographicSize = 5.0F; // world units: half the view height; [Limit: > 0]
  float fieldOfView = 60.0F;     // degrees, vertical; [Limit: 0 < x < 180]
  float nearPlane = 0.3F;        // world units along +z; [Limit: > 0]
  float farPlane = 1000.0F;      // world units along +z; [Limit: > nearPlane]
};

struct ScreenPoint {
  glm::vec2 position{0.0F}; // pixels, origin top-left, y down
  float depth = 0.0F;       // world units from the camera's position along its +z
  // Ahead of the camera's plane (depth above 0). A perspective point behind it
  // lands mirrored through the screen centre, so test this before drawing or tapping.
  bool inFront = false;
};

class CameraView {
public:
  // [Limit: screenSize x and y > 0] (otherwise logged, and the headless size used)
  CameraView(const Lens& lens, const glm::vec3& position, const glm::quat& rotation, const glm::vec2& screenSize);

  // World to clip space, for drawing.
  glm::mat4 ViewProjection() const { return glm::mat4(viewProjection_); }
  // Width over height.
  float Aspect() const { return static_cast<float>(aspect_); }

  // The ray from the near plane through the screen point: for a perspective
  // camera it fans out from the camera's position, for an orthographic one every
  // ray runs along the camera's +z.
  Ray ScreenToRay(const glm::vec2& screenPoint) const;
  // The world point under the screen point at `depth` world units from the
  // camera's position along its +z. At depth 0 a perspective camera gives its own
  // position for every screen point; an orthographic one gives its plane.
  glm::vec3 ScreenToWorld(const glm::vec2& screenPoint, float depth) const;
  ScreenPoint WorldToScreen(const glm::vec3& worldPoint) const;

private:
  struct Line {
    glm::dvec3 nearPoint;
    glm::dvec3 farPoint;
  };
  Line Unproject(const glm::vec2& screenPoint) const;

  // Double precision, so a far plane thousands of times the near one still
  // inverts to within a hair of the world point.
  glm::dmat4 viewProjection_{1.0};
  glm::dmat4 inverse_{1.0};
  glm::dvec3 position_{0.0};
  glm::dvec3 forward_{0.0, 0.0, 1.0};
  glm::dvec2 screenSize_{1.0};
  double aspect_ = 1.0;
};

} // namespace engine
