/*
 * Turns trigger events into door motion through one flag, OpenDoorNow: a customer's entry sets it,
 * a delayed call clears it, and the frame step reads it to ease both wings. No progress is stored,
 * so a door can reverse midway from wherever its wings stand.
 */
#include "shop/OpenDoorScript.h"

#include <algorithm>

#include <fmt/format.h>
#include <glm/common.hpp>

#include "engine/core/SceneObject.h"
#include "engine/log/Log.h"
#include "engine/time/Clock.h"

namespace game {

ENGINE_REGISTER_COMPONENT(OpenDoorScript);

void OpenDoorScript::Describe(engine::TypeBuilder<OpenDoorScript>& type) {
  type.Name("OpenDoorScript");
  type.Field<&OpenDoorScript::Door1>("Door1");
  type.Field<&OpenDoorScript::Door2>("Door2");
  type.Method<&OpenDoorScript::CloseDoor>("CloseDoor");
}

void OpenDoorScript::OnTriggerEntered(engine::SceneObject& other) {
  if (!other.CompareTag("Customer")) return;
  OpenDoorNow = true;
  // Cancelled first, so only the close of the latest entry is ever pending.
  CancelCalls("CloseDoor");
  CallLater("CloseDoor", kCloseDelay);
}

void OpenDoorScript::CloseDoor() { OpenDoorNow = false; }

void OpenDoorScript::OnFrame() {
  const bool open = OpenDoorNow;
  // A frame of 0.02 s gives 5 x 0.02 = 0.1 of the gap; the cap at 1 keeps a long frame from
  // carrying a wing past its place.
  const float factor = std::min(kApproachRate * Time().DeltaTime(), 1.0F);
  Approach(Door1, "Door1", open ? kDoor1Open : kDoor1Closed, factor, saidNoDoor1_);
  Approach(Door2, "Door2", open ? kDoor2Open : kDoor2Closed, factor, saidNoDoor2_);
}

void OpenDoorScript::Approach(const engine::Handle<engine::SceneObject>& wing, const char* name,
                              const glm::vec3& target, float factor, bool& said) {
  engine::SceneObject* object = wing.Get();
  if (object == nullptr) {
    if (!said)
      engine::log::Error(fmt::format("OpenDoorScript on '{}': {} is not set; that wing stays", Object().Name(), name));
    said = true;
    return;
  }
  object->SetLocalPosition(glm::mix(object->LocalPosition(), target, factor));
}

} // namespace game
