/*
 * Keeps the press flag that tap targets share and gives their release steps the lookups and
 * feedback they need. A press sets the flag, leaving may clear it, and a release calls the derived
 * class's Released while it is set. Assistant and Marker log a failed lookup themselves, so a
 * caller has only to test for null.
 */
#include "shop/TapTarget.h"

#include <string>

#include "engine/core/SceneObject.h"
#include "engine/log/Log.h"
#include "game/HapticFeedback.h"
#include "game/SoundManager.h"
#include "shop/PlayerController.h"

namespace game {

void TapTarget::OnPressBegan() {
  if (PressCondition()) posHit = true;
}

void TapTarget::OnPointerLeft() {
  if (LeaveClears()) posHit = false;
}

void TapTarget::OnPressReleased() {
  if (posHit) Released();
}

PlayerController* TapTarget::Assistant() const {
  PlayerController* player = PlayerController::Instance.Get();
  if (player == nullptr)
    engine::log::Error(Type().Name() + " on '" + Object().Name() + "': no PlayerController to send");
  return player;
}

engine::SceneObject* TapTarget::Marker() const {
  engine::SceneObject* marker = MyPositio.Get();
  if (marker == nullptr)
    engine::log::Error(Type().Name() + " on '" + Object().Name() + "': no MyPositio; the tap starts no walk");
  return marker;
}

void TapTarget::AnswerTap(bool sound) {
  if (sound)
    if (SoundManager* sounds = SoundManager::Instance.Get()) sounds->ButtonSound_play();
  // Requested whether or not a sound was wanted or a SoundManager exists.
  RequestHaptic(engine::HapticKind::MediumImpact);
}

} // namespace game
