#pragma once
// Component: the base of every behaviour that lives on a scene object.
//
// The engine calls a component's steps in this order (World.h has the frame):
//   OnCreate      once, the first time its object is active in the scene: at scene
//                 load in load order, at first activation for an inactive object,
//                 during the copy for a template copy
//   OnActivate    every time it becomes active (object active in the scene and the
//                 component enabled)
//   OnStart       once, before its first OnFrame
//   OnFrame       every frame while active
//   OnAfterFrame  every frame while active, after every OnFrame of the frame
//   OnDeactivate  every time it stops being active, and before its removal
//   OnRemove      once, when it is removed (only if OnCreate ran)
// and, from the input and physics stages, only while it is active:
//   OnPressBegan     a press began on a collider of its object (the nearest under the pointer)
//   OnPointerLeft    the pointer of that press is no longer over that collider
//   OnPressReleased  the press that began on its object's collider was released, wherever
//   OnTriggerEntered a collider of `other` entered a trigger of its object; delivered
//                    after the physics step, never inside it
// Override only the steps you need; the engine walks only the components whose
// class overrides OnFrame or OnAfterFrame.
//
// Public data members are scene settings with the constructor's defaults; private
// ones are run-time state. Keep references to other objects as Handles.

#include <string_view>

#include "engine/core/ComponentTypeImpl.h"
#include "engine/core/Handle.h"
#include "engine/core/HandleTable.h"
#include "engine/sequence/Sequence.h"

namespace engine {

class SceneObject;
class World;
class Clock;
class Tweener;

class Component {
public:
  Component() = default;
  virtual ~Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  virtual void OnCreate() {}
  virtual void OnActivate() {}
  virtual void OnStart() {}
  virtual void OnFrame() {}
  virtual void OnAfterFrame() {}
  virtual void OnDeactivate() {}
  virtual void OnRemove() {}
  virtual void OnPressBegan() {}
  virtual void OnPointerLeft() {}
  virtual void OnPressReleased() {}
  virtual void OnTriggerEntered(SceneObject& /*other*/) {}

  SceneObject& Object() const { return *object_; }
  World& GetWorld() const;
  const ComponentType& Type() const { return *type_; }
  SlotId Slot() const { return slot_; }

  // A disabled component keeps its place but takes no frame steps.
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // Enabled, on an object that is active in the scene, and created.
  bool IsActive() const { return active_; }

  // Timed sequences hosted on this component: started at once up to their first
  // wait, ended when the component is removed.
  void StartSequence(Sequence sequence);
  void StopSequences();

  // Delayed calls of this component's own methods by name, in game seconds. A call
  // due while the component is not active is dropped (World.h, "Switched off").
  // An unknown name is logged and ignored.
  void CallLater(std::string_view method, float seconds);
  void CancelCalls(std::string_view method);
  void CancelAllCalls();

  // Shortcuts to the world's clock and tweens. Time() is inline: per-frame steps
  // read it constantly.
  const Clock& Time() const { return *clock_; }
  Tweener& Tweens() const;

private:
  friend class SceneObject;
  friend class World;
  friend class Scheduler;

  SceneObject* object_ = nullptr;
  const Clock* clock_ = nullptr;
  const ComponentType* type_ = nullptr;
  SlotId slot_{};
  bool enabled_ = true;
  bool created_ = false;
  bool started_ = false;
  bool active_ = false;
  bool removing_ = false;
  bool removed_ = false;
  // Sequences parked in the scheduler with this host, so removal finds them
  // without walking every sequence of the world.
  int parkedSequences_ = 0;
};

} // namespace engine
