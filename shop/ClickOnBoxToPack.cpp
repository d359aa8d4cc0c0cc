#include "shop/ClickOnBoxToPack.h"

namespace game {

ENGINE_REGISTER_COMPONENT(ClickOnBoxToPack);

void ClickOnBoxToPack::Describe(engine::TypeBuilder<ClickOnBoxToPack>& type) {
  type.Name("ClickOnBoxToPack");
  type.Field<&ClickOnBoxToPack::MyPositio>("MyPositio");
  type.Field<&ClickOnBoxToPack::TopLid>("TopLid");
  type.Field<&ClickOnBoxToPack::MyShoesParent>("MyShoesParent");
  type.Field<&ClickOnBoxToPack::BoxesForShoesReady>("BoxesForShoesReady");
  type.Method<&ClickOnBoxToPack::AnimateBox>("AnimateBox");
}

void ClickOnBoxToPack::OnActivate() {}
void ClickOnBoxToPack::OnPressBegan() {}
void ClickOnBoxToPack::OnPointerLeft() {}
void ClickOnBoxToPack::OnPressReleased() {}
void ClickOnBoxToPack::ShowTheShoes() {}
void ClickOnBoxToPack::AnimateBox() {}

} // namespace game
