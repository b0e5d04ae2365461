// Multiple actions (kind 8, table "data80"): a page object with no presence
// on screen that holds a chain of action references, its items, stored as
// rows of "data80a" linked one to the next by NextID from FirstItemID. Code
// 20 "Multiple action" runs the items in chain order and stops at the first
// that answers False (the dispatcher's runner, through TxActionChain). A
// multiple action derived from another (ParentID) can share its
// prototype's rows: ItemsOwnerID finds the action whose rows hold the chain.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/event.h"
#include "core/kind_registry.h"
#include "core/page_object.h"

namespace kv {

// One item of the chain: its row ID, the next item's ID and the action.
using RxMultipleItem = TxActionChain::Item;
using LxMultipleAction = std::vector<RxMultipleItem>;

class TxMultipleAction : public TxObject, public TxActionChain {
 public:
  static constexpr KindCode kKind = kKindMultipleAction;
  static constexpr const char* kTable = "data80";
  static constexpr const char* kItemTable = "data80a";
  static constexpr const char* kNewItemName = "default multiple action item";

  explicit TxMultipleAction(std::int32_t id) : TxObject(id) {}

  static std::unique_ptr<TxEntity> CreateByID(TxEntityOwner* owner, std::int32_t id);
  // Table store only: a new row on the page; while packed the object loads
  // the defaults.
  static std::unique_ptr<TxEntity> CreateNew(TxEntityOwner* owner, const std::string& name,
                                             std::int32_t parent_id, std::int32_t page_id);
  static KindClass Class() {
    return KindClass{&TxMultipleAction::CreateByID, &TxMultipleAction::CreateNew};
  }

  std::int32_t GetFirstItemID() const;
  void SetFirstItemID(std::int32_t id);
  // The items, one per loaded row, in the order of the rows.
  const LxMultipleAction& Items() const { return items_; }
  const LxListRecord& ItemRows() const { return item_rows_; }
  // The first item whose ID is id, or none.
  const RxMultipleItem* FindItem(std::int32_t id) const;

  // Loads the items from the rows of the action ItemsOwnerID names.
  void LoadItems();
  // The ID under which the items are stored: the action's own, or that of
  // the prototype whose rows its FirstItemID names. A walk over ParentID
  // that does not end stops with an error-list line.
  std::int32_t ItemsOwnerID() const;

  void Reload() override;
  // Writes the rows back relinked in load order (the table store's writes;
  // while packed the items stay as loaded).
  void Save() override;
  // Table store only: the action's own item rows, then the row.
  void Delete() override;
  void CreateControl(TStandardWindow& /*window*/) override {}
  void DestroyControl() override {}

  std::int32_t FirstItemID() override { return GetFirstItemID(); }
  const std::vector<Item>& ChainItems() override { return items_; }

 protected:
  void SetUpKind() override;

 private:
  // Writes each item's NextID and action into its row; rows without an
  // item are marked for deletion, items without a row get a new one.
  void StoreItems();

  LxMultipleAction items_;
  LxListRecord item_rows_;
};

class TxMultipleActionHelper : public TxObjectHelper {
 public:
  static constexpr int kFirstItemIDField = 5;

  TxMultipleActionHelper();

  void ListTables(NameList& control, LxList& pairs) override;
  // The kind's own table and its sub-tables.
  void EnsureTable() override;
  void Compile(CompileProgress& progress) override;

  // The columns of "data80a", and where each of them is in a loaded row.
  const LxFieldRecord& ItemFields() const { return item_fields_; }
  struct ItemColumns {
    int id = -1, owner = -1, name = -1, next = -1;
    int action = -1, action_id = -1, modifier = -1, detail = -1;
  };
  const ItemColumns& ItemIndexes() const { return item_indexes_; }

 private:
  LxFieldRecord item_fields_;
  ItemColumns item_indexes_;
};

// The kind's loader and data class, registered for as long as the object lives.
class MultipleActionKind {
 public:
  MultipleActionKind() : registration_(helper_, TxMultipleAction::Class()) {}
  TxMultipleActionHelper& Helper() { return helper_; }
  bool ok() const { return registration_.ok(); }

 private:
  TxMultipleActionHelper helper_;
  KindRegistration registration_;
};

// Creates and registers the multiple-action kind; the caller keeps it for the run.
std::unique_ptr<MultipleActionKind> RegisterMultipleActionKind();

}  // namespace kv
