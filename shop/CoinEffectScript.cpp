#include "shop/CoinEffectScript.h"

#include <fmt/format.h>

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/log/Log.h"
#include "engine/tween/Tweener.h"

namespace game {

ENGINE_REGISTER_COMPONENT(CoinEffectScript);

namespace {

constexpr float kCoinGap = 0.05F;     // seconds before each coin, the first included
constexpr float kCoinFlight = 1.5F;   // seconds from start point to end point
constexpr float kCoinLifetime = 2.0F; // seconds from a coin's copy to its removal

} // namespace

void CoinEffectScript::Describe(engine::TypeBuilder<CoinEffectScript>& type) {
  type.Name("CoinEffectScript");
  type.Field<&CoinEffectScript::CoinImage>("CoinImage");
  type.Field<&CoinEffectScript::Positions>("Positions");
  type.Field<&CoinEffectScript::EndPosition>("EndPosition");
  type.Method<&CoinEffectScript::TweenCompleted1>("TweenCompleted1");
  type.Statics([] { Instance = nullptr; });
}

engine::Sequence CoinEffectScript::CoinEffect() {
  // The sequence runs on another component (the paying customer); this one may be
  // gone by the time a coin is due, so every step asks for it afresh.
  const engine::Handle<CoinEffectScript> self(this);
  for (std::size_t i = 0;; ++i) {
    const CoinEffectScript* script = self.Get();
    const engine::SceneObject* points = script != nullptr ? script->Positions.Get() : nullptr;
    if (points == nullptr || i >= points->ChildCount()) co_return;
    co_await engine::WaitSeconds(kCoinGap);

    script = self.Get();
    points = script != nullptr ? script->Positions.Get() : nullptr;
    if (points == nullptr || i >= points->ChildCount()) co_return;
    const engine::SceneObject* end = script->EndPosition.Get();
    if (!script->CoinImage || end == nullptr) {
      engine::log::Error(fmt::format("coins: the coin flight of '{}' has no {}; no coin flies", script->Object().Name(),
                                     !script->CoinImage ? "CoinImage" : "EndPosition"));
      co_return;
    }
    engine::World& world = script->GetWorld();
    engine::SceneObject& coin = world.Instantiate(*script->CoinImage);
    coin.SetPosition(points->Child(i).Position());
    // With no parent the coin's local space is the world, so the tween's local
    // target is the end point's world position, read as the coin leaves.
    world.Tweens().Start({.kind = engine::TweenKind::MoveTo,
                          .target = &coin,
                          .values = end->Position(),
                          .space = engine::Space::Local,
                          .duration = kCoinFlight,
                          .ease = engine::Ease::EaseInBack,
                          .onComplete = "TweenCompleted1",
                          .onCompleteTarget = &script->Object()});
    world.RemoveAfter(coin, kCoinLifetime);
  }
}

} // namespace game
