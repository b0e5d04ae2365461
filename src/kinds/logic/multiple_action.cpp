/*
 * Implements the multiple action: a header row holds FirstItemID, and the items are child rows of
 * the item table. Reload reads the header, then loads the item rows of the action that
 * ItemsOwnerID picks, which can be a prototype. Save writes the rows, reloads them to get their
 * stored IDs, and relinks the chain in load order before writing rows and header again. The helper
 * defines the item table's columns and records where each one sits in a loaded row.
 */
#include "kinds/logic/multiple_action.h"

#include <algorithm>
#include <utility>

#include "core/item.h"
#include "core/row_query.h"
#include "store/utils.h"

namespace kv {
namespace {

// Null when no helper is registered for the kind or when it is not this helper type. Every caller
// returns early in that case.
const TxMultipleActionHelper* MultipleActionLoader() {
  return dynamic_cast<const TxMultipleActionHelper*>(
      TxHelper::HelperOfKind(TxMultipleAction::kKind));
}

}  // namespace

// ---- TxMultipleAction ----

std::unique_ptr<TxEntity> TxMultipleAction::CreateByID(TxEntityOwner* owner, std::int32_t id) {
  return CreateEntityByID<TxMultipleAction>(owner, id);
}

std::unique_ptr<TxEntity> TxMultipleAction::CreateNew(TxEntityOwner* owner, const std::string& name,
                                                      std::int32_t parent_id,
                                                      std::int32_t page_id) {
  // As for other kinds: the kind is set up before the owner is attached and the record is created
  // on the page, then the row is read back.
  std::unique_ptr<TxMultipleAction> action(new TxMultipleAction(0));
  action->SetUpKind();
  action->AttachOwner(owner);
  action->CreateRecordOnPage(name, page_id, action->LoaderFields(), parent_id);
  action->Reload();
  return action;
}

void TxMultipleAction::SetUpKind() {
  SetKind(kKind, kTable);
  items_.clear();
  item_rows_.ClearAll();
}

std::int32_t TxMultipleAction::GetFirstItemID() const {
  return GetInt(TxMultipleActionHelper::kFirstItemIDField);
}

void TxMultipleAction::SetFirstItemID(std::int32_t id) {
  SetValue(TxMultipleActionHelper::kFirstItemIDField, Variant(id));
}

const RxMultipleItem* TxMultipleAction::FindItem(std::int32_t id) const {
  const auto found = std::find_if(items_.begin(), items_.end(),
                                  [id](const RxMultipleItem& item) { return item.ID == id; });
  return found != items_.end() ? &*found : nullptr;
}

// The base reload comes first so that FirstItemID and ParentID are current when LoadItems asks
// ItemsOwnerID.
void TxMultipleAction::Reload() {
  TxObject::Reload();
  LoadItems();
}

std::int32_t TxMultipleAction::ItemsOwnerID() const {
  const std::string table(kTable);
  const auto looped = [&](std::int32_t at) {
    LogError("Multiple action ID=" + std::to_string(ID()) +
             ": its prototypes lead back to ID=" + std::to_string(at));
  };
  // seen starts with this action's own ID. visit refuses an ID already seen, or any step once
  // kMaxChainDepth IDs are held, and logs one error line.
  std::vector<std::int32_t> seen{ID()};
  const auto visit = [&](std::int32_t id) {
    if (std::find(seen.begin(), seen.end(), id) != seen.end() ||
        static_cast<int>(seen.size()) >= TxItemHelper::kMaxChainDepth) {
      looped(id);
      return false;
    }
    seen.push_back(id);
    return true;
  };

  std::int32_t first = GetFirstItemID();
  if (first <= 0) {
    // No chain of its own: the rows of the topmost prototype. A ParentID
    // naming a missing row ends the walk at the last row that exists.
    std::int32_t current = ID();
    // Example: action 9 with ParentID 4, row 4 with ParentID 2, and row 2 with ParentID 0. The
    // loop visits 4, then 2, stops when parent becomes 0, and returns 2.
    for (std::int32_t parent = GetParentID(); parent > 0;) {
      const std::int32_t above = TxItem::FindParentID(kKind, parent);
      if (above < 0 || !visit(parent)) break;
      current = parent;
      parent = above;
    }
    return current;
  }
  // The owner of the row the chain starts with; where that row is missing,
  // the prototype's chain is asked in turn.
  std::int32_t current = ID();
  for (;;) {
    // Example: FirstItemID 30 whose row has OwnerID 4 returns 4, so the prototype's rows are used.
    // A null OwnerID means the row is missing, so the walk climbs to the parent and reads its
    // FirstItemID (-1 when absent).
    const Variant owner = ReadStoredField(kItemTable, first, "OwnerID");
    if (!owner.IsNull()) return owner.AsInt();
    const std::int32_t parent = TxItem::FindParentID(kKind, current);
    if (parent <= 0 || !visit(parent)) return 0;
    current = parent;
    first = ReadStoredInt(table, current, "FirstItemID", -1);
  }
}

void TxMultipleAction::LoadItems() {
  items_.clear();
  const TxMultipleActionHelper* loader = MultipleActionLoader();
  const std::int32_t owner = ItemsOwnerID();
  // With no helper or no owner, the rows are freed and the item list stays empty.
  if (loader == nullptr || owner <= 0) {
    TUtils::FreeListOfLists(item_rows_);
    return;
  }
  LoadChildRows(loader->ItemFields(), item_rows_, owner, kItemTable);
  const TxMultipleActionHelper::ItemColumns& c = loader->ItemIndexes();
  items_.reserve(static_cast<std::size_t>(item_rows_.Count()));
  // One item per loaded row, in row order.
  for (const std::unique_ptr<RxListRecord>& row : item_rows_) {
    const auto at = [&row](int index) { return GetRowValue(row->Values, index).AsInt(); };
    // Read by column name: the table keeps Modifier before Detail.
    items_.push_back(
        RxMultipleItem{at(c.id), at(c.next),
                       RxActionRef{at(c.action), at(c.action_id), at(c.detail), at(c.modifier)}});
  }
}

void TxMultipleAction::StoreItems() {
  const TxMultipleActionHelper* loader = MultipleActionLoader();
  if (loader == nullptr) return;
  const TxMultipleActionHelper::ItemColumns& c = loader->ItemIndexes();
  for (const std::unique_ptr<RxListRecord>& row : item_rows_) {
    LxItemData& values = row->Values;
    // Rows are matched to items by their ID, and FindItem returns the first item with that ID.
    const std::int32_t id = GetRowValue(values, c.id).AsInt();
    const RxMultipleItem* item = FindItem(id);
    if (item == nullptr) {
      SetRowValue(values, c.id, Variant(-id));  // the next write deletes it
      continue;
    }
    SetRowValue(values, c.next, Variant(item->NextID));
    SetRowValue(values, c.action, Variant(item->Action.Action));
    SetRowValue(values, c.action_id, Variant(item->Action.ID));
    SetRowValue(values, c.modifier, Variant(item->Action.Modifier));
    SetRowValue(values, c.detail, Variant(item->Action.Detail));
  }
  // Items still holding ID 0 have no row yet. Each gets a row with every column null, then ID 0,
  // this action's own ID as owner, the new-item name, and its link and action.
  for (const RxMultipleItem& item : items_) {
    if (item.ID != 0) continue;
    auto row = std::make_unique<RxListRecord>();
    for (int i = 0; i < loader->ItemFields().Count(); ++i) AddRowValue(row->Values, Variant());
    SetRowValue(row->Values, c.id, Variant(std::int32_t{0}));
    SetRowValue(row->Values, c.owner, Variant(ID()));
    SetRowValue(row->Values, c.name, Variant(std::string(kNewItemName)));
    SetRowValue(row->Values, c.next, Variant(item.NextID));
    SetRowValue(row->Values, c.action, Variant(item.Action.Action));
    SetRowValue(row->Values, c.action_id, Variant(item.Action.ID));
    SetRowValue(row->Values, c.modifier, Variant(item.Action.Modifier));
    SetRowValue(row->Values, c.detail, Variant(item.Action.Detail));
    item_rows_.Add(std::move(row));
  }
}

void TxMultipleAction::Save() {
  const TxMultipleActionHelper* loader = MultipleActionLoader();
  if (loader == nullptr) return;
  // Writing the rows and then reloading means the relinking below works on the IDs the store
  // holds, including those the auto-increment ID column gave to new rows.
  SaveChildRows(loader->ItemFields(), item_rows_, nullptr, kItemTable);
  LoadItems();
  // The chain follows the rows in load order.
  std::int32_t next = 0;
  // Walks from the last item back. For rows 5, 8, 3 in load order: 3 gets NextID 0, 8 gets 3, 5
  // gets 8, and FirstItemID becomes 5. With no items, FirstItemID becomes 0.
  for (auto item = items_.rbegin(); item != items_.rend(); ++item) {
    item->NextID = next;
    next = item->ID;
  }
  SetFirstItemID(next);
  // The new links reach the rows only through StoreItems and the second row write. The header row
  // is saved after the rows, and the final reload reflects what was stored.
  StoreItems();
  SaveChildRows(loader->ItemFields(), item_rows_, nullptr, kItemTable);
  SaveRecord(LoaderFields());
  LoadItems();
}

void TxMultipleAction::Delete() {
  // Only the action's own rows are deleted, those whose owner is this ID, so a prototype's shared
  // rows stay. They go before the header row.
  if (StoreIsPacked()) return;
  DeleteOwnedRows(kItemTable, ID());
  TxObject::Delete();
}

// ---- TxMultipleActionHelper ----

TxMultipleActionHelper::TxMultipleActionHelper()
    : TxObjectHelper(TxMultipleAction::kKind, TxMultipleAction::kTable) {
  // The base columns come first so FirstItemID lands at index 5, matching kFirstItemIDField.
  TxObjectHelper::AddFields();
  AddNumberFields({{"FirstItemID", kFieldInteger}});
  const Variant zero(std::int32_t{0});
  // Add returns the position of the column it appends, and that position is kept in item_indexes_.
  // The table stores ActionModifier before ActionDetail, which is why rows are read and written by
  // these indices and not by order.
  const auto add = [this](RxFieldRecord field) { return item_fields_.Add(std::move(field)); };
  item_indexes_.id = add(MakeFieldDef("ID", kFieldAutoInc, 0, true, zero, false));
  item_indexes_.owner = add(MakeFieldDef("OwnerID", kFieldInteger, 0, false, zero, true));
  item_indexes_.name = add(
      MakeFieldDef("Name", kFieldString, 50, true, Variant("Default multiple action item"), false));
  item_indexes_.next = add(MakeFieldDef("NextID", kFieldInteger, 0, false, zero, true));
  item_indexes_.action = add(MakeFieldDef("ActionType", kFieldSmallInt, 0, false, zero, true));
  item_indexes_.action_id = add(MakeFieldDef("ActionID", kFieldInteger, 0, false, zero, true));
  item_indexes_.modifier =
      add(MakeFieldDef("ActionModifier", kFieldSmallInt, 0, false, zero, true));
  item_indexes_.detail = add(MakeFieldDef("ActionDetail", kFieldInteger, 0, false, zero, true));
}

void TxMultipleActionHelper::ListTables(NameList& control, LxList& pairs) {
  AddTableEntry(control, pairs, "Multiple actions", TxMultipleAction::kTable);
  AddTableEntry(control, pairs, "Multiple actions: details", TxMultipleAction::kItemTable);
}

void TxMultipleActionHelper::EnsureTable() {
  TxHelper::EnsureTable();
  // The item table is created alongside the kind's own table, with the item columns defined above.
  EnsureTableNamed(TxMultipleAction::kItemTable, ItemFields());
}

void TxMultipleActionHelper::Compile(CompileProgress& progress) {
  CompileTableData(progress, "multiple actions");
  CompileSubTable(progress, TxMultipleAction::kItemTable, ItemFields());
}

std::unique_ptr<MultipleActionKind> RegisterMultipleActionKind() {
  return std::make_unique<MultipleActionKind>();
}

}  // namespace kv
