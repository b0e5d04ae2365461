// Column definitions as the loaders declare them, and the column values of a
// loaded row.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "store/field_record.h"
#include "store/record_list.h"
#include "store/variant.h"

namespace kv {

// A definition with its seven fields filled; Present is false until the
// table store's upgrade finds the column in an existing table.
RxFieldRecord MakeFieldDef(std::string name, std::uint8_t type, std::int32_t size, bool required,
                           Variant default_value, bool inheritable);

// The loaders' columns: not required, with a default, inheritable unless
// said otherwise.
RxFieldRecord SmallColumn(const char* name, std::int32_t def = 0, bool inheritable = true);
RxFieldRecord IntColumn(const char* name, std::int32_t def = 0, bool inheritable = true);
RxFieldRecord BoolColumn(const char* name, bool def = false, bool inheritable = true);
RxFieldRecord StringColumn(const char* name, std::int32_t size, const char* def,
                           bool inheritable = true);

// What a table-store load says of one column of a row: the value the
// nearest ancestor row gives, and whether the row itself holds no value for
// the column.
struct RxInheritance {
  Variant Value;
  bool Inherited = false;
};

// The values of one row: position i holds the effective value (own or
// inherited) of column i of the loader's column list. They are held in one
// block (a row is loaded for every object a page shows, so its values are
// not allocated one by one), and the inheritance of the columns beside them
// only for rows whose load said something of it (the table store's); the
// others answer Null and false. An index outside the row throws
// std::out_of_range, the list-index error of the record lists.
class LxItemData {
 public:
  LxItemData() = default;
  LxItemData(const LxItemData&) = default;
  LxItemData(LxItemData&&) noexcept = default;
  LxItemData& operator=(const LxItemData&) = default;
  LxItemData& operator=(LxItemData&&) noexcept = default;
  // Leaves its blocks to the next load (see BeginLoad).
  ~LxItemData();

  int Count() const { return static_cast<int>(values_.size()); }
  bool Empty() const { return values_.empty(); }
  Variant& Value(int index) { return values_[CheckedIndex(index)]; }
  const Variant& Value(int index) const { return values_[CheckedIndex(index)]; }
  // All the values, in column order.
  std::span<const Variant> Values() const { return values_; }
  std::span<Variant> Values() { return values_; }
  const Variant& InheritedValue(int index) const;
  bool IsInherited(int index) const;
  // The column's inheritance, kept for every column of the row from its
  // first use on.
  RxInheritance& Inheritance(int index);
  // Appends; answers the new value's index.
  int Add(Variant value);
  void Reserve(int count) { values_.reserve(static_cast<std::size_t>(std::max(count, 0))); }
  void ClearAll() {
    values_.clear();
    inheritance_.clear();
  }
  // A load through parents: BeginLoad, then AddOwn for every column in
  // order gives it the row's own value (inherited when it has none), then
  // SetFromAncestor what each ancestor in turn gives.
  void BeginLoad(int count) {
    values_.clear();
    inheritance_.clear();
    const auto n = static_cast<std::size_t>(std::max(count, 0));
    if (values_.capacity() < n || inheritance_.capacity() < n) TakeSpareBlocks(n);
    values_.reserve(n);
    inheritance_.reserve(n);
  }
  void AddOwn(Variant&& value) {
    if (inheritance_.size() != values_.size()) inheritance_.resize(values_.size());
    inheritance_.emplace_back().Inherited = value.IsNull();
    values_.push_back(std::move(value));
  }
  void SetFromAncestor(int index, Variant&& value) {
    const std::size_t i = CheckedIndex(index);
    if (inheritance_.size() != values_.size()) inheritance_.resize(values_.size());
    if (values_[i].IsNull()) values_[i] = value;
    if (inheritance_[i].Value.IsNull()) inheritance_[i].Value = std::move(value);
  }

 private:
  std::size_t CheckedIndex(int index) const {
    if (index < 0 || index >= Count()) ThrowIndexError(index);
    return static_cast<std::size_t>(index);
  }
  // Out of line, so that the check above stays small enough to be inlined
  // into every read of a value.
  [[noreturn]] static void ThrowIndexError(int index);
  // Rows are loaded one after another by the thousand (a compile loads
  // each derived row into an object that goes right after; a page's
  // objects follow those of the page before), and the blocks of a row of
  // a few dozen columns are too large for the allocator's quick path: the
  // largest blocks of the rows that went are kept, one of each per thread,
  // for the next load that needs room for count values.
  void TakeSpareBlocks(std::size_t count);

  std::vector<Variant> values_;
  std::vector<RxInheritance> inheritance_;  // empty, or one per value
};

// A child row of a sub-table: its values in the sub-table's column order.
struct RxListRecord {
  LxItemData Values;
};

using LxListRecord = TxCustomList<RxListRecord>;

}  // namespace kv
