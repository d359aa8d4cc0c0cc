#pragma once
// ZoomBehaviour: zooms a perspective camera by its field of view, with a
// two-finger pinch on a device that supports touch and with the scroll wheel on
// one that does not. It never moves the camera.
//
// Set up: put it on the camera's own object. Per frame the change is a fixed
// number of degrees per pixel of finger distance, or per notch of the wheel,
// not scaled by the frame's duration, then held within ZoomMinBound..ZoomMaxBound.
// Without touch the hold runs every frame, wheel or not, so a field of view set
// out of range elsewhere is pulled back on the next frame; on a touch device it
// runs only on two-finger frames.
//
// Without a camera on its object it says so once at start and does nothing.

#include "engine/camera/Camera.h"
#include "engine/core/Component.h"
#include "engine/core/Field.h"

namespace game {

class ZoomBehaviour : public engine::Component {
public:
  static void Describe(engine::TypeBuilder<ZoomBehaviour>& type);

  void OnStart() override;
  void OnFrame() override;

  // Widens the view by deltaMagnitudeDiff x speed degrees (narrows it when the
  // product is negative), then holds it within the bounds.
  void Zoom(float deltaMagnitudeDiff, float speed);

private:
  float MouseZoomSpeed = 15.0F; // degrees per notch of the wheel
  float TouchZoomSpeed = 0.1F;  // degrees per pixel of change in finger distance
  float ZoomMinBound = 0.1F;    // degrees
  float ZoomMaxBound = 179.9F;  // degrees
  engine::Handle<engine::Camera> cam;
  bool reportedNotANumber_ = false;
};

} // namespace game
