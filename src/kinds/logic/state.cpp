/*
 * Shared code for state kinds, whose rows carry Scope, OwnerID and Type after the item columns.
 * Instance getters read columns by name through the kind's helper, so a column the loader lacks
 * reads as 0. Static queries check the kind, take its table and list rows by Scope and OwnerID.
 * CreateOfKind hands creation to the variable or function kind, and DeleteWithChildren walks the
 * ParentID tree. One finder for the whole process, installed through SetElementPageFinder, drives
 * the element rule in LoadRecord, which rewrites a negative OwnerID into a page ID when the row
 * loads.
 */
#include "kinds/logic/state.h"

#include <set>

#include "core/kind_registry.h"
#include "core/project.h"
#include "core/row_query.h"
#include "core/stored_row.h"
#include "kinds/logic/function.h"
#include "kinds/logic/variable.h"
#include "store/utils.h"

namespace kv {

namespace {

TxState::ElementPageFinder& ElementPages() {
  // A function-local static shared by every state; it stays empty until SetElementPageFinder is
  // called, and InElementForm tests it.
  static TxState::ElementPageFinder finder;
  return finder;
}

// The kind's table for a state query; empty (after the misuse line) when
// the kind is not a state kind.
std::string StateTable(KindCode kind, const char* operation) {
  if (!kind::IsState(kind)) {
    LogError(std::string("Using TxState.") + operation + " for non-state");
    // An empty table makes ListRows return without a query and makes FindOwnerID return -1.
    return {};
  }
  return std::string(kind::EntityTableTag(kind));
}

void ListRows(const std::string& table, const char* c1, std::int32_t v1, const char* c2,
              std::int32_t v2, const char* c3, std::int32_t v3, LxList& list) {
  TxDb* db = Db();
  if (db == nullptr || table.empty()) return;
  // A null second column selects the one-column query, which only FillByScope uses.
  if (c2 == nullptr) {
    db->ListWhere1(table, c1, v1, list);
  } else {
    db->ListWhere3(table, c1, v1, c2, v2, c3, v3, list);
  }
}

}  // namespace

std::unique_ptr<TxEntity> TxState::CreateNew(TxEntityOwner* /*owner*/, const std::string& name,
                                             std::int32_t /*parent_id*/, std::int32_t /*page_id*/) {
  LogError("Trying to make new state, name " + name + ", with PageID rather than Scope");
  // The returned object has ID 0 and no row behind it.
  return std::make_unique<TxState>(0);
}

void TxState::InitRecord(const std::string& name, std::int32_t parent_id, const RxScopeOwner& scope,
                         std::int32_t value_type) {
  // Called once per loader field. The named columns get the given values. Otherwise an inheritable
  // column under a parent (parent_id above 0) is left empty so it inherits, and every other column
  // gets its default: with parent_id 0, all columns get defaults.
  AppendRow(LoaderFields(), [&](int, const RxFieldRecord& f) {
    if (f.Name == "Name") return Variant(name);
    if (f.Name == "ParentID") return Variant(parent_id);
    if (f.Name == "Scope") return Variant(scope.Scope);
    if (f.Name == "OwnerID") return Variant(scope.OwnerID);
    if (f.Name == "Type") return Variant(value_type);
    return f.Inheritable && parent_id > 0 ? Variant() : f.Default;
  });
}

std::unique_ptr<TxEntity> TxState::CreateOfKind(KindCode kind, TxEntityOwner* owner,
                                                std::int32_t value_type, const std::string& name,
                                                std::int32_t parent_id, const RxScopeOwner& scope,
                                                std::int32_t array_element_id) {
  // A packed store gives nullptr before any kind is tried.
  if (StoreIsPacked()) return nullptr;
  std::unique_ptr<TxEntity> state;
  if (kind == kKindVariable) {
    state = TxVariable::CreateNewScoped(owner, value_type, name, parent_id, scope);
  } else if (kind == kKindFunction) {
    state = TxFunction::CreateNewScoped(owner, value_type, name, parent_id, scope);
  }
  // For kinds other than variable and function, state stays null; dynamic_cast of null is null, so
  // null is returned.
  auto* item = dynamic_cast<TxItem*>(state.get());
  // The element ID is set only when above 0, and it needs its own Save because the scoped
  // constructor has already written the row.
  if (item != nullptr && array_element_id > 0) {
    item->SetArrayElementID(array_element_id);
    item->Save();
  }
  return state;
}

namespace {

void DeleteStateTree(KindCode kind, std::int32_t id, std::set<std::int32_t>& seen) {
  // The seen set guards against ParentID cycles: an ID reached a second time is logged and not
  // descended again.
  if (!seen.insert(id).second) {
    LogError("Prototype loop in " + std::string(kind::EntityTableTag(kind)) +
             " at ID = " + std::to_string(id));
    return;
  }
  LxList children;
  TxEntity::FillWhere(kind, "ParentID", id, children, nullptr);
  // Children are deleted depth first and from the last found, so each child row goes before its
  // parent.
  for (int i = children.Count() - 1; i >= 0; --i) DeleteStateTree(kind, children.Get(i).ID, seen);
  TxProject* project = Project();
  // A registered object is deleted, then removed from the project's registry, and the early return
  // keeps it from being loaded again.
  if (TxEntity* registered = project != nullptr ? project->GetEntity(kind, id) : nullptr) {
    registered->Delete();
    project->RemoveEntity(kind, id);  // freed here
    return;
  }
  // An unregistered state is loaded without an owner just to run its kind's Delete; the unique_ptr
  // frees it afterwards.
  if (std::unique_ptr<TxEntity> loaded = TxEntity::CreateByKind(nullptr, kind, id))
    loaded->Delete();
}

}  // namespace

void TxState::DeleteWithChildren(KindCode kind, std::int32_t id) {
  // A packed store or a non-state kind is skipped quietly, without the misuse line StateTable
  // would write.
  if (StoreIsPacked() || !kind::IsState(kind)) return;
  std::set<std::int32_t> seen;
  DeleteStateTree(kind, id, seen);
}

std::int32_t TxState::ColumnInt(const char* name) const {
  const TxHelper* helper = TxHelper::HelperOfKind(Kind());
  // The lookup is by name because each state kind may place these columns at its own index; an
  // unknown column gives 0.
  const int index = helper != nullptr ? helper->FieldIndex(name) : -1;
  return index >= 0 ? GetValue(index).AsInt() : 0;
}

const RxScopeOwner& TxState::ScopeAndOwner() {
  // Allocated lazily in case the kind has not called AllocRecords.
  if (!scope_owner_) AllocRecords();
  scope_owner_->Scope = ColumnInt("Scope");
  scope_owner_->OwnerID = ColumnInt("OwnerID");
  return *scope_owner_;
}

std::int32_t TxState::ValueType() const { return ColumnInt("Type"); }

// Without an installed finder, a negative OwnerID stays as stored and the element rule does not
// apply.
bool TxState::InElementForm(std::int32_t owner_id) { return owner_id < 0 && ElementPages(); }

bool TxState::LoadsAsStored(const StoredRow& row) const {
  const TxHelper* helper = TxHelper::HelperOfKind(Kind());
  const int owner_index = helper != nullptr ? helper->FieldIndex("OwnerID") : -1;
  // Rows under the element rule are rewritten by LoadRecord, so they do not count as loaded as
  // stored.
  return TxItem::LoadsAsStored(row) &&
         (owner_index < 0 || !InElementForm(row.Value(owner_index).AsInt()));
}

void TxState::LoadRecord(const LxFieldRecord& fields, int parent_index) {
  TxItem::LoadRecord(fields, parent_index);
  const std::int32_t owner = ColumnInt("OwnerID");
  if (!InElementForm(owner)) return;
  const TxHelper* helper = TxHelper::HelperOfKind(Kind());
  const int owner_index = helper != nullptr ? helper->FieldIndex("OwnerID") : -1;
  if (owner_index < 0) return;
  // -INT32_MIN does not fit: such a row names no element.
  const std::int64_t element = -static_cast<std::int64_t>(owner);
  // Example: OwnerID -5 gives element 5; OwnerID INT32_MIN gives 2147483648, which is over the
  // limit, so the row is left alone.
  if (element > INT32_MAX) return;
  SetArrayElementID(static_cast<std::int32_t>(element));
  // OwnerID becomes the page the finder returns for that element; the Scope column is not touched
  // here.
  SetValue(owner_index, ElementPages()(static_cast<std::int32_t>(element)));
  // The kind takes up its own rows before Save so that this save writes them back unchanged.
  TakeUpOwnRows();
  Save();  // writes only to the table store
}

std::int32_t TxState::FindOwnerID(KindCode kind, std::int32_t id) {
  const std::string table = StateTable(kind, "FindOwnerID");
  // A missing row reads as the default of -1.
  return table.empty() ? -1 : ReadStoredInt(table, id, "OwnerID", -1);
}

void TxState::FillOnPage(KindCode kind, std::int32_t page_id, LxList& list) {
  // ArrayElementID 0 leaves out states that belong to array elements.
  ListRows(StateTable(kind, "FillOnPage"), "Scope", kScopePage, "OwnerID", page_id,
           "ArrayElementID", 0, list);
}

void TxState::FillByOwner(KindCode kind, std::int32_t scope, std::int32_t owner_id, LxList& list) {
  ListRows(StateTable(kind, "FillByOwner"), "Scope", scope, "OwnerID", owner_id, "ArrayElementID",
           0, list);
}

void TxState::FillByScope(KindCode kind, std::int32_t scope, LxList& list) {
  ListRows(StateTable(kind, "FillByScope"), "Scope", scope, nullptr, 0, nullptr, 0, list);
}

// The finder is replaced; an empty std::function turns the element rule off again.
void TxState::SetElementPageFinder(ElementPageFinder finder) { ElementPages() = std::move(finder); }

// ---- TxStateHelper ----

void TxStateHelper::DefineColumns() {
  TxItemHelper::AddFields();
  const Variant zero(std::int32_t{0});
  // The indexes are kept for the accessors; the item columns come first, so these follow them.
  scope_index_ = AddField(MakeFieldDef("Scope", kFieldSmallInt, 0, false, zero, true));
  owner_index_ = AddField(MakeFieldDef("OwnerID", kFieldInteger, 0, false, zero, true));
  type_index_ = AddField(MakeFieldDef("Type", kFieldSmallInt, 0, false, zero, true));
}

std::int32_t TxStateHelper::ValueTypeOf(KindCode kind, std::int32_t id) {
  // Variables and functions keep their value type in Type.
  if (kind != kKindVariable && kind != kKindFunction) return kValueInteger;
  const std::string_view table = kind::EntityTableTag(kind);
  // A kind with no table tag, or a missing row, also gives Integer.
  return table.empty() ? kValueInteger : ReadStoredInt(table, id, "Type", kValueInteger);
}

}  // namespace kv
