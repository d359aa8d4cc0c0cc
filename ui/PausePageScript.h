#pragma once
// PausePageScript: the pause page (page 4), over the HUD while game time stands
// still. Its sound and haptics switches are saved at once; each shows an off mark
// (its image's first child) while its setting is off.

#include "engine/core/Component.h"

namespace game {

class PausePageScript : public engine::Component {
public:
  static void Describe(engine::TypeBuilder<PausePageScript>& type);

  engine::Handle<engine::SceneObject> SoundImage;
  engine::Handle<engine::SceneObject> HapticsImage;

  void OnActivate() override;
  void AdjustBtns();
  void HidePausePage();
  void SoundBtnClick();
  void HapticsBtnClick();
  void ResetBtnClick();
};

} // namespace game
