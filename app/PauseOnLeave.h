#pragma once
// PauseOnLeave: what leaving the window does to the game. A phone game pauses
// when the player leaves it, so a level that runs is paused the way the HUD's
// pause control pauses it (IngameDetails::ShowPausePage, the control's method):
// the pause page over the HUD, game time stopped, the selection pulse. Anything
// else (the target page before a level, a result page, the pause page already
// up) is left as it is; the progress is never written.
//
//   backend.OnFocusLost(app::PauseOnLeave);

#include "engine/core/World.h"
#include "game/GameManager.h"
#include "ui/IngameDetails.h"

namespace app {

inline void PauseOnLeave(engine::World& /*world*/) {
  if (!game::GameManager::GameRunning) return;
  game::IngameDetails* hud = game::IngameDetails::Instance.Get();
  if (hud == nullptr || !hud->IsActive()) return;
  hud->ShowPausePage();
}

} // namespace app
