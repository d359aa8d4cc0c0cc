#pragma once
// ClickOnBoxToPack: an open box on the packing table. A tap sends the assistant
// there with the carried shoe; on arrival ShowTheShoes plays the packing, and
// 0.5 s later AnimateBox puts the packed box of that shoe on the table instead.

#include "shop/TapTarget.h"

namespace game {

class ClickOnBoxToPack : public TapTarget {
public:
  static void Describe(engine::TypeBuilder<ClickOnBoxToPack>& type);

  static constexpr float kPackingSeconds = 0.5F;

  engine::Handle<engine::SceneObject> TopLid;             // declared for the scene; nothing reads it
  engine::Handle<engine::SceneObject> MyShoesParent;      // one shoe model per shoe index, and the packing animation
  engine::Handle<engine::SceneObject> BoxesForShoesReady; // one packed box per shoe index

  void OnActivate() override;

  void ShowTheShoes();
  void AnimateBox();

private:
  bool PressCondition() const override;
  void Released() override;
};

} // namespace game
