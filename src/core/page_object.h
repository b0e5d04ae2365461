// Page objects: the items that lie on one page (every page-resident kind but
// the tab item). The live page container of a window builds the objects of
// the shown page and owns them; an object can also be borrowed as a
// temporary, with no owner.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/item.h"
#include "core/object_host.h"

namespace kv {

class TxObject : public TxItem {
 public:
  explicit TxObject(std::int32_t id) : TxItem(id) {}

  static constexpr int PageIDField() { return 4; }
  std::int32_t GetPageID() const;

  // The live page container that built the object, or none.
  TxActive* Owner() const { return owner_; }
  // The runtime form of the window whose page holds the object; the live
  // page container sets it, none for a temporary.
  TStandardWindow* Window() const { return window_; }
  void SetWindow(TStandardWindow* window) { window_ = window; }
  // What the object asks of its container and window: the owner's host
  // when the owner is a live page container, else none (neutral answers).
  ObjectHost* Host() const { return host_; }
  void SetHost(ObjectHost* host) { host_ = host; }
  // Borrows (code, id) from the host, or as a temporary when there is none.
  BorrowedItem Borrow(KindCode code, std::int32_t id) const;

  // Only a live page container can own a page object; any other owner is
  // reported and the object is built without one.
  void AttachOwner(TxEntityOwner* owner) override;
  // Loads the row, then converts the old form of an array-element object (a
  // negative PageID) into ArrayElementID and the family's page.
  void LoadRecord(const LxFieldRecord& fields, int parent_index) override;
  // False too for a row in that old form.
  bool LoadsAsStored(const StoredRow& row) const override;

  // Table store only: appends a row on a page; inheritable columns left
  // empty when the row has a parent. Nothing while packed.
  void CreateRecordOnPage(const std::string& name, std::int32_t page_id,
                          const LxFieldRecord& fields, std::int32_t parent_id);

  // Page objects cannot be made with a scope: reports and yields nothing.
  static std::unique_ptr<TxObject> CreateNewScoped(const std::string& name);

  // Class operations. A code outside the page-resident set is reported.
  static std::int32_t FindPageID(KindCode code, std::int32_t id);
  static void FillOnPage(KindCode code, std::int32_t page_id, LxList& result, NameList* names);
  static std::unique_ptr<TxObject> CreateNewOfKind(TxEntityOwner* owner, KindCode code,
                                                   const std::string& name, std::int32_t parent_id,
                                                   std::int32_t page_id);

  // The array family that holds element element_id (its OwnerID in the
  // elements table); 0 for none or a missing row.
  static std::int32_t FamilyOfElement(std::int32_t element_id);
  // The page of the array family that holds element element_id: the
  // element's OwnerID in the elements table, then that family's PageID; 0
  // when either row is missing.
  static std::int32_t FamilyPageOfElement(std::int32_t element_id);

 private:
  TxActive* owner_ = nullptr;
  TStandardWindow* window_ = nullptr;
  ObjectHost* host_ = nullptr;
};

class TxObjectHelper : public TxItemHelper {
 public:
  static constexpr int kPageIDField = 4;

  // The generic singleton.
  TxObjectHelper() = default;

  static RxFieldRecord PageIDFieldDef();

  // Page-resident kinds.
  void ListKinds(NameList& control, std::vector<KindCode>& kinds) override;

  // The authoring side's page and object maintenance: table store only,
  // nothing while packed.
  std::int32_t AddObject(std::int32_t page_id, std::int32_t parent_id,
                         std::int32_t array_element_id, bool to_derived_pages, bool own_values,
                         std::int32_t family_id, std::int32_t group_id, KindCode code,
                         const std::string& name);
  void DeleteObject(std::int32_t id, std::int32_t family_id, KindCode code);
  void DeletePageObjects(std::int32_t page_id);
  void DetachInheritors(KindCode code, std::int32_t page_id, std::int32_t id);

  // What a deleted object leaves in the tab chains: the tab kind installs
  // its unlinking here (core/ does not name it).
  using ItemTabRemover = std::function<void(KindCode code, std::int32_t id)>;
  static void SetItemTabRemover(ItemTabRemover remover);

 protected:
  TxObjectHelper(KindCode kind, std::string table_tag) : TxItemHelper(kind, std::move(table_tag)) {}
  void AddFields();

 private:
  // The walks over derived pages and instances, depth-limited.
  std::int32_t AddObjectAt(std::int32_t page_id, std::int32_t parent_id,
                           std::int32_t array_element_id, bool to_derived_pages, bool own_values,
                           std::int32_t family_id, std::int32_t group_id, KindCode code,
                           const std::string& name, int depth);
  void AddToDerivedPages(std::int32_t page_id, std::int32_t id, bool own_values,
                         std::int32_t group_id, KindCode code, const std::string& name, int depth);
  void DeleteObjectAt(std::int32_t id, std::int32_t family_id, KindCode code, int depth);
};

}  // namespace kv
