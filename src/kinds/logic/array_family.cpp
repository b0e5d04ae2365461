/*
 * Keeps array families. A family holds arrays, a list of indices and one cell (element) per array
 * and index, and each cell holds an item: a state or a page object made from a prototype. The
 * family row lives in its own table; arrays, indices and elements live in three sub-tables, loaded
 * into row lists and mirrored into arrays_, indices_ and elements_. Edits change the mirrored
 * lists. SaveArrays and SaveIndices turn those edits into row changes (new rows carry ID 0,
 * removed rows a negated ID), and SaveSubTables writes them, removes and adds cells, creates
 * missing items and hands removals on to derived families. At run time the family keeps a current
 * index, steps through indices by value, places cells on a grid and passes show and hide state
 * down its member chain.
 */
#include "kinds/logic/array_family.h"

#include <algorithm>
#include <initializer_list>
#include <limits>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/field_def.h"
#include "core/item.h"
#include "core/page_object.h"
#include "core/project.h"
#include "core/row_query.h"
#include "core/standard_window.h"
#include "kinds/logic/group.h"
#include "kinds/logic/state.h"
#include "platform/gfx/geometry.h"
#include "store/text.h"
#include "store/utils.h"

namespace kv {
namespace {

// Column indexes of the loaded sub-table rows (the orders of the lists).
// A new array row carries the array's value type past the table's columns
// (a write takes only the columns of the list), for the save to note.
enum ArrayColumn {
  // Column 0 is the ID in all three sub-tables, because the helper constructor starts each field
  // list with ID, OwnerID and Name. DropUnwrittenRows and the save loops depend on this.
  kArrayID,
  kArrayOwner,
  kArrayName,
  kArrayItemType,
  kArrayUseGrid,
  kArrayParent,
  // Lies one past the array table's columns, so only rows built by SaveArrays have it;
  // SaveSubTables checks the row length before reading it.
  kArrayValueType
};
enum IndexColumn { kIndexID, kIndexOwner, kIndexName, kIndexValue };
enum ElementColumn {
  kElementID,
  kElementOwner,
  kElementName,
  kElementArray,
  kElementIndex,
  kElementItem
};

std::string Id(std::int32_t id) { return std::to_string(id); }

// Returns null when no helper of this kind is registered. Save then writes only the family row,
// and the sub-table loads and saves return early.
const TxArrayFamilyHelper* ArrayFamilyLoader() {
  return dynamic_cast<const TxArrayFamilyHelper*>(TxHelper::HelperOfKind(TxArrayFamily::kKind));
}

std::int32_t Int(const RxListRecord& row, int column) {
  return TxEntity::GetRowValue(row.Values, column).AsInt();
}

std::unique_ptr<RxListRecord> NewRow(std::initializer_list<Variant> values) {
  auto row = std::make_unique<RxListRecord>();
  for (const Variant& v : values) TxEntity::AddRowValue(row->Values, v);
  return row;
}

// Rows made by an earlier SaveArrays or SaveIndices and not yet written go:
// the call makes them again from the lists.
void DropUnwrittenRows(LxListRecord& rows) {
  // Walks backwards so Delete does not shift rows still to be visited. Rows with a negated ID are
  // kept, so the deletion they mark still gets written.
  for (int r = rows.Count() - 1; r >= 0; --r)
    if (Int(rows.Get(r), 0) == 0) rows.Delete(r);
}

bool Listed(const LxList& ids, std::int32_t id) {
  for (const std::unique_ptr<RxRecord>& r : ids)
    if (r->ID == id) return true;
  return false;
}

const RxArray* FindIn(const LxArray& arrays, std::int32_t id) {
  for (const std::unique_ptr<RxArray>& a : arrays)
    if (a->ID == id) return a.get();
  return nullptr;
}

bool ListedIndex(const LxIndex& indices, std::int32_t id) {
  for (const std::unique_ptr<RxArrayIndex>& i : indices)
    if (i->ID == id) return true;
  return false;
}

// The families whose save or delete runs. A save asked of one of them
// meanwhile (an item's creation or deletion edits the head of its member
// chain and saves it) writes the row alone, and a derived family that leads
// back to one of them is not saved again: either would never end.
std::unordered_set<std::int32_t>& FamiliesAtWork() {
  static std::unordered_set<std::int32_t> ids;
  return ids;
}

bool AtWork(std::int32_t id) { return FamiliesAtWork().count(id) != 0; }

class WorkOnFamily {
 public:
  // entered_ is true only when this guard added the ID. A nested guard for a family already at
  // work leaves the mark alone, and the outer guard removes it.
  explicit WorkOnFamily(std::int32_t id) : id_(id), entered_(FamiliesAtWork().insert(id).second) {}
  ~WorkOnFamily() {
    if (entered_) FamiliesAtWork().erase(id_);
  }
  WorkOnFamily(const WorkOnFamily&) = delete;
  WorkOnFamily& operator=(const WorkOnFamily&) = delete;

 private:
  std::int32_t id_;
  bool entered_;
};

// The item of a cell, with what derives from it; nothing when its row is
// gone already (a state goes with its prototype's).
void DeleteCellItem(KindCode kind, std::int32_t item, std::int32_t family_id) {
  // A cell with no item (0) has nothing to delete. Other kinds of items are neither states nor
  // page kinds, so they are left alone.
  if (item <= 0 || !TxEntity::Exists(kind, item)) return;
  if (kind::IsState(kind)) {
    TxState::DeleteWithChildren(kind, item);
  } else if (kind::IsPage(kind)) {
    TxObjectHelper().DeleteObject(item, family_id, kind);
  }
}

// An array's parent chain, and a family's prototype chain, are stored links:
// each walk keeps what it met and ends where the chain leads back.
class ChainWalk {
 public:
  explicit ChainWalk(std::int32_t start) : seen_{start} {}
  // False, with an error line, when id was met already or the walk is too long.
  bool Visit(std::int32_t id, const std::string& what) {
    // seen_ starts with the start ID, so a walk may hold at most kMaxChainDepth distinct IDs, the
    // start included. A repeated ID fails even when the walk is short.
    if (seen_.insert(id).second && static_cast<int>(seen_.size()) <= TxItemHelper::kMaxChainDepth)
      return true;
    LogError(what + " leads back to ID=" + Id(id));
    return false;
  }

 private:
  std::unordered_set<std::int32_t> seen_;
};

}  // namespace

// ---- TxArrayFamily ----

std::unique_ptr<TxEntity> TxArrayFamily::CreateByID(TxEntityOwner* owner, std::int32_t id) {
  return CreateEntityByID<TxArrayFamily>(owner, id);
}

std::unique_ptr<TxEntity> TxArrayFamily::CreateNew(TxEntityOwner* owner, const std::string& name,
                                                   std::int32_t parent_id, std::int32_t page_id) {
  std::unique_ptr<TxArrayFamily> family(new TxArrayFamily(0));
  family->SetUpKind();
  family->AttachOwner(owner);
  // The ID is known only after the record is created and reloaded. In a packed store, or when
  // creation gave no ID, the family is returned unsaved and without an index.
  family->CreateRecordOnPage(name, page_id, family->LoaderFields(), parent_id);
  family->Reload();
  if (StoreIsPacked() || family->ID() <= 0) return family;
  // A family with no prototype owns its indices and its assignments, so it gets its own ID as the
  // assignment owner and a default index. A derived family loads the indices of its chain's root
  // instead.
  if (parent_id <= 0) {
    family->SetValue(TxArrayFamilyHelper::kAssignmentOwnerIDField, Variant(family->ID()));
    family->SetDefaultIndexID(family->CreateDefaultIndex());
  } else {
    family->LoadIndices();
  }
  family->Save();
  return family;
}

std::int32_t TxArrayFamily::CreateDefaultIndex() {
  if (StoreIsPacked()) return 0;
  // The new index has ID 0, so SaveIndices gives it a row and Save writes that row and reloads
  // indices_ with the stored ID. For a new family it is the only index, so Get(0) is that index.
  AddIndex(0);
  SaveIndices();
  Save();
  return indices_.Empty() ? 0 : indices_.Get(0).ID;
}

void TxArrayFamily::AddIndex(std::int32_t value) {
  // ID 0 marks the index as unwritten. The sort keeps by_value_ and value_of_ in step with the
  // list.
  indices_.Add(RxArrayIndex{0, value});
  SortIndices();
}

void TxArrayFamily::RemoveIndex(std::int32_t index_id) {
  // Every entry with that ID goes. SaveIndices then finds the stored row unlisted and marks it
  // removed.
  for (int i = indices_.Count() - 1; i >= 0; --i)
    if (indices_.Get(i).ID == index_id) indices_.Delete(i);
  SortIndices();
}

void TxArrayFamily::SaveArrays() {
  // Rows added by an earlier call and never written are dropped here and made again below from
  // arrays_, so calling this twice adds no duplicate rows.
  DropUnwrittenRows(array_rows_);
  for (const std::unique_ptr<RxListRecord>& row : array_rows_) {
    const std::int32_t id = Int(*row, kArrayID);
    if (id <= 0) continue;
    LxItemData& values = row->Values;
    // A stored array still in arrays_ gets its row refreshed from the list. A stored array missing
    // from arrays_ counts as removed: its name and item type are kept in removed_arrays_ for
    // DeleteRemovedCells and the derived families.
    if (const RxArray* array = FindArray(id)) {
      SetRowValue(values, kArrayName, Variant(array->Name));
      SetRowValue(values, kArrayItemType, Variant(std::int32_t{array->ItemType}));
      SetRowValue(values, kArrayUseGrid, Variant(std::int32_t{array->UseGrid}));
      SetRowValue(values, kArrayParent, Variant(array->ParentID));
      continue;
    }
    RxArray removed;
    removed.ID = id;
    removed.Name = std::string(TrimTrailingBlanks(GetRowValue(values, kArrayName).AsString()));
    removed.ItemType = LowByte(Int(*row, kArrayItemType));
    removed_arrays_.Add(std::move(removed));
    SetRowValue(values, kArrayID, Variant(-id));  // the next write deletes it
  }
  // Arrays with ID 0 are new. Their rows start with ID 0 and end with the value type that
  // SaveSubTables notes after the write.
  for (const std::unique_ptr<RxArray>& a : arrays_) {
    if (a->ID != 0) continue;
    array_rows_.Add(NewRow({Variant(std::int32_t{0}), Variant(ID()), Variant(a->Name),
                            Variant(std::int32_t{a->ItemType}), Variant(std::int32_t{a->UseGrid}),
                            Variant(a->ParentID), Variant(std::int32_t{a->ValueType})}));
  }
}

void TxArrayFamily::SaveIndices() {
  DropUnwrittenRows(index_rows_);
  for (const std::unique_ptr<RxListRecord>& row : index_rows_) {
    const std::int32_t id = Int(*row, kIndexID);
    if (id <= 0) continue;
    // The row's value comes from value_of_. When an ID is listed twice, the first entry's value is
    // written.
    if (ListedIndex(indices_, id)) {
      SetRowValue(row->Values, kIndexValue, Variant(IndexValueOf(id)));
      continue;
    }
    removed_indices_.Add(RxArrayIndex{id, Int(*row, kIndexValue)});
    SetRowValue(row->Values, kIndexID, Variant(-id));
  }
  for (const std::unique_ptr<RxArrayIndex>& i : indices_) {
    if (i->ID != 0) continue;
    // The index value is also written as the row's name, in text form.
    index_rows_.Add(NewRow({Variant(std::int32_t{0}), Variant(ID()),
                            Variant(std::to_string(i->Index)), Variant(i->Index)}));
  }
}

void TxArrayFamily::Save() {
  if (StoreIsPacked()) return;
  // While this family's save or delete is running, a save asked of it (for example, after an item
  // edits the head of the member chain) writes only the record. Otherwise the save would start
  // over and never end.
  if (AtWork(ID()) || ArrayFamilyLoader() == nullptr) {
    SaveRecord(LoaderFields());
    return;
  }
  SaveSubTables(0);
}

void TxArrayFamily::SaveSubTables(int depth) {
  const TxArrayFamilyHelper* loader = ArrayFamilyLoader();
  if (loader == nullptr) return;
  // From here until the return, nested saves of this family write only its row, and derived
  // families that lead back here are skipped.
  const WorkOnFamily work(ID());
  // The row, then the arrays; those just created note their value types.
  SaveRecord(LoaderFields());
  // The arrays are written first, then their value types noted, then reloaded. LoadArrays falls
  // back to noted_value_types_ for a new array whose cells have no items yet, so the noting must
  // come before the reload.
  SaveChildRows(loader->ArrayFields(), array_rows_, &created_arrays_, kArrayTable);
  for (const std::unique_ptr<RxListRecord>& row : array_rows_) {
    const std::int32_t id = Int(*row, kArrayID);
    if (row->Values.Count() <= kArrayValueType || !Listed(created_arrays_, id)) continue;
    RxArray noted;
    noted.ID = id;
    noted.ValueType = LowByte(Int(*row, kArrayValueType));
    noted_value_types_.Add(std::move(noted));
  }
  LoadArrays();
  // Only the family that owns the indices writes them.
  if (GetParentID() <= 0) {
    SaveChildRows(loader->IndexFields(), index_rows_, &created_indices_, kIndexTable);
    LoadIndices();
  }
  // Cells of removed arrays and indices go before new cells are added, so a new cell is never
  // matched against one that is being deleted.
  DeleteRemovedCells();
  AddNewCells();
  // The first write gives the new cells their IDs, and CreateElementItem passes an element's ID on
  // to its item. The second write stores the item IDs that CreateMissingItems put into the rows.
  SaveChildRows(loader->ElementFields(), element_rows_, nullptr, kElementTable);
  LoadElements();
  CreateMissingItems();
  SaveChildRows(loader->ElementFields(), element_rows_, nullptr, kElementTable);
  LoadElements();
  // Creating items can change the member chain in the stored row, so the in-memory links are read
  // again before anything else writes the record.
  RefreshMembers();
  // Derived families need this save's removed arrays and indices and its created indices, so the
  // notes are cleared only after they are handed on.
  SaveDerivedFamilies(depth);
  noted_value_types_.ClearAll();
  created_arrays_.ClearAll();
  created_indices_.ClearAll();
  removed_arrays_.ClearAll();
  removed_indices_.ClearAll();
}

void TxArrayFamily::DeleteRemovedCells() {
  if (removed_arrays_.Empty() && removed_indices_.Empty()) return;
  std::vector<std::pair<KindCode, std::int32_t>> items;
  for (const std::unique_ptr<RxListRecord>& row : element_rows_) {
    const std::int32_t id = Int(*row, kElementID);
    if (id <= 0) continue;
    const RxArray* removed = FindIn(removed_arrays_, Int(*row, kElementArray));
    if (removed == nullptr && !ListedIndex(removed_indices_, Int(*row, kElementIndex))) continue;
    // A removed array is no longer in arrays_, so its kept record supplies the item kind. A cell
    // removed only because its index went uses the live array. An array found in neither place
    // gets its row marked but has no item to delete.
    const RxArray* array = removed != nullptr ? removed : FindArray(Int(*row, kElementArray));
    if (array != nullptr)
      items.emplace_back(static_cast<KindCode>(array->ItemType), Int(*row, kElementItem));
    SetRowValue(row->Values, kElementID, Variant(-id));
  }
  // The rows go before the items: the family loaded again while an item
  // leaves its member chain then meets no cell of a removed array or index.
  SaveChildRows(ArrayFamilyLoader()->ElementFields(), element_rows_, nullptr, kElementTable);
  for (const auto& [kind, item] : items) DeleteCellItem(kind, item, ID());
}

void TxArrayFamily::AddNewCells() {
  if (created_arrays_.Empty() && created_indices_.Empty()) return;
  // A cell of a created array at a created index is made once, and a cell
  // the family holds already is not made again.
  std::set<std::pair<std::int32_t, std::int32_t>> cells;
  // Rows already marked with a negated ID are left out, so a cell being deleted does not stop a
  // new cell at the same array and index.
  for (const std::unique_ptr<RxListRecord>& row : element_rows_)
    if (Int(*row, kElementID) >= 0)
      cells.emplace(Int(*row, kElementArray), Int(*row, kElementIndex));
  const auto add = [&](std::int32_t array_id, std::int32_t index_id) {
    if (!cells.emplace(array_id, index_id).second) return;
    element_rows_.Add(
        NewRow({Variant(std::int32_t{0}), Variant(ID()), Variant("Array " + Id(array_id)),
                Variant(array_id), Variant(index_id), Variant(std::int32_t{0})}));
  };
  for (const std::unique_ptr<RxRecord>& index : created_indices_)
    for (const std::unique_ptr<RxArray>& a : arrays_)
      if (a->ID > 0) add(a->ID, index->ID);
  for (const std::unique_ptr<RxRecord>& array : created_arrays_)
    for (const std::unique_ptr<RxArrayIndex>& i : indices_)
      if (i->ID > 0) add(array->ID, i->ID);
}

// Three passes, so that every prototype exists before the items made from
// it: the default index's items of arrays without a parent array, then the
// other items of those arrays from them, then the items of arrays that
// derive from an array of the prototype family from that family's items.
void TxArrayFamily::CreateMissingItems() {
  // Example: array 5 without a parent, indices 1 (default) and 2. Cell (5,1) is made from no
  // prototype, then cell (5,2) is made from item (5,1).
  const std::int32_t default_index = DefaultIndexID();
  std::vector<RxArrayElement*> made;
  const auto create = [&](RxArrayElement& element, std::int32_t prototype) {
    element.ItemID = CreateElementItem(element, prototype);
    if (element.ItemID != 0) made.push_back(&element);
  };
  const auto missing = [&](const RxArrayElement& e, bool derived) {
    const RxArray* array = FindArray(e.ArrayID);
    // The derived flag picks arrays with a parent array (third pass) or without one (first two
    // passes). A cell that already has an item is never made again.
    return e.ItemID == 0 && array != nullptr && (array->ParentID > 0) == derived;
  };
  for (const std::unique_ptr<RxArrayElement>& e : elements_)
    if (missing(*e, false) && e->IndexID == default_index) create(*e, 0);
  for (const std::unique_ptr<RxArrayElement>& e : elements_)
    if (missing(*e, false)) create(*e, ElementItem(e->ArrayID, default_index));
  std::unique_ptr<TxEntity> loaded;
  for (const std::unique_ptr<RxArrayElement>& e : elements_) {
    if (!missing(*e, true)) continue;
    // The prototype family is loaded at most once, and only when some cell needs it. Without a
    // prototype family, items are made from prototype 0.
    if (loaded == nullptr && GetParentID() > 0) loaded = CreateByID(nullptr, GetParentID());
    const auto* prototype = dynamic_cast<const TxArrayFamily*>(loaded.get());
    create(*e, prototype != nullptr
                   ? prototype->ElementItem(FindArray(e->ArrayID)->ParentID, e->IndexID)
                   : 0);
  }
  // Only cells whose item was created get their row's ItemID set. The matching is done by element
  // ID, so it relies on the cells having been written already.
  for (const RxArrayElement* e : made)
    for (const std::unique_ptr<RxListRecord>& row : element_rows_)
      if (Int(*row, kElementID) == e->ID)
        SetRowValue(row->Values, kElementItem, Variant(e->ItemID));
}

std::int32_t TxArrayFamily::CreateElementItem(const RxArrayElement& element,
                                              std::int32_t prototype) {
  const RxArray* array = FindArray(element.ArrayID);
  // An array with item type 0 holds no items, so its cells keep ItemID 0.
  if (array == nullptr || array->ItemType == 0) return 0;
  const auto kind = static_cast<KindCode>(array->ItemType);
  if (!kind::IsFamilyMember(kind)) {
    LogError("Array family ID=" + Id(ID()) + ": array ID=" + Id(array->ID) + " holds kind " +
             Id(kind) + ", which no element may hold");
    return 0;
  }
  // Each item is named after its array's ID. A state also gets the array's value type and is
  // scoped to the family's page.
  const std::string name = Id(array->ID);
  if (kind::IsState(kind)) {
    const std::unique_ptr<TxEntity> state =
        TxState::CreateOfKind(kind, nullptr, array->ValueType, name, prototype,
                              RxScopeOwner{kScopePage, GetPageID()}, element.ID);
    return state != nullptr ? state->ID() : 0;
  }
  return TxObjectHelper().AddObject(GetPageID(), prototype, element.ID, false, false, ID(),
                                    GetGroupID(), kind, name);
}

// The families derived from this one take its removed arrays and indices
// and its created indices: they drop the arrays derived from a removed one,
// the cells of removed indices and gain cells at the created ones.
void TxArrayFamily::SaveDerivedFamilies(int depth) {
  LxList derived;
  // Lists the families whose ParentID is this family, that is, the families that take it as their
  // prototype.
  FillWhere(kKind, "ParentID", ID(), derived, nullptr);
  for (const std::unique_ptr<RxRecord>& row : derived) {
    // A family already at work, or a depth at the chain limit, means the derived chain loops back
    // or runs too deep. It is logged and skipped rather than saved again.
    if (AtWork(row->ID) || depth >= TxItemHelper::kMaxChainDepth) {
      LogError("Array family ID=" + Id(ID()) +
               ": its derived families lead back to ID=" + Id(row->ID));
      continue;
    }
    // The notes are handed before the load: the save deletes the cells of
    // removed indices and adds those of created ones.
    std::unique_ptr<TxArrayFamily> family(new TxArrayFamily(row->ID));
    family->SetUpKind();
    family->AttachOwner(nullptr);
    for (const std::unique_ptr<RxArrayIndex>& i : removed_indices_)
      family->removed_indices_.Add(*i);
    for (const std::unique_ptr<RxRecord>& i : created_indices_) family->created_indices_.Add(*i);
    family->Reload();
    // Arrays derived from a removed array are dropped from the derived family's list before
    // SaveArrays. SaveArrays then marks their rows and records them in the derived family's
    // removed_arrays_, so its own save deletes their cells and passes the removal further down.
    LxArray& arrays = family->arrays_;
    for (int a = arrays.Count() - 1; a >= 0; --a)
      if (FindIn(removed_arrays_, arrays.Get(a).ParentID) != nullptr) arrays.Delete(a);
    family->SaveArrays();
    // depth + 1 bounds the walk through derived families to kMaxChainDepth levels.
    family->SaveSubTables(depth + 1);
  }
}

void TxArrayFamily::RefreshMembers() {
  const auto stored = [this](const char* column, std::int32_t missing) {
    // Reads from the stored row rather than the buffered fields, because item saves write the
    // chain head straight to the row. A missing value gives the family kind for the types and 0
    // for the IDs.
    return ReadStoredInt(kTable, ID(), column, missing);
  };
  SetMembers(RxMemberLinks{LowByte(stored("NextMemberType", kKind)), stored("NextMemberID", 0),
                           LowByte(stored("LastMemberType", kKind)), stored("LastMemberID", 0)});
}

void TxArrayFamily::Delete() {
  if (StoreIsPacked()) return;
  // Marked at work so that saves triggered while items leave the member chain write only this row.
  const WorkOnFamily work(ID());
  // Items go first, while elements_ and arrays_ still tell which kind each item is; then the three
  // sub-tables' rows owned by this family; then the family's own row through the base class.
  for (const std::unique_ptr<RxArrayElement>& element : elements_)
    if (const RxArray* array = FindArray(element->ArrayID))
      DeleteCellItem(static_cast<KindCode>(array->ItemType), element->ItemID, ID());
  DeleteOwnedRows(kArrayTable, ID());
  DeleteOwnedRows(kIndexTable, ID());
  DeleteOwnedRows(kElementTable, ID());
  TxLayeredObject::Delete();
}

void TxArrayFamily::SetUpKind() {
  SetKind(kKind, kTable);
  AllocBuffers();
}

void TxArrayFamily::AllocBuffers() {
  // Clears every list and note, so a reused object keeps nothing from the family it held before.
  arrays_.ClearAll();
  array_rows_.ClearAll();
  by_value_.clear();
  value_of_.clear();
  indices_.ClearAll();
  index_rows_.ClearAll();
  elements_.ClearAll();
  element_rows_.ClearAll();
  noted_value_types_.ClearAll();
  created_arrays_.ClearAll();
  created_indices_.ClearAll();
  removed_arrays_.ClearAll();
  removed_indices_.ClearAll();
  members_ = RxMemberLinks{};
  grid_ = RxGridSettings{};
  TxLayeredObject::AllocBuffers();
}

void TxArrayFamily::Reload() {
  // Arrays load before elements, because later lookups match cells to arrays by ID. Indices load
  // through IndexOwnerID, so a derived family gets its root's indices.
  TxLayeredObject::Reload();
  LoadArrays();
  LoadIndices();
  LoadElements();
}

void TxArrayFamily::LoadArrays() {
  arrays_.ClearAll();
  const TxArrayFamilyHelper* loader = ArrayFamilyLoader();
  if (loader == nullptr) return;
  LoadChildRows(loader->ArrayFields(), array_rows_, ID(), kArrayTable);
  for (const std::unique_ptr<RxListRecord>& row : array_rows_) {
    RxArray array;
    array.ID = Int(*row, kArrayID);
    array.Name = std::string(TrimTrailingBlanks(GetRowValue(row->Values, kArrayName).AsString()));
    array.ItemType = LowByte(Int(*row, kArrayItemType));
    array.UseGrid = LowByte(Int(*row, kArrayUseGrid));
    array.ParentID = Int(*row, kArrayParent);
    // Only variables and functions look up a value type; every other kind of array gets 1.
    array.ValueType = array.ItemType == kKindVariable || array.ItemType == kKindFunction
                          ? ArrayValueType(array.ItemType, array.ID)
                          : 1;
    arrays_.Add(std::move(array));
  }
}

std::uint8_t TxArrayFamily::ArrayValueType(KindCode kind, std::int32_t array_id) const {
  LxList cells;
  // Takes the array's cell with the lowest ID. When that cell has an item, the item's value type
  // wins; otherwise a value type noted during this save; otherwise 1.
  if (TxDb* db = Db()) db->ListWhere1(kElementTable, "ArrayID", array_id, cells);
  std::int32_t first = 0;
  for (const std::unique_ptr<RxRecord>& cell : cells)
    if (first == 0 || cell->ID < first) first = cell->ID;
  const std::int32_t item = first > 0 ? ReadStoredInt(kElementTable, first, "ItemID", 0) : 0;
  if (item > 0) return LowByte(TxStateHelper::ValueTypeOf(kind, item));
  if (const RxArray* noted = FindIn(noted_value_types_, array_id)) return noted->ValueType;
  return 1;
}

std::int32_t TxArrayFamily::IndexOwnerID() const {
  // Follows ParentID links up to the chain's root, where the indices are stored. Example: family 7
  // with prototype 4, whose ParentID is 0, gives 4. If the chain loops or runs too long, the walk
  // stops at the last family it reached.
  std::int32_t owner = ID();
  ChainWalk walk(owner);
  for (std::int32_t parent = GetParentID(); parent > 0;) {
    if (!walk.Visit(parent, "Array family ID=" + Id(ID()) + ": its prototypes")) break;
    owner = parent;
    parent = ReadStoredInt(kTable, parent, "ParentID", 0);
  }
  return owner;
}

void TxArrayFamily::LoadIndices() {
  indices_.ClearAll();
  const TxArrayFamilyHelper* loader = ArrayFamilyLoader();
  if (loader == nullptr) return;
  // Reads the index rows owned by the root family, so every family in a prototype chain shares one
  // index list.
  LoadChildRows(loader->IndexFields(), index_rows_, IndexOwnerID(), kIndexTable);
  for (const std::unique_ptr<RxListRecord>& row : index_rows_)
    indices_.Add(RxArrayIndex{Int(*row, kIndexID), Int(*row, kIndexValue)});
  SortIndices();
}

void TxArrayFamily::LoadElements() {
  elements_.ClearAll();
  const TxArrayFamilyHelper* loader = ArrayFamilyLoader();
  if (loader == nullptr) return;
  LoadChildRows(loader->ElementFields(), element_rows_, ID(), kElementTable);
  // Every row is an element, also one that names an array or an index the
  // family does not hold: each use looks its array and index up and finds
  // nothing for such a cell.
  for (const std::unique_ptr<RxListRecord>& row : element_rows_)
    elements_.Add(RxArrayElement{Int(*row, kElementID), Int(*row, kElementArray),
                                 Int(*row, kElementIndex), Int(*row, kElementItem)});
}

const RxArray* TxArrayFamily::FindArray(std::int32_t array_id) const {
  return FindIn(arrays_, array_id);
}

std::string TxArrayFamily::ArrayNameOf(std::int32_t array_id) const {
  const RxArray* array = FindArray(array_id);
  return array != nullptr ? array->Name : std::string();
}

const RxArrayElement* TxArrayFamily::FindElement(std::int32_t element_id) const {
  for (const std::unique_ptr<RxArrayElement>& e : elements_)
    if (e->ID == element_id) return e.get();
  return nullptr;
}

// The ID is stored in the family row's DefaultIndexID field; 0 when no default index has been set.
std::int32_t TxArrayFamily::DefaultIndexID() const {
  return GetInt(TxArrayFamilyHelper::kDefaultIndexIDField);
}

void TxArrayFamily::SetDefaultIndexID(std::int32_t id) {
  SetValue(TxArrayFamilyHelper::kDefaultIndexIDField, Variant(id));
}

std::int32_t TxArrayFamily::IndexValueOf(std::int32_t index_id) const {
  const auto found = value_of_.find(index_id);
  // An unknown index ID gives 0, the same value as an index whose value is 0.
  return found != value_of_.end() ? found->second : 0;
}

std::int32_t TxArrayFamily::ElementItem(std::int32_t array_id, std::int32_t index_id) const {
  // Index 0 stands for the default index. The first matching cell in list order wins, and 0 means
  // no cell or no item.
  if (index_id == 0) index_id = DefaultIndexID();
  for (const std::unique_ptr<RxArrayElement>& e : elements_)
    if (e->ArrayID == array_id && e->IndexID == index_id) return e->ItemID;
  return 0;
}

// The indices by ascending value, equal values in list order: the first
// entry above a value is the one the walks take, and an index of value
// 2147483647 is found like any other.
void TxArrayFamily::SortIndices() {
  by_value_.clear();
  // by_value_ holds raw pointers into indices_. This stays valid because every change to indices_
  // (add, remove, load) sorts again.
  by_value_.reserve(static_cast<std::size_t>(indices_.Count()));
  value_of_.clear();
  for (const std::unique_ptr<RxArrayIndex>& i : indices_) {
    by_value_.push_back(i.get());
    value_of_.emplace(i->ID, i->Index);  // the first listed index of an ID counts
  }
  std::stable_sort(
      by_value_.begin(), by_value_.end(),
      [](const RxArrayIndex* a, const RxArrayIndex* b) { return a->Index < b->Index; });
}

void TxArrayFamily::ResetIndex() {
  // The current index becomes the one with the lowest value. With no indices the current index is
  // left as it was.
  if (!by_value_.empty()) current_index_id_ = by_value_.front()->ID;
}

bool TxArrayFamily::NextIndex() {
  const std::int32_t v = IndexValue();
  // upper_bound finds the first entry whose value is strictly above the current value. Example:
  // values 0, 5, 5, 9 with current value 5 step to 9, so a second index of equal value is never
  // reached by stepping. Past the last value, the step returns false and the current index stays.
  const auto next = std::upper_bound(
      by_value_.begin(), by_value_.end(), v,
      [](std::int32_t value, const RxArrayIndex* index) { return value < index->Index; });
  if (next == by_value_.end()) return false;
  current_index_id_ = (*next)->ID;
  return true;
}

void TxArrayFamily::SetIndexValue(std::int32_t value) {
  // The first index in list order with that value becomes current. When no index has it, the
  // current index stays.
  for (const std::unique_ptr<RxArrayIndex>& i : indices_) {
    if (i->Index != value) continue;
    current_index_id_ = i->ID;
    return;
  }
}

const RxMemberLinks& TxArrayFamily::GetMemberLinks() {
  // Reads the links from the buffered fields each time; the cached copy is refreshed only to be
  // returned by reference.
  members_ = RxMemberLinks{LowByte(GetInt(TxArrayFamilyHelper::kNextMemberTypeField)),
                           GetInt(TxArrayFamilyHelper::kNextMemberIDField),
                           LowByte(GetInt(TxArrayFamilyHelper::kLastMemberTypeField)),
                           GetInt(TxArrayFamilyHelper::kLastMemberIDField)};
  return members_;
}

void TxArrayFamily::SetMembers(const RxMemberLinks& links) {
  SetValue(TxArrayFamilyHelper::kNextMemberTypeField, Variant(std::int32_t{links.NextMemberType}));
  SetValue(TxArrayFamilyHelper::kNextMemberIDField, Variant(links.NextMemberID));
  SetValue(TxArrayFamilyHelper::kLastMemberTypeField, Variant(std::int32_t{links.LastMemberType}));
  SetValue(TxArrayFamilyHelper::kLastMemberIDField, Variant(links.LastMemberID));
  members_ = links;
}

const RxGridSettings& TxArrayFamily::GridSettings() {
  grid_ = RxGridSettings{GetValue(TxArrayFamilyHelper::kGridDirectionField).AsBool(),
                         LowByte(GetInt(TxArrayFamilyHelper::kGridLimitField))};
  return grid_;
}

std::int32_t TxArrayFamily::ArrayUseGrid(std::int32_t array_id) {
  // A missing array row reads as 2, which like any value other than 0 or 1 means the array takes
  // its setting from its parent.
  return ReadStoredInt(kArrayTable, array_id, "UseGrid", 2);
}

bool TxArrayFamily::ArrayUsesGrid(std::int32_t array_id) {
  ChainWalk walk(array_id);
  while (array_id > 0) {
    const std::int32_t use = ArrayUseGrid(array_id);
    if (use == 1) return true;
    if (use == 0) return false;
    // UseGrid 1 means on, 0 means off; any other value moves to the parent array. A parent of 0,
    // or a loop in the parents, ends the walk with no grid.
    const std::int32_t parent = TxArrayFamilyHelper::ArrayParentID(array_id);
    if (parent > 0 && !walk.Visit(parent, "Array ID=" + Id(array_id) + ": its parents")) break;
    array_id = parent;
  }
  return false;
}

gfx::Point TxArrayFamily::ElementGridPosition(const RxArrayElement& element) {
  const RxArray* array = FindArray(element.ArrayID);
  bool grid = false;
  // The array's own 0 or 1 decides directly. Other values, or an array this family does not hold,
  // fall back to the stored parent walk.
  if (array != nullptr && (array->UseGrid == 0 || array->UseGrid == 1)) {
    grid = array->UseGrid == 1;
  } else {
    grid = ArrayUsesGrid(element.ArrayID);
  }
  if (!grid) return {};
  // The cell's offset from the default index is computed in 64 bits, so the difference of two
  // 32-bit values cannot overflow.
  const std::int64_t n =
      std::int64_t{IndexValueOf(element.IndexID)} - IndexValueOf(DefaultIndexID());
  const RxGridSettings& g = GridSettings();
  // A limit whose low byte is 0 would divide by 0: it acts as 1.
  const std::int64_t limit = g.GridLimit == 0 ? 1 : g.GridLimit;
  // Example: offset 6 with limit 3. With GridDirection set the cell is at column 0, row 2; without
  // it, at column 2, row 0. dx is then Left + column × Width.
  const std::int64_t column = g.GridDirection ? n % limit : n / limit;
  const std::int64_t row = g.GridDirection ? n / limit : n % limit;
  const std::int64_t dx = std::int64_t{GetInt(TxVisibleObjectHelper::kLeftField)} +
                          column * GetInt(TxVisibleObjectHelper::kWidthField);
  const std::int64_t dy = std::int64_t{GetInt(TxVisibleObjectHelper::kTopField)} +
                          row * GetInt(TxVisibleObjectHelper::kHeightField);
  // Both coordinates are clamped to the range the platform accepts.
  return gfx::Point{gfx::clampCoordinate(dx), gfx::clampCoordinate(dy)};
}

void TxArrayFamily::ListArrays(LxOwner& arrays) {
  for (const std::unique_ptr<RxArray>& a : arrays_)
    arrays.Add(RxArrayOwner{a->ID, 0, a->ParentID, a->ItemType});
}

void TxArrayFamily::ListElementItems(std::int32_t array_id, std::vector<std::int32_t>& items) {
  for (const std::unique_ptr<RxArrayElement>& e : elements_)
    if (e->ArrayID == array_id) items.push_back(e->ItemID);
}

std::int32_t TxArrayFamily::ParentArrayOf(std::int32_t array_id) {
  const RxArray* array = FindArray(array_id);
  // Arrays this family does not hold are looked up in the stored array rows.
  return array != nullptr ? array->ParentID : TxArrayFamilyHelper::ArrayParentID(array_id);
}

bool TxArrayFamily::GridOffsetOf(std::int32_t element_id, gfx::Point& offset) {
  // Returns false and leaves offset as it was when the element is not in this family. A cell
  // without a grid gets the zero point.
  const RxArrayElement* element = FindElement(element_id);
  if (element == nullptr) return false;
  offset = ElementGridPosition(*element);
  return true;
}

bool TxArrayFamily::SelectElement(std::int32_t element_id) {
  const RxArrayElement* element = FindElement(element_id);
  if (element == nullptr) return false;
  // The cell's index becomes current, even when the index is not in indices_.
  current_index_id_ = element->IndexID;
  return true;
}

void TxArrayFamily::SetupControl() {
  // Starts at the default index. The family is marked visible, but with no size and at the
  // kNowhere position.
  current_index_id_ = DefaultIndexID();
  RxObjectState& state = GetState();
  state.Visible = true;
  state.ContainerVisible = true;
  state.Width = 0;
  state.Height = 0;
  state.Left = gfx::clampCoordinate(std::int64_t{kNowhere});
  state.Top = gfx::clampCoordinate(std::int64_t{kNowhere});
}

void TxArrayFamily::PassStateOn() {
  // Passes the family's visibility and state to the items along its member chain.
  TxGroupHelper::PropagateState(*this, GetMemberLinks(), GetState());
}

void TxArrayFamily::Show(bool immediate) {
  TxLayeredObject::Show(immediate);
  PassStateOn();
}

void TxArrayFamily::Hide(bool immediate) {
  TxLayeredObject::Hide(immediate);
  PassStateOn();
}

void TxArrayFamily::RestoreKindStatus(const RxMultimediaStatus& /*status*/) { PassStateOn(); }

void TxArrayFamily::SetContainerVisible(const RxObjectState& container) {
  // The family counts as inside a shown container only when the container and its own container
  // are both visible. Propagation runs only when that changes.
  const bool shown = container.Visible && container.ContainerVisible;
  RxObjectState& state = GetState();
  if (shown == state.ContainerVisible) return;
  state.ContainerVisible = shown;
  PassStateOn();
}

// ---- TxArrayFamilyHelper ----

TxArrayFamilyHelper::TxArrayFamilyHelper()
    : TxLayeredObjectHelper(TxArrayFamily::kKind, TxArrayFamily::kTable) {
  // Field order fixes the columns of the family row. GridLimit defaults to 1, so a new family lays
  // out one cell per row or column.
  TxLayeredObjectHelper::AddFields();
  const Variant zero(std::int32_t{0});
  const Variant family(std::int32_t{TxArrayFamily::kKind});
  AddField(MakeFieldDef("DefaultIndexID", kFieldInteger, 0, false, zero, true));
  AddField(MakeFieldDef("NextMemberType", kFieldSmallInt, 0, false, family, false));
  AddField(MakeFieldDef("NextMemberID", kFieldInteger, 0, false, zero, false));
  AddField(MakeFieldDef("LastMemberType", kFieldSmallInt, 0, false, family, false));
  AddField(MakeFieldDef("LastMemberID", kFieldInteger, 0, false, zero, false));
  AddField(MakeFieldDef("AssignmentOwnerID", kFieldInteger, 0, false, zero, true));
  AddField(MakeFieldDef("GridDirection", kFieldBoolean, 0, false, Variant(false), true));
  AddField(MakeFieldDef("GridLimit", kFieldSmallInt, 0, false, Variant(std::int32_t{1}), true));

  // Each sub-table starts with ID, OwnerID and Name, in that order, which gives the column
  // positions the enums in this file assume.
  const auto head = [&zero](LxFieldRecord& list, const char* name) {
    list.Add(MakeFieldDef("ID", kFieldAutoInc, 0, true, zero, false));
    list.Add(MakeFieldDef("OwnerID", kFieldInteger, 0, false, zero, true));
    list.Add(MakeFieldDef("Name", kFieldString, 50, true, Variant(std::string(name)), false));
  };
  head(array_fields_, "Default array");
  array_fields_.Add(MakeFieldDef("ItemType", kFieldSmallInt, 0, false, zero, true));
  array_fields_.Add(MakeFieldDef("UseGrid", kFieldSmallInt, 0, false, zero, true));
  array_fields_.Add(MakeFieldDef("ParentID", kFieldInteger, 0, false, zero, true));
  head(index_fields_, "Default index");
  index_fields_.Add(MakeFieldDef("Index", kFieldInteger, 0, false, zero, true));
  head(element_fields_, "Default element");
  element_fields_.Add(MakeFieldDef("ArrayID", kFieldInteger, 0, false, zero, true));
  element_fields_.Add(MakeFieldDef("IndexID", kFieldInteger, 0, false, zero, true));
  element_fields_.Add(MakeFieldDef("ItemID", kFieldInteger, 0, false, zero, true));
}

void TxArrayFamilyHelper::ListTables(NameList& control, LxList& pairs) {
  AddTableEntry(control, pairs, "Array families", TxArrayFamily::kTable);
  AddTableEntry(control, pairs, "Array families: arrays", TxArrayFamily::kArrayTable);
  AddTableEntry(control, pairs, "Array families: indices", TxArrayFamily::kIndexTable);
  AddTableEntry(control, pairs, "Array families: elements", TxArrayFamily::kElementTable);
}

void TxArrayFamilyHelper::EnsureTable() {
  TxHelper::EnsureTable();
  EnsureTableNamed(TxArrayFamily::kArrayTable, ArrayFields());
  EnsureTableNamed(TxArrayFamily::kIndexTable, IndexFields());
  EnsureTableNamed(TxArrayFamily::kElementTable, ElementFields());
}

void TxArrayFamilyHelper::Compile(CompileProgress& progress) {
  CompileTableData(progress, "array families");
  CompileSubTable(progress, TxArrayFamily::kArrayTable, ArrayFields());
  CompileSubTable(progress, TxArrayFamily::kIndexTable, IndexFields());
  CompileSubTable(progress, TxArrayFamily::kElementTable, ElementFields());
}

void TxArrayFamilyHelper::ListKinds(NameList& control, std::vector<KindCode>& kinds) {
  FillKindList(control, kinds, kind::IsFamilyMember);
}

std::int32_t TxArrayFamilyHelper::ArrayParentID(std::int32_t array_id) {
  return ReadStoredInt(TxArrayFamily::kArrayTable, array_id, "ParentID", 0);
}

std::int32_t TxArrayFamilyHelper::ArrayFamilyID(std::int32_t array_id) {
  return ReadStoredInt(TxArrayFamily::kArrayTable, array_id, "OwnerID", 0);
}

std::int32_t TxArrayFamilyHelper::ElementArrayID(std::int32_t element_id) {
  return ReadStoredInt(TxArrayFamily::kElementTable, element_id, "ArrayID", 0);
}

std::int32_t TxArrayFamilyHelper::ElementIndexValue(std::int32_t element_id) {
  const std::int32_t index = ReadStoredInt(TxArrayFamily::kElementTable, element_id, "IndexID", 0);
  return ReadStoredInt(TxArrayFamily::kIndexTable, index, "Index", 0);
}

std::int32_t TxArrayFamilyHelper::ElementPageID(std::int32_t reference) {
  // Only negative references name an element. The minimum value is excluded because negating it
  // would overflow a 32-bit integer.
  if (reference >= 0 || reference == std::numeric_limits<std::int32_t>::min()) return 0;
  return TxObject::FamilyPageOfElement(-reference);
}

std::string TxArrayFamilyHelper::ArrayName(std::int32_t array_id) {
  const Variant name = ReadStoredField(TxArrayFamily::kArrayTable, array_id, "Name");
  return name.IsNull() ? std::string() : std::string(TrimTrailingBlanks(name.AsString()));
}

void TxArrayFamilyHelper::SelectElementIndex(std::int32_t element_id) {
  // Goes from the element to its array, then to the owning family, and selects the element in that
  // family's instance on the current page. Any missing link in that path does nothing.
  const std::int32_t family_id = ArrayFamilyID(ElementArrayID(element_id));
  if (family_id <= 0) return;
  BorrowedItem object = TxItemHelper::GetItemOnCurrentPage(TxArrayFamily::kKind, family_id);
  if (auto* family = dynamic_cast<TxArrayFamily*>(object.get())) family->SelectElement(element_id);
}

// ---- Registration ----

ArrayFamilyKind::ArrayFamilyKind() : registration_(helper_, TxArrayFamily::Class()) {
  // Lets states find the page of an element's family. The destructor clears the finder again.
  TxState::SetElementPageFinder(&TxObject::FamilyPageOfElement);
}

ArrayFamilyKind::~ArrayFamilyKind() { TxState::SetElementPageFinder({}); }

std::unique_ptr<ArrayFamilyKind> RegisterArrayFamilyKind() {
  return std::make_unique<ArrayFamilyKind>();
}

}  // namespace kv
