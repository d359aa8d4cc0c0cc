#include "shop/CoinEffectScript.h"

namespace game {

ENGINE_REGISTER_COMPONENT(CoinEffectScript);

void CoinEffectScript::Describe(engine::TypeBuilder<CoinEffectScript>& type) {
  type.Name("CoinEffectScript");
  type.Field<&CoinEffectScript::CoinImage>("CoinImage");
  type.Field<&CoinEffectScript::Positions>("Positions");
  type.Field<&CoinEffectScript::EndPosition>("EndPosition");
  type.Method<&CoinEffectScript::TweenCompleted1>("TweenCompleted1");
  type.Statics([] { Instance = nullptr; });
}

engine::Sequence CoinEffectScript::CoinEffect() { co_return; }

} // namespace game
