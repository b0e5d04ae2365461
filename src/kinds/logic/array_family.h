// Array families (kind 12, table "data05" with the sub-tables "data05a"
// arrays, "data05b" indices and "data05c" elements): parallel arrays of
// page objects or states. An array is a column of items of one kind, an
// index a row named by its Index value, an element one (array, index) cell
// naming the item that fills it. One index is current at a time: minus an
// array's ID, wherever an object is looked up on the page, reaches that
// array's item at the current index. Items of grid arrays are placed in
// rows and columns by their Index value, the family's Left and Top being
// the grid's corner and its Width and Height the cell pitch.
//
// The family is a container in the page's layers: its layered items form
// its member chain (NextMember the top member, LastMember the bottom one,
// both (12, 0) when empty), and showing or hiding the family passes its
// state to them. It has no control and paints nothing itself.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/event.h"
#include "core/kind_registry.h"
#include "core/layered_object.h"
#include "core/live_page.h"
#include "core/member_chain.h"
#include "core/visible_helper.h"
#include "store/record_list.h"

namespace kv {

struct RxArray {
  std::int32_t ID = 0;
  std::string Name;
  std::uint8_t ItemType = 0;
  std::int32_t ParentID = 0;
  std::uint8_t UseGrid = 0;
  // The value type of a variable or function array's states; 1 otherwise.
  std::uint8_t ValueType = 1;
};
using LxArray = TxCustomList<RxArray>;

struct RxArrayIndex {
  std::int32_t ID = 0;
  std::int32_t Index = 0;
};
using LxIndex = TxCustomList<RxArrayIndex>;

struct RxArrayElement {
  std::int32_t ID = 0;
  std::int32_t ArrayID = 0;
  std::int32_t IndexID = 0;
  std::int32_t ItemID = 0;
};
using LxElement = TxCustomList<RxArrayElement>;

struct RxGridSettings {
  bool GridDirection = false;  // false: columns first; true: rows first
  std::uint8_t GridLimit = 1;  // the column's low byte
};

class TxArrayFamily : public TxLayeredObject,
                      public TxMemberChain,
                      public TxElementFamily,
                      public TxIndexedFamily {
 public:
  static constexpr KindCode kKind = kKindArrayFamily;
  static constexpr const char* kTable = "data05";
  static constexpr const char* kArrayTable = "data05a";
  static constexpr const char* kIndexTable = "data05b";
  static constexpr const char* kElementTable = "data05c";
  // Where the family's own rectangle lies: beyond every repaint area (the
  // coordinate limit stands for the largest position).
  static constexpr std::int32_t kNowhere = 2147483647;

  explicit TxArrayFamily(std::int32_t id) : TxLayeredObject(id) {}

  static std::unique_ptr<TxEntity> CreateByID(TxEntityOwner* owner, std::int32_t id);
  // Table store only: a new row on the page; while packed the object loads
  // the defaults.
  static std::unique_ptr<TxEntity> CreateNew(TxEntityOwner* owner, const std::string& name,
                                             std::int32_t parent_id, std::int32_t page_id);
  static KindClass Class() {
    return KindClass{&TxArrayFamily::CreateByID, &TxArrayFamily::CreateNew};
  }

  void Reload() override;
  // Table store only: the family row, then the sub-table rules: the array
  // rows (and, for a family without prototype, the index rows) as
  // SaveArrays and SaveIndices left them; the items and rows of the cells
  // of removed arrays and indices deleted; cells made for created arrays
  // and indices and their items created (without prototype at the default
  // index, from the default index's item elsewhere, from the prototype
  // family's item for arrays that derive from one); then every family
  // derived from this one follows. A save of the family asked for while
  // its own save or delete runs (the member chain's head edited by an
  // item's creation or deletion) writes the row alone.
  void Save() override;
  // Table store only: the item of every element (page objects through the
  // object deletion, states with their derived rows), the family's array,
  // index and element rows, then the row.
  void Delete() override;
  void AllocBuffers() override;

  // ---- The authoring side's edits, written by the next save ----
  // Arrays are added with ID 0 and removed by leaving the list.
  LxArray& EditArrays() { return arrays_; }
  // A new index of value (ID 0 until saved); the removal of a listed one.
  void AddIndex(std::int32_t value);
  void RemoveIndex(std::int32_t index_id);
  // The loaded array rows take the listed arrays' values; rows of arrays no
  // longer listed are marked deleted (the arrays noted as removed); listed
  // arrays with ID 0 get new rows.
  void SaveArrays();
  // The same for the indices: rows updated, marked deleted (noted as
  // removed), or new rows named by their Index value.
  void SaveIndices();
  // Table store only: an index of value 0 (its row named "0"), the family
  // saved; answers the ID of the first listed index.
  std::int32_t CreateDefaultIndex();

  // ---- Lists (owned by the family) ----
  const LxArray& Arrays() const { return arrays_; }
  const LxIndex& Indices() const { return indices_; }
  const LxElement& Elements() const { return elements_; }
  const RxArray* FindArray(std::int32_t array_id) const;
  std::string ArrayNameOf(std::int32_t array_id) const;
  void LoadArrays();
  // The indices of the root of the family's prototype chain.
  void LoadIndices();
  // The elements; those whose array is not the family's or whose index is
  // not listed are left out with an error-list line.
  void LoadElements();
  // The family whose indices the family uses: itself, or the end of its
  // ParentID chain (a chain that does not end stops with an error line).
  std::int32_t IndexOwnerID() const;

  // ---- Indices ----
  std::int32_t DefaultIndexID() const;
  void SetDefaultIndexID(std::int32_t id);
  std::int32_t CurrentIndexID() const { return current_index_id_; }
  void SetCurrentIndexID(std::int32_t id) { current_index_id_ = id; }
  // The Index of the listed index; 0 when it is not listed.
  std::int32_t IndexValueOf(std::int32_t index_id) const;
  // The ItemID of the first element of (array, index); index 0 means the
  // default index; 0 when there is none.
  std::int32_t ElementItem(std::int32_t array_id, std::int32_t index_id) const;

  // TxIndexedFamily.
  void ResetIndex() override;
  bool NextIndex() override;
  std::int32_t IndexValue() override { return IndexValueOf(current_index_id_); }
  void SetIndexValue(std::int32_t value) override;

  // ---- Member chain and grid ----
  const RxMemberLinks& GetMemberLinks() override;
  void SetMembers(const RxMemberLinks& links);
  void SetMemberLinks(const RxMemberLinks& links) override { SetMembers(links); }
  const RxGridSettings& GridSettings();
  // The offset of the element's item on the family's grid; (0, 0) when its
  // array uses no grid. Sums and products are taken in 64 bits and clamped.
  gfx::Point ElementGridPosition(const RxArrayElement& element);
  // Whether the array lays its items out on a grid: UseGrid 1 yes, 0 no,
  // anything else (2, or a missing row) as its ParentID array.
  static bool ArrayUsesGrid(std::int32_t array_id);
  // The UseGrid column; 2 when it is missing.
  static std::int32_t ArrayUseGrid(std::int32_t array_id);

  // TxElementFamily.
  void ListArrays(LxOwner& arrays) override;
  void ListElementItems(std::int32_t array_id, std::vector<std::int32_t>& items) override;
  std::int32_t CurrentElementItem(std::int32_t array_id) override {
    return ElementItem(array_id, current_index_id_);
  }
  std::int32_t ParentArrayOf(std::int32_t array_id) override;
  bool GridOffsetOf(std::int32_t element_id, gfx::Point& offset) override;
  bool SelectElement(std::int32_t element_id) override;

  // ---- On the page ----
  // No control: the current index becomes the default one and the state
  // visible, empty and out of every repaint area.
  void CreateControl(TStandardWindow& /*window*/) override { SetupControl(); }
  void SetupControl() override;
  void Show(bool immediate = false) override;
  void Hide(bool immediate = false) override;
  void SetContainerVisible(const RxObjectState& container) override;
  // A restored state (a seek that undoes a sync point) reaches the members.
  void RestoreKindStatus(const RxMultimediaStatus& status) override;
  void MoveToOnCanvas(std::int32_t /*x*/, std::int32_t /*y*/, const LayeredList& /*objects*/,
                      gfx::Canvas& /*canvas*/) override {}
  // The members are painted by the page's paint order.
  void PaintClipped(gfx::Canvas& /*canvas*/, const gfx::Rect& /*rect*/) override {}
  void Paint(gfx::Canvas& /*canvas*/) override {}

 protected:
  void SetUpKind() override;

 private:
  const RxArrayElement* FindElement(std::int32_t element_id) const;
  void SortIndices();
  void PassStateOn();
  // The value type of a variable or function array: its first element's
  // state, else the type noted for it by the save in progress, else 1.
  std::uint8_t ArrayValueType(KindCode kind, std::int32_t array_id) const;
  // Save's steps from the family row on; depth counts the derived families.
  void SaveSubTables(int depth);
  void DeleteRemovedCells();
  void AddNewCells();
  void CreateMissingItems();
  // The item of one cell (0 for none): a page object joining the family's
  // member chain, or a page state of the family's page.
  std::int32_t CreateElementItem(const RxArrayElement& element, std::int32_t prototype);
  void SaveDerivedFamilies(int depth);
  // The member chain's head as stored: item creations and deletions edit it
  // through another object.
  void RefreshMembers();

  LxArray arrays_;
  LxListRecord array_rows_;  // the loaded "data05a" rows
  LxIndex indices_;
  LxListRecord index_rows_;                    // the loaded "data05b" rows (of the index owner)
  std::vector<const RxArrayIndex*> by_value_;  // the indices by value (SortIndices)
  std::unordered_map<std::int32_t, std::int32_t> value_of_;  // index ID -> Index
  LxElement elements_;
  LxListRecord element_rows_;  // the loaded "data05c" rows
  // What a save notes for the cells and for the derived families; emptied
  // when it ends.
  LxArray noted_value_types_;  // arrays created by the save: their value types
  LxList created_arrays_;
  LxList created_indices_;
  LxArray removed_arrays_;
  LxIndex removed_indices_;
  std::int32_t current_index_id_ = 0;
  RxMemberLinks members_;
  RxGridSettings grid_;
};

class TxArrayFamilyHelper : public TxLayeredObjectHelper {
 public:
  static constexpr int kDefaultIndexIDField = 23;
  static constexpr int kNextMemberTypeField = 24;
  static constexpr int kNextMemberIDField = 25;
  static constexpr int kLastMemberTypeField = 26;
  static constexpr int kLastMemberIDField = 27;
  static constexpr int kAssignmentOwnerIDField = 28;
  static constexpr int kGridDirectionField = 29;
  static constexpr int kGridLimitField = 30;

  TxArrayFamilyHelper();

  void ListTables(NameList& control, LxList& pairs) override;
  // The kind's own table and its sub-tables.
  void EnsureTable() override;
  void Compile(CompileProgress& progress) override;
  // The kinds an array's items may have.
  void ListKinds(NameList& control, std::vector<KindCode>& kinds) override;

  const LxFieldRecord& ArrayFields() const { return array_fields_; }
  const LxFieldRecord& IndexFields() const { return index_fields_; }
  const LxFieldRecord& ElementFields() const { return element_fields_; }

  // Look-ups of one column of one row (either store).
  static std::int32_t ArrayParentID(std::int32_t array_id);
  static std::int32_t ArrayFamilyID(std::int32_t array_id);
  static std::int32_t ElementArrayID(std::int32_t element_id);
  static std::int32_t ElementIndexValue(std::int32_t element_id);
  // The PageID of the family that holds element -reference.
  static std::int32_t ElementPageID(std::int32_t reference);
  static std::string ArrayName(std::int32_t array_id);
  // The family of the current window's page that holds the element makes
  // the element's index current; nothing when either is not found.
  static void SelectElementIndex(std::int32_t element_id);

 private:
  LxFieldRecord array_fields_;
  LxFieldRecord index_fields_;
  LxFieldRecord element_fields_;
};

// The kind's loader and data class, registered for as long as the object
// lives; states held by elements find their family's page through it.
class ArrayFamilyKind {
 public:
  ArrayFamilyKind();
  ~ArrayFamilyKind();
  ArrayFamilyKind(const ArrayFamilyKind&) = delete;
  ArrayFamilyKind& operator=(const ArrayFamilyKind&) = delete;
  TxArrayFamilyHelper& Helper() { return helper_; }
  bool ok() const { return registration_.ok(); }

 private:
  TxArrayFamilyHelper helper_;
  KindRegistration registration_;
};

// Creates and registers the array-family kind; the caller keeps it for the run.
std::unique_ptr<ArrayFamilyKind> RegisterArrayFamilyKind();

}  // namespace kv
