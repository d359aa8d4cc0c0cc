#pragma once
// The table behind every Handle: one slot per live scene object or component.
//
// A slot pairs a pointer with a generation. Removing the target bumps the
// generation, so every handle taken before reads as none from then on, and a
// reused slot never answers for its previous owner. Generation 0 is never live,
// which makes a zero handle mean "none".

#include <cstdint>
#include <vector>

namespace engine {

struct SlotId {
  std::uint32_t index = 0;
  std::uint32_t generation = 0;
  bool operator==(const SlotId&) const = default;
};

class HandleTable {
public:
  // The one table of the process. Inline: every handle dereference goes through it.
  static HandleTable& Global();

  SlotId Acquire(void* target);
  void Release(SlotId id);

  void* Resolve(SlotId id) const {
    if (id.index >= slots_.size()) return nullptr;
    const Slot& slot = slots_[id.index];
    return slot.generation == id.generation ? slot.target : nullptr;
  }

  std::size_t LiveCount() const { return live_; }

private:
  struct Slot {
    void* target = nullptr;
    std::uint32_t generation = 1;
    std::uint32_t nextFree = 0;
  };
  static constexpr std::uint32_t kNoFree = UINT32_MAX;

  std::vector<Slot> slots_;
  std::uint32_t firstFree_ = kNoFree;
  std::size_t live_ = 0;
};

namespace detail {
// Constant-initialised, so it exists before any static constructor runs.
extern HandleTable globalHandleTable;
} // namespace detail

inline HandleTable& HandleTable::Global() { return detail::globalHandleTable; }

} // namespace engine
