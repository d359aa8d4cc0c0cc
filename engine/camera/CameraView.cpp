/*
 * Maps between screen pixels and world points through a view-projection matrix and its inverse,
 * both worked out once in the constructor. Unproject takes a pixel back to one point on the near
 * plane and one on the far plane; ScreenToRay uses the direction between them, and ScreenToWorld
 * moves along that line to the wanted depth. WorldToScreen goes the other way, through the forward
 * matrix. The arithmetic runs in doubles and is narrowed to float on return.
 */
#include "engine/camera/CameraView.h"

#include <cmath>

#include <fmt/format.h>
#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/matrix.hpp>

#include "engine/camera/Screen.h"
#include "engine/log/Log.h"

namespace engine {
namespace {

bool Finite(const glm::vec2& v) { return std::isfinite(v.x) && std::isfinite(v.y); }
bool Finite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

} // namespace

CameraView::CameraView(const Lens& lens, const glm::vec3& position, const glm::quat& rotation,
                       const glm::vec2& screenSize)
    : position_(position), screenSize_(screenSize) {
  // Negating a positive test also catches NaN, which a plain test for 0 or less would let through.
  // It has to come before aspect_, which divides by the height.
  if (!(screenSize.x > 0.0F && screenSize.y > 0.0F && std::isfinite(screenSize.x) && std::isfinite(screenSize.y))) {
    log::Error(fmt::format("camera: a view of a {}x{} screen cannot be made; using {}x{}", screenSize.x, screenSize.y,
                           screen::kHeadlessWidth, screen::kHeadlessHeight));
    screenSize_ = glm::dvec2(screen::kHeadlessWidth, screen::kHeadlessHeight);
  }
  // Normalised again in doubles, so float rounding in the rotation adds no scale to forward_ or to
  // the matrix.
  const glm::dquat turn = glm::normalize(glm::dquat(rotation));
  forward_ = turn * glm::dvec3(0.0, 0.0, 1.0);
  aspect_ = screenSize_.x / screenSize_.y;
  // The camera's own frame is already left-handed with +z ahead, so the
  // left-handed clip matrices take it as it is.
  const glm::dmat4 cameraToWorld = glm::translate(glm::dmat4(1.0), position_) * glm::mat4_cast(turn);
  // The inverse takes world points into the camera's frame: for an unturned camera at (0, 0, -10),
  // the world origin lands at z = 10.
  const glm::dmat4 view = glm::inverse(cameraToWorld);
  const double nearPlane = lens.nearPlane;
  const double farPlane = lens.farPlane;
  glm::dmat4 projection;
  if (lens.orthographic) {
    const double halfHeight = lens.orthographicSize;
    // The size is half the view height, so size 5 on a 720x1280 screen (aspect 0.5625) shows
    // 2.8125 units to each side.
    const double halfWidth = halfHeight * aspect_;
    projection = glm::orthoLH_NO(-halfWidth, halfWidth, -halfHeight, halfHeight, nearPlane, farPlane);
  } else {
    projection =
        glm::perspectiveLH_NO(glm::radians(static_cast<double>(lens.fieldOfView)), aspect_, nearPlane, farPlane);
  }
  // The rightmost matrix applies first: world to camera, then camera to clip.
  viewProjection_ = projection * view;
  inverse_ = glm::inverse(viewProjection_);
}

CameraView::Line CameraView::Unproject(const glm::vec2& screenPoint) const {
  glm::dvec2 pixels(screenPoint);
  if (!Finite(screenPoint)) {
    log::Error(fmt::format("camera: screen point ({}, {}) is not finite; using the screen centre", screenPoint.x,
                           screenPoint.y));
    pixels = screenSize_ * 0.5;
  }
  // Pixels count down from the top; clip y counts up from the bottom.
  const double x = 2.0 * pixels.x / screenSize_.x - 1.0;
  // On a 720x1280 screen, pixel (180, 320) gives x = -0.5 and y = 0.5: halfway from the centre to
  // the left edge and to the top.
  const double y = 1.0 - 2.0 * pixels.y / screenSize_.y;
  const glm::dvec4 nearClip = inverse_ * glm::dvec4(x, y, -1.0, 1.0);
  const glm::dvec4 farClip = inverse_ * glm::dvec4(x, y, 1.0, 1.0);
  // Dividing by w turns the homogeneous results back into world points, which a perspective
  // inverse needs.
  return {glm::dvec3(nearClip) / nearClip.w, glm::dvec3(farClip) / farClip.w};
}

Ray CameraView::ScreenToRay(const glm::vec2& screenPoint) const {
  const Line line = Unproject(screenPoint);
  return {glm::vec3(line.nearPoint), glm::vec3(glm::normalize(line.farPoint - line.nearPoint))};
}

glm::vec3 CameraView::ScreenToWorld(const glm::vec2& screenPoint, float depth) const {
  const Line line = Unproject(screenPoint);
  const double nearDepth = glm::dot(line.nearPoint - position_, forward_);
  const double farDepth = glm::dot(line.farPoint - position_, forward_);
  double wanted = depth;
  if (!std::isfinite(depth)) {
    log::Error(fmt::format("camera: depth {} is not finite; using the near plane", depth));
    wanted = nearDepth;
  }
  // Depth is measured along forward_, not along the slanted line. With planes at 0.3 and 1000,
  // depth 10 gives 9.7 / 999.7, about 0.0097 of the way. The fraction is not clamped, so depths
  // before the near plane or past the far one extend the line.
  const double along = (wanted - nearDepth) / (farDepth - nearDepth);
  return glm::vec3(line.nearPoint + (line.farPoint - line.nearPoint) * along);
}

ScreenPoint CameraView::WorldToScreen(const glm::vec3& worldPoint) const {
  if (!Finite(worldPoint)) {
    log::Error(fmt::format("camera: world point ({}, {}, {}) is not finite; using the screen centre", worldPoint.x,
                           worldPoint.y, worldPoint.z));
    return {glm::vec2(screenSize_ * 0.5), 0.0F, false};
  }
  const glm::dvec4 clip = viewProjection_ * glm::dvec4(glm::dvec3(worldPoint), 1.0);
  const double depth = glm::dot(glm::dvec3(worldPoint) - position_, forward_);
  // A point on the camera's own plane has no perspective image; keep it finite.
  constexpr double kLeast = 1e-12;
  // In perspective w equals the depth, so it reaches 0 on the camera's plane; an orthographic w
  // stays 1.
  const double w = std::abs(clip.w) < kLeast ? kLeast : clip.w;
  const double x = clip.x / w;
  const double y = clip.y / w;
  // Far off the screen is far enough: the bound keeps a float from running out.
  constexpr double kFarOff = 1e9;
  // Undoes the mapping in Unproject: x = -0.5 and y = 0.5 on a 720x1280 screen come back as pixel
  // (180, 320).
  const glm::dvec2 pixels =
      glm::clamp(glm::dvec2((x + 1.0) * 0.5 * screenSize_.x, (1.0 - y) * 0.5 * screenSize_.y), -kFarOff, kFarOff);
  return {glm::vec2(pixels), static_cast<float>(depth), depth > 0.0};
}

} // namespace engine
