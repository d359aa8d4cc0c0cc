#pragma once
// PinchZoom: makes one scene object zoomable and pannable by touch, as a picture
// viewer is. Two fingers spreading or closing scale it about the point between
// them, one finger drags it while it is zoomed, and a double tap, or a pinch let
// go below full size, puts it back.
//
// Set up: put it on the object to zoom. It works in the x-y plane of an
// orthographic main camera and assumes the object covers the screen when centred
// at the world origin at scale 1. At start it puts a pivot object, "ParentObject",
// between the object and its parent; the pivot carries the scale, and the
// object's local position is corrected whenever the pivot moves, so the object
// does not jump. The pivot stays for the object's life.
//
// Per frame: a fixed step of scale_factor for every frame the fingers move apart
// or together, however far they moved (so the feel depends on the frame rate),
// within MIN_SCALE..MAXSCALE. A zoom persists between gestures.
//
// Limits: prevPos is one value for every PinchZoom of the program and outlives
// scene loads, so a pinch about the point another one last used skips the
// pivot's move. Without a main camera at start it says so once and does nothing.

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/core/Field.h"

namespace game {

class PinchZoom : public engine::Component {
public:
  static void Describe(engine::TypeBuilder<PinchZoom>& type);

  void OnStart() override;
  void OnFrame() override;

  void checkForMultiTouch();
  // Scales the pivot to `scale` with the pivot at `fromPos` (world), the object
  // staying where it is.
  void scaleFromPosition(const glm::vec3& scale, const glm::vec3& fromPos);

  // The pivot, none before the start step.
  engine::Handle<engine::SceneObject> Pivot() const { return parentObject; }

  static inline glm::vec3 prevPos{0.0F}; // world; the pivot position of the last scale step

private:
  void Reset();
  // The object's world position held within the zoom's reach on x and y.
  glm::vec3 Bounded(glm::vec3 position) const;

  float scale_factor = 0.07F;
  float MAXSCALE = 6.0F;
  float MIN_SCALE = 0.6F;
  bool isMousePressed = false;
  glm::vec2 prevDist{0.0F};   // pixels
  glm::vec2 curDist{0.0F};    // pixels
  glm::vec2 midPoint{0.0F};   // world
  glm::vec2 ScreenSize{0.0F}; // world x and y of the screen's top-right corner
  glm::vec3 originalPos{0.0F};
  engine::Handle<engine::SceneObject> parentObject;

  bool started_ = false; // false: no main camera at start, and nothing happens
  bool reportedNoCamera_ = false;
};

} // namespace game
