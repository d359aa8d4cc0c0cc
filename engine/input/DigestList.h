#pragma once
// DigestList: the items of a state digest, by name, with a hash over them all and a
// stamp on each item saying when it last changed. A record writes a digest's items
// only when they changed since it wrote the last digest, so a game that moves a few
// characters between digests writes a few lines, not every object of the scene.
//
//   DigestList items;                              // kept from one digest to the next
//   items.Set(0, "Shop/Door/object", "1@0.000,0.000,4.000");  // an item, in order
//   items.Insert(4, 2); items.Set(4, ...); items.Set(5, ...);  // room made, then filled
//   items.Erase(9, 3);                             // items gone from the middle
//   items.Hash();                                  // what the record's digest line carries
//   if (items.StampOf(i) > written) ...            // item i changed since stamp `written`
//   items.OpsSince(written)                        // the inserts and erases since then
//
// Setting an item to the name and value it already has changes nothing: its stamp
// stays. The hash is one number for the whole list in order; each item's own hash
// is kept with it, so hashing a list of thousands costs a pass over numbers. Inserts
// and erases are kept, stamped, for a writer to repeat; at most kMaxOps of them, past
// which a writer that has not caught up writes the whole list again.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

struct DigestItem {
  std::string name;  // an object's path and what was read ("Customer2/status")
  std::string value; // no spaces
  bool operator==(const DigestItem&) const = default;
};

class DigestList {
public:
  DigestList() = default;
  DigestList(std::initializer_list<DigestItem> items);

  // Tells lists apart, so that stamps are compared only within one list. A copy is
  // another list: a writer that wrote the one writes all of the other.
  std::uint64_t Id() const { return id_.value; }

  std::size_t Size() const { return items_.size(); }
  const DigestItem& operator[](std::size_t index) const { return items_[index]; }
  // The value of the item of that name, or nullptr: a search, for tests and tools.
  const std::string* Find(std::string_view name) const;

  // Item `index` gets this name and value. [Limit: index <= Size(); Size() appends]
  void Set(std::size_t index, std::string_view name, std::string_view value);
  // The same, taking the texts over.
  void Set(std::size_t index, DigestItem&& item);
  // The same, the name kept as it is. [Limit: index < Size()]
  void SetValue(std::size_t index, std::string_view value);
  // `count` items with no name or value yet, from `index` on. [Limit: index <= Size()]
  void Insert(std::size_t index, std::size_t count);
  // [Limit: index + count <= Size()]
  void Erase(std::size_t index, std::size_t count);
  void Truncate(std::size_t count);
  // Items inserted and not set since.
  std::size_t Unset() const { return unset_; }

  struct Op {
    bool insert = false; // or an erase
    std::size_t index = 0;
    std::size_t count = 0;
    std::uint64_t stamp = 0;
  };
  static constexpr std::size_t kMaxOps = 4096;
  // The inserts and erases made after stamp `since`, in order; nullptr when some
  // of them are no longer kept.
  const std::vector<Op>* OpsSince(std::uint64_t since) const;

  // Counts every change made by Set and SetValue; an item's stamp is the count
  // after its last change.
  std::uint64_t Stamp() const { return stamp_; }
  std::uint64_t StampOf(std::size_t index) const { return stamps_[index]; }
  // The items whose stamps are newer than `since`, ascending, without looking at
  // every item; false when the list no longer knows (items were inserted or erased
  // since, or too many changes ago): then look at every stamp.
  bool ChangedSince(std::uint64_t since, std::vector<std::size_t>& indices) const;
  std::uint64_t Hash() const;
  // The bytes of every name and value together.
  std::size_t Bytes() const { return bytes_; }

  bool operator==(const DigestList& other) const;

private:
  void Changed(std::size_t index);
  void Note(bool insert, std::size_t index, std::size_t count);

  // Apart, so that hashing and looking for what changed pass over numbers only.
  std::vector<DigestItem> items_;
  std::vector<std::uint64_t> hashes_; // each item's own
  std::vector<std::uint64_t> stamps_; // 0: made room for, not set yet
  // The hash is a sum of one term per item, its place and its own hash, so that a
  // changed item changes one term; an insert or erase moves places and has it summed again.
  mutable std::uint64_t sum_ = 0;
  mutable bool summed_ = false;
  std::vector<std::pair<std::uint64_t, std::size_t>> recent_; // stamp and item of each change
  std::uint64_t recentFrom_ = 0;                              // recent_ holds every change after this stamp
  std::uint64_t lastOp_ = 0;                                  // the stamp of the last insert or erase
  std::uint64_t stamp_ = 0;
  // A new number for every list made or copied; a move keeps it.
  struct ListId {
    ListId();
    ListId(const ListId& /*other*/) : ListId() {}
    ListId& operator=(const ListId& /*other*/) {
      *this = ListId();
      return *this;
    }
    ListId(ListId&&) noexcept = default;
    ListId& operator=(ListId&&) noexcept = default;
    std::uint64_t value;
  } id_;
  std::size_t bytes_ = 0;
  std::size_t unset_ = 0;
  std::vector<Op> ops_;
  std::uint64_t opsKeptFrom_ = 0; // ops after this stamp are all in ops_
};

} // namespace engine
