// Tab stops (kind 24, table "data03"): one stop of a page's keyboard tab
// order. The page's FirstTab names the first tab item and each names the
// next in NextTab (0 ends the chain); a stop names the object to visit by
// kind and ID, and a stop of kind 0 stands for the parent page's chain,
// spliced in at that point. The runtime window builds its tab list from the
// chain (through TxTabLink) whenever it shows a page. A tab item is an item
// without an owner container: it never takes values from a prototype and is
// never made through the page-object constructors.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/item.h"
#include "core/kind_registry.h"
#include "core/window_input.h"

namespace kv {

class TxTab : public TxItem, public TxTabLink {
 public:
  static constexpr KindCode kKind = kKindTabItem;
  static constexpr const char* kTable = "data03";

  explicit TxTab(std::int32_t id) : TxItem(id) {}

  // Loads tab item id; the owner is not used.
  static std::unique_ptr<TxEntity> CreateByID(TxEntityOwner* owner, std::int32_t id);
  // Makes nothing: a tab item is made for an item, not on a page; each
  // leaves a line in the error list.
  static std::unique_ptr<TxEntity> CreateNew(TxEntityOwner* owner, const std::string& name,
                                             std::int32_t parent_id, std::int32_t page_id);
  static std::unique_ptr<TxEntity> CreateNewScoped(const std::string& name);
  static KindClass Class() { return KindClass{&TxTab::CreateByID, &TxTab::CreateNew}; }

  std::int32_t GetPageID() const;
  std::int32_t GetItemType() const override;
  std::int32_t GetItemID() const override;
  std::int32_t GetNextTab() const override;
  void SetNextTab(std::int32_t id);

  // A tab item's row is read alone, never through ParentID.
  int ParentColumnIndex() const override { return -1; }
  void CreateRecordWithParent(const std::string& /*name*/, std::int32_t /*parent_id*/,
                              const LxFieldRecord& /*fields*/) override {}
  void OwnAllValues() override {}
  void CreateControl(TStandardWindow& /*window*/) override {}
  void DestroyControl() override {}

 protected:
  void SetUpKind() override { SetKind(kKind, kTable); }
};

class TxTabHelper : public TxItemHelper {
 public:
  static constexpr int kPageIDField = 4;
  static constexpr int kItemTypeField = 5;
  static constexpr int kItemIDField = 6;
  static constexpr int kNextTabField = 7;

  TxTabHelper();

  void ListTables(NameList& control, LxList& pairs) override;
  void Compile(CompileProgress& progress) override;

  // An object was deleted: the first stop naming it is unlinked from its
  // chain (the page's FirstTab or its predecessor's NextTab takes its
  // NextTab) and deleted, and the current window rebuilds its tab list.
  // The rows are the table store's to change: a packed project keeps its
  // chains.
  static void RemoveItemTab(KindCode kind, std::int32_t item_id);
};

// The kind's loader and data class, registered for as long as the object lives.
class TabKind {
 public:
  // Installs RemoveItemTab for the deletion of page objects while it lives.
  TabKind();
  ~TabKind();
  TabKind(const TabKind&) = delete;
  TabKind& operator=(const TabKind&) = delete;
  TxTabHelper& Helper() { return helper_; }
  bool ok() const { return registration_.ok(); }

 private:
  TxTabHelper helper_;
  KindRegistration registration_;
};

// Creates and registers the tab-stop kind; the caller keeps it for the run.
std::unique_ptr<TabKind> RegisterTabKind();

}  // namespace kv
