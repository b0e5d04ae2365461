#include "kinds/interactive/drag_set.h"

#include <string>

#include "core/item.h"
#include "core/visible_object.h"
#include "kinds/interactive/dragging.h"
#include "store/utils.h"

namespace kv {
namespace {

using H = TxDragHelper;

const H* Loader() { return dynamic_cast<const H*>(TxHelper::HelperOfKind(TxDrag::kKind)); }

// Sub-table columns by position: ID, OwnerID, Name, then the object.
constexpr int kRowIDColumn = 0;
constexpr int kSourceTypeColumn = 3;
constexpr int kSourceIDColumn = 4;
constexpr int kTargetIDColumn = 3;

}  // namespace

std::unique_ptr<TxEntity> TxDrag::CreateByID(TxEntityOwner* owner, std::int32_t id) {
  return CreateEntityByID<TxDrag>(owner, id);
}

std::unique_ptr<TxEntity> TxDrag::CreateNew(TxEntityOwner* owner, const std::string& name,
                                            std::int32_t parent_id, std::int32_t page_id) {
  std::unique_ptr<TxDrag> set(new TxDrag(0));
  set->SetUpKind();
  set->AttachOwner(owner);
  set->CreateRecordOnPage(name, page_id, set->LoaderFields(), parent_id);
  set->Reload();
  return set;
}

void TxDrag::SetUpKind() {
  SetKind(kKind, kTable);
  sources_.clear();
  targets_.clear();
}

void TxDrag::Reload() {
  TxObject::Reload();
  LoadSources();
  LoadTargets();
}

const RxSnapChoice& TxDrag::GetSnapTo() {
  snap_.UseSnapTo = GetValue(H::kUseSnapToField).AsBool();
  snap_.SnapTo = GetValue(H::kSnapToField).AsBool();
  return snap_;
}

const RxSnapBackChoice& TxDrag::GetSnapBack() {
  snap_back_.SnapBack = GetValue(H::kSnapBackField).AsBool();
  snap_back_.Duration = GetInt(H::kDurationField);
  return snap_back_;
}

const RxMultipleChoice& TxDrag::GetMultiple() {
  multiple_.UseMultiple = GetValue(H::kUseMultipleField).AsBool();
  multiple_.Multiple = GetValue(H::kMultipleField).AsBool();
  return multiple_;
}

const RxHitChoice& TxDrag::GetHitAction() {
  hit_.UseHit = GetValue(H::kUseHitField).AsBool();
  FillActionGroup(hit_.Action, H::kHitActionField);
  return hit_;
}

const RxDragMovement& TxDrag::GetMovement() {
  movement_.LeftRight = GetValue(H::kLeftRightField).AsBool();
  movement_.UpDown = GetValue(H::kUpDownField).AsBool();
  movement_.Bound1 = GetInt(H::kBound1Field);
  movement_.Bound2 = GetInt(H::kBound2Field);
  return movement_;
}

std::int32_t TxDrag::GetSourceOwnerID() const { return GetInt(H::kSourceOwnerIDField); }
std::int32_t TxDrag::GetTargetOwnerID() const { return GetInt(H::kTargetOwnerIDField); }

void TxDrag::LoadSources() {
  sources_.clear();
  const H* loader = Loader();
  const std::int32_t owner = GetSourceOwnerID();
  if (loader == nullptr || owner <= 0) return;
  LxListRecord rows;
  LoadChildRows(loader->SourceFields(), rows, owner, kSourceTable);
  const TxItemHelper resolver;
  for (const std::unique_ptr<RxListRecord>& row : rows) {
    const auto at = [&row](int index) { return GetRowValue(row->Values, index).AsInt(); };
    const std::int32_t type = at(kSourceTypeColumn);
    const std::int32_t stored = at(kSourceIDColumn);
    std::int32_t id = 0;
    if (kind::IsVisible(static_cast<KindCode>(type & 0xFF)) && type == (type & 0xFF))
      id = resolver.ResolveOnPage(static_cast<KindCode>(type), stored, GetPageID());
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
  const H* loader = Loader();
  const std::int32_t owner = GetTargetOwnerID();
  if (loader == nullptr || owner <= 0) return;
  LxListRecord rows;
  LoadChildRows(loader->TargetFields(), rows, owner, kTargetTable);
  const TxItemHelper resolver;
  for (const std::unique_ptr<RxListRecord>& row : rows) {
    const std::int32_t stored = GetRowValue(row->Values, kTargetIDColumn).AsInt();
    std::int32_t id = resolver.ResolveOnPage(kKindDropSite, stored, GetPageID());
    if (id <= 0 || !TxEntity::Exists(kKindDropSite, id)) {
      LogError("Drag set ID=" + std::to_string(ID()) +
               ": its target drop site ID=" + std::to_string(stored) + " is not on its page");
      id = 0;
    }
    targets_.push_back(
        RxDragEntry{GetRowValue(row->Values, kRowIDColumn).AsInt(), kKindDropSite, id});
  }
}

bool TxDrag::IsSource(KindCode kind, std::int32_t id) const {
  if (id <= 0) return false;
  for (const RxDragEntry& entry : sources_)
    if (entry.ObjectType == kind && entry.ObjectID == id) return true;
  return false;
}

std::unique_ptr<TxObjectDrag> TxDrag::StartDrag(TxVisibleObject& object, int x, int y) {
  return std::make_unique<TxDragObject>(*this, object, x, y);
}

// ---- TxDragHelper ----

TxDragHelper::TxDragHelper() : TxObjectHelper(TxDrag::kKind, TxDrag::kTable) {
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
  flag("LeftRight", yes);
  flag("UpDown", yes);
  AddNumberFields({{"Bound1", kFieldInteger}, {"Bound2", kFieldInteger}});

  const Variant zero(std::int32_t{0});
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
  TxHelper::EnsureTable();
  EnsureTableNamed(TxDrag::kSourceTable, source_fields_);
  EnsureTableNamed(TxDrag::kTargetTable, target_fields_);
}

void TxDragHelper::Compile(CompileProgress& progress) {
  CompileTableData(progress, "drag sets");
  CompileSubTable(progress, TxDrag::kSourceTable, source_fields_);
  CompileSubTable(progress, TxDrag::kTargetTable, target_fields_);
}

std::unique_ptr<DragSetKind> RegisterDragSetKind() { return std::make_unique<DragSetKind>(); }

}  // namespace kv
