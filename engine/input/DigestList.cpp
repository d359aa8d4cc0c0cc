#include "engine/input/DigestList.h"

#include <algorithm>
#include <atomic>
#include <cassert>

namespace engine {
namespace {

constexpr std::uint64_t kOffset = 14695981039346656037ULL;
constexpr std::uint64_t kPrime = 1099511628211ULL;

// FNV-1a over the name and the value, each ended by a byte no text holds, so that
// "ab" + "c" differs from "a" + "bc".
std::uint64_t HashOf(const DigestItem& item) {
  std::uint64_t hash = kOffset;
  for (const std::string* text : {&item.name, &item.value}) {
    for (const char c : *text) hash = (hash ^ static_cast<unsigned char>(c)) * kPrime;
    hash = (hash ^ 0xFFU) * kPrime;
  }
  return hash;
}

std::uint64_t NewId() {
  static std::atomic<std::uint64_t> count{0};
  return ++count;
}

} // namespace

DigestList::DigestList() : id_(NewId()) {}

DigestList::DigestList(std::initializer_list<DigestItem> items) : DigestList() {
  for (const DigestItem& item : items) Set(Size(), item.name, item.value);
}

DigestList::DigestList(const DigestList& other)
    : items_(other.items_), stamp_(other.stamp_), id_(NewId()), bytes_(other.bytes_) {}

DigestList& DigestList::operator=(const DigestList& other) {
  if (this != &other) {
    items_ = other.items_;
    stamp_ = other.stamp_;
    bytes_ = other.bytes_;
    id_ = NewId();
  }
  return *this;
}

const std::string* DigestList::Find(std::string_view name) const {
  const auto found =
      std::find_if(items_.begin(), items_.end(), [name](const Entry& entry) { return entry.item.name == name; });
  return found == items_.end() ? nullptr : &found->item.value;
}

void DigestList::Set(std::size_t index, std::string_view name, std::string_view value) {
  assert(index <= items_.size() && "DigestList::Set: set the items in order, from 0, with none left out");
  if (index == items_.size()) items_.emplace_back();
  Entry& entry = items_[index];
  if (entry.stamp != 0 && entry.item.name == name && entry.item.value == value) return;
  bytes_ += name.size() + value.size() - entry.item.name.size() - entry.item.value.size();
  entry.item.name.assign(name);
  entry.item.value.assign(value);
  Changed(entry);
}

void DigestList::SetValue(std::size_t index, std::string_view value) {
  assert(index < items_.size() && "DigestList::SetValue: the item must have been set once with its name");
  Entry& entry = items_[index];
  if (entry.item.value == value) return;
  bytes_ += value.size() - entry.item.value.size();
  entry.item.value.assign(value);
  Changed(entry);
}

void DigestList::Truncate(std::size_t count) {
  if (count >= items_.size()) return;
  for (std::size_t i = count; i < items_.size(); ++i)
    bytes_ -= items_[i].item.name.size() + items_[i].item.value.size();
  items_.resize(count);
}

void DigestList::Changed(Entry& entry) {
  entry.hash = HashOf(entry.item);
  entry.stamp = ++stamp_;
}

std::uint64_t DigestList::Hash() const {
  std::uint64_t hash = kOffset;
  for (const Entry& entry : items_) hash = (hash ^ entry.hash) * kPrime;
  return hash;
}

bool DigestList::operator==(const DigestList& other) const {
  return std::equal(items_.begin(), items_.end(), other.items_.begin(), other.items_.end(),
                    [](const Entry& a, const Entry& b) { return a.item == b.item; });
}

} // namespace engine
