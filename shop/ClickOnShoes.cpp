#include "shop/ClickOnShoes.h"

namespace game {

ENGINE_REGISTER_COMPONENT(ClickOnShoes);

void ClickOnShoes::Describe(engine::TypeBuilder<ClickOnShoes>& type) {
  type.Name("ClickOnShoes");
  type.Field<&ClickOnShoes::ShoeIndex>("ShoeIndex");
  type.Field<&ClickOnShoes::MyPositio>("MyPositio");
  type.Field<&ClickOnShoes::HelpShoesClickable>("HelpShoesClickable");
}

void ClickOnShoes::OnPressBegan() {}
void ClickOnShoes::OnPointerLeft() {}
void ClickOnShoes::OnPressReleased() {}

} // namespace game
