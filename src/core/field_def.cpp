/*
 * Builds the column definitions the loaders declare and holds the out-of-line parts of a row's
 * values. A row that goes hands its value and inheritance blocks to a per-thread spare, which
 * keeps only the larger of each pair. A later BeginLoad takes them back when its own blocks lack
 * room. Once the thread's spare has been destroyed, rows neither keep nor take blocks. The
 * inheritance block is either empty or holds one entry per value: reads answer Null and false
 * while it is empty, and Inheritance and Add keep its size matched to the values.
 */
#include "core/field_def.h"

#include <utility>
#include <vector>

namespace kv {

RxFieldRecord MakeFieldDef(std::string name, std::uint8_t type, std::int32_t size, bool required,
                           Variant default_value, bool inheritable) {
  RxFieldRecord f;
  f.Name = std::move(name);
  f.FieldType = type;
  f.Size = size;
  f.Required = required;
  f.Present = false;
  f.Default = std::move(default_value);
  f.Inheritable = inheritable;
  return f;
}

RxFieldRecord SmallColumn(const char* name, std::int32_t def, bool inheritable) {
  return MakeFieldDef(name, kFieldSmallInt, 0, false, Variant(def), inheritable);
}
RxFieldRecord IntColumn(const char* name, std::int32_t def, bool inheritable) {
  return MakeFieldDef(name, kFieldInteger, 0, false, Variant(def), inheritable);
}
RxFieldRecord BoolColumn(const char* name, bool def, bool inheritable) {
  return MakeFieldDef(name, kFieldBoolean, 0, false, Variant(def), inheritable);
}
RxFieldRecord StringColumn(const char* name, std::int32_t size, const char* def, bool inheritable) {
  return MakeFieldDef(name, kFieldString, size, false, Variant(std::string(def)), inheritable);
}

namespace {

// The spare blocks of this thread's row loads, and whether they are gone
// already (a row that goes while the thread ends keeps its blocks).
thread_local bool spare_gone = false;

struct SpareBlocks {
  std::vector<Variant> values;
  std::vector<RxInheritance> inheritance;
  SpareBlocks() = default;
  SpareBlocks(const SpareBlocks&) = delete;
  SpareBlocks& operator=(const SpareBlocks&) = delete;
  // Marks the spare as gone, so that Spare answers none to any row destructor that runs after it
  // while the thread ends.
  ~SpareBlocks() { spare_gone = true; }
};

SpareBlocks* Spare() {
  if (spare_gone) return nullptr;
  // Built on the first call in each thread; its destructor runs when the thread ends.
  thread_local SpareBlocks spare;
  return &spare;
}

// Keeps the larger of the two blocks in spare (emptied of its values).
template <class T>
void KeepLarger(std::vector<T>& block, std::vector<T>& spare) {
  // For example, a row's block of capacity 40 against a spare of 32 is cleared and swapped in. The
  // spare's old block then goes to the row and is freed with it. At equal or smaller capacity
  // nothing moves.
  if (block.capacity() <= spare.capacity()) return;
  block.clear();
  block.swap(spare);
}

// Takes the spare block when it has room for count and block has not.
template <class T>
void TakeIfRoom(std::vector<T>& block, std::vector<T>& spare, std::size_t count) {
  // Nothing moves when the block already has room, the spare is too small, or the block still
  // holds values that a swap would lose. With count 30, an empty block of capacity 0 and a spare
  // of 40, they swap.
  if (block.capacity() >= count || spare.capacity() < count || !block.empty()) return;
  block.swap(spare);
}

}  // namespace

LxItemData::~LxItemData() {
  if (SpareBlocks* spare = Spare()) {
    KeepLarger(values_, spare->values);
    KeepLarger(inheritance_, spare->inheritance);
  }
}

void LxItemData::TakeSpareBlocks(std::size_t count) {
  if (SpareBlocks* spare = Spare()) {
    TakeIfRoom(values_, spare->values, count);
    TakeIfRoom(inheritance_, spare->inheritance, count);
  }
}

void LxItemData::ThrowIndexError(int index) {
  throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
}

const Variant& LxItemData::InheritedValue(int index) const {
  static const Variant kNull;
  const std::size_t i = CheckedIndex(index);
  // The index is checked even when there is no inheritance, so an index outside the row throws
  // instead of answering Null.
  return inheritance_.empty() ? kNull : inheritance_[i].Value;
}

bool LxItemData::IsInherited(int index) const {
  const std::size_t i = CheckedIndex(index);
  return !inheritance_.empty() && inheritance_[i].Inherited;
}

RxInheritance& LxItemData::Inheritance(int index) {
  const std::size_t i = CheckedIndex(index);
  // Grown on first use to one entry per value, so every later index finds its entry.
  if (inheritance_.empty()) inheritance_.resize(values_.size());
  return inheritance_[i];
}

int LxItemData::Add(Variant value) {
  values_.push_back(std::move(value));
  // Adds an entry only when inheritance is kept, so that it stays one entry per value.
  if (!inheritance_.empty()) inheritance_.emplace_back();
  return Count() - 1;
}

}  // namespace kv
