#include "game/ContentRules.h"

#include <algorithm>

#include "shop/CustomerScript.h"
#include "shop/PlayerController.h"

namespace game {

engine::content::SceneRules ContentRules() {
  engine::content::SceneRules rules;
  rules.layoutFields = {"GameManager.AllLevels"};
  rules.walkTargetFields = {
      "LevelController.CharacterPositions", "CustomerScript.MyPositio", "GameManager.CustomerPaymentPosition",
      "GameManager.CustomerCreatePosition", "ClickOnShoes.MyPositio",   "ClickOnBoxToPack.MyPositio",
      "ClickOnBoxToDeliver.MyPositio",      "StoragePlace.MyPositio",   "NavMeshAgentScript.goal",
  };
  // The nearest any walker counts as arrived: a customer at its standing place, the
  // assistant at its marker.
  rules.arrival =
      std::min({CustomerScript::kStandArrival, CustomerScript::kPlaceArrival, PlayerController::kArrivalDistance});
  return rules;
}

} // namespace game
