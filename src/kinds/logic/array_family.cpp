#include "kinds/logic/array_family.h"

#include <algorithm>
#include <limits>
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

using H = TxArrayFamilyHelper;

// Column indexes of the loaded sub-table rows (the orders of the lists).
enum ArrayColumn { kArrayID, kArrayOwner, kArrayName, kArrayItemType, kArrayUseGrid, kArrayParent };
enum IndexColumn { kIndexID, kIndexOwner, kIndexName, kIndexValue };
enum ElementColumn {
  kElementID,
  kElementOwner,
  kElementName,
  kElementArray,
  kElementIndex,
  kElementItem
};

std::uint8_t Byte(std::int32_t v) { return static_cast<std::uint8_t>(v & 0xFF); }

std::string Id(std::int32_t id) { return std::to_string(id); }

const H* Loader() { return dynamic_cast<const H*>(TxHelper::HelperOfKind(TxArrayFamily::kKind)); }

std::int32_t Int(const RxListRecord& row, int column) {
  return TxEntity::GetRowValue(row.Values, column).AsInt();
}

// An array's parent chain, and a family's prototype chain, are stored links:
// each walk keeps what it met and ends where the chain leads back.
class ChainWalk {
 public:
  explicit ChainWalk(std::int32_t start) : seen_{start} {}
  // False, with an error line, when id was met already or the walk is too long.
  bool Visit(std::int32_t id, const std::string& what) {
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
  family->CreateRecordOnPage(name, page_id, family->LoaderFields(), parent_id);
  family->Reload();
  return family;
}

void TxArrayFamily::Delete() {
  if (StoreIsPacked()) return;
  TxObjectHelper objects;
  for (const std::unique_ptr<RxArrayElement>& element : elements_) {
    const RxArray* array = FindArray(element->ArrayID);
    if (array == nullptr || element->ItemID <= 0) continue;
    const auto kind = static_cast<KindCode>(array->ItemType);
    if (kind::IsState(kind)) {
      TxState::DeleteWithChildren(kind, element->ItemID);
    } else if (kind::IsPage(kind)) {
      objects.DeleteObject(element->ItemID, ID(), kind);
    }
  }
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
  arrays_.ClearAll();
  by_value_.clear();
  value_of_.clear();
  indices_.ClearAll();
  elements_.ClearAll();
  members_ = RxMemberLinks{};
  grid_ = RxGridSettings{};
  TxLayeredObject::AllocBuffers();
}

void TxArrayFamily::Reload() {
  TxLayeredObject::Reload();
  LoadArrays();
  LoadIndices();
  LoadElements();
}

void TxArrayFamily::LoadArrays() {
  arrays_.ClearAll();
  const H* loader = Loader();
  if (loader == nullptr) return;
  LxListRecord rows;
  LoadChildRows(loader->ArrayFields(), rows, ID(), kArrayTable);
  for (const std::unique_ptr<RxListRecord>& row : rows) {
    RxArray array;
    array.ID = Int(*row, kArrayID);
    array.Name = std::string(TrimTrailingBlanks(GetRowValue(row->Values, kArrayName).AsString()));
    array.ItemType = Byte(Int(*row, kArrayItemType));
    array.UseGrid = Byte(Int(*row, kArrayUseGrid));
    array.ParentID = Int(*row, kArrayParent);
    array.ValueType = 1;
    if (array.ItemType == kKindVariable || array.ItemType == kKindFunction) {
      // The value type of the state that fills the array's first element.
      LxList cells;
      if (TxDb* db = Db()) db->ListWhere1(kElementTable, "ArrayID", array.ID, cells);
      std::int32_t first = 0;
      for (const std::unique_ptr<RxRecord>& cell : cells)
        if (first == 0 || cell->ID < first) first = cell->ID;
      const std::int32_t item = first > 0 ? ReadStoredInt(kElementTable, first, "ItemID", 0) : 0;
      if (item > 0) array.ValueType = Byte(TxStateHelper::ValueTypeOf(array.ItemType, item));
    }
    arrays_.Add(std::move(array));
  }
}

std::int32_t TxArrayFamily::IndexOwnerID() const {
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
  const H* loader = Loader();
  if (loader == nullptr) return;
  LxListRecord rows;
  LoadChildRows(loader->IndexFields(), rows, IndexOwnerID(), kIndexTable);
  for (const std::unique_ptr<RxListRecord>& row : rows)
    indices_.Add(RxArrayIndex{Int(*row, kIndexID), Int(*row, kIndexValue)});
  SortIndices();
}

void TxArrayFamily::LoadElements() {
  elements_.ClearAll();
  const H* loader = Loader();
  if (loader == nullptr) return;
  LxListRecord rows;
  LoadChildRows(loader->ElementFields(), rows, ID(), kElementTable);
  std::unordered_set<std::int32_t> arrays;
  for (const std::unique_ptr<RxArray>& a : arrays_) arrays.insert(a->ID);
  std::unordered_set<std::int32_t> indices;
  for (const std::unique_ptr<RxArrayIndex>& i : indices_) indices.insert(i->ID);
  for (const std::unique_ptr<RxListRecord>& row : rows) {
    const RxArrayElement element{Int(*row, kElementID), Int(*row, kElementArray),
                                 Int(*row, kElementIndex), Int(*row, kElementItem)};
    // A cell of another family's array or of an index the family does not
    // have would place an item nobody can reach: it is left out.
    if (arrays.count(element.ArrayID) == 0 || indices.count(element.IndexID) == 0) {
      LogError("Array family ID=" + Id(ID()) + ": element ID=" + Id(element.ID) +
               " names array ID=" + Id(element.ArrayID) + " and index ID=" + Id(element.IndexID) +
               ", which the family does not hold");
      continue;
    }
    elements_.Add(element);
  }
}

const RxArray* TxArrayFamily::FindArray(std::int32_t array_id) const {
  for (const std::unique_ptr<RxArray>& a : arrays_)
    if (a->ID == array_id) return a.get();
  return nullptr;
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

std::int32_t TxArrayFamily::DefaultIndexID() const { return GetInt(H::kDefaultIndexIDField); }

void TxArrayFamily::SetDefaultIndexID(std::int32_t id) {
  SetValue(H::kDefaultIndexIDField, Variant(id));
}

std::int32_t TxArrayFamily::IndexValueOf(std::int32_t index_id) const {
  const auto found = value_of_.find(index_id);
  return found != value_of_.end() ? found->second : 0;
}

std::int32_t TxArrayFamily::ElementItem(std::int32_t array_id, std::int32_t index_id) const {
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
  if (!by_value_.empty()) current_index_id_ = by_value_.front()->ID;
}

bool TxArrayFamily::NextIndex() {
  const std::int32_t v = IndexValue();
  const auto next = std::upper_bound(
      by_value_.begin(), by_value_.end(), v,
      [](std::int32_t value, const RxArrayIndex* index) { return value < index->Index; });
  if (next == by_value_.end()) return false;
  current_index_id_ = (*next)->ID;
  return true;
}

void TxArrayFamily::SetIndexValue(std::int32_t value) {
  for (const std::unique_ptr<RxArrayIndex>& i : indices_) {
    if (i->Index != value) continue;
    current_index_id_ = i->ID;
    return;
  }
}

const RxMemberLinks& TxArrayFamily::GetMemberLinks() {
  members_ = RxMemberLinks{Byte(GetInt(H::kNextMemberTypeField)), GetInt(H::kNextMemberIDField),
                           Byte(GetInt(H::kLastMemberTypeField)), GetInt(H::kLastMemberIDField)};
  return members_;
}

void TxArrayFamily::SetMembers(const RxMemberLinks& links) {
  SetValue(H::kNextMemberTypeField, Variant(std::int32_t{links.NextMemberType}));
  SetValue(H::kNextMemberIDField, Variant(links.NextMemberID));
  SetValue(H::kLastMemberTypeField, Variant(std::int32_t{links.LastMemberType}));
  SetValue(H::kLastMemberIDField, Variant(links.LastMemberID));
  members_ = links;
}

const RxGridSettings& TxArrayFamily::GridSettings() {
  grid_ =
      RxGridSettings{GetValue(H::kGridDirectionField).AsBool(), Byte(GetInt(H::kGridLimitField))};
  return grid_;
}

std::int32_t TxArrayFamily::ArrayUseGrid(std::int32_t array_id) {
  return ReadStoredInt(kArrayTable, array_id, "UseGrid", 2);
}

bool TxArrayFamily::ArrayUsesGrid(std::int32_t array_id) {
  ChainWalk walk(array_id);
  while (array_id > 0) {
    const std::int32_t use = ArrayUseGrid(array_id);
    if (use == 1) return true;
    if (use == 0) return false;
    const std::int32_t parent = H::ArrayParentID(array_id);
    if (parent > 0 && !walk.Visit(parent, "Array ID=" + Id(array_id) + ": its parents")) break;
    array_id = parent;
  }
  return false;
}

gfx::Point TxArrayFamily::ElementGridPosition(const RxArrayElement& element) {
  const RxArray* array = FindArray(element.ArrayID);
  bool grid = false;
  if (array != nullptr && (array->UseGrid == 0 || array->UseGrid == 1)) {
    grid = array->UseGrid == 1;
  } else {
    grid = ArrayUsesGrid(element.ArrayID);
  }
  if (!grid) return {};
  const std::int64_t n =
      std::int64_t{IndexValueOf(element.IndexID)} - IndexValueOf(DefaultIndexID());
  const RxGridSettings& g = GridSettings();
  // A limit whose low byte is 0 would divide by 0: it acts as 1.
  const std::int64_t limit = g.GridLimit == 0 ? 1 : g.GridLimit;
  const std::int64_t column = g.GridDirection ? n % limit : n / limit;
  const std::int64_t row = g.GridDirection ? n / limit : n % limit;
  const std::int64_t dx = std::int64_t{GetInt(TxVisibleObjectHelper::kLeftField)} +
                          column * GetInt(TxVisibleObjectHelper::kWidthField);
  const std::int64_t dy = std::int64_t{GetInt(TxVisibleObjectHelper::kTopField)} +
                          row * GetInt(TxVisibleObjectHelper::kHeightField);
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
  return array != nullptr ? array->ParentID : H::ArrayParentID(array_id);
}

bool TxArrayFamily::GridOffsetOf(std::int32_t element_id, gfx::Point& offset) {
  const RxArrayElement* element = FindElement(element_id);
  if (element == nullptr) return false;
  offset = ElementGridPosition(*element);
  return true;
}

bool TxArrayFamily::SelectElement(std::int32_t element_id) {
  const RxArrayElement* element = FindElement(element_id);
  if (element == nullptr) return false;
  current_index_id_ = element->IndexID;
  return true;
}

void TxArrayFamily::SetupControl() {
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

void TxArrayFamily::SetContainerVisible(const RxObjectState& container) {
  const bool shown = container.Visible && container.ContainerVisible;
  RxObjectState& state = GetState();
  if (shown == state.ContainerVisible) return;
  state.ContainerVisible = shown;
  PassStateOn();
}

// ---- TxArrayFamilyHelper ----

TxArrayFamilyHelper::TxArrayFamilyHelper()
    : TxLayeredObjectHelper(TxArrayFamily::kKind, TxArrayFamily::kTable) {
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
  if (reference >= 0 || reference == std::numeric_limits<std::int32_t>::min()) return 0;
  return TxObject::FamilyPageOfElement(-reference);
}

std::string TxArrayFamilyHelper::ArrayName(std::int32_t array_id) {
  const Variant name = ReadStoredField(TxArrayFamily::kArrayTable, array_id, "Name");
  return name.IsNull() ? std::string() : std::string(TrimTrailingBlanks(name.AsString()));
}

void TxArrayFamilyHelper::SelectElementIndex(std::int32_t element_id) {
  const std::int32_t family_id = ArrayFamilyID(ElementArrayID(element_id));
  if (family_id <= 0) return;
  BorrowedItem object = TxItemHelper::GetItemOnCurrentPage(TxArrayFamily::kKind, family_id);
  if (auto* family = dynamic_cast<TxArrayFamily*>(object.get())) family->SelectElement(element_id);
}

// ---- Registration ----

ArrayFamilyKind::ArrayFamilyKind() : registration_(helper_, TxArrayFamily::Class()) {
  TxState::SetElementPageFinder(&TxObject::FamilyPageOfElement);
}

ArrayFamilyKind::~ArrayFamilyKind() { TxState::SetElementPageFinder({}); }

std::unique_ptr<ArrayFamilyKind> RegisterArrayFamilyKind() {
  return std::make_unique<ArrayFamilyKind>();
}

}  // namespace kv
