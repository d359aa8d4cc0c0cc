#include "engine/core/World.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include <fmt/format.h>

#include "engine/core/SceneObject.h"
#include "engine/log/Log.h"

namespace engine {
namespace {

template <class Predicate>
SceneObject* FindDepthFirst(SceneObject& object, const Predicate& matches) {
  if (matches(object)) return &object;
  for (std::size_t i = 0; i < object.ChildCount(); ++i)
    if (SceneObject* found = FindDepthFirst(object.Child(i), matches)) return found;
  return nullptr;
}

} // namespace

World::World() = default;

World::~World() {
  // Tear down without lifecycle steps: the game is gone, nothing should react.
  for (auto& root : roots_) ReleaseTree(*root);
  roots_.clear();
}

// ---- Objects -----------------------------------------------------------------

SceneObject& World::CreateObject(std::string name, SceneObject* parent) {
  std::unique_ptr<SceneObject> created(new SceneObject(*this, std::move(name)));
  SceneObject& object = *created;
  object.slot_ = HandleTable::Global().Acquire(&object);
  object.parent_ = parent;
  object.PoseChanged();
  (parent != nullptr ? parent->children_ : roots_).push_back(std::move(created));
  ChangeJournal::Reshaped(*this, parent);
  if (buildDepth_ > 0) {
    NoteBuildRoot(object);
  } else {
    object.inScene_ = parent == nullptr || parent->inScene_;
    // No components yet, so this only sets the flag; AddComponent does the rest.
    Refresh(object);
  }
  return object;
}

SceneObject& World::Instantiate(const Template& source, SceneObject* parent) {
  assert(!source.IsEmpty() && "World::Instantiate: the template is empty; give it a recipe");
  BuildScope scope(*this);
  SceneObject& root = source.recipe_(*this);
  if (parent != nullptr) root.SetParent(parent, false);
  return root;
}

void World::NoteBuildRoot(SceneObject& object) {
  if (object.parent_ == nullptr || object.parent_->inScene_) buildRoots_.emplace_back(object);
}

World::BuildScope::BuildScope(World& world) : world_(world) { ++world_.buildDepth_; }

World::BuildScope::~BuildScope() {
  if (--world_.buildDepth_ == 0) world_.EndBuild();
}

void World::EndBuild() {
  // Creation steps may build again (a game manager copying a level layout): take
  // the list first so that nested builds start their own.
  std::vector<Handle<SceneObject>> roots;
  roots.swap(buildRoots_);
  for (const Handle<SceneObject>& handle : roots)
    if (SceneObject* root = handle.Get()) PlaceInScene(*root);
  for (const Handle<SceneObject>& handle : roots)
    if (SceneObject* root = handle.Get()) Refresh(*root);
}

void World::PlaceInScene(SceneObject& object) {
  object.inScene_ = true;
  for (auto& child : object.children_) PlaceInScene(*child);
}

void World::KeepAcrossLoads(SceneObject& root) {
  assert(root.parent_ == nullptr && "World::KeepAcrossLoads: only a root object can stay; unparent it first");
  root.keepAcrossLoads_ = true;
}

SceneObject* World::Find(std::string_view name) const {
  for (const auto& root : roots_)
    if (SceneObject* found = FindDepthFirst(*root, [name](const SceneObject& o) { return o.Name() == name; }))
      return found;
  return nullptr;
}

SceneObject* World::FindWithTag(std::string_view tag) const {
  for (const auto& root : roots_)
    if (SceneObject* found = FindDepthFirst(*root, [tag](const SceneObject& o) { return o.CompareTag(tag); }))
      return found;
  return nullptr;
}

// ---- Activation ---------------------------------------------------------------

void World::Refresh(SceneObject& object) {
  const bool parentActive = object.parent_ == nullptr || object.parent_->activeInScene_;
  const bool shouldBeActive = object.inScene_ && object.activeSelf_ && parentActive;
  if (shouldBeActive && !object.activeInScene_) Activate(object);
  if (!shouldBeActive && object.activeInScene_) Deactivate(object);
}

// Steps may reshape the tree under the walk: a child moves itself elsewhere, removes
// or moves a sibling, makes a new one. So the walk goes over a snapshot of handles,
// and visits a child only if it is still there when its turn comes; a child that
// moved away or arrived was brought in line by its own move.
template <class Visit>
void World::WalkChildren(SceneObject& parent, const Visit& visit) {
  const std::size_t begin = walk_.size();
  for (const auto& child : parent.children_) walk_.emplace_back(*child);
  const std::size_t end = walk_.size();
  for (std::size_t i = begin; i < end; ++i) {
    SceneObject* child = walk_[i].Get();
    if (child != nullptr && child->parent_ == &parent && !visit(*child)) break;
  }
  walk_.resize(begin);
}

// Steps run object by object, depth first; a step that switches the object off
// again stops the walk there (that switch-off walked what had been switched on).
// Components by index: steps may add components, and none leave before step 9.
void World::Activate(SceneObject& object) {
  object.activeInScene_ = true;
  for (std::size_t i = 0; i < object.components_.size() && object.activeInScene_; ++i) Enter(*object.components_[i]);
  if (!object.activeInScene_) return;
  WalkChildren(object, [&](SceneObject& child) {
    if (child.activeSelf_ && !child.activeInScene_ && child.inScene_) Activate(child);
    return object.activeInScene_;
  });
}

void World::Enter(Component& component) {
  if (component.removed_) return;
  if (!component.created_) {
    component.created_ = true;
    if (component.type_->TakesFrameStep()) frameSteps_.push_back(&component);
    if (component.type_->TakesAfterFrameStep()) afterFrameSteps_.push_back(&component);
    startSteps_.push_back(&component);
    component.OnCreate();
  }
  if (component.enabled_ && !component.active_ && component.object_->activeInScene_) {
    component.active_ = true;
    component.OnActivate();
  }
}

// The mirror of Activate: a step that brings the object back on (moving it under
// an active parent, say) stops the walk, and that activation has put back what
// this walk had switched off.
void World::Deactivate(SceneObject& object) {
  object.activeInScene_ = false;
  for (std::size_t i = 0; i < object.components_.size() && !object.activeInScene_; ++i) {
    Component& component = *object.components_[i];
    if (component.active_) {
      component.active_ = false;
      component.OnDeactivate();
    }
  }
  if (object.activeInScene_) return;
  tweener_.Settle(object);
  if (object.activeInScene_) return;
  WalkChildren(object, [&](SceneObject& child) {
    if (child.activeInScene_) Deactivate(child);
    return !object.activeInScene_;
  });
}

// ---- Removal ------------------------------------------------------------------

void World::Remove(SceneObject& object) {
  if (object.removing_) return;
  object.removing_ = true;
  removeObjects_.emplace_back(object);
}

void World::Remove(Component& component) {
  if (component.removing_) return;
  component.removing_ = true;
  removeComponents_.emplace_back(component);
}

void World::ApplyRemovals() {
  removalsOn_ = true;
  bool any = false;
  // Removal steps may remove more; go until nothing is left.
  while (!removeObjects_.empty() || !removeComponents_.empty()) {
    any = true;
    removeObjectsNow_.swap(removeObjects_);
    removeComponentsNow_.swap(removeComponents_);
    for (const Handle<SceneObject>& handle : removeObjectsNow_)
      if (SceneObject* object = handle.Get()) Dismantle(*object);
    for (const Handle<Component>& handle : removeComponentsNow_)
      if (Component* component = handle.Get()) Dismantle(*component);
    removeObjectsNow_.clear();
    removeComponentsNow_.clear();
  }
  removalsOn_ = false;
  if (!any) return;
  auto gone = [](const Component* component) { return component->removed_; };
  std::erase_if(frameSteps_, gone);
  std::erase_if(afterFrameSteps_, gone);
  std::erase_if(startSteps_, gone);
  deadComponents_.clear();
  deadObjects_.clear();
}

// Takes `object` into the removal now being applied: no steps run here.
void World::Doom(SceneObject& object) {
  object.doomed_ = true;
  object.removing_ = true;
  doomedObjects_.emplace_back(object);
  // Removal ends tweens where they stand; switching the object off on its way
  // out must not settle them (and run their callbacks) first.
  tweener_.Forget(object);
}

// The removal steps of one object's components: a component still active (its
// object was moved back on during the removal) is switched off first. Returns
// whether a step ran.
bool World::RunRemovalSteps(SceneObject& object) {
  bool ran = false;
  for (std::size_t i = 0; i < object.components_.size(); ++i) {
    Component& component = *object.components_[i];
    if (component.removed_) continue;
    if (component.active_) {
      component.active_ = false;
      component.OnDeactivate();
      ran = true;
    }
    component.removed_ = true;
    if (component.created_) {
      component.OnRemove();
      ran = true;
    }
  }
  return ran;
}

void World::Dismantle(SceneObject& object) {
  const std::size_t begin = doomedObjects_.size();
  // The subtree as it stands now, depth first: the order of the removal steps.
  auto doomTree = [this](auto& self, SceneObject& o) -> void {
    Doom(o);
    for (const auto& child : o.children_) self(self, *child);
  };
  doomTree(doomTree, object);
  if (object.activeInScene_) Deactivate(object);
  // Steps may move members anywhere and bring objects in; a member goes wherever
  // it went, and what arrived under a member goes with it. Passes until one runs
  // no step, so that nothing arrives unseen.
  for (bool ran = true; ran;) {
    ran = false;
    for (std::size_t i = begin; i < doomedObjects_.size(); ++i) {
      SceneObject* member = doomedObjects_[i].Get();
      if (member == nullptr) continue;
      ran = RunRemovalSteps(*member) || ran;
      for (const auto& child : member->children_)
        if (!child->doomed_) Doom(*child);
    }
  }
  // Release each member that does not go with a doomed parent, with its subtree.
  for (std::size_t i = begin; i < doomedObjects_.size(); ++i) {
    SceneObject* member = doomedObjects_[i].Get();
    if (member == nullptr || (member->parent_ != nullptr && member->parent_->doomed_)) continue;
    ReleaseTree(*member);
    deadObjects_.push_back(Detach(*member));
  }
  doomedObjects_.resize(begin);
}

void World::Dismantle(Component& component) {
  if (component.active_) {
    component.active_ = false;
    component.OnDeactivate();
  }
  const bool wasCreated = component.created_;
  component.removed_ = true;
  if (wasCreated) component.OnRemove();
  scheduler_.StopHosted(component);
  HandleTable::Global().Release(component.slot_);
  auto& list = component.object_->components_;
  auto it = std::find_if(list.begin(), list.end(), [&](const auto& c) { return c.get() == &component; });
  auto& types = component.object_->componentTypes_;
  types.erase(types.begin() + (it - list.begin()));
  deadComponents_.push_back(std::move(*it));
  list.erase(it);
  ChangeJournal::Reshaped(*this, component.object_->parent_);
}

// Ends everything the engine runs for the subtree and frees its handles.
void World::ReleaseTree(SceneObject& object) {
  for (auto& component : object.components_) {
    component->removed_ = true;
    scheduler_.StopHosted(*component);
    HandleTable::Global().Release(component->slot_);
  }
  tweener_.Forget(object);
  for (auto& child : object.children_) ReleaseTree(*child);
  HandleTable::Global().Release(object.slot_);
}

std::vector<std::unique_ptr<SceneObject>>& World::SiblingsOf(const SceneObject& object) {
  return object.parent_ != nullptr ? object.parent_->children_ : roots_;
}

std::unique_ptr<SceneObject> World::Detach(SceneObject& object) {
  auto& siblings = SiblingsOf(object);
  auto it = std::find_if(siblings.begin(), siblings.end(), [&](const auto& o) { return o.get() == &object; });
  assert(it != siblings.end());
  std::unique_ptr<SceneObject> owned = std::move(*it);
  siblings.erase(it);
  ChangeJournal::Reshaped(*this, object.parent_);
  object.parent_ = nullptr;
  object.PoseChanged();
  return owned;
}

// ---- Scenes -------------------------------------------------------------------

bool World::LoadScene(std::string_view name) {
  if (loading_ != nullptr) {
    log::Error(fmt::format("scene: load of '{}' refused, asked for while '{}' is being loaded", name, *loading_));
    return false;
  }
  SceneLibrary::Recipe recipe = scenes_.Prepare(name);
  if (!recipe) return false;
  pendingScene_ = PendingScene{std::string(name), std::move(recipe)};
  return true;
}

bool World::LoadSceneNow(std::string_view name) {
  // During a load the request is refused (and logged) like any other.
  assert((loading_ != nullptr || (!inFrame_ && !removalsOn_)) &&
         "World::LoadSceneNow: not during a frame or its removals; use LoadScene, which loads at the frame's end");
  if (!LoadScene(name)) return false;
  ApplySceneLoad();
  return true;
}

void World::ApplySceneLoad() {
  if (!pendingScene_) return;
  const PendingScene pending = std::move(*pendingScene_);
  pendingScene_.reset();
  ReplaceScene(pending.name, pending.recipe);
}

void World::ReplaceScene(const std::string& name, const SceneLibrary::Recipe& recipe) {
  loading_ = &name;
  for (const Stage& stage : stages_) stage.stage->OnSceneUnload(*this);
  for (const auto& root : roots_)
    if (!root->keepAcrossLoads_) Remove(*root);
  ApplyRemovals();
  sceneName_ = name;
  {
    BuildScope scope(*this);
    recipe(*this);
  } // the scope's end runs the creation steps, still part of the load
  loading_ = nullptr;
}

// ---- Frame --------------------------------------------------------------------

void World::AddStage(StageSlot slot, FrameStage& stage) { stages_.push_back({slot, &stage}); }

void World::RemoveStage(FrameStage& stage) {
  std::erase_if(stages_, [&](const Stage& s) { return s.stage == &stage; });
}

void World::RunStages(StageSlot slot) {
  for (const Stage& stage : stages_)
    if (stage.slot == slot) stage.stage->Step(*this);
}

void World::RunSimulation() {
  const float frame = clock_.DeltaTime();
  int parts = 1;
  if (frame > kMaxSimulationStep) {
    // A frame of a whole number of default steps, give or take float rounding, is
    // that many parts, not one more.
    constexpr double kRounding = 1e-4;
    const double wanted = std::ceil(static_cast<double>(frame) / static_cast<double>(kMaxSimulationStep) - kRounding);
    if (wanted > static_cast<double>(kMostSimulationSteps) && !saidCoarseSimulation_) {
      saidCoarseSimulation_ = true;
      log::Error(fmt::format("simulation: a frame of {} game seconds is stepped in {} parts of {} s, longer than {} s; "
                             "walks and bodies may overshoot",
                             frame, kMostSimulationSteps, frame / static_cast<float>(kMostSimulationSteps),
                             kMaxSimulationStep));
    }
    parts = static_cast<int>(std::min(wanted, static_cast<double>(kMostSimulationSteps)));
  }
  clock_.simulationDeltaTime_ = parts == 1 ? frame : frame / static_cast<float>(parts);
  for (int part = 0; part < parts; ++part) RunStages(StageSlot::Simulation);
  clock_.simulationDeltaTime_ = frame;
}

void World::RunStartSteps() {
  bool anyStarted = false;
  // Components created by a start step start in this same walk.
  for (std::size_t i = 0; i < startSteps_.size(); ++i) {
    Component* component = startSteps_[i];
    if (component->started_ || !component->active_) continue;
    component->started_ = true;
    anyStarted = true;
    component->OnStart();
  }
  if (anyStarted) std::erase_if(startSteps_, [](const Component* c) { return c->started_; });
}

void World::Frame(float realSeconds) {
  assert(!inFrame_ && "World::Frame: a frame cannot start inside another");
  inFrame_ = true;
  clock_.Advance(realSeconds);
  RunStages(StageSlot::Input);
  RunStartSteps();
  for (std::size_t i = 0; i < frameSteps_.size(); ++i) {
    Component* component = frameSteps_[i];
    if (component->active_ && component->started_) component->OnFrame();
  }
  scheduler_.Step();
  tweener_.Step();
  RunSimulation();
  for (std::size_t i = 0; i < afterFrameSteps_.size(); ++i) {
    Component* component = afterFrameSteps_[i];
    if (component->active_ && component->started_) component->OnAfterFrame();
  }
  inFrame_ = false;
  ApplyRemovals();
  ApplySceneLoad();
}

} // namespace engine
