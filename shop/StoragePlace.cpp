#include "shop/StoragePlace.h"

namespace game {

ENGINE_REGISTER_COMPONENT(StoragePlace);

void StoragePlace::Describe(engine::TypeBuilder<StoragePlace>& type) {
  type.Name("StoragePlace");
  type.Field<&StoragePlace::MyPositio>("MyPositio");
  type.Field<&StoragePlace::SavedBoxParent>("SavedBoxParent");
  type.Field<&StoragePlace::SavedBoxIndex>("SavedBoxIndex");
}

void StoragePlace::OnPressBegan() {}
void StoragePlace::OnPointerLeft() {}
void StoragePlace::OnPressReleased() {}

} // namespace game
