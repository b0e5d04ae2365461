// States: rows that carry no control and are not drawn but belong to a
// scope (variables, assignments, functions). A state's scope says when the
// project registers it: project states when the project opens, window
// states when their window opens, page states each time a window enters
// their page. TxState is their common data class, TxStateHelper their
// common loader (the columns Scope, OwnerID and Type after the item ones).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/evaluator.h"  // the value types of the Type column
#include "core/item.h"
#include "store/record_list.h"

namespace kv {

// Scope codes of the Scope column.
enum StateScope : std::int32_t { kScopePage = 0, kScopeWindow = 1, kScopeProject = 2 };

struct RxScopeOwner {
  std::int32_t Scope = 0;
  std::int32_t OwnerID = 0;
};

class TxState : public TxItem {
 public:
  explicit TxState(std::int32_t id) : TxItem(id) {}

  // States are made with a scope, never with a page ID: this refuses with an
  // error line and gives an object without a row.
  static std::unique_ptr<TxEntity> CreateNew(TxEntityOwner* owner, const std::string& name,
                                             std::int32_t parent_id, std::int32_t page_id);

  // The pair {Scope, OwnerID} of the row.
  const RxScopeOwner& ScopeAndOwner();
  // The Type column as an integer.
  std::int32_t ValueType() const;
  // The project or live page container the state was built for (not owned).
  TxEntityOwner* Owner() const { return owner_; }

  void AttachOwner(TxEntityOwner* owner) override { owner_ = owner; }
  // The row's load, then the element rule: an OwnerID below 0 names the
  // array-family element -OwnerID, which makes the state a page state of the
  // family's page with that element (when the family kind answers).
  void LoadRecord(const LxFieldRecord& fields, int parent_index) override;
  // False too for a row under the element rule.
  bool LoadsAsStored(const StoredRow& row) const override;
  void CreateControl(TStandardWindow& /*window*/) override {}
  void DestroyControl() override {}

  // Class queries; each requires a state kind (15, 16, 17) and otherwise
  // appends its misuse line to the error list and does nothing further.
  // The OwnerID of the row; -1 for a missing row or another kind.
  static std::int32_t FindOwnerID(KindCode kind, std::int32_t id);
  // Page states of the page outside array elements.
  static void FillOnPage(KindCode kind, std::int32_t page_id, LxList& list);
  static void FillByOwner(KindCode kind, std::int32_t scope, std::int32_t owner_id, LxList& list);
  static void FillByScope(KindCode kind, std::int32_t scope, LxList& list);

  // Table store only. A new state of kind (variable or function) through
  // the kind's scoped constructor; an array_element_id above 0 is set and
  // saved. None for other kinds and while packed.
  static std::unique_ptr<TxEntity> CreateOfKind(KindCode kind, TxEntityOwner* owner,
                                                std::int32_t value_type, const std::string& name,
                                                std::int32_t parent_id, const RxScopeOwner& scope,
                                                std::int32_t array_element_id);
  // Table store only: the rows derived from (kind, id), depth first and last
  // found first, then the state itself through its kind's Delete (the
  // registered object, taken out of the project's registry, or one loaded
  // for the purpose).
  static void DeleteWithChildren(KindCode kind, std::int32_t id);

  // The page of the array family that owns element element_id; installed
  // by the array-family kind. Without it element states keep their row.
  using ElementPageFinder = std::function<std::int32_t(std::int32_t element_id)>;
  static void SetElementPageFinder(ElementPageFinder finder);

 protected:
  // Each state kind allocates its own buffers, then calls this.
  void AllocRecords() { scope_owner_ = std::make_unique<RxScopeOwner>(); }
  // Table store only: appends the state's row (Name, ParentID, Scope,
  // OwnerID and Type given; the other columns their defaults, or empty to
  // inherit under a parent) and takes its ID.
  void InitRecord(const std::string& name, std::int32_t parent_id, const RxScopeOwner& scope,
                  std::int32_t value_type);
  // The column of the loader's list by name; 0 when the loader lacks it.
  std::int32_t ColumnInt(const char* name) const;
  // Called by the element rule of LoadRecord just before it saves the row:
  // a kind whose Save also writes rows of its own takes up what they hold
  // here, so that this save keeps them as stored.
  virtual void TakeUpOwnRows() {}

 private:
  // Whether an OwnerID comes under the element rule.
  static bool InElementForm(std::int32_t owner_id);

  std::unique_ptr<RxScopeOwner> scope_owner_;
  TxEntityOwner* owner_ = nullptr;  // not owned
};

class TxStateHelper : public TxItemHelper {
 public:
  // The generic singleton: no tag, no kind, no columns.
  TxStateHelper() = default;

  // The value type of variable or function id; 1 (Integer) for other kinds
  // and for a missing row.
  static std::int32_t ValueTypeOf(KindCode kind, std::int32_t id);

  int ScopeIndex() const { return scope_index_; }
  int OwnerIDIndex() const { return owner_index_; }
  int TypeIndex() const { return type_index_; }

 protected:
  TxStateHelper(KindCode kind, std::string table_tag) : TxItemHelper(kind, std::move(table_tag)) {}
  // The item columns, then Scope, OwnerID and Type; every state loader calls
  // it first and adds its own columns after.
  void DefineColumns();

 private:
  int scope_index_ = -1;
  int owner_index_ = -1;
  int type_index_ = -1;
};

}  // namespace kv
