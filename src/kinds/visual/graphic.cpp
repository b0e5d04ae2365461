/*
 * Loads, saves and draws graphics: a graphic row plus child item rows, each item naming another
 * graphic kind, its ID and an offset. Loading turns the item rows into an in-memory list that the
 * authoring side edits. Saving syncs that list back into the rows in two writes: the first gives
 * new items their IDs, the second stores the chain between items. Drawing creates each item's
 * object from its kind and ID and draws it at the graphic's origin plus the item's offset. Nested
 * graphics are drawn recursively, with a stack of open IDs that stops loops and excess depth.
 */
#include "kinds/visual/graphic.h"

#include <algorithm>

#include "core/helper.h"
#include "core/row_query.h"
#include "kinds/visual/graphic_shapes.h"
#include "kinds/visual/system_text.h"
#include "platform/ui/application.h"
#include "platform/ui/controls.h"
#include "store/utils.h"

namespace kv {
namespace {

// The columns of an item row, in the order of ItemColumns().
enum ItemColumn {
  kItemID,
  kItemOwner,
  kItemName,
  kItemType,
  kItemItemID,
  kItemLeft,
  kItemTop,
  kItemNext
};

// The table of a graphic kind; empty for any other kind.
std::string_view TableOfKind(KindCode kind) {
  switch (kind) {
    case kKindSystemText:
      return TxSystemText::kTable;
    case kKindRuleBox:
      return TxRuleBox::kTable;
    case kKindGraphic:
      return TxGraphic::kTable;
    case kKindLine:
      return TxLine::kTable;
    case kKindConic:
      return TxConic::kTable;
    case kKindGraph:
      return TxGraph::kTable;
    default:
      return {};
  }
}

}  // namespace

std::unique_ptr<TxGraphicItem> CreateGraphicItemOfKind(KindCode kind, std::int32_t id) {
  const std::string_view table = TableOfKind(kind);
  // An unknown kind, or an ID whose row reads a null ID, yields no item, so drawing skips items
  // whose rows are gone.
  if (table.empty() || ReadStoredField(table, id, "ID").IsNull()) return nullptr;
  switch (kind) {
    case kKindSystemText:
      return TxSystemText::CreateWithID(id);
    case kKindRuleBox:
      return TxRuleBox::CreateWithID(id);
    case kKindGraphic:
      return TxGraphic::CreateWithID(id);
    case kKindLine:
      return TxLine::CreateWithID(id);
    case kKindConic:
      return TxConic::CreateWithID(id);
    default:
      // Only kKindGraph can reach this default, because every other kind either has a case above
      // or has already returned at the table check.
      return TxGraph::CreateWithID(id);
  }
}

const LxFieldRecord& TxGraphic::Columns() {
  // Built once, on first use, and shared by all graphics.
  static const LxFieldRecord columns = [] {
    LxFieldRecord fields;
    fields.Add(TxHelper::IDFieldDef());
    fields.Add(TxHelper::NameFieldDef());
    fields.Add(IntColumn("FirstItemID"));
    return fields;
  }();
  return columns;
}

const LxFieldRecord& TxGraphic::ItemColumns() {
  static const LxFieldRecord columns = [] {
    LxFieldRecord fields;
    fields.Add(MakeFieldDef("ID", kFieldAutoInc, 0, true, Variant(std::int32_t{0}), false));
    fields.Add(IntColumn("OwnerID"));
    fields.Add(MakeFieldDef("Name", kFieldString, 50, false, Variant(kDefaultItemName), false));
    // Columns added in this order give the ItemColumn indices that the row accessors use.
    for (const char* name : {"ItemType", "ItemID", "Left", "Top", "NextID"})
      fields.Add(IntColumn(name));
    return fields;
  }();
  return columns;
}

KindCode TxGraphic::KindOfItemType(std::int32_t item_type) {
  switch (item_type) {
    case 0:
      return kKindGraphic;
    case 1:
      return kKindSystemText;
    case 2:
      return kKindRuleBox;
    case 3:
      return kKindLine;
    case 4:
      return kKindConic;
    case 5:
      return kKindGraph;
    default:
      // Unknown item types map to kind 0. TableOfKind has no table for kind 0, so such items are
      // skipped when drawn.
      return 0;
  }
}

void TxGraphic::Reload() {
  TxGraphicItem::Reload();
  // The base row comes first; the item list is then rebuilt from scratch.
  LoadItems();
}

void TxGraphic::LoadItems() {
  // The list is cleared before loading, so a reload never duplicates items.
  items_.clear();
  // Loads the rows owned by this graphic's ID. item_rows_ keeps them so the next save can edit
  // them in place.
  LoadChildRows(ItemColumns(), item_rows_, ID(), kItemTable);
  for (const std::unique_ptr<RxListRecord>& row : item_rows_) {
    const LxItemData& v = row->Values;
    items_.push_back(
        RxGraphicItem{GetRowValue(v, kItemID).AsInt(), GetRowValue(v, kItemType).AsInt(),
                      GetRowValue(v, kItemItemID).AsInt(), GetRowValue(v, kItemLeft).AsInt(),
                      GetRowValue(v, kItemTop).AsInt(), GetRowValue(v, kItemNext).AsInt()});
  }
}

std::vector<std::pair<const RxListRecord*, std::size_t>> TxGraphic::SyncItemRows() {
  const auto write = [](LxItemData& v, const RxGraphicItem& item) {
    SetRowValue(v, kItemName, Variant(kDefaultItemName));
    SetRowValue(v, kItemType, Variant(item.ItemType));
    SetRowValue(v, kItemItemID, Variant(item.ItemID));
    SetRowValue(v, kItemLeft, Variant(item.Left));
    SetRowValue(v, kItemTop, Variant(item.Top));
    SetRowValue(v, kItemNext, Variant(item.NextID));
  };
  for (const std::unique_ptr<RxListRecord>& row : item_rows_) {
    const std::int32_t id = GetRowValue(row->Values, kItemID).AsInt();
    // A row with an ID of 0 or less is not matched to items. An ID of 0 is a row made below for a
    // new item; a negative ID is a row already marked for deletion.
    if (id <= 0) continue;
    const auto item = std::find_if(items_.begin(), items_.end(),
                                   [id](const RxGraphicItem& i) { return i.ID == id; });
    if (item == items_.end()) {
      SetRowValue(row->Values, kItemID, Variant(-id));  // the next write deletes it
    } else {
      // Every listed item's row is rewritten in full, including the default name, whether or not
      // it changed.
      write(row->Values, *item);
    }
  }
  // New rows from the last item to the first: the rows are written last to
  // first, so the new items' IDs ascend in list order.
  std::vector<std::pair<const RxListRecord*, std::size_t>> added;
  // at-- > 0 runs at from size-1 down to 0 and stops without unsigned wraparound, also for an
  // empty list.
  for (std::size_t at = items_.size(); at-- > 0;) {
    // Only items with ID 0 get a row here. An item with a nonzero ID and no matching row gets
    // none.
    if (items_[at].ID != 0) continue;
    auto row = std::make_unique<RxListRecord>();
    // One empty value per column comes first, so the SetRowValue calls below have slots to fill.
    for (int i = 0; i < ItemColumns().Count(); ++i) AddRowValue(row->Values, Variant());
    SetRowValue(row->Values, kItemID, Variant(std::int32_t{0}));
    SetRowValue(row->Values, kItemOwner, Variant(ID()));
    write(row->Values, items_[at]);
    // The raw pointer stays valid after the move into item_rows_, because moving a unique_ptr does
    // not move its target.
    added.emplace_back(row.get(), at);
    item_rows_.Add(std::move(row));
  }
  return added;
}

// The new items take their rows' IDs before the items are chained, so that
// no NextID or FirstItemID names a row that does not exist yet.
void TxGraphic::Save() {
  // With a packed store nothing is written, and the list keeps its unsaved edits.
  if (StoreIsPacked()) return;
  const std::vector<std::pair<const RxListRecord*, std::size_t>> added = SyncItemRows();
  // The first write deletes the rows marked with negative IDs and inserts the new rows, which
  // gives them their IDs.
  SaveChildRows(ItemColumns(), item_rows_, nullptr, kItemTable);
  // Each new item takes the ID its row received, found through the pointer and list position that
  // SyncItemRows returned.
  for (const auto& [row, at] : added) items_[at].ID = GetRowValue(row->Values, kItemID).AsInt();
  std::int32_t next = 0;
  // Walking from back to front chains each item to the one after it. With IDs 7, 9 and 4: item 4
  // gets NextID 0, item 9 gets 4, item 7 gets 9, and next ends as 7 for FirstItemID. An empty list
  // stores FirstItemID 0.
  for (auto item = items_.rbegin(); item != items_.rend(); ++item) {
    item->NextID = next;
    next = item->ID;
  }
  SetValue(kFirstItemIDField, Variant(next));
  // The second pass copies the NextID values into the rows. It adds rows only for items still at
  // ID 0.
  SyncItemRows();
  SaveChildRows(ItemColumns(), item_rows_, nullptr, kItemTable);
  TxGraphicItem::Save();
  // Reloading replaces the list with what the rows now hold.
  LoadItems();
}

void TxGraphic::Delete() {
  if (StoreIsPacked()) return;
  DeleteOwnedRows(kItemTable, ID());
  TxGraphicItem::Delete();
}

void TxGraphic::Draw(gfx::Canvas& canvas, ui::Label* progress, std::int32_t x, std::int32_t y) {
  // Each top-level draw starts with a fresh, empty stack of open graphic IDs.
  std::vector<std::int32_t> open;
  DrawItems(canvas, progress, x, y, open);
}

void TxGraphic::DrawItems(gfx::Canvas& canvas, ui::Label* progress, std::int32_t x, std::int32_t y,
                          std::vector<std::int32_t>& open) {
  // A graphic among its own items, or graphics nested too deep, would
  // never end.
  if (std::find(open.begin(), open.end(), ID()) != open.end() ||
      static_cast<int>(open.size()) >= kMaxDepth) {
    LogError("[Graphic] Graphic ID=" + std::to_string(ID()) +
             " lies inside itself or too deep among graphics, not drawn");
    return;
  }
  // The ID is pushed for the item loop and popped afterwards, so the stack holds only the chain of
  // graphics being drawn. Sibling graphics that share an ID are therefore not taken as loops.
  open.push_back(ID());
  // Back to front, so the first item is drawn last and lies on top.
  for (auto it = items_.rbegin(); it != items_.rend(); ++it) {
    std::unique_ptr<TxGraphicItem> item =
        CreateGraphicItemOfKind(KindOfItemType(it->ItemType), it->ItemID);
    if (item == nullptr) continue;
    if (progress != nullptr) {
      progress->setText(item->GetName());
      // Pending events are processed after the label is updated, so the progress text shows during
      // a long draw.
      if (ui::Application* app = ui::Application::instance()) app->processPendingEvents();
    }
    // The sum is taken in 64 bits and then clamped, so large offsets cannot overflow 32-bit
    // coordinates.
    const std::int32_t at_x = gfx::clampCoordinate(std::int64_t{x} + it->Left);
    const std::int32_t at_y = gfx::clampCoordinate(std::int64_t{y} + it->Top);
    // Nested graphics go through DrawItems so they share the open stack. Their own Draw would
    // start a new, empty stack and lose the loop check.
    if (auto* graphic = dynamic_cast<TxGraphic*>(item.get())) {
      graphic->DrawItems(canvas, progress, at_x, at_y, open);
    } else {
      item->Draw(canvas, progress, at_x, at_y);
    }
  }
  open.pop_back();
}

std::unique_ptr<TxGraphicImage> TxGraphicImage::CreateWithID(std::int32_t id) {
  auto image = std::make_unique<TxGraphicImage>(id);
  // SetUpKind runs before Reload, so the row is read from sdata92.
  image->SetUpKind();
  image->Reload();
  return image;
}

const LxFieldRecord& TxGraphicImage::Columns() {
  static const LxFieldRecord columns = [] {
    LxFieldRecord fields;
    fields.Add(TxHelper::IDFieldDef());
    fields.Add(TxHelper::NameFieldDef());
    return fields;
  }();
  return columns;
}

}  // namespace kv
