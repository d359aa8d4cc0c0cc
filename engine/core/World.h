#pragma once
// World: the running game. It owns the scene's objects, the clock, the timed
// sequences and delayed calls, the tweens and the scene library, and it runs the
// frame. Set up, then frame after frame:
//
//   engine::World world;
//   world.Scenes().Add("Shop", BuildShop);
//   world.LoadSceneNow("Shop");
//   while (running) world.Frame(1.0F / 60.0F);   // or FixedStepRunner
//
// One frame, in this order (every rule of timing below follows from it):
//   1. clock        game time advances by real time x time scale
//   2. input        FrameStage slot Input
//   3. start steps  OnStart of every active component that has not started
//   4. frame steps  OnFrame, in scene order (the order components were created)
//   5. sequences    due timed sequences, then due delayed calls, then due delayed removals
//   6. tweens
//   7. simulation   FrameStage slot Simulation: navigation, physics, trigger entries,
//                   once per simulation step (below)
//   8. after-frame  OnAfterFrame, in scene order
//   9. removals     everything removed this frame goes; handles to it read none
//  10. scene load   a load asked for this frame replaces the scene
//
// Simulation steps. Navigation and physics integrate over the time they are given:
// a walker handed half a second overshoots its standing place by its speed times
// that, turns, and overshoots the other way, so it never arrives. For every frame
// time to play the same game they are never handed more than the default step:
// step 7 splits a frame longer than kMaxSimulationStep (game seconds, give or take
// float rounding) into the fewest equal parts no longer than it, and runs the
// Simulation stages once per part, each reading its part from
// Clock::SimulationDeltaTime(); trigger entries are delivered after each part's
// physics. A frame at or under the limit is one part of its whole time, so the
// default step plays exactly as it always has. The rest of the frame runs once,
// on the whole frame: tweens, sequences, delayed calls and timers count time, so a
// long frame only makes them coarser (a per-frame step that integrates DeltaTime
// itself is its own component's business). This holds for a fixed step (headless,
// tests, the bot) and for a window's variable frames alike, a long one after a
// stall included. A frame of more than kMostSimulationSteps parts (a very long
// frame, or a large time scale) is split into that many, each longer than the
// limit, so that no frame costs without bound; the first such frame is logged.
//
// Switched off. When an object stops being active in the scene (itself or an
// ancestor switched off), what the engine runs for it goes one of two ways: what
// is under way is finished now, what has not begun never begins.
//   - A tween under way settles at once: a one-shot one jumps to its end and
//     completes (its last step and its completion callback, to whichever object
//     receives it, switched off or not); a ping-pong one returns to where it began
//     and ends. So an element hidden mid-animation and shown again animates afresh
//     from its designed values and never drifts.
//   - A tween still in its delay never begins: it ends without a step or a
//     completion, and a "from" request gives back the values it had set aside, so
//     the object rests at its designed values. A tween asked for while its object
//     is off meets the same rule at the next tween step (with no delay, it
//     completes there).
//   - A delayed call runs only on an active component: one that falls due while its
//     component is off (its object, or the component itself) is dropped, not kept
//     for later; one due after it is back on runs as usual. So a sequence of
//     delayed calls stops at the first one that finds its component off.
//   - Timed sequences and delayed removals are not switched off: they run on, by
//     game time, until they end or their host is removed.
//
// Structural changes are safe at any point: objects made during a frame take part
// from the next frame's start steps, removals wait for step 9, loads for step 10.
// A walk over children (creation, activation, deactivation, removal) goes over the
// children as they were when it reached their parent: one that has left by its turn
// is not walked there, and one that arrives is brought in line by its own arrival
// (an object put under an active parent is activated as it arrives). Removal takes
// the whole subtree as it stands when step 9 reaches it, wherever its removal steps
// then move its members, and whatever is moved or made under it on the way.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/FrameStage.h"
#include "engine/core/Handle.h"
#include "engine/core/SceneLibrary.h"
#include "engine/core/Template.h"
#include "engine/sequence/Scheduler.h"
#include "engine/time/Clock.h"
#include "engine/time/FixedStepRunner.h"
#include "engine/tween/Tweener.h"

namespace engine {

class SceneObject;
class Component;

class World {
public:
  // The longest stretch of game time navigation and physics are stepped over at once.
  static constexpr float kMaxSimulationStep = FixedStepRunner::kDefaultStep; // game seconds
  // The most simulation steps one frame runs: 4 game seconds at the longest step.
  static constexpr int kMostSimulationSteps = 240;

  World();
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  Clock& GetClock() { return clock_; }
  const Clock& GetClock() const { return clock_; }
  Scheduler& Sequences() { return scheduler_; }
  Tweener& Tweens() { return tweener_; }
  SceneLibrary& Scenes() { return scenes_; }

  // ---- Objects ---------------------------------------------------------------
  // A new active object with no components, last among `parent`'s children (or
  // the scene's roots).
  SceneObject& CreateObject(std::string name, SceneObject* parent = nullptr);
  // Copies a template: the whole tree is built, then the creation and activation
  // steps of its active objects run, all before this returns. The copy's root keeps
  // its local pose under `parent`.
  SceneObject& Instantiate(const Template& source, SceneObject* parent = nullptr);

  // Removal takes effect at the end of the frame; until then the object works on.
  void Remove(SceneObject& object);
  void Remove(Component& component);
  void RemoveAfter(SceneObject& object, float seconds) { scheduler_.RemoveLater(object, seconds); }
  void RemoveAfter(Component& component, float seconds) { scheduler_.RemoveLater(component, seconds); }

  // A root object marked so stays, with its children, when another scene loads.
  void KeepAcrossLoads(SceneObject& root);

  std::size_t RootCount() const { return roots_.size(); }
  SceneObject& Root(std::size_t index) const { return *roots_[index]; }
  // Depth-first in scene order; nullptr when none matches.
  SceneObject* Find(std::string_view name) const;
  SceneObject* FindWithTag(std::string_view tag) const;
  // Moves on whenever an object of this world is made, removed, renamed, retagged,
  // moved to another parent, or given or stripped of a component: what was found in
  // the tree by name or tag is still where it was while this holds.
  std::uint64_t TreeVersion() const { return treeVersion_; }

  // ---- Scenes ----------------------------------------------------------------
  // Asks for a scene by name; it replaces the current one at the end of the frame.
  // A scene file is read and checked now: an unknown name or a broken file is
  // logged and the current scene stays. A request made while a load is being
  // applied (from a removal step of the scene going, or a creation step of the one
  // coming) is refused and logged: honouring it would replace the new scene a frame
  // after it was built. Returns whether the load will happen.
  bool LoadScene(std::string_view name);
  bool ReloadScene() { return LoadScene(sceneName_); }
  // Loads at once; only between frames (at start-up, in tests).
  bool LoadSceneNow(std::string_view name);
  const std::string& SceneName() const { return sceneName_; }

  // ---- Frame -----------------------------------------------------------------
  void AddStage(StageSlot slot, FrameStage& stage);
  void RemoveStage(FrameStage& stage);
  // The first stage of type T, or nullptr: how components reach the navigation
  // and physics of their own world.
  template <class T>
  T* FindStage() const {
    for (const Stage& entry : stages_)
      if (auto* found = dynamic_cast<T*>(entry.stage)) return found;
    return nullptr;
  }
  void Frame(float realSeconds);
  bool InFrame() const { return inFrame_; }

  // Holds back lifecycle steps while a scene or template is built; the outermost
  // scope runs them for everything built inside it when it ends.
  class BuildScope {
  public:
    explicit BuildScope(World& world);
    ~BuildScope();
    BuildScope(const BuildScope&) = delete;
    BuildScope& operator=(const BuildScope&) = delete;

  private:
    World& world_;
  };

private:
  friend class SceneObject;
  friend class Component;
  friend class ChangeJournal;

  void Refresh(SceneObject& object);
  void Activate(SceneObject& object);
  void Deactivate(SceneObject& object);
  void Enter(Component& component);
  void PlaceInScene(SceneObject& object);
  void NoteBuildRoot(SceneObject& object);
  void EndBuild();

  void RunStages(StageSlot slot);
  void RunSimulation();
  void RunStartSteps();
  void ApplyRemovals();
  template <class Visit>
  void WalkChildren(SceneObject& parent, const Visit& visit);
  void Doom(SceneObject& object);
  bool RunRemovalSteps(SceneObject& object);
  void Dismantle(SceneObject& object);
  void Dismantle(Component& component);
  void ReleaseTree(SceneObject& object);
  void ApplySceneLoad();
  void ReplaceScene(const std::string& name, const SceneLibrary::Recipe& recipe);

  std::vector<std::unique_ptr<SceneObject>>& SiblingsOf(const SceneObject& object);
  std::unique_ptr<SceneObject> Detach(SceneObject& object);

  Clock clock_;
  Scheduler scheduler_{clock_};
  Tweener tweener_{clock_};
  SceneLibrary scenes_;
  std::string sceneName_;
  struct PendingScene {
    std::string name;
    SceneLibrary::Recipe recipe;
  };
  std::optional<PendingScene> pendingScene_;

  std::vector<std::unique_ptr<SceneObject>> roots_;
  // Components that take each step, in creation order. Entries are removed
  // only in step 9, so the walks never see a dangling pointer.
  std::vector<Component*> frameSteps_;
  std::vector<Component*> afterFrameSteps_;
  std::vector<Component*> startSteps_;

  std::vector<Handle<SceneObject>> removeObjects_;
  std::vector<Handle<Component>> removeComponents_;
  std::vector<Handle<SceneObject>> removeObjectsNow_;
  std::vector<Handle<Component>> removeComponentsNow_;
  std::vector<std::unique_ptr<SceneObject>> deadObjects_;
  // Snapshots of children under walk, one region per walk in progress (walks nest
  // through the steps they run); kept so that steady state allocates nothing.
  std::vector<Handle<SceneObject>> walk_;
  // Everything a removal takes, in the order its removal steps run.
  std::vector<Handle<SceneObject>> doomedObjects_;
  std::vector<std::unique_ptr<Component>> deadComponents_;

  struct Stage {
    StageSlot slot;
    FrameStage* stage;
  };
  std::vector<Stage> stages_;

  std::uint64_t treeVersion_ = 0;
  int buildDepth_ = 0;
  std::vector<Handle<SceneObject>> buildRoots_;
  bool inFrame_ = false;
  const std::string* loading_ = nullptr; // the scene whose load is being applied
  bool removalsOn_ = false;              // step 9 is running
  bool saidCoarseSimulation_ = false;
};

} // namespace engine
