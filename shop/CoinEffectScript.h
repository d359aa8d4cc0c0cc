#pragma once
// CoinEffectScript: the coin flight that celebrates a payment. Coins, copies of
// CoinImage, leave the children of Positions one after another, in child order,
// 0.05 s apart, and fly to EndPosition in 1.5 s; each copy removes itself 2 s after
// it was made. One per scene, reached through Instance.
//
//   host.StartSequence(game::CoinEffectScript::Instance->CoinEffect());
//
// The sequence lives on the component that hosts it: removing the host stops
// further coins, while coins already made fly on and go when their 2 s are up.
// It changes no game value.

#include "engine/core/Component.h"
#include "engine/core/Field.h"

namespace game {

class CoinEffectScript : public engine::Component {
public:
  static void Describe(engine::TypeBuilder<CoinEffectScript>& type);
  static inline engine::Handle<CoinEffectScript> Instance;

  engine::TemplateRef CoinImage;                 // one flying coin
  engine::Handle<engine::SceneObject> Positions; // its children are the start points, one coin each
  engine::Handle<engine::SceneObject> EndPosition;

  void OnCreate() override { Instance = this; }

  // A new coin flight; the caller hosts it (the paying customer, once per payment).
  engine::Sequence CoinEffect();
  // The completion callback each coin's tween names; the flight needs nothing done then.
  void TweenCompleted1() {}
};

} // namespace game
