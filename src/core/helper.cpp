/*
 * Gives a kind's loader its default behaviour. It keeps the column list the loader declares, makes
 * or upgrades the kind's table in the table store, and compiles the table's rows into the packed
 * file. Where a derived loader adds nothing, it makes no graphic item and runs no action code.
 * Every table operation gives up with 0 or false when there is no database or it is packed.
 * Compiling lists the stored IDs in ascending order and writes each row, either copied as stored
 * or through an object of the kind. It then writes the table header and records it among the
 * progress's tables.
 */
#include "core/helper.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "core/entity.h"
#include "core/stored_row.h"
#include "store/packed_file.h"
#include "store/table_store.h"

namespace kv {

TxHelper::TxHelper()
    : packed_columns_(std::make_unique<PackedColumnMap>()),
      stored_columns_(std::make_unique<StoredColumnMap>()) {}

TxHelper::TxHelper(KindCode kind, std::string table_tag)
    : table_tag_(std::move(table_tag)),
      packed_columns_(std::make_unique<PackedColumnMap>()),
      stored_columns_(std::make_unique<StoredColumnMap>()),
      kind_(kind) {}

TxHelper::~TxHelper() = default;

int TxHelper::FieldIndex(const std::string& name) const {
  // Linear search on the exact name: with duplicate names the first wins, and an absent name gives
  // -1.
  for (int i = 0; i < fields_.Count(); ++i)
    if (fields_.Get(i).Name == name) return i;
  return -1;
}

int TxHelper::AddField(RxFieldRecord definition) {
  return fields_.Add(std::make_unique<RxFieldRecord>(std::move(definition)));
}

void TxHelper::AddNumberFields(std::initializer_list<std::pair<const char*, FieldType>> columns) {
  // Every column given here is an integer-zero default, not required and inheritable, whatever its
  // number type.
  const Variant zero(std::int32_t{0});
  for (const auto& [name, type] : columns) AddField(MakeFieldDef(name, type, 0, false, zero, true));
}

RxFieldRecord TxHelper::IDFieldDef() {
  // The ID column is required and auto-incremented, and it is never inherited from a parent row.
  return MakeFieldDef("ID", kFieldAutoInc, 0, true, Variant(std::int32_t{0}), false);
}

RxFieldRecord TxHelper::NameFieldDef() {
  return MakeFieldDef("Name", kFieldString, 50, true, Variant(std::string("Default item")), false);
}

void TxHelper::AddFields() {
  AddField(IDFieldDef());
  AddField(NameFieldDef());
}

// Tables are made, upgraded and compiled from the table store, which a
// packed project never opens.
void TxHelper::EnsureTable() {
  // A loader with kind 0 or no table tag has no table of its own.
  if (kind_ == 0 || table_tag_.empty()) return;
  EnsureTableNamed(table_tag_, fields_);
}

void TxHelper::EnsureTableNamed(const std::string& table, const LxFieldRecord& fields) {
  TxDb* db = Db();
  if (db == nullptr || db->Packed()) return;
  if (!db->TableExists(table)) {
    CreateTableNamed(table, fields);
    return;
  }
  // The upgrade marks the columns the table has; the loader's own list
  // stays as it was declared.
  LxFieldRecord upgraded;
  for (const auto& f : fields) upgraded.Add(std::make_unique<RxFieldRecord>(*f));
  db->UpgradeTable(table, upgraded);
}

bool TxHelper::CreateTableNamed(const std::string& table, const LxFieldRecord& fields) {
  TxDb* db = Db();
  if (db == nullptr || db->Packed()) return false;
  std::unique_ptr<TxTableDef> def = db->NewTable(table);
  if (!def) return false;
  // Columns are created in declared order with name, type, size and required flag; defaults and
  // inheritability are not passed to the table.
  for (const auto& f : fields) db->AddFieldDef(*def, f->Name, f->FieldType, f->Size, f->Required);
  return db->CreateTable(def);
}
void TxHelper::ListTables(NameList&, LxList&) {}

void TxHelper::AddTableEntry(NameList& control, LxList& pairs, const std::string& title,
                             const std::string& tag) {
  int at = control.Add(title);
  // The pair goes where the title landed in the control, so that the two lists stay in step; a
  // position outside 0 to Count appends it.
  if (at < 0 || at > pairs.Count()) at = pairs.Count();
  pairs.Insert(at, RxRecord{tag, 0});
}
void TxHelper::Compile(CompileProgress&) {}

std::int32_t TxHelper::CompileTableData(CompileProgress& progress, const std::string& word) {
  TxDb* db = Db();
  if (db == nullptr || db->Packed() || table_tag_.empty()) return 0;
  // The rows are read through many opens of the same tables: each file is
  // looked at once for the whole table.
  const TableFilePhase phase(db);
  const int line = progress.AddLine("Compiling " + word + " data");
  // The packed reader finds records by a binary search on their IDs.
  std::vector<std::int32_t> ids;
  const std::string tag = TxEntity::TableTagOfKind(kind_);
  // IDs are listed only when the stored table's columns check out; otherwise no rows are written
  // and the header counts 0.
  if (!tag.empty() && CheckStoredTable()) db->ListIDs(tag, ids);
  std::stable_sort(ids.begin(), ids.end());
  const auto count = static_cast<std::int64_t>(ids.size());
  // Room for all rows is reserved up front at the field list's record width times the row count.
  db->ReserveRecords(TxDb::RecordWidth(fields_) * count, tag);
  const std::int64_t start = db->StreamPosition();
  std::int64_t number = 0;
  std::string counter;
  // The first row's object answers for every later row whether its load
  // would give it as stored; such a row is copied with its defaults, any
  // other is loaded through its data class: inherited columns resolved,
  // defaults and the class's own migrations applied.
  std::unique_ptr<TxEntity> kind_object;
  for (const std::int32_t id : ids) {
    const StoredRow row(*db, tag, id, fields_, StoredColumns());
    // The first row always goes through an object, because no judge exists yet; later rows are
    // copied only when the judge says their load changes nothing.
    if (kind_object != nullptr && kind_object->LoadsAsStored(row)) {
      row.WriteRecord(*db);
    } else if (std::unique_ptr<TxEntity> object = TxEntity::CreateByKind(nullptr, kind_, id)) {
      TxEntity::CompileValues(*db, *object, fields_);
      // Only the first object that could be made is kept as the judge for the rows after it.
      if (kind_object == nullptr) kind_object = std::move(object);
    } else {
      // A row whose object cannot be made still gets an empty record, so the record count matches
      // the header's.
      db->WriteRecord({}, fields_);
    }
    // The counter is updated and messages pumped after each row, so the progress display moves
    // during a long table.
    CounterText(++number, count, counter);
    progress.SetCounter(counter);
    progress.Pump();
  }
  const std::int32_t header = db->WriteTableHeader(
      static_cast<std::int32_t>(start), static_cast<std::int32_t>(count), fields_, fields_.Count());
  progress.SetLine(line, word + " data compiled");
  progress.SetCounter("");
  // The header is recorded under the loader's own tag in the table list that CompileSubTable also
  // passes on.
  progress.Tables().Add(RxRecord{table_tag_, header});
  return header;
}

std::int32_t TxHelper::CompileSubTable(CompileProgress& progress, const std::string& table,
                                       const LxFieldRecord& fields) {
  TxDb* db = Db();
  if (db == nullptr || db->Packed()) return 0;
  return db->CompileTable(progress, table, progress.Tables(), fields);
}

std::unique_ptr<TxEntity> TxHelper::CreateObject(TxEntityOwner* owner, const std::string& name,
                                                 std::int32_t parent_id, std::int32_t page_id) {
  const KindCode k = kind_;
  // Only these kinds are made on a page through their loader.
  const bool creatable = kind::IsPage(k) && k != kKindTabItem;
  if (!creatable) return nullptr;
  const KindClass* cls = KindRegistry::Instance().ClassOf(k);
  if (cls == nullptr || cls->create_new == nullptr) return nullptr;
  // An owner that is not a live page container is dropped, so the object is made without one.
  if (owner != nullptr && owner->AsLivePageContainer() == nullptr) owner = nullptr;
  return cls->create_new(owner, name, parent_id, page_id);
}

std::unique_ptr<TxEntity> TxHelper::CreateGraphicItem(const std::string&) { return nullptr; }

ActionOutcome TxHelper::RunAction(const RxActionRef&) { return ActionOutcome::kNotHandled; }

// The default ignores the context and answers whatever RunAction does, which here is kNotHandled.
ActionOutcome TxHelper::RunKindAction(const RxActionRef& action, const RxActionContext&) {
  return RunAction(action);
}

bool TxHelper::CheckStoredTable() const {
  TxDb* db = Db();
  const std::string tag = TxEntity::TableTagOfKind(kind_);
  // True when there is nothing to check (no database, a packed one, or no tag); otherwise the
  // stored table's columns must match the field list.
  return db == nullptr || db->Packed() || tag.empty() || db->CheckTableColumns(tag, fields_);
}

TxHelper* TxHelper::HelperOfKind(KindCode code) { return KindRegistry::Instance().HelperOf(code); }

std::vector<TxHelper*> TxHelper::KindLoaders() {
  std::vector<TxHelper*> loaders;
  // All codes 1 to 255 are tried; a loader serving several kinds is listed once, at its first
  // code.
  for (int c = 1; c <= 255; ++c) {
    TxHelper* helper = HelperOfKind(static_cast<KindCode>(c));
    if (helper != nullptr && std::find(loaders.begin(), loaders.end(), helper) == loaders.end())
      loaders.push_back(helper);
  }
  return loaders;
}

std::string TxHelper::TableTagOfKind(KindCode code) {
  return std::string(kind::HelperTableTag(code));
}

}  // namespace kv
