#pragma once
// CustomerScript: one customer of a level. The level controller activates it at
// the entrance and gives it its standing place; its own behaviour (walking,
// patience, being served) builds on these fields.

#include <cstdint>

#include "engine/core/Component.h"

namespace game {

class CustomerScript : public engine::Component {
public:
  static void Describe(engine::TypeBuilder<CustomerScript>& type);

  engine::Handle<engine::SceneObject> SpeechBubble;
  engine::Handle<engine::SceneObject> SpeechBubbleParent;
  engine::Handle<engine::SceneObject> BarDecreasing;
  engine::Handle<engine::SceneObject> EmojieParent;
  engine::Handle<engine::SceneObject> MyPositio; // serving spot, tagged "Position_Customer"
  engine::Handle<engine::SceneObject> MyBoxesPack;
  std::int32_t MyOrderedShoeIndex = 0;
  std::int32_t MyStandingIndex = 0; // 1-based, written by the level controller on activation
  bool CustomerUnderMove = false;
  std::int32_t CustomerStatus = 0; // 0 walking in ... 5 leaving angry

  // The customer's side of a hand-over of the right box, hosted on the assistant.
  engine::Sequence ReceiveTheBox();
};

} // namespace game
