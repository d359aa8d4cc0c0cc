#pragma once
// MoveScannerNow: the counter scanner's sweep. Each time its object is switched
// on, MainScanner grows to (1, 20, 20) and travels to ScannerMovePosition's world
// position, both linear over 0.5 game seconds; 2 game seconds after the switch-on
// HideMe shrinks it to nothing, puts it back at ScannerStartPosition and switches
// this object off, so the next switch-on plays the sweep again. Whatever turns
// the object on (a scene step, an animation event) sets the pace: this component
// only answers it.
//
// A reference that is not set is logged once and its part skipped: without
// MainScanner nothing moves, but the object still switches itself off at 2 s.

#include <glm/vec3.hpp>

#include "engine/core/Component.h"

namespace game {

class MoveScannerNow : public engine::Component {
public:
  static void Describe(engine::TypeBuilder<MoveScannerNow>& type);

  static constexpr glm::vec3 kScannedScale{1.0F, 20.0F, 20.0F};
  static constexpr float kSweepSeconds = 0.5F; // game seconds
  static constexpr float kHideAfter = 2.0F;    // game seconds from the switch-on

  engine::Handle<engine::SceneObject> MainScanner;          // the model that moves and scales
  engine::Handle<engine::SceneObject> ScannerMovePosition;  // where it travels (world position)
  engine::Handle<engine::SceneObject> ScannerStartPosition; // where it is put back (world position)

  void OnActivate() override;
  // Called by name, kHideAfter after each switch-on.
  void HideMe();

private:
  // The reference's object, or nullptr after logging once (by `said`) that it is missing.
  engine::SceneObject* Need(const engine::Handle<engine::SceneObject>& reference, const char* name, bool& said) const;

  bool saidNoScanner_ = false;
  bool saidNoMovePosition_ = false;
  bool saidNoStartPosition_ = false;
};

} // namespace game
