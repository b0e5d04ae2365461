// Graphics (kind 39, table "sdata90"): an assembly of graphic items placed
// at offsets, its items the child rows of "sdata91" (ID, OwnerID, Name,
// ItemType, ItemID, Left, Top, NextID). Item types name kinds: 0 graphic,
// 1 system text, 2 rule box, 3 line, 4 conic, 5 graph. The items are drawn
// from the last to the first, so the first lies on top; a graphic may hold
// graphics, as deep as kMaxDepth (a deeper or looping one leaves an
// error-list line). Graphic images (kind 42, "sdata92") are plain rows.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "kinds/visual/graphic_item.h"

namespace kv {

// One item of a graphic.
struct RxGraphicItem {
  std::int32_t ID = 0;  // the row's ID, 0 for a new item
  std::int32_t ItemType = 0;
  std::int32_t ItemID = 0;
  std::int32_t Left = 0;
  std::int32_t Top = 0;
  std::int32_t NextID = 0;
};

class TxGraphic : public TxGraphicItem {
 public:
  static constexpr KindCode kKind = kKindGraphic;
  static constexpr const char* kTable = "sdata90";
  static constexpr const char* kItemTable = "sdata91";
  static constexpr const char* kDefaultItemName = "Default graphic item";
  static constexpr int kFirstItemIDField = 2;
  static constexpr int kMaxDepth = 16;

  explicit TxGraphic(std::int32_t id) : TxGraphicItem(id) {}
  static std::unique_ptr<TxGraphic> CreateWithID(std::int32_t id) { return Make<TxGraphic>(id); }
  static std::unique_ptr<TxGraphic> CreateNamed(const std::string& name) {
    return MakeNamed<TxGraphic>(name);
  }
  static const LxFieldRecord& Columns();
  static const LxFieldRecord& ItemColumns();
  const LxFieldRecord& Fields() const override { return Columns(); }

  // The row, then its items.
  void Reload() override;
  const std::vector<RxGraphicItem>& Items() const { return items_; }
  // The authoring side's edits, written by the next save: items are added
  // with ID 0 and removed by leaving the list.
  std::vector<RxGraphicItem>& EditItems() { return items_; }
  // Table store only: the item rows follow the list (rows of items no
  // longer listed are deleted, items with ID 0 get rows named "Default
  // graphic item"), the items are chained in list order (NextID, and
  // FirstItemID the first one's), then the row is written and the items
  // loaded again.
  void Save() override;
  // Table store only: the item rows, then the row.
  void Delete() override;
  // The kind an item type names; 0 for none.
  static KindCode KindOfItemType(std::int32_t item_type);

  void Draw(gfx::Canvas& canvas, ui::Label* progress, std::int32_t x, std::int32_t y) override;

 protected:
  void SetUpKind() override { SetKind(kKind, kTable); }

 private:
  void LoadItems();
  // Writes the list into the loaded rows; answers the rows made for items
  // with ID 0, each with the item's place in the list.
  std::vector<std::pair<const RxListRecord*, std::size_t>> SyncItemRows();
  void DrawItems(gfx::Canvas& canvas, ui::Label* progress, std::int32_t x, std::int32_t y,
                 std::vector<std::int32_t>& open);

  std::vector<RxGraphicItem> items_;
  LxListRecord item_rows_;  // the loaded "sdata91" rows
};

class TxGraphicImage : public TxEntity {
 public:
  static constexpr KindCode kKind = kKindGraphicImage;
  static constexpr const char* kTable = "sdata92";

  explicit TxGraphicImage(std::int32_t id) : TxEntity(id) {}
  static std::unique_ptr<TxGraphicImage> CreateWithID(std::int32_t id);
  static const LxFieldRecord& Columns();
  void Reload() override { LoadRecord(Columns(), -1); }
  void Save() override { SaveRecord(Columns()); }

 protected:
  void SetUpKind() override { SetKind(kKind, kTable); }
};

}  // namespace kv
