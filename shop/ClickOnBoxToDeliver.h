#pragma once
// ClickOnBoxToDeliver: a packed box on the packing table. A tap sends the
// assistant to pick it up, unless a box is carried. Each time it is shown its
// collider is off for 1.2 s, so it cannot be pressed at once.

#include <cstdint>

#include "shop/TapTarget.h"

namespace game {

class ClickOnBoxToDeliver : public TapTarget {
public:
  static void Describe(engine::TypeBuilder<ClickOnBoxToDeliver>& type);

  static constexpr float kColliderOffSeconds = 1.2F;

  std::int32_t ShoeIndex = 0; // its child position under BoxesForShoesReady + 1

  // A ShoeIndex below 1 is logged here; that box's taps then start no walk.
  void OnCreate() override;
  void OnActivate() override;

  void ActivateCollider();

private:
  bool PressCondition() const override;
  void Released() override;
  void SwitchCollider(bool on);

  bool saidNoCollider_ = false;
};

} // namespace game
