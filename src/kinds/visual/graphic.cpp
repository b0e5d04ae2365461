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

RxFieldRecord Number(const char* name) {
  return MakeFieldDef(name, kFieldInteger, 0, false, Variant(std::int32_t{0}), true);
}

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
      return TxGraph::CreateWithID(id);
  }
}

const LxFieldRecord& TxGraphic::Columns() {
  static const LxFieldRecord columns = [] {
    LxFieldRecord fields;
    fields.Add(TxHelper::IDFieldDef());
    fields.Add(TxHelper::NameFieldDef());
    fields.Add(Number("FirstItemID"));
    return fields;
  }();
  return columns;
}

const LxFieldRecord& TxGraphic::ItemColumns() {
  static const LxFieldRecord columns = [] {
    LxFieldRecord fields;
    fields.Add(MakeFieldDef("ID", kFieldAutoInc, 0, true, Variant(std::int32_t{0}), false));
    fields.Add(Number("OwnerID"));
    fields.Add(MakeFieldDef("Name", kFieldString, 50, false, Variant(kDefaultItemName), false));
    for (const char* name : {"ItemType", "ItemID", "Left", "Top", "NextID"})
      fields.Add(Number(name));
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
      return 0;
  }
}

void TxGraphic::Reload() {
  TxGraphicItem::Reload();
  LoadItems();
}

void TxGraphic::LoadItems() {
  items_.clear();
  LxListRecord rows;
  LoadChildRows(ItemColumns(), rows, ID(), kItemTable);
  for (const std::unique_ptr<RxListRecord>& row : rows) {
    const LxItemData& v = row->Values;
    items_.push_back(RxGraphicItem{GetRowValue(v, 0).AsInt(), GetRowValue(v, 3).AsInt(),
                                   GetRowValue(v, 4).AsInt(), GetRowValue(v, 5).AsInt(),
                                   GetRowValue(v, 6).AsInt(), GetRowValue(v, 7).AsInt()});
  }
  TUtils::FreeListOfLists(rows);
}

void TxGraphic::Draw(gfx::Canvas& canvas, ui::Label* progress, std::int32_t x, std::int32_t y) {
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
  open.push_back(ID());
  for (auto it = items_.rbegin(); it != items_.rend(); ++it) {
    std::unique_ptr<TxGraphicItem> item =
        CreateGraphicItemOfKind(KindOfItemType(it->ItemType), it->ItemID);
    if (item == nullptr) continue;
    if (progress != nullptr) {
      progress->setText(item->GetName());
      if (ui::Application* app = ui::Application::instance()) app->processPendingEvents();
    }
    const std::int32_t at_x = gfx::clampCoordinate(std::int64_t{x} + it->Left);
    const std::int32_t at_y = gfx::clampCoordinate(std::int64_t{y} + it->Top);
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
