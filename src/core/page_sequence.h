// Page sequences: ordered lists of pages of one window ("data04", one row
// per sequence, and its items "data04a", linked by NextID from the
// sequence's FirstItemID). TxPageSequence holds one sequence for the length
// of a query; TxPageSequenceHelper, stateless, answers the queries. Each
// runtime window keeps, per sequence of its window, the page of that
// sequence it showed last (its cursor); the five sequence actions move
// through a sequence from there (TStandardWindow::SequencePage).
#pragma once

#include <cstdint>
#include <string>

#include "store/field_record.h"
#include "store/record_list.h"
#include "store/variant.h"

namespace kv {

class TStandardWindow;

class TxPageSequence {
 public:
  static constexpr const char* kTable = "data04";
  static constexpr const char* kItemTable = "data04a";
  // Items one chain may hold: a longer chain is cut with an error line.
  static constexpr int kMaxItems = 65536;

  // Loads the row and its items in chain order. The chain ends at a NextID
  // of 0 or less, at a missing item row, and at an item met a second time.
  explicit TxPageSequence(std::int32_t id);

  std::int32_t ID() const { return id_; }
  // The four columns of the row (ID, Name, WindowID, FirstItemID); Null
  // when the row is missing.
  const Variant& Value(int column) const { return values_[column]; }
  bool Exists() const { return !values_[0].IsNull() && values_[0].AsInt() == id_; }
  const LxList& Items() const { return items_; }
  // Parallel to Items: ID is the item's page.
  const LxList& Pages() const { return pages_; }
  // The 0-based place of the first occurrence of page; -1 when absent.
  int IndexOfPage(std::int32_t page_id) const;

 private:
  std::int32_t id_;
  Variant values_[4];
  LxList items_;
  LxList pages_;
};

class TxPageSequenceHelper {
 public:
  // Modes of TStandardWindow::SequencePage (the action code minus 6).
  static constexpr int kFirst = 0;
  static constexpr int kPrevious = 1;
  static constexpr int kCurrent = 2;
  static constexpr int kNext = 3;
  static constexpr int kLast = 4;

  TxPageSequenceHelper() = default;

  // The column lists of the two tables (fixtures and the table store).
  static LxFieldRecord SequenceFields();
  static LxFieldRecord ItemFields();
  // Table store only: creates either table that the project's folder does
  // not hold, from its column list; a table that is there is left as it is.
  static void EnsureTables();

  // The (Name, ID) pairs of the window's sequences, in table order.
  static void ListForWindow(LxList& list, std::int32_t window_id);
  static Variant ReadColumn(std::int32_t id, const std::string& column);
  static bool Exists(std::int32_t id);
  static std::string Name(std::int32_t id);
  static std::int32_t PageCount(std::int32_t id);
  // 0 when the sequence does not exist or has no page.
  static std::int32_t FirstPage(std::int32_t id);
  static std::int32_t LastPage(std::int32_t id);
  // After (before) the first occurrence of page; 0 at the end (start),
  // when page does not occur, or when the sequence does not exist.
  static std::int32_t NextPage(std::int32_t id, std::int32_t page_id);
  static std::int32_t PreviousPage(std::int32_t id, std::int32_t page_id);
  // The page at a 1-based position; 0 outside 1 to the page count.
  static std::int32_t PageAt(std::int32_t id, std::int32_t position);
  // The 1-based position of the form's current page of the sequence; 0
  // when the sequence does not exist or the page does not occur.
  static std::int32_t PagePosition(const TStandardWindow& form, std::int32_t id);
};

}  // namespace kv
