/*
 * Plays a timed sweep of one scene object and then resets it. OnActivate starts a scale tween and
 * a move tween side by side and schedules HideMe, which undoes both and switches the component's
 * own object off. Both fetch their references through Need, which reports a missing one.
 */
#include "shop/MoveScannerNow.h"

#include <fmt/format.h>

#include "engine/core/SceneObject.h"
#include "engine/log/Log.h"
#include "engine/tween/Tweener.h"

namespace game {

ENGINE_REGISTER_COMPONENT(MoveScannerNow);

void MoveScannerNow::Describe(engine::TypeBuilder<MoveScannerNow>& type) {
  type.Name("MoveScannerNow");
  type.Field<&MoveScannerNow::MainScanner>("MainScanner");
  type.Field<&MoveScannerNow::ScannerMovePosition>("ScannerMovePosition");
  type.Field<&MoveScannerNow::ScannerStartPosition>("ScannerStartPosition");
  type.Method<&MoveScannerNow::HideMe>("HideMe");
}

void MoveScannerNow::OnActivate() {
  if (engine::SceneObject* scanner = Need(MainScanner, "MainScanner", saidNoScanner_)) {
    Tweens().Start({.kind = engine::TweenKind::ScaleTo,
                    .target = scanner,
                    .values = kScannedScale,
                    .duration = kSweepSeconds,
                    .ease = engine::Ease::Linear});
    if (const engine::SceneObject* to = Need(ScannerMovePosition, "ScannerMovePosition", saidNoMovePosition_))
      Tweens().Start({.kind = engine::TweenKind::MoveTo,
                      .target = scanner,
                      .values = to->Position(),
                      .space = engine::Space::World,
                      .duration = kSweepSeconds,
                      .ease = engine::Ease::Linear});
  }
  // The sweep takes 0.5 seconds, so the scanner stays at full size for 1.5 seconds before HideMe
  // runs. The name must match the one registered in Describe.
  CallLater("HideMe", kHideAfter);
}

void MoveScannerNow::HideMe() {
  if (engine::SceneObject* scanner = Need(MainScanner, "MainScanner", saidNoScanner_)) {
    // Scale and position are set directly, so the next sweep grows from zero at the start position
    // again.
    scanner->SetLocalScale(glm::vec3(0.0F));
    if (const engine::SceneObject* start = Need(ScannerStartPosition, "ScannerStartPosition", saidNoStartPosition_))
      scanner->SetPosition(start->Position());
  }
  Object().SetActive(false);
}

engine::SceneObject* MoveScannerNow::Need(const engine::Handle<engine::SceneObject>& reference, const char* name,
                                          bool& said) const {
  engine::SceneObject* object = reference.Get();
  // The flag belongs to the reference, not the caller, so a MainScanner missing in both OnActivate
  // and HideMe is logged once.
  if (object == nullptr && !said) {
    engine::log::Error(fmt::format("MoveScannerNow on '{}': {} is not set; skipped", Object().Name(), name));
    said = true;
  }
  return object;
}

} // namespace game
