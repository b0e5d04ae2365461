#include "core/entity.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "core/helper.h"
#include "core/row_query.h"
#include "core/stored_row.h"
#include "store/packed_file.h"
#include "store/table_store.h"
#include "store/utils.h"

namespace kv {
namespace {

const LxFieldRecord& EmptyFields() {
  static const LxFieldRecord empty;
  return empty;
}

// One row of the selected packed table, in the column order of fields, Null
// mapped to each column's default; columns holds where fields lie in the
// table (found again when the table is another). The caller has selected
// the table and record.
void ReadSelectedRow(TxDb* db, const LxFieldRecord& fields, PackedColumnMap& columns,
                     LxItemData& values) {
  values.Reserve(values.Count() + fields.Count());
  if (db != nullptr) db->MapColumns(fields, columns);
  std::size_t i = 0;
  for (const std::unique_ptr<RxFieldRecord>& field : fields) {
    Variant v = db != nullptr ? db->ReadPackedColumn(columns.columns[i++]) : Variant();
    if (v.IsNull()) v = field->Default;
    values.Add(std::move(v));
  }
}

// A reader of the fields of rows that finds each row once for all its
// columns, and the columns of fields once for the table (in columns).
class RowFieldSource {
 public:
  RowFieldSource(TxDb& db, const std::string& table, const LxFieldRecord& fields,
                 StoredColumnMap& columns)
      : db_(db), table_(table), fields_(fields), columns_(columns) {}
  Variant operator()(std::int32_t id, int field, const std::string& /*column*/) {
    if (!row_ || id_ != id) {
      id_ = id;
      row_.reset();
      row_.emplace(db_, table_, id, fields_, columns_);
    }
    return row_->Field(field);
  }

 private:
  TxDb& db_;
  const std::string& table_;
  const LxFieldRecord& fields_;
  StoredColumnMap& columns_;
  std::int32_t id_ = 0;
  std::optional<StoredRow> row_;  // the row read last
};

void ApplyDefaults(const LxFieldRecord& fields, LxItemData& values) {
  const std::span<Variant> row = values.Values();
  auto v = row.begin();
  for (const std::unique_ptr<RxFieldRecord>& f : fields) {
    if (v == row.end()) break;
    if (v->IsNull()) *v = f->Default;
    ++v;
  }
}

}  // namespace

void ReportParentLoop(const std::string& table, std::int32_t id) {
  LogError("Parent loop in " + table + " at ID = " + std::to_string(id));
}

TxEntity::TxEntity(std::int32_t id) : id_(id) {}

TxEntity::~TxEntity() { values_.ClearAll(); }

std::int32_t TxEntity::GetID() const { return GetValue(IDField()).AsInt(); }

std::string TxEntity::GetName() const { return GetValue(NameField()).AsString(); }

void TxEntity::SetName(const std::string& name) { SetValue(NameField(), Variant(name)); }

// Rows are created, written and deleted only in the table store; while the
// project is packed each of these does nothing.
void TxEntity::AppendRow(const LxFieldRecord& fields, const ColumnValue& value_of) {
  if (StoreIsPacked()) return;
  TxDb* db = Db();
  std::unique_ptr<TxTable> row = db->AppendRecord(table_tag_);
  if (row == nullptr) return;
  // A table without a Name column (the definitions may name one the table
  // lacks) gets no name.
  const bool has_name = row->HasField("Name");
  for (int i = 0; i < fields.Count(); ++i) {
    const RxFieldRecord& f = fields.Get(i);
    if (f.Name == "ID" || (f.Name == "Name" && !has_name)) continue;
    db->SetField(*row, f.Name, value_of(i, f));
  }
  id_ = db->PostRecord(row);
}

void TxEntity::EditRow(const LxFieldRecord& fields, const ColumnValue& value_of) {
  if (StoreIsPacked()) return;
  TxDb* db = Db();
  std::unique_ptr<TxTable> row = db->EditRecord(table_tag_, id_);
  if (row == nullptr) return;
  for (int i = 0; i < fields.Count(); ++i) {
    const RxFieldRecord& f = fields.Get(i);
    if (f.Name != "ID") db->SetField(*row, f.Name, value_of(i, f));
  }
  db->PostRecord(row);
}

void TxEntity::CreateRecord(const std::string& name, const LxFieldRecord& fields) {
  AppendRow(fields, [&](int, const RxFieldRecord& f) {
    return f.Name == "Name" ? Variant(name) : f.Default;
  });
}

void TxEntity::CreateRecordWithParent(const std::string&, std::int32_t, const LxFieldRecord&) {}
void TxEntity::Save() { SaveRecord(LoaderFields()); }

void TxEntity::SaveRecord(const LxFieldRecord& fields) {
  EditRow(fields, [&](int i, const RxFieldRecord&) { return GetValue(i); });
}

void TxEntity::Delete() {
  if (StoreIsPacked()) return;
  Db()->DeleteRecord(table_tag_, id_);
}

void TxEntity::LoadRecord(const LxFieldRecord& fields, int parent_index) {
  if (!StoreIsPacked()) {
    // The table store holds derived rows with empty inheritable columns.
    // The kind's own columns are found once for all its rows, another
    // list once for this load.
    const TxHelper* helper = TxHelper::HelperOfKind(kind_);
    StoredColumnMap own;
    StoredColumnMap& columns =
        helper != nullptr && &fields == &helper->Fields() ? helper->StoredColumns() : own;
    LoadThroughParents(fields, parent_index, id_,
                       RowFieldSource(*Db(), table_tag_, fields, columns), table_tag_, values_);
    ApplyDefaults(fields, values_);
    return;
  }
  values_.ClearAll();
  // The packed file holds every row complete (inherited columns resolved when
  // it was compiled), so ParentID is never followed here. Without a store
  // every column takes its default.
  TxDb* db = Db();
  if (db != nullptr) {
    db->SelectTable(table_tag_);
    db->SelectRecord(id_);
  }
  // The kind's own columns are found once for all its rows; another list
  // once for this row.
  const TxHelper* helper = TxHelper::HelperOfKind(kind_);
  PackedColumnMap own;
  ReadSelectedRow(db, fields,
                  helper != nullptr && &fields == &helper->Fields() ? helper->PackedColumns() : own,
                  values_);
}

bool TxEntity::LoadsAsStored(const StoredRow& row) const {
  // The load follows a parent other than 0 (a Null parent counts as 0).
  const int parent = ParentColumnIndex();
  return row.Found() && (parent < 0 || row.Field(parent).AsInt() == 0);
}

void TxEntity::Reload() { LoadRecord(LoaderFields(), ParentColumnIndex()); }

void TxEntity::AttachOwner(TxEntityOwner*) {}

void TxEntity::SetKind(KindCode code, std::string table_tag) {
  kind_ = code;
  table_tag_ = std::move(table_tag);
}

const LxFieldRecord& TxEntity::LoaderFields() const {
  const TxHelper* helper = TxHelper::HelperOfKind(kind_);
  return helper != nullptr ? helper->Fields() : EmptyFields();
}

Variant TxEntity::GetValue(int index) const { return GetRowValue(values_, index); }

std::int32_t TxEntity::GetInt(int index) const {
  if (index < 0 || index >= values_.Count()) return 0;
  return values_.Value(index).AsInt();
}

void TxEntity::SetValue(int index, Variant value) { SetRowValue(values_, index, std::move(value)); }

std::int32_t TxEntity::GetUsedInt(int index) const {
  return IsInherited(index) ? GetInheritedValue(index).AsInt() : GetInt(index);
}

Variant TxEntity::GetInheritedValue(int index) const {
  if (index < 0 || index >= values_.Count()) return Variant();
  return values_.InheritedValue(index);
}

bool TxEntity::IsInherited(int index) const {
  if (index < 0 || index >= values_.Count()) return false;
  return values_.IsInherited(index);
}

void TxEntity::SetInherited(int index, bool flag) {
  if (index < 0 || index >= values_.Count()) return;
  RxInheritance& inheritance = values_.Inheritance(index);
  inheritance.Inherited = flag;
  if (flag) values_.Value(index) = inheritance.Value;
}

void TxEntity::SetGroupInherited(int first, int last, bool flag) {
  for (int index = first; index <= last; ++index) SetInherited(index, flag);
}

Variant TxEntity::GetRowValue(const LxItemData& row, int index) {
  if (index < 0 || index >= row.Count()) return Variant();
  return row.Value(index);
}

void TxEntity::SetRowValue(LxItemData& row, int index, Variant value) {
  if (index < 0 || index >= row.Count()) return;
  row.Value(index) = std::move(value);
}

void TxEntity::AddRowValue(LxItemData& row, Variant value) { row.Add(std::move(value)); }

void TxEntity::LoadChildRows(const LxFieldRecord& fields, LxListRecord& rows, std::int32_t owner_id,
                             const std::string& table) {
  TUtils::FreeListOfLists(rows);
  TxDb* db = Db();
  if (db == nullptr) return;
  LxList ids;
  db->ListWhere1(table, "OwnerID", owner_id, ids);
  if (!db->Packed()) {
    // The table store's child rows are read as stored: an empty field stays Null.
    StoredColumnMap columns;  // one table: found by name once for all its rows
    for (const std::unique_ptr<RxRecord>& listed : ids) {
      auto row = std::make_unique<RxListRecord>();
      const TxTable* t = db->ReadRecord(table, listed->ID);
      if (t != nullptr) t->MapColumns(fields, columns);
      for (std::size_t i = 0; i < static_cast<std::size_t>(fields.Count()); ++i)
        AddRowValue(row->Values, t != nullptr ? t->FieldAt(columns.at[i]) : Variant());
      rows.Add(std::move(row));
    }
    return;
  }
  PackedColumnMap columns;  // one table: found by name once for all its rows
  for (const std::unique_ptr<RxRecord>& listed : ids) {
    auto row = std::make_unique<RxListRecord>();
    db->SelectTable(table);
    db->SelectRecord(listed->ID);
    ReadSelectedRow(db, fields, columns, row->Values);
    rows.Add(std::move(row));
  }
}

void TxEntity::SaveChildRows(const LxFieldRecord& fields, LxListRecord& rows, LxList* new_ids,
                             const std::string& table) {
  if (StoreIsPacked()) return;
  int id_index = -1;
  for (int i = 0; i < fields.Count() && id_index < 0; ++i)
    if (fields.Get(i).Name == "ID") id_index = i;
  if (id_index < 0) return;
  TxDb* db = Db();
  // Last to first, so that removing a deleted row leaves the indexes still
  // to visit in place.
  for (int r = rows.Count() - 1; r >= 0; --r) {
    LxItemData& values = rows.Get(r).Values;
    const std::int32_t v = GetRowValue(values, id_index).AsInt();
    if (v < 0) {
      if (v != INT32_MIN) db->DeleteRecord(table, -v);
      rows.Delete(r);
      continue;
    }
    std::unique_ptr<TxTable> row = v == 0 ? db->AppendRecord(table) : db->EditRecord(table, v);
    if (row == nullptr) continue;
    for (int i = 0; i < values.Count() && i < fields.Count(); ++i)
      if (i != id_index) db->SetField(*row, fields.Get(i).Name, values.Value(i));
    const std::int32_t posted = db->PostRecord(row);
    SetRowValue(values, id_index, Variant(posted));
    if (new_ids != nullptr && v == 0) new_ids->Add(RxRecord{std::string(), posted});
  }
}

void TxEntity::DeleteOwnedRows(const std::string& table, std::int32_t owner_id) {
  if (StoreIsPacked()) return;
  Db()->SqlDelete(table, "OwnerID", owner_id);
}

void TxEntity::CompileValues(TxDb& db, const TxEntity& entity, const LxFieldRecord& fields) {
  db.WriteRecord(entity.values_.Values(), fields);
}

const KindClass* TxEntity::ClassOfKind(KindCode code) {
  return KindRegistry::Instance().ClassOf(code);
}

std::string TxEntity::KindName(KindCode code) { return std::string(kind::Name(code)); }

std::string TxEntity::TableTagOfKind(KindCode code) {
  return std::string(kind::EntityTableTag(code));
}

std::unique_ptr<TxEntity> TxEntity::CreateByKind(TxEntityOwner* owner, KindCode code,
                                                 std::int32_t id) {
  const KindClass* cls = ClassOfKind(code);
  if (cls == nullptr) return nullptr;
  return cls->create_by_id(owner, id);
}

bool TxEntity::Exists(KindCode code, std::int32_t id) {
  const std::string tag = TableTagOfKind(code);
  if (tag.empty()) return false;
  return !ReadStoredField(tag, id, "ID").IsNull();
}

std::string TxEntity::FindName(KindCode code, std::int32_t id) {
  const std::string tag = TableTagOfKind(code);
  if (tag.empty()) return std::string();
  const Variant v = ReadStoredField(tag, id, "Name");
  return v.IsNull() ? std::string() : v.AsString();
}

void TxEntity::FillAll(KindCode code, LxList& result, NameList* names) {
  const std::string tag = TableTagOfKind(code);
  if (TxDb* db = Db(); db != nullptr && !tag.empty()) db->ListAll(tag, result, names);
}

void TxEntity::FillWhere(KindCode code, const std::string& column, std::int32_t value,
                         LxList& result, NameList* names) {
  const std::string tag = TableTagOfKind(code);
  if (TxDb* db = Db(); db != nullptr && !tag.empty())
    db->ListWhere1(tag, column, value, result, names);
}

void TxEntity::FillWhere2(KindCode code, const std::string& column1, std::int32_t value1,
                          const std::string& column2, std::int32_t value2, LxList& result,
                          NameList* names) {
  const std::string tag = TableTagOfKind(code);
  if (TxDb* db = Db(); db != nullptr && !tag.empty())
    db->ListWhere2(tag, column1, value1, column2, value2, result, names);
}

void TxEntity::FillWhere3(KindCode code, const std::string& column1, std::int32_t value1,
                          const std::string& column2, std::int32_t value2,
                          const std::string& column3, std::int32_t value3, LxList& result,
                          NameList* names) {
  const std::string tag = TableTagOfKind(code);
  if (TxDb* db = Db(); db != nullptr && !tag.empty())
    db->ListWhere3(tag, column1, value1, column2, value2, column3, value3, result, names);
}

const RxActionRef& TxEntity::FillActionGroup(RxActionRef& ref, int first_field) const {
  ref.Action = GetValue(first_field).AsInt();
  ref.ID = GetValue(first_field + 1).AsInt();
  ref.Modifier = GetValue(first_field + 2).AsInt();
  ref.Detail = GetValue(first_field + 3).AsInt();
  return ref;
}

}  // namespace kv
