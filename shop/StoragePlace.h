#pragma once
// StoragePlace: room for one packed box beside the packing table. A tap sends the
// assistant there while a box is carried or one is stored; the assistant's arrival
// puts the carried box down (a stored one is discarded) or takes the stored one.
// SavedBoxIndex and the shown box change only in the assistant's steps.

#include <cstdint>

#include "shop/TapTarget.h"

namespace game {

class StoragePlace : public TapTarget {
public:
  static void Describe(engine::TypeBuilder<StoragePlace>& type);

  engine::Handle<engine::SceneObject> SavedBoxParent; // one box model per shoe index; at most one shown
  std::int32_t SavedBoxIndex = 0;                     // 0: empty

  // A negative SavedBoxIndex from the scene is logged and read as empty.
  void OnCreate() override;

private:
  bool PressCondition() const override;
  void Released() override;
};

} // namespace game
