#include "shop/ClickOnBoxToDeliver.h"

namespace game {

ENGINE_REGISTER_COMPONENT(ClickOnBoxToDeliver);

void ClickOnBoxToDeliver::Describe(engine::TypeBuilder<ClickOnBoxToDeliver>& type) {
  type.Name("ClickOnBoxToDeliver");
  type.Field<&ClickOnBoxToDeliver::ShoeIndex>("ShoeIndex");
  type.Field<&ClickOnBoxToDeliver::MyPositio>("MyPositio");
  type.Method<&ClickOnBoxToDeliver::ActivateCollider>("ActivateCollider");
}

void ClickOnBoxToDeliver::OnActivate() {}
void ClickOnBoxToDeliver::OnPressBegan() {}
void ClickOnBoxToDeliver::OnPointerLeft() {}
void ClickOnBoxToDeliver::OnPressReleased() {}
void ClickOnBoxToDeliver::ActivateCollider() {}

} // namespace game
