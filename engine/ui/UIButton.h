#pragma once
// UIButton: a tap target that calls a method by name, so scene files wire buttons
// to game code without code of their own.
//
// Set Target (none: the button's own object) and Method in the scene. Click()
// calls Method on every component of the target that has it, as a void M()
// method registered in its Describe. A button that is not Interactable, disabled,
// or on an object not active in the scene ignores clicks. A method that no
// component of the target has is logged at the button's creation, so a typo in a
// scene shows at load, and again at each click. Code that adds a button to an
// active object sets the fields only after the creation step ran, so an empty
// Method is not checked then; build such a button inside a World::BuildScope to
// have it checked.
//
// Pressed() is what the drawing shows as the button held down: a press that began
// on it (PointerDispatch) and has not been released, wherever the pointer is now.

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Handle.h"

namespace engine {

class UIButton : public Component {
public:
  static void Describe(TypeBuilder<UIButton>& type) {
    type.Name("UIButton");
    type.Field<&UIButton::Target>("Target");
    type.Field<&UIButton::Method>("Method");
    type.Field<&UIButton::Interactable>("Interactable");
    type.Method<&UIButton::Click>("Click");
  }

  void Click();
  // Whether a press that began on this button is held now; read-only, the press
  // dispatch of the button's world decides it. False in a world without one.
  bool Pressed() const;

  void OnCreate() override;

  Handle<SceneObject> Target; // none: the button's own object
  std::string Method;         // a void M() method of the target's components
  bool Interactable = true;

private:
  // The object to call; nullptr (logged) when the target was set but has been removed.
  SceneObject* TargetObject() const;
  bool TargetHasMethod(const SceneObject& target) const;
  void LogMissingMethod(const SceneObject& target) const;

  // A button whose method leads back to its own Click would never return.
  bool clicking_ = false;
};

} // namespace engine
