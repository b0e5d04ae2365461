// Typed record lists: one template over owned records, with one alias per
// record type (LxList, LxFieldRecord, ...). A list owns its records from the
// moment they are added; ClearAll frees them last to first and leaves the
// list empty but usable. Delete hands the removed record back to the caller
// (dropping the result frees it). Get, Delete and Insert with an index
// outside the list throw std::out_of_range (the list-index error); searches
// report absence with -1 instead.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace kv {

template <class Record>
class TxCustomList {
 public:
  using RecordType = Record;
  using Storage = std::vector<std::unique_ptr<Record>>;

  TxCustomList() = default;
  TxCustomList(TxCustomList&&) noexcept = default;
  TxCustomList& operator=(TxCustomList&&) noexcept = default;
  TxCustomList(const TxCustomList&) = delete;
  TxCustomList& operator=(const TxCustomList&) = delete;
  ~TxCustomList() { ClearAll(); }

  int Count() const { return static_cast<int>(items_.size()); }
  bool Empty() const { return items_.empty(); }

  Record& Get(int index) const {
    CheckIndex(index, Count() - 1);
    return *items_[static_cast<std::size_t>(index)];
  }
  Record& operator[](int index) const { return Get(index); }

  // Appends; returns the new entry's index.
  int Add(std::unique_ptr<Record> record) {
    items_.push_back(std::move(record));
    return Count() - 1;
  }
  int Add(Record record) { return Add(std::make_unique<Record>(std::move(record))); }

  // Inserts before the entry at index; index == Count() appends.
  void Insert(int index, std::unique_ptr<Record> record) {
    CheckIndex(index, Count());
    items_.insert(items_.begin() + index, std::move(record));
  }
  void Insert(int index, Record record) {
    Insert(index, std::make_unique<Record>(std::move(record)));
  }

  // Removes the entry at index and hands its record to the caller.
  std::unique_ptr<Record> Delete(int index) {
    CheckIndex(index, Count() - 1);
    std::unique_ptr<Record> record = std::move(items_[static_cast<std::size_t>(index)]);
    items_.erase(items_.begin() + index);
    return record;
  }

  // Frees every record, last to first.
  void ClearAll() {
    while (!items_.empty()) items_.pop_back();
  }

  typename Storage::const_iterator begin() const { return items_.begin(); }
  typename Storage::const_iterator end() const { return items_.end(); }

 private:
  static void CheckIndex(int index, int last) {
    if (index < 0 || index > last)
      throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
  }

  Storage items_;
};

// A (Name, ID) pair: what every listing returns, and one line of the error
// and message lists (text in Name).
struct RxRecord {
  std::string Name;
  std::int32_t ID = 0;
};

using LxList = TxCustomList<RxRecord>;

// The name list that listings fill beside their results (a list box's
// items, a table picker). Add answers the index at which the name was
// placed: appended in an unsorted list; in a sorted list behind every name
// that is less than or equal to it (byte order), so a listing that inserts
// its records at that index keeps them in name order.
class NameList {
 public:
  explicit NameList(bool sorted = false) : sorted_(sorted) {}
  int Add(const std::string& name) {
    auto at = sorted_ ? std::upper_bound(names_.begin(), names_.end(), name) : names_.end();
    const int index = static_cast<int>(at - names_.begin());
    names_.insert(at, name);
    return index;
  }
  int Count() const { return static_cast<int>(names_.size()); }
  const std::string& Get(int index) const { return names_.at(static_cast<std::size_t>(index)); }
  const std::vector<std::string>& Names() const { return names_; }
  bool Sorted() const { return sorted_; }
  void Clear() { names_.clear(); }

 private:
  bool sorted_;
  std::vector<std::string> names_;
};

}  // namespace kv
