// The root of the data-class tree. One TxEntity holds one row of a kind's
// table as a list of column values, in the order of the kind loader's column
// definitions.
//
// Construction runs in phases, because a base constructor cannot dispatch to
// the kind: the constructor takes the ID (and builds nothing else); the
// kind's set-up (SetUpKind) sets the kind code, the table tag and the kind's
// buffers; the owner is attached; then Reload loads the row with the kind
// loader's own column list. CreateEntityByID below runs the phases in that
// order, and every kind's constructor for an existing row goes through it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/action_ref.h"
#include "core/field_def.h"
#include "core/kind_registry.h"

namespace kv {

class ObjectHost;
class StoredRow;
class TxActive;
class TxDb;
class TxFunctionValue;
class TxValueHolder;

// Whatever holds the entities it builds: the live page container of a window,
// the project object with its registries. Only the live page container counts
// as the owner of a page object.
class TxEntityOwner {
 public:
  virtual ~TxEntityOwner() = default;
  virtual TxActive* AsLivePageContainer() { return nullptr; }
  // What the objects it owns ask of it (borrowing, repaints, the form);
  // the live page container answers itself.
  virtual ObjectHost* AsObjectHost() { return nullptr; }
};

class TxEntity {
 public:
  explicit TxEntity(std::int32_t id);
  virtual ~TxEntity();
  TxEntity(const TxEntity&) = delete;
  TxEntity& operator=(const TxEntity&) = delete;

  // The ID the object was built for (set to the store's ID when a row is created).
  std::int32_t ID() const { return id_; }
  KindCode Kind() const { return kind_; }
  const LxItemData& Values() const { return values_; }

  // Virtual operations, in the entity's order.
  // The value of column ID: 0 for a row that the store does not hold.
  virtual std::int32_t GetID() const;
  virtual std::string GetName() const;
  virtual void SetName(const std::string& name);
  // Table store only: appends a new row named name, every other column at its default.
  virtual void CreateRecord(const std::string& name, const LxFieldRecord& fields);
  // Table store only: items give values to Name and ParentID (TxItem).
  virtual void CreateRecordWithParent(const std::string& name, std::int32_t parent_id,
                                      const LxFieldRecord& fields);
  virtual std::string TableTag() const { return table_tag_; }
  // Writes the row back with the kind loader's columns. Nothing while packed.
  virtual void Save();
  virtual void SaveRecord(const LxFieldRecord& fields);
  // Table store only: deletes the row (kinds that own rows delete those first).
  virtual void Delete();
  virtual void LoadRecord(const LxFieldRecord& fields, int parent_index);
  // Whether the load of a table-store row with the kind loader's columns
  // gives the row as stored (row), an empty column at its default: then the
  // compile copies it without loading it. True for a row without a parent;
  // a class whose LoadRecord changes a row answers false for the rows it
  // would change. Answers from row and the kind, not from this object's row.
  virtual bool LoadsAsStored(const StoredRow& row) const;
  // Loads the row again with the kind loader's columns; kinds with child rows
  // reload those too.
  virtual void Reload();
  // Where a built object is handed its owner (after the set-up, before the load).
  virtual void AttachOwner(TxEntityOwner* owner);
  // The parent column index for loading: ParentID for items, -1 otherwise.
  virtual int ParentColumnIndex() const { return -1; }
  // The evaluator's seams (evaluator.h) when the kind implements them: the
  // value of a variable, the results of a function. Asked on every operand,
  // so they spare the evaluator a cast.
  virtual TxValueHolder* AsValueHolder() { return nullptr; }
  virtual TxFunctionValue* AsFunctionValue() { return nullptr; }

  // Column values by index (the column's position in the loader's list). An
  // index outside the list reads as Null and writes nothing.
  Variant GetValue(int index) const;
  // GetValue(index).AsInt() without copying the value.
  std::int32_t GetInt(int index) const;
  void SetValue(int index, Variant value);
  Variant GetInheritedValue(int index) const;
  bool IsInherited(int index) const;
  // The column's integer as the row uses it: the nearest ancestor's value
  // while the column is inherited, else its own (an owner column names
  // whose child rows the row shows).
  std::int32_t GetUsedInt(int index) const;
  void SetInherited(int index, bool flag);
  // The inherited mark of the columns first to last together: the columns
  // that are edited as one group (set, the values come from the prototype).
  void SetGroupInherited(int first, int last, bool flag);
  // The same for the four columns of an action group from first_field on.
  void SetActionGroupInherited(int first_field, bool flag) {
    SetGroupInherited(first_field, first_field + 3, flag);
  }
  static constexpr int IDField() { return 0; }
  static constexpr int NameField() { return 1; }

  // Child rows: one value list per row, in the sub-table's own column order.
  static Variant GetRowValue(const LxItemData& row, int index);
  static void SetRowValue(LxItemData& row, int index, Variant value);
  static void AddRowValue(LxItemData& row, Variant value);
  // Replaces rows by the rows of table whose OwnerID is owner_id, in table order.
  static void LoadChildRows(const LxFieldRecord& fields, LxListRecord& rows, std::int32_t owner_id,
                            const std::string& table);
  // Table store only: writes the rows back, marking edits by the sign of ID
  // (0 insert, negative delete, positive update). Nothing while packed.
  static void SaveChildRows(const LxFieldRecord& fields, LxListRecord& rows, LxList* new_ids,
                            const std::string& table);
  // Table store only: deletes every row of table whose OwnerID is owner_id.
  static void DeleteOwnedRows(const std::string& table, std::int32_t owner_id);

  // Writes the entity's values, in column order with each column's type and
  // size, into the packed file that db is building.
  static void CompileValues(TxDb& db, const TxEntity& entity, const LxFieldRecord& fields);

  // Kind registry: class operations by code.
  static const KindClass* ClassOfKind(KindCode code);
  static std::string KindName(KindCode code);
  static std::string TableTagOfKind(KindCode code);
  static std::unique_ptr<TxEntity> CreateByKind(TxEntityOwner* owner, KindCode code,
                                                std::int32_t id);
  static bool IsBasicVisualKind(KindCode code) { return kind::IsBasicVisual(code); }
  static bool IsLayeredKind(KindCode code) { return kind::IsLayered(code); }
  static bool IsVisibleKind(KindCode code) { return kind::IsVisible(code); }
  static bool IsPageKind(KindCode code) { return kind::IsPage(code); }
  static bool IsFamilyMemberKind(KindCode code) { return kind::IsFamilyMember(code); }
  static bool IsStateKind(KindCode code) { return kind::IsState(code); }
  static bool IsItemKind(KindCode code) { return kind::IsItem(code); }

  // Row queries by kind, on the table of the kind's data class.
  static bool Exists(KindCode code, std::int32_t id);
  static std::string FindName(KindCode code, std::int32_t id);
  static void FillAll(KindCode code, LxList& result, NameList* names);
  static void FillWhere(KindCode code, const std::string& column, std::int32_t value,
                        LxList& result, NameList* names);
  static void FillWhere2(KindCode code, const std::string& column1, std::int32_t value1,
                         const std::string& column2, std::int32_t value2, LxList& result,
                         NameList* names);
  static void FillWhere3(KindCode code, const std::string& column1, std::int32_t value1,
                         const std::string& column2, std::int32_t value2,
                         const std::string& column3, std::int32_t value3, LxList& result,
                         NameList* names);

 protected:
  // The kind's set-up: kind code, table tag and the kind's buffers. Runs
  // after the constructor and before the load.
  virtual void SetUpKind() {}
  void SetKind(KindCode code, std::string table_tag);
  // The column list of the kind's registered loader; empty when none is registered.
  const LxFieldRecord& LoaderFields() const;
  LxItemData& MutableValues() { return values_; }
  // Fills ref from the four columns of an action group stored in the order
  // Action (or Type), ID, Modifier, Detail from first_field on; answers it.
  const RxActionRef& FillActionGroup(RxActionRef& ref, int first_field) const;
  void SetID(std::int32_t id) { id_ = id; }
  // The value a row write gives column i (definition f).
  using ColumnValue = std::function<Variant(int i, const RxFieldRecord& f)>;
  // Table store only: appends a row to the entity's table with every column
  // but ID set to value_of (Name only where the table has that column),
  // posts it and takes its new ID. Nothing while packed or when the table
  // cannot be opened (the ID stays).
  void AppendRow(const LxFieldRecord& fields, const ColumnValue& value_of);
  // Table store only: writes every column but ID of the entity's row.
  void EditRow(const LxFieldRecord& fields, const ColumnValue& value_of);

 private:
  template <class T>
  friend std::unique_ptr<TxEntity> CreateEntityByID(TxEntityOwner* owner, std::int32_t id);

  std::int32_t id_;
  std::string table_tag_;
  LxItemData values_;
  KindCode kind_ = 0;
};

// The table store's load of a row: a column's value comes from the row
// itself, else from the nearest ancestor through the parent column that has
// one (IsInherited); InheritedValue is the nearest ancestor's value even
// when the row has its own. A parent_index below 0 reads the row alone. The
// walk ends at a parent of 0, and on a loop or an over-long chain with an
// error line naming table. Columns still Null are left for the caller's
// defaults.
//
// read(id, field, column) gives one stored field of a row of the table:
// Null when the row or the column is missing, or the field is empty; field
// is the column's position in fields. It is called for every column of the
// row, then of each ancestor in turn.
template <class Reader>
void LoadThroughParents(const LxFieldRecord& fields, int parent_index, std::int32_t id,
                        Reader&& read, const std::string& table, LxItemData& values);

// The error line of a parent chain that loops or runs too long at id.
void ReportParentLoop(const std::string& table, std::int32_t id);
// The longest parent chain a table-store load follows; stored chains are a
// few levels deep.
inline constexpr std::size_t kMaxParentChain = 256;

template <class Reader>
void LoadThroughParents(const LxFieldRecord& fields, int parent_index, std::int32_t id,
                        Reader&& read, const std::string& table, LxItemData& values) {
  values.BeginLoad(fields.Count());
  // The row's own values; then, for a row with a parent, what the nearest
  // ancestor gives each column.
  std::int32_t next = 0;
  int i = 0;
  for (const std::unique_ptr<RxFieldRecord>& f : fields) {
    Variant field = read(id, i, f->Name);
    if (i++ == parent_index) next = field.AsInt();  // Null counts as 0
    values.AddOwn(std::move(field));
  }
  if (parent_index < 0 || next == 0) return;
  std::vector<std::int32_t> seen{id};
  while (next != 0) {
    if (std::find(seen.begin(), seen.end(), next) != seen.end() || seen.size() >= kMaxParentChain) {
      ReportParentLoop(table, next);
      return;
    }
    const std::int32_t current = next;
    seen.push_back(current);
    next = 0;
    int j = 0;
    for (const std::unique_ptr<RxFieldRecord>& f : fields) {
      Variant field = read(current, j, f->Name);
      if (j == parent_index) next = field.AsInt();
      values.SetFromAncestor(j++, std::move(field));
    }
  }
}

// The phased constructor for an existing row: construct with the ID, the
// kind's set-up, the owner, then the load with the kind loader's columns.
template <class T>
std::unique_ptr<TxEntity> CreateEntityByID(TxEntityOwner* owner, std::int32_t id) {
  std::unique_ptr<TxEntity> entity(new T(id));
  entity->SetUpKind();
  entity->AttachOwner(owner);
  entity->Reload();
  return entity;
}

}  // namespace kv
