// Items: entities that can derive from another row of their own kind. Every
// item row has a ParentID (its prototype, 0 for none) and an ArrayElementID
// (the array-family element that holds it, 0 for none). Pages derive from
// pages, and an object on a page is inherited by every derived page as an
// instance: a row on the derived page whose ParentID names the object.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/entity.h"
#include "core/helper.h"
#include "core/object_host.h"

namespace kv {

class TStandardWindow;

class TxItem : public TxEntity {
 public:
  explicit TxItem(std::int32_t id) : TxEntity(id) {}

  static constexpr int ParentIDField() { return 2; }
  static constexpr int ArrayElementIDField() { return 3; }

  std::int32_t GetParentID() const;
  std::int32_t GetArrayElementID() const;
  void SetArrayElementID(std::int32_t id);

  // Virtual operations that items add, in order.
  // Sets ParentID; 0 or below makes every value the row's own, above 0
  // saves and reloads so the new parent's values are inherited.
  virtual void SetParentID(std::int32_t parent_id);
  // Clears the inherited flag of the inheritable columns. Each level clears
  // its own columns and passes the call on; the item level clears nothing.
  virtual void OwnAllValues() {}
  virtual void CreateControl(TStandardWindow& window);
  virtual void DestroyControl() {}
  virtual bool IsTabStop() const { return false; }

  void CreateRecordWithParent(const std::string& name, std::int32_t parent_id,
                              const LxFieldRecord& fields) override;
  void SaveRecord(const LxFieldRecord& fields) override;
  int ParentColumnIndex() const override { return ParentIDField(); }

  // Class operations. A code outside the item set appends the misuse line
  // to the error list and answers -1, "" or nothing.
  static std::string FindName(KindCode code, std::int32_t id);
  static std::int32_t FindParentID(KindCode code, std::int32_t id);
  static std::int32_t FindArrayElementID(KindCode code, std::int32_t id);
  static void FillByParent(KindCode code, std::int32_t parent_id, LxList& result, NameList* names);
};

class TxItemHelper : public TxHelper {
 public:
  static constexpr int kParentIDField = 2;
  static constexpr int kArrayElementIDField = 3;

  // Longest page-derivation or prototype chain a walk follows before it gives
  // up; stored chains are a few levels deep.
  static constexpr int kMaxChainDepth = 256;

  // The generic singleton: no tag, no kind, no columns.
  TxItemHelper() = default;

  static RxFieldRecord ParentIDFieldDef();
  static RxFieldRecord ArrayElementIDFieldDef();

  // Virtual operations that item loaders add, in order.
  // Fills the control with the display names of the kinds 1 to 28 of the
  // loader's set (item kinds here) and kinds with their codes.
  virtual void ListKinds(NameList& control, std::vector<KindCode>& kinds);
  virtual std::unique_ptr<TxItem> NewItem(TxEntityOwner* owner, const std::string& name,
                                          std::int32_t parent_id, std::int32_t page_id);
  virtual std::unique_ptr<TxItem> NewItem2(TxEntityOwner* owner, const std::string& name,
                                           std::int32_t parent_id, std::int32_t page_id);

  static void FillKindList(NameList& control, std::vector<KindCode>& kinds,
                           bool (*in_set)(KindCode));

  // The ID of the instance of row (code, id) on the page, or 0. Climbs the
  // page-derivation chain from the page to the row's own page, then descends
  // instance by instance. A negative id names an array: its item at the
  // family's current index, as the array-element finder answers.
  std::int32_t ResolveOnPage(KindCode code, std::int32_t id, std::int32_t page_id) const;

  // The object (code, id) of the current window's page: the live one, else
  // its instance on the shown page borrowed from that window's container
  // (perhaps a temporary that the loan owns); empty when there is none.
  static BorrowedItem GetItemOnCurrentPage(KindCode code, std::int32_t id);

  // Whether row row_id of sub_table belongs to item item_id or to the
  // ancestor from which the item inherits its list (list_column empty on the
  // item and every row between).
  bool IsOwnedByAncestor(std::int32_t item_id, std::int32_t row_id, const std::string& sub_table,
                         const std::string& list_column, const std::string& kind_table) const;

  // Table store only; nothing while packed.
  void EnsureAllTables();
  void DetachPageInheritors(std::int32_t page_id);

  // Array references (kind, array ID) resolve to the ID of the array's item
  // at the family's current index: by the finder installed here, else by
  // the current window's live page container.
  using ArrayElementFinder = std::function<std::int32_t(KindCode, std::int32_t)>;
  void SetArrayElementFinder(ArrayElementFinder finder) { array_finder_ = std::move(finder); }

  // The page a row of the kind lies on (owner column for kinds that are not
  // page-resident), with array-element references mapped to the family's
  // page; -1 when the row is missing.
  static std::int32_t PageOfRow(KindCode code, std::int32_t id);
  // The page that page_id derives from: its ParentID, else its ParentPageID; 0 for none.
  static std::int32_t ParentPageOf(std::int32_t page_id);

 protected:
  TxItemHelper(KindCode kind, std::string table_tag) : TxHelper(kind, std::move(table_tag)) {}
  void AddFields();

 private:
  ArrayElementFinder array_finder_;
};

}  // namespace kv
