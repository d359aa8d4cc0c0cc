#pragma once
// IngameDetails: the HUD (page 0). It fills the level number, customers-to-come
// and cash texts when the page first shows; the level controller then writes the
// timer and customers-to-come, and payments animate the cash text and bar.

#include "engine/core/Component.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UIText.h"

namespace game {

class IngameDetails : public engine::Component {
public:
  static void Describe(engine::TypeBuilder<IngameDetails>& type);
  static inline engine::Handle<IngameDetails> Instance;

  engine::Handle<engine::UIText> LevelNumber;
  engine::Handle<engine::UIText> TimerText; // the level timer runs only while this is set
  engine::Handle<engine::UIText> RemainingEnemiesTxt;
  engine::Handle<engine::UIText> CoinsEarnedTxt;
  engine::Handle<engine::SceneObject> CashParticle;
  engine::Handle<engine::UIImage> barFill;

  void OnCreate() override;
  void OnActivate() override { UpdateTargetText(); }

  void UpdateIngameText(bool Punch);
  void UpdateTargetText();
  void ShowPausePage();
};

} // namespace game
