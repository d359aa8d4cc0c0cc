/*
 * Collects the slot ids of changed objects in two lists, using a mark on each object to keep
 * repeats out. The scene tree's static calls go to the one open journal, which ignores changes in
 * other worlds. Read clears the marks before it hands the lists over, so a later change to the
 * same object is listed again.
 */
#include "engine/core/ChangeJournal.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

namespace engine {

bool ChangeJournal::Open(World& world) {
  if (open_ != nullptr && open_ != this) return false;
  Changes none;
  Read(none); // marks left by an earlier opening
  world_ = &world;
  open_ = this;
  return true;
}

void ChangeJournal::Close() {
  if (open_ != this) return;
  Changes none;
  Read(none);
  open_ = nullptr;
  world_ = nullptr;
}

void ChangeJournal::Read(Changes& into) {
  // An object listed carries a mark so that it is listed once; a removed one took
  // its mark with it.
  for (const SlotId id : changes_.posed)
    if (auto* object = static_cast<SceneObject*>(HandleTable::Global().Resolve(id))) object->posedListed_ = false;
  for (const SlotId id : changes_.reshaped)
    if (auto* object = static_cast<SceneObject*>(HandleTable::Global().Resolve(id))) object->reshapedListed_ = false;
  // Emptied before the swap, so the journal takes back empty lists that still have the reader's
  // old capacity.
  into.posed.clear();
  into.reshaped.clear();
  std::swap(into.posed, changes_.posed);
  std::swap(into.reshaped, changes_.reshaped);
  into.roots = changes_.roots;
  changes_.roots = false;
}

void ChangeJournal::NotePosed(SceneObject& object) {
  if (object.posedListed_ || &object.GetWorld() != world_) return;
  object.posedListed_ = true;
  changes_.posed.push_back(object.Slot());
}

void ChangeJournal::Reshaped(World& world, SceneObject* parent) {
  // The version moves on even when no journal is open or the open one watches another world.
  ++world.treeVersion_;
  if (open_ != nullptr) open_->NoteReshaped(world, parent);
}

void ChangeJournal::NoteReshaped(World& world, SceneObject* parent) {
  if (&world != world_) return;
  if (parent == nullptr) {
    changes_.roots = true;
    return;
  }
  if (parent->reshapedListed_) return;
  parent->reshapedListed_ = true;
  changes_.reshaped.push_back(parent->Slot());
}

} // namespace engine
