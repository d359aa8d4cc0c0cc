#include "shop/CustomerScript.h"

namespace game {

ENGINE_REGISTER_COMPONENT(CustomerScript);

void CustomerScript::Describe(engine::TypeBuilder<CustomerScript>& type) {
  type.Name("CustomerScript");
  type.Field<&CustomerScript::SpeechBubble>("SpeechBubble");
  type.Field<&CustomerScript::SpeechBubbleParent>("SpeechBubbleParent");
  type.Field<&CustomerScript::BarDecreasing>("BarDecreasing");
  type.Field<&CustomerScript::EmojieParent>("EmojieParent");
  type.Field<&CustomerScript::MyPositio>("MyPositio");
  type.Field<&CustomerScript::MyBoxesPack>("MyBoxesPack");
  type.Field<&CustomerScript::MyOrderedShoeIndex>("MyOrderedShoeIndex");
  type.Field<&CustomerScript::CustomerStatus>("CustomerStatus");
}

// The serving steps come with the customers' behaviour; until then the sequence ends at once.
engine::Sequence CustomerScript::ReceiveTheBox() { co_return; }

} // namespace game
