/*
 * Hands out and takes back table slots: released ones form a list threaded through nextFree, and
 * Acquire takes the latest released before it grows the vector.
 */
#include "engine/core/HandleTable.h"

#include <cassert>

namespace engine {

namespace detail {
constinit HandleTable globalHandleTable;
} // namespace detail

SlotId HandleTable::Acquire(void* target) {
  std::uint32_t index = 0;
  if (firstFree_ != kNoFree) {
    index = firstFree_;
    firstFree_ = slots_[index].nextFree;
  } else {
    index = static_cast<std::uint32_t>(slots_.size());
    slots_.emplace_back();
  }
  Slot& slot = slots_[index];
  slot.target = target;
  ++live_;
  // A new slot answers with generation 1; released and acquired again, the same index answers with
  // 2.
  return {index, slot.generation};
}

void HandleTable::Release(SlotId id) {
  assert(Resolve(id) != nullptr && "HandleTable::Release: slot released twice");
  Slot& slot = slots_[id.index];
  slot.target = nullptr;
  // Skip 0 on wrap-around: it is the generation of the "none" handle.
  if (++slot.generation == 0) slot.generation = 1;
  slot.nextFree = firstFree_;
  firstFree_ = id.index;
  --live_;
}

} // namespace engine
