/*
 * Keeps an ordered list of named items beside parallel arrays of their hashes and change stamps,
 * so a reader can ask what changed since a stamp it remembers. Setting an item goes through
 * Changed, which stamps it and adjusts a running sum; Insert and Erase go through Note, which logs
 * the move and drops the sum. Both draw from one counter, so edits and moves share a single order
 * in time. Hash rebuilds the sum only when a move has dropped it.
 */
#include "engine/input/DigestList.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cassert>
#include <cstring>

namespace engine {
namespace {

constexpr std::uint64_t kOffset = 14695981039346656037ULL;
constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15ULL;

// For a given hash, two different words can't give the same result: the multiplier is odd, so each
// step can be undone. The shift brings high bits down, since multiplying only carries upward.
std::uint64_t Mix(std::uint64_t hash, std::uint64_t word) {
  hash = (hash ^ word) * kMultiplier;
  return hash ^ (hash >> 29);
}

// Eight bytes at a time, read as little-endian whatever the machine, and the last
// word carries the text's length, so that "ab" + "c" differs from "a" + "bc".
std::uint64_t MixText(std::uint64_t hash, std::string_view text) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t size = text.size();
  std::size_t at = 0;
  const auto word = [bytes](std::size_t from, std::size_t count) {
    std::uint64_t value = 0;
    if constexpr (std::endian::native == std::endian::little) {
      std::memcpy(&value, bytes + from, count);
    } else {
      for (std::size_t i = 0; i < count; ++i) value |= static_cast<std::uint64_t>(bytes[from + i]) << (8 * i);
    }
    return value;
  };
  for (; at + 8 <= size; at += 8) hash = Mix(hash, word(at, 8));
  // At most seven bytes remain here, so the top byte is free for the low eight bits of the size. A
  // 10-byte text mixes one full word, then two bytes with 10 on top; an 8-byte text still mixes a
  // last word holding only its size.
  return Mix(hash, word(at, size - at) ^ (static_cast<std::uint64_t>(size) << 56));
}

// One item's share of the hash: its own hash, at its place.
std::uint64_t Term(std::size_t index, std::uint64_t hash) {
  // Terms are added up, and addition ignores order, so the index is mixed in to make two swapped
  // items change the sum.
  return Mix(Mix(kOffset, static_cast<std::uint64_t>(index)), hash);
}

std::uint64_t HashOf(const DigestItem& item) { return MixText(MixText(kOffset, item.name), item.value); }

std::uint64_t NewId() {
  static std::atomic<std::uint64_t> count{0};
  return ++count;
}

} // namespace

DigestList::ListId::ListId() : value(NewId()) {}

DigestList::DigestList(std::initializer_list<DigestItem> items) {
  for (const DigestItem& item : items) Set(Size(), item.name, item.value);
}

// Names are not checked for duplicates; the first match wins.
const std::string* DigestList::Find(std::string_view name) const {
  const auto found =
      std::find_if(items_.begin(), items_.end(), [name](const DigestItem& item) { return item.name == name; });
  return found == items_.end() ? nullptr : &found->value;
}

void DigestList::Set(std::size_t index, std::string_view name, std::string_view value) {
  assert(index <= items_.size() && "DigestList::Set: set the items in order, from 0, with none left out");
  // Appending counts as an insert, so it takes two stamps: one for the logged insert, then one for
  // the item. The reference below is taken afterwards because the insert may move the storage.
  if (index == items_.size()) Insert(index, 1);
  DigestItem& item = items_[index];
  // A fresh slot already equals an empty name and value, so the stamp test makes sure setting it
  // to those still counts as set.
  if (stamps_[index] != 0 && item.name == name && item.value == value) return;
  bytes_ += name.size() + value.size() - item.name.size() - item.value.size();
  item.name.assign(name);
  item.value.assign(value);
  Changed(index);
}

void DigestList::Set(std::size_t index, DigestItem&& item) {
  assert(index <= items_.size() && "DigestList::Set: set the items in order, from 0, with none left out");
  if (index == items_.size()) Insert(index, 1);
  DigestItem& kept = items_[index];
  if (stamps_[index] != 0 && kept == item) return;
  // Counted before the move below, which may leave the item's texts empty.
  bytes_ += item.name.size() + item.value.size() - kept.name.size() - kept.value.size();
  kept = std::move(item);
  Changed(index);
}

void DigestList::SetValue(std::size_t index, std::string_view value) {
  assert(index < items_.size() && stamps_[index] != 0 &&
         "DigestList::SetValue: the item must have been set once with its name");
  DigestItem& item = items_[index];
  if (item.value == value) return;
  bytes_ += value.size() - item.value.size();
  item.value.assign(value);
  Changed(index);
}

void DigestList::Insert(std::size_t index, std::size_t count) {
  assert(index <= items_.size() && "DigestList::Insert: past the end");
  if (count == 0) return;
  const auto at = static_cast<std::ptrdiff_t>(index);
  items_.insert(items_.begin() + at, count, DigestItem{});
  hashes_.insert(hashes_.begin() + at, count, 0);
  stamps_.insert(stamps_.begin() + at, count, 0);
  unset_ += count;
  Note(true, index, count);
}

void DigestList::Erase(std::size_t index, std::size_t count) {
  assert(index + count <= items_.size() && "DigestList::Erase: past the end");
  if (count == 0) return;
  for (std::size_t i = index; i < index + count; ++i) {
    bytes_ -= items_[i].name.size() + items_[i].value.size();
    if (stamps_[i] == 0) --unset_;
  }
  const auto first = static_cast<std::ptrdiff_t>(index);
  const auto last = static_cast<std::ptrdiff_t>(index + count);
  items_.erase(items_.begin() + first, items_.begin() + last);
  hashes_.erase(hashes_.begin() + first, hashes_.begin() + last);
  stamps_.erase(stamps_.begin() + first, stamps_.begin() + last);
  Note(false, index, count);
}

void DigestList::Truncate(std::size_t count) {
  if (count < items_.size()) Erase(count, items_.size() - count);
}

// When the log is full it restarts from the current stamp. With stamp_ at 9000, opsKeptFrom_
// becomes 9000 and the new op gets 9001, so a reader at 9000 can still catch up, while one at 8999
// gets nullptr.
void DigestList::Note(bool insert, std::size_t index, std::size_t count) {
  summed_ = false;
  if (ops_.size() == kMaxOps) {
    opsKeptFrom_ = stamp_;
    ops_.clear();
  }
  ops_.push_back({insert, index, count, ++stamp_});
  lastOp_ = stamp_;
}

const std::vector<DigestList::Op>* DigestList::OpsSince(std::uint64_t since) const {
  // The whole log is returned, older ops included; the caller skips those stamped at or before
  // `since`.
  return since >= opsKeptFrom_ ? &ops_ : nullptr;
}

void DigestList::Changed(std::size_t index) {
  if (stamps_[index] == 0) --unset_;
  const std::uint64_t hash = HashOf(items_[index]);
  // Must run before the stored hash is overwritten, as the old term is what gets taken out.
  // Unsigned wraparound keeps the sum exact even when the difference is negative.
  if (summed_) sum_ += Term(index, hash) - Term(index, hashes_[index]);
  hashes_[index] = hash;
  stamps_[index] = ++stamp_;
  static constexpr std::size_t kMaxRecent = 8192;
  if (recent_.size() == kMaxRecent) {
    recent_.clear();
    // One less than the current stamp, because the change being noted is about to be pushed and is
    // still known.
    recentFrom_ = stamp_ - 1;
  }
  recent_.emplace_back(stamp_, index);
}

bool DigestList::ChangedSince(std::uint64_t since, std::vector<std::size_t>& indices) const {
  indices.clear();
  // Indices noted before an insert or erase may point at other items now, so a reader from before
  // the last one is turned away.
  if (since < lastOp_ || since < recentFrom_) return false;
  // An item changed twice is listed by its last change only: its stamp is that one's.
  for (auto it = recent_.rbegin(); it != recent_.rend() && it->first > since; ++it)
    if (stamps_[it->second] == it->first) indices.push_back(it->second);
  std::sort(indices.begin(), indices.end());
  return true;
}

std::uint64_t DigestList::Hash() const {
  if (!summed_) {
    sum_ = 0;
    for (std::size_t i = 0; i < hashes_.size(); ++i) sum_ += Term(i, hashes_[i]);
    summed_ = true;
  }
  return Mix(sum_ ^ kOffset, items_.size());
}

bool DigestList::operator==(const DigestList& other) const { return items_ == other.items_; }

} // namespace engine
