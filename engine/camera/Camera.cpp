/*
 * Keeps a process-wide list of active cameras, picks the main one from it, and turns a camera's
 * public settings into a Lens fit to project with. Activation adds a handle to the list and
 * deactivation takes it out, so Main only has to filter by world and tag and compare places in the
 * scene tree. The setters check before they write, but the fields can also be written directly, so
 * UsedLens checks them again each time View builds a CameraView. Both paths share the same range
 * tests.
 */
#include "engine/camera/Camera.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "engine/camera/Screen.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(Camera);

namespace {

// Every active camera of every world, in the order they became active. A phone
// scene has one or two, so a scan beats keeping an index in step with the tree.
std::vector<Handle<Camera>>& ActiveCameras() {
  // Built on the first call, so a camera that activates early does not depend on the order in
  // which static objects are set up.
  static std::vector<Handle<Camera>> cameras;
  return cameras;
}

// NaN fails every comparison, so each test is written to fail on it.
bool GoodSize(float size) { return size > 0.0F && std::isfinite(size); }
bool GoodFieldOfView(float degrees) { return degrees > 0.0F && degrees < 180.0F; }
bool GoodPlanes(float nearPlane, float farPlane) {
  // nearPlane needs no finite test of its own: it lies between 0 and a farPlane that is finite.
  return nearPlane > 0.0F && farPlane > nearPlane && std::isfinite(farPlane);
}

// Where `object` sits among its siblings (or the scene's roots).
std::size_t IndexAmongSiblings(const SceneObject& object) {
  if (const SceneObject* parent = object.Parent()) {
    for (std::size_t i = 0; i < parent->ChildCount(); ++i)
      if (&parent->Child(i) == &object) return i;
  } else {
    const World& world = object.GetWorld();
    for (std::size_t i = 0; i < world.RootCount(); ++i)
      if (&world.Root(i) == &object) return i;
  }
  return 0;
}

// Climbs to the root and then reverses, so the first element is a root and the last is the object
// itself, and two paths can be compared level by level from the top.
std::vector<const SceneObject*> PathFromRoot(const SceneObject& object) {
  std::vector<const SceneObject*> path;
  for (const SceneObject* at = &object; at != nullptr; at = at->Parent()) path.push_back(at);
  std::reverse(path.begin(), path.end());
  return path;
}

std::size_t IndexOnObject(const Camera& camera) {
  const SceneObject& object = camera.Object();
  for (std::size_t i = 0; i < object.ComponentCount(); ++i)
    if (&object.ComponentAt(i) == &camera) return i;
  return 0;
}

// Depth-first scene order: an object comes before its descendants and before its
// later siblings' subtrees.
bool ComesBefore(const Camera& a, const Camera& b) {
  // Two cameras on one object have equal paths, which would make neither come first, so their
  // order among the object's components decides.
  if (&a.Object() == &b.Object()) return IndexOnObject(a) < IndexOnObject(b);
  const std::vector<const SceneObject*> pathA = PathFromRoot(a.Object());
  const std::vector<const SceneObject*> pathB = PathFromRoot(b.Object());
  const std::size_t shared = std::min(pathA.size(), pathB.size());
  // At the first difference everything above is shared, so the two objects are siblings or both
  // roots, and their indexes can be compared. For Root/A/X against Root/B that is A against B; how
  // deep X lies does not matter.
  for (std::size_t i = 0; i < shared; ++i)
    if (pathA[i] != pathB[i]) return IndexAmongSiblings(*pathA[i]) < IndexAmongSiblings(*pathB[i]);
  // One path is the start of the other, so the shorter one belongs to the ancestor, which comes
  // first.
  return pathA.size() < pathB.size();
}

} // namespace

Handle<Camera> Camera::Main(const World& world) {
  auto& cameras = ActiveCameras();
  // Dead handles go first, because the loop below uses what Get returns without a null check.
  std::erase_if(cameras, [](const Handle<Camera>& camera) { return camera.IsNone(); });
  Camera* best = nullptr;
  for (const Handle<Camera>& handle : cameras) {
    Camera* camera = handle.Get();
    if (&camera->GetWorld() != &world || !camera->IsActive() || !camera->Object().CompareTag(kMainTag)) continue;
    if (best == nullptr || ComesBefore(*camera, *best)) best = camera;
  }
  return best;
}

bool Camera::SetOrthographicSize(float size) {
  if (!GoodSize(size)) {
    log::Error(fmt::format("camera: '{}' refused orthographic size {} (it must be above 0); keeping {}",
                           Object().Name(), size, OrthographicSize));
    return false;
  }
  OrthographicSize = size;
  return true;
}

bool Camera::SetFieldOfView(float degrees) {
  if (!GoodFieldOfView(degrees)) {
    log::Error(
        fmt::format("camera: '{}' refused field of view {} degrees (it must be above 0 and below 180); keeping {}",
                    Object().Name(), degrees, FieldOfView));
    return false;
  }
  FieldOfView = degrees;
  return true;
}

// The planes are taken as a pair, so a move from 0.3 and 1000 to 2000 and 5000 needs no step in
// between with the near plane beyond the far one.
bool Camera::SetClipPlanes(float nearPlane, float farPlane) {
  if (!GoodPlanes(nearPlane, farPlane)) {
    log::Error(fmt::format("camera: '{}' refused clip planes {} to {} (the near one must be above 0 and below the far "
                           "one); keeping {} to {}",
                           Object().Name(), nearPlane, farPlane, NearClipPlane, FarClipPlane));
    return false;
  }
  NearClipPlane = nearPlane;
  FarClipPlane = farPlane;
  return true;
}

// Starts from Lens's own defaults and overwrites each setting only if it passes, so one bad value
// does not spoil the others. std::exchange sets the flag and returns its old value, so only the
// first bad call logs; the flags are mutable because this method is const.
Lens Camera::UsedLens() const {
  Lens lens;
  lens.orthographic = Orthographic;
  if (GoodSize(OrthographicSize)) {
    lens.orthographicSize = OrthographicSize;
    sizeReported_ = false;
  } else if (!std::exchange(sizeReported_, true)) {
    log::Error(fmt::format("camera: '{}' has orthographic size {} (it must be above 0); using {}", Object().Name(),
                           OrthographicSize, lens.orthographicSize));
  }
  if (GoodFieldOfView(FieldOfView)) {
    lens.fieldOfView = FieldOfView;
    fieldOfViewReported_ = false;
  } else if (!std::exchange(fieldOfViewReported_, true)) {
    log::Error(fmt::format("camera: '{}' has field of view {} degrees (it must be above 0 and below 180); using {}",
                           Object().Name(), FieldOfView, lens.fieldOfView));
  }
  // Both planes are replaced together: near 5 with far 2 gives 0.3 and 1000, never a mix of set
  // and default values.
  if (GoodPlanes(NearClipPlane, FarClipPlane)) {
    lens.nearPlane = NearClipPlane;
    lens.farPlane = FarClipPlane;
    planesReported_ = false;
  } else if (!std::exchange(planesReported_, true)) {
    log::Error(fmt::format("camera: '{}' has clip planes {} to {} (the near one must be above 0 and below the far "
                           "one); using {} to {}",
                           Object().Name(), NearClipPlane, FarClipPlane, lens.nearPlane, lens.farPlane));
  }
  return lens;
}

CameraView Camera::View() const {
  const Pose pose = Object().WorldPose();
  return CameraView(UsedLens(), pose.position, pose.rotation, screen::Size());
}

// A scene file's bad setting is named when the scene loads, not at the first tap.
void Camera::OnCreate() { UsedLens(); }

void Camera::OnActivate() { ActiveCameras().emplace_back(this); }

void Camera::OnDeactivate() {
  std::erase_if(ActiveCameras(), [this](const Handle<Camera>& camera) { return camera.Get() == this; });
}

} // namespace engine
