/*
 * Implements the drag-set kind. TxDrag reads its row and, through the two owner columns, the
 * source and target rows of "data52a" and "data52b". It resolves each of those rows onto its own
 * page and answers the drag rule's questions. TxDragHelper defines the columns of all three
 * tables. CreateNew, Reload and Save all end by rebuilding sources_ and targets_ from the rows, so
 * the resolved lists always follow what the row now says. The Get* accessors refill a cached
 * struct from the current field values on each call.
 */
#include "kinds/interactive/drag_set.h"

#include <string>

#include "core/item.h"
#include "core/row_query.h"
#include "core/visible_object.h"
#include "kinds/interactive/dragging.h"
#include "store/utils.h"

namespace kv {
namespace {

// Null when no helper is registered for the kind or it is of another type; every caller checks for
// null and then skips the sub-table work.
const TxDragHelper* DragSetLoader() {
  return dynamic_cast<const TxDragHelper*>(TxHelper::HelperOfKind(TxDrag::kKind));
}

// Sub-table columns by position: ID, OwnerID, Name, then the object.
constexpr int kRowIDColumn = 0;
// Column indices follow the order in which TxDragHelper's constructor adds the sub-table fields:
// ID, OwnerID, Name, then ObjectType (3) and ObjectID (4) for sources, or ObjectID (3) for
// targets.
constexpr int kSourceTypeColumn = 3;
constexpr int kSourceIDColumn = 4;
constexpr int kTargetIDColumn = 3;

}  // namespace

std::unique_ptr<TxEntity> TxDrag::CreateByID(TxEntityOwner* owner, std::int32_t id) {
  return CreateEntityByID<TxDrag>(owner, id);
}

std::unique_ptr<TxEntity> TxDrag::CreateNew(TxEntityOwner* owner, const std::string& name,
                                            std::int32_t parent_id, std::int32_t page_id) {
  // The set starts with ID 0. CreateRecordOnPage writes the row, and Reload then reads back the
  // row and its lists.
  std::unique_ptr<TxDrag> set(new TxDrag(0));
  set->SetUpKind();
  set->AttachOwner(owner);
  set->CreateRecordOnPage(name, page_id, set->LoaderFields(), parent_id);
  set->Reload();
  // A set without a prototype keeps its own sources and targets.
  if (parent_id == 0 && set->GetID() > 0) {
    set->SetValue(TxDragHelper::kSourceOwnerIDField, Variant(set->GetID()));
    set->SetValue(TxDragHelper::kTargetOwnerIDField, Variant(set->GetID()));
    set->Save();
  }
  return set;
}

void TxDrag::SetUpKind() {
  SetKind(kKind, kTable);
  // The resolved lists and their rows are emptied so a reused object never shows another set's
  // entries.
  sources_.clear();
  targets_.clear();
  source_rows_.ClearAll();
  target_rows_.ClearAll();
}

void TxDrag::Reload() {
  TxObject::Reload();
  LoadSources();
  LoadTargets();
}

void TxDrag::Save() {
  // The packed store is read-only here, so nothing is written.
  if (StoreIsPacked()) return;
  if (const TxDragHelper* loader = DragSetLoader()) {
    // Child rows are written before the row. The lists are then reloaded so that new row IDs and
    // re-resolved objects replace the old entries.
    SaveChildRows(loader->SourceFields(), source_rows_, nullptr, kSourceTable);
    SaveChildRows(loader->TargetFields(), target_rows_, nullptr, kTargetTable);
  }
  TxObject::Save();
  LoadSources();
  LoadTargets();
}

void TxDrag::Delete() {
  if (StoreIsPacked()) return;
  // Only rows whose owner is this set are deleted; rows shared from an ancestor stay.
  DeleteOwnedRows(kSourceTable, ID());
  DeleteOwnedRows(kTargetTable, ID());
  TxObject::Delete();
}

const RxSnapChoice& TxDrag::GetSnapTo() {
  // The cached struct is refilled from the current values each time, so the returned reference
  // changes with later calls and lives as long as the set.
  snap_.UseSnapTo = GetValue(TxDragHelper::kUseSnapToField).AsBool();
  snap_.SnapTo = GetValue(TxDragHelper::kSnapToField).AsBool();
  return snap_;
}

const RxSnapBackChoice& TxDrag::GetSnapBack() {
  snap_back_.SnapBack = GetValue(TxDragHelper::kSnapBackField).AsBool();
  snap_back_.Duration = GetInt(TxDragHelper::kDurationField);
  return snap_back_;
}

const RxMultipleChoice& TxDrag::GetMultiple() {
  multiple_.UseMultiple = GetValue(TxDragHelper::kUseMultipleField).AsBool();
  multiple_.Multiple = GetValue(TxDragHelper::kMultipleField).AsBool();
  return multiple_;
}

const RxHitChoice& TxDrag::GetHitAction() {
  hit_.UseHit = GetValue(TxDragHelper::kUseHitField).AsBool();
  // FillActionGroup reads the four hit columns that start at HitAction (10 to 13).
  FillActionGroup(hit_.Action, TxDragHelper::kHitActionField);
  return hit_;
}

const RxDragMovement& TxDrag::GetMovement() {
  movement_.LeftRight = GetValue(TxDragHelper::kLeftRightField).AsBool();
  movement_.UpDown = GetValue(TxDragHelper::kUpDownField).AsBool();
  movement_.Bound1 = GetInt(TxDragHelper::kBound1Field);
  movement_.Bound2 = GetInt(TxDragHelper::kBound2Field);
  return movement_;
}

std::int32_t TxDrag::GetSourceOwnerID() const {
  return GetUsedInt(TxDragHelper::kSourceOwnerIDField);
}
std::int32_t TxDrag::GetTargetOwnerID() const {
  return GetUsedInt(TxDragHelper::kTargetOwnerIDField);
}

void TxDrag::SetOwnerInherited(int field, LxDragObject& list, bool flag) {
  // Setting the mark empties the resolved list until the next load reads the ancestor's rows.
  // Clearing it points the column back at the set's own ID.
  SetInherited(field, flag);
  if (flag)
    list.clear();
  else
    SetValue(field, Variant(ID()));
}

void TxDrag::SetSourcesInherited(bool flag) {
  SetOwnerInherited(TxDragHelper::kSourceOwnerIDField, sources_, flag);
}
void TxDrag::SetTargetsInherited(bool flag) {
  SetOwnerInherited(TxDragHelper::kTargetOwnerIDField, targets_, flag);
}
void TxDrag::SetSnapToInherited(bool flag) {
  SetGroupInherited(TxDragHelper::kUseSnapToField, TxDragHelper::kSnapToField, flag);
}
void TxDrag::SetMultipleInherited(bool flag) {
  SetGroupInherited(TxDragHelper::kUseMultipleField, TxDragHelper::kMultipleField, flag);
}
void TxDrag::SetHitInherited(bool flag) {
  // kHitActionField + 3 is HitDetail (13), so the group spans UseHit through all four hit-action
  // columns.
  SetGroupInherited(TxDragHelper::kUseHitField, TxDragHelper::kHitActionField + 3, flag);
}
void TxDrag::SetSnapBackInherited(bool flag) {
  SetGroupInherited(TxDragHelper::kSnapBackField, TxDragHelper::kDurationField, flag);
}
void TxDrag::SetMovementInherited(bool flag) {
  SetGroupInherited(TxDragHelper::kLeftRightField, TxDragHelper::kBound2Field, flag);
}

// Example: a table-store set with ID 12 that does not inherit sources gets 12. A set that does
// inherit, or any set in the packed store, gets the column's used value, possibly an ancestor's
// ID.
std::int32_t TxDrag::ListOwner(int field) const {
  // In the table store a list the set does not inherit is its own.
  if (!StoreIsPacked() && !IsInherited(field)) return ID();
  return GetUsedInt(field);
}

void TxDrag::LoadSources() {
  sources_.clear();
  source_rows_.ClearAll();
  const TxDragHelper* loader = DragSetLoader();
  const std::int32_t owner = ListOwner(TxDragHelper::kSourceOwnerIDField);
  // An owner of 0 or less means no list, so the lists stay empty.
  if (loader == nullptr || owner <= 0) return;
  LoadChildRows(loader->SourceFields(), source_rows_, owner, kSourceTable);
  const TxItemHelper resolver;
  for (const std::unique_ptr<RxListRecord>& row : source_rows_) {
    const auto at = [&row](int index) { return GetRowValue(row->Values, index).AsInt(); };
    const std::int32_t type = at(kSourceTypeColumn);
    const std::int32_t stored = at(kSourceIDColumn);
    std::int32_t id = 0;
    // The type must fit in one byte and name a visible kind before it is resolved. A type of 300,
    // for example, fails the second test and leaves id at 0.
    if (kind::IsVisible(static_cast<KindCode>(type & 0xFF)) && type == (type & 0xFF))
      id = resolver.ResolveOnPage(static_cast<KindCode>(type), stored, GetPageID());
    // A failed entry is still pushed with ObjectID 0, so sources_ stays index-aligned with
    // source_rows_. IsSource never matches such an entry because it rejects id <= 0.
    if (id <= 0 || !TxEntity::Exists(static_cast<KindCode>(type), id)) {
      LogError("Drag set ID=" + std::to_string(ID()) + ": its source (" + std::to_string(type) +
               ", " + std::to_string(stored) + ") is not an object of its page");
      id = 0;
    }
    sources_.push_back(RxDragEntry{at(kRowIDColumn), type, id});
  }
}

void TxDrag::LoadTargets() {
  targets_.clear();
  target_rows_.ClearAll();
  const TxDragHelper* loader = DragSetLoader();
  const std::int32_t owner = ListOwner(TxDragHelper::kTargetOwnerIDField);
  if (loader == nullptr || owner <= 0) return;
  LoadChildRows(loader->TargetFields(), target_rows_, owner, kTargetTable);
  const TxItemHelper resolver;
  for (const std::unique_ptr<RxListRecord>& row : target_rows_) {
    const std::int32_t stored = GetRowValue(row->Values, kTargetIDColumn).AsInt();
    // Every target is looked up as a drop site on the set's page; the row holds no type column.
    std::int32_t id = resolver.ResolveOnPage(kKindDropSite, stored, GetPageID());
    if (id <= 0 || !TxEntity::Exists(kKindDropSite, id)) {
      LogError("Drag set ID=" + std::to_string(ID()) +
               ": its target drop site ID=" + std::to_string(stored) + " is not on its page");
      id = 0;
    }
    // As with sources, unresolved targets stay in the list with ObjectID 0, keeping the order of
    // target_rows_.
    targets_.push_back(
        RxDragEntry{GetRowValue(row->Values, kRowIDColumn).AsInt(), kKindDropSite, id});
  }
}

bool TxDrag::IsSource(KindCode kind, std::int32_t id) const {
  // An ID of 0 or less would match the unresolved entries, so it is rejected first.
  if (id <= 0) return false;
  for (const RxDragEntry& entry : sources_)
    if (entry.ObjectType == kind && entry.ObjectID == id) return true;
  return false;
}

std::unique_ptr<TxObjectDrag> TxDrag::StartDrag(TxVisibleObject& object, int x, int y) {
  // The returned drag reads this set's rules and targets, so the set must outlive it.
  return std::make_unique<TxDragObject>(*this, object, x, y);
}

// ---- TxDragHelper ----

TxDragHelper::TxDragHelper() : TxObjectHelper(TxDrag::kKind, TxDrag::kTable) {
  // The base fields come first. The order of the AddField calls below fixes the field indices 5 to
  // 21 that the kField constants in the header assume.
  TxObjectHelper::AddFields();
  const Variant no(false);
  const Variant yes(true);
  const auto flag = [this](const char* name, const Variant& value) {
    AddField(MakeFieldDef(name, kFieldBoolean, 0, false, value, true));
  };
  flag("UseSnapTo", no);
  flag("SnapTo", no);
  flag("UseMultiple", no);
  flag("Multiple", no);
  flag("UseHit", no);
  AddNumberFields({{"HitAction", kFieldSmallInt},
                   {"HitID", kFieldInteger},
                   {"HitModifier", kFieldSmallInt},
                   {"HitDetail", kFieldInteger}});
  flag("SnapBack", no);
  AddNumberFields({{"Duration", kFieldInteger},
                   {"SourceOwnerID", kFieldInteger},
                   {"TargetOwnerD", kFieldInteger}});
  // Movement is free in both directions by default.
  flag("LeftRight", yes);
  flag("UpDown", yes);
  AddNumberFields({{"Bound1", kFieldInteger}, {"Bound2", kFieldInteger}});

  const Variant zero(std::int32_t{0});
  // Both sub-tables start with ID and OwnerID, which LoadChildRows and DeleteOwnedRows work
  // through. The object columns follow Name, at the positions the column constants expect.
  for (LxFieldRecord* list : {&source_fields_, &target_fields_}) {
    list->Add(MakeFieldDef("ID", kFieldAutoInc, 0, true, zero, false));
    list->Add(MakeFieldDef("OwnerID", kFieldInteger, 0, false, zero, true));
  }
  source_fields_.Add(
      MakeFieldDef("Name", kFieldString, 50, true, Variant("Default source"), false));
  source_fields_.Add(MakeFieldDef("ObjectType", kFieldSmallInt, 0, false, zero, true));
  source_fields_.Add(MakeFieldDef("ObjectID", kFieldInteger, 0, false, zero, true));
  target_fields_.Add(MakeFieldDef("Name", kFieldString, 50, true, Variant("0"), false));
  target_fields_.Add(MakeFieldDef("ObjectID", kFieldInteger, 0, false, zero, true));
}

void TxDragHelper::ListTables(NameList& control, LxList& pairs) {
  AddTableEntry(control, pairs, "Drag sets", TxDrag::kTable);
  AddTableEntry(control, pairs, "Drag sets: source list", TxDrag::kSourceTable);
  AddTableEntry(control, pairs, "Drag sets: target list", TxDrag::kTargetTable);
}

void TxDragHelper::EnsureTable() {
  // The set's own table comes first, then the two sub-tables with their column lists.
  TxHelper::EnsureTable();
  EnsureTableNamed(TxDrag::kSourceTable, source_fields_);
  EnsureTableNamed(TxDrag::kTargetTable, target_fields_);
}

void TxDragHelper::Compile(CompileProgress& progress) {
  CompileTableData(progress, "drag sets");
  CompileSubTable(progress, TxDrag::kSourceTable, source_fields_);
  CompileSubTable(progress, TxDrag::kTargetTable, target_fields_);
}

// DragSetKind's constructor performs the registration; ok() reports whether it succeeded.
std::unique_ptr<DragSetKind> RegisterDragSetKind() { return std::make_unique<DragSetKind>(); }

}  // namespace kv
