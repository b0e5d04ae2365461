/*
 * Reads page sequences from the store. The constructor loads one sequence row and walks its item
 * chain into two parallel lists, item IDs and their pages. Each helper query builds a fresh
 * TxPageSequence and indexes those lists, so nothing is cached and every query reads the chain
 * anew. Positions handed out are 1-based, while IndexOfPage is 0-based.
 */
#include "core/page_sequence.h"

#include <unordered_set>

#include "core/field_def.h"
#include "core/helper.h"
#include "core/row_query.h"
#include "core/standard_window.h"
#include "store/packed_file.h"
#include "store/text.h"
#include "store/utils.h"

namespace kv {
namespace {

// Column names in the order of values_, so values_[3] is FirstItemID.
constexpr const char* kSequenceColumns[4] = {"ID", "Name", "WindowID", "FirstItemID"};

// A non-required integer column with no default.
RxFieldRecord Integer(const char* name) {
  return MakeFieldDef(name, kFieldInteger, 0, false, Variant(), false);
}

}  // namespace

// ---- TxPageSequence ----

TxPageSequence::TxPageSequence(std::int32_t id) : id_(id) {
  // All four columns are read even for a missing row; they come back Null and Exists() is then
  // false, so no chain is walked.
  for (int c = 0; c < 4; ++c) values_[c] = ReadStoredField(kTable, id, kSequenceColumns[c]);
  if (!Exists()) return;
  std::unordered_set<std::int32_t> seen;
  // A FirstItemID of 0 or less gives a sequence with no items.
  for (std::int32_t item = values_[3].AsInt(); item > 0;) {
    // Without the seen set a looping chain would never end: for 5 -> 7 -> 5 only items 5 and 7 are
    // kept.
    if (!seen.insert(item).second) break;  // the chain leads back: it ends here
    if (items_.Count() >= kMaxItems) {
      LogError("Page sequence ID=" + std::to_string(id) + ": more than " +
               std::to_string(kMaxItems) + " items, the rest left out");
      break;
    }
    // A missing item row reads Null in both columns, so it is listed with page 0 and its Null
    // NextID ends the walk.
    const Variant page = ReadStoredField(kItemTable, item, "PageID");
    const Variant next = ReadStoredField(kItemTable, item, "NextID");
    items_.Add(RxRecord{"", item});
    // Added in step with items_ so that index i of both lists refers to the same item.
    pages_.Add(RxRecord{"", page.IsNull() ? 0 : page.AsInt()});
    item = next.IsNull() ? 0 : next.AsInt();
  }
}

// Linear scan that stops at the first match, so a page listed twice is always found at its earlier
// place.
int TxPageSequence::IndexOfPage(std::int32_t page_id) const {
  for (int i = 0; i < pages_.Count(); ++i)
    if (pages_.Get(i).ID == page_id) return i;
  return -1;
}

// ---- TxPageSequenceHelper ----

LxFieldRecord TxPageSequenceHelper::SequenceFields() {
  LxFieldRecord fields;
  fields.Add(MakeFieldDef("ID", kFieldAutoInc, 0, true, Variant(), false));
  fields.Add(MakeFieldDef("Name", kFieldString, 50, true, Variant(), false));
  fields.Add(Integer("WindowID"));
  fields.Add(Integer("FirstItemID"));
  return fields;
}

LxFieldRecord TxPageSequenceHelper::ItemFields() {
  LxFieldRecord fields;
  fields.Add(MakeFieldDef("ID", kFieldAutoInc, 0, true, Variant(), false));
  fields.Add(MakeFieldDef("Name", kFieldString, 50, true, Variant(), false));
  fields.Add(Integer("OwnerID"));
  fields.Add(Integer("PageID"));
  fields.Add(Integer("NextID"));
  return fields;
}

void TxPageSequenceHelper::EnsureTables() {
  TxDb* db = Db();
  // No store, or a packed one: no table is created.
  if (db == nullptr || db->Packed()) return;
  if (!db->TableExists(TxPageSequence::kTable))
    TxHelper::CreateTableNamed(TxPageSequence::kTable, SequenceFields());
  if (!db->TableExists(TxPageSequence::kItemTable))
    TxHelper::CreateTableNamed(TxPageSequence::kItemTable, ItemFields());
}

void TxPageSequenceHelper::ListForWindow(LxList& list, std::int32_t window_id) {
  if (TxDb* db = Db()) db->ListWhere1(TxPageSequence::kTable, "WindowID", window_id, list);
}

Variant TxPageSequenceHelper::ReadColumn(std::int32_t id, const std::string& column) {
  return ReadStoredField(TxPageSequence::kTable, id, column);
}

bool TxPageSequenceHelper::Exists(std::int32_t id) { return !ReadColumn(id, "ID").IsNull(); }

std::string TxPageSequenceHelper::Name(std::int32_t id) {
  const Variant name = ReadColumn(id, "Name");
  return name.IsNull() ? std::string() : std::string(TrimTrailingBlanks(name.AsString()));
}

std::int32_t TxPageSequenceHelper::PageCount(std::int32_t id) {
  return TxPageSequence(id).Pages().Count();
}

std::int32_t TxPageSequenceHelper::FirstPage(std::int32_t id) {
  const TxPageSequence sequence(id);
  return sequence.Pages().Empty() ? 0 : sequence.Pages().Get(0).ID;
}

std::int32_t TxPageSequenceHelper::LastPage(std::int32_t id) {
  const TxPageSequence sequence(id);
  const LxList& pages = sequence.Pages();
  return pages.Empty() ? 0 : pages.Get(pages.Count() - 1).ID;
}

std::int32_t TxPageSequenceHelper::NextPage(std::int32_t id, std::int32_t page_id) {
  const TxPageSequence sequence(id);
  const int at = sequence.IndexOfPage(page_id);
  // With pages [10, 20, 30], page 20 sits at index 1 and yields 30; page 30 sits at the last index
  // and yields 0.
  if (at < 0 || at + 1 >= sequence.Pages().Count()) return 0;
  return sequence.Pages().Get(at + 1).ID;
}

std::int32_t TxPageSequenceHelper::PreviousPage(std::int32_t id, std::int32_t page_id) {
  const TxPageSequence sequence(id);
  const int at = sequence.IndexOfPage(page_id);
  // Covers both an absent page (-1) and the first page (0).
  if (at <= 0) return 0;
  return sequence.Pages().Get(at - 1).ID;
}

std::int32_t TxPageSequenceHelper::PageAt(std::int32_t id, std::int32_t position) {
  const TxPageSequence sequence(id);
  // Position 1 maps to index 0; with three pages, position 4 yields 0.
  if (position < 1 || position > sequence.Pages().Count()) return 0;
  return sequence.Pages().Get(position - 1).ID;
}

std::int32_t TxPageSequenceHelper::PagePosition(const TStandardWindow& form, std::int32_t id) {
  const TxPageSequence sequence(id);
  if (!sequence.Exists()) return 0;
  // An absent page gives -1 + 1, which is 0.
  return sequence.IndexOfPage(form.SequencePage(id, kCurrent)) + 1;
}

}  // namespace kv
