#pragma once
// ChangeJournal: which objects of a world changed since its reader last looked, so
// that a reader who must know every few seconds (a record's digest of the world)
// looks at those and not at every object, most of them long out of the cache.
//
//   engine::ChangeJournal journal;
//   journal.Open(world);                 // lists from now on; false if another is open
//   ... frames ...
//   journal.Read(changes);               // what changed since the last Read
//
// Two lists, each object at most once between reads:
// - posed: objects whose own switch or local pose (position, rotation, scale) was written;
// - reshaped: objects whose list of children changed (one made, removed, moved in or
//   out, renamed, or given or stripped of a component); `roots` says the same of
//   the world's own list of roots.
// One journal is open in a program at a time; closed, a change costs one test.

#include <cstdint>
#include <vector>

#include "engine/core/HandleTable.h"

namespace engine {

class SceneObject;
class World;

class ChangeJournal {
public:
  struct Changes {
    std::vector<SlotId> posed;
    std::vector<SlotId> reshaped;
    bool roots = false;
  };

  ChangeJournal() = default;
  ~ChangeJournal() { Close(); }
  ChangeJournal(const ChangeJournal&) = delete;
  ChangeJournal& operator=(const ChangeJournal&) = delete;

  // False when another journal is open; this one then lists nothing.
  bool Open(World& world);
  void Close();
  bool IsOpen() const { return open_ == this; }

  // Hands over what changed since the last Read and starts afresh; `into` is
  // cleared first. Ids may name objects removed since: resolve them.
  void Read(Changes& into);

  // ---- Called by the scene tree --------------------------------------------
  static void Posed(SceneObject& object) {
    if (open_ != nullptr) open_->NotePosed(object);
  }
  // `parent` nullptr: the roots of `world`. Also moves the world's TreeVersion on.
  static void Reshaped(World& world, SceneObject* parent);

private:
  void NotePosed(SceneObject& object);
  void NoteReshaped(World& world, SceneObject* parent);

  static inline ChangeJournal* open_ = nullptr;
  World* world_ = nullptr;
  Changes changes_;
};

} // namespace engine
