// Drag sets (kind 19, table "data52"; sources "data52a", targets
// "data52b"): the rule of one drag-and-drop exercise on a page. It lists
// the objects that may be dragged and the drop sites they may land on,
// and says how a drag behaves: snap, multiple occupation and hit action
// (each the set's own choice for all its sites, or left to every site),
// snap-back at once or by the return move, the directions an object may
// move in and the rectangle its top-left may not leave. A set has effect
// only while it is its window's active set ("Enable drag"); a press on one
// of its sources then starts a TxDragObject (dragging.h).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/dragging.h"
#include "core/field_def.h"
#include "core/kind_registry.h"
#include "core/page_object.h"
#include "store/record_list.h"

namespace kv {

// A source or a target of the set; ObjectID is resolved onto the set's
// page (0 when it names nothing there).
struct RxDragEntry {
  std::int32_t RowID = 0;
  std::int32_t ObjectType = 0;  // sources only
  std::int32_t ObjectID = 0;
};
using LxDragObject = std::vector<RxDragEntry>;

struct RxSnapChoice {
  bool UseSnapTo = false;
  bool SnapTo = false;
};
struct RxSnapBackChoice {
  bool SnapBack = false;
  std::int32_t Duration = 0;
};
struct RxMultipleChoice {
  bool UseMultiple = false;
  bool Multiple = false;
};
struct RxHitChoice {
  bool UseHit = false;
  RxActionRef Action;
};
struct RxDragMovement {
  bool LeftRight = true;
  bool UpDown = true;
  std::int32_t Bound1 = 0;
  std::int32_t Bound2 = 0;
};

class TxDrag : public TxObject, public TxDragRule {
 public:
  static constexpr KindCode kKind = kKindDragSet;
  static constexpr const char* kTable = "data52";
  static constexpr const char* kSourceTable = "data52a";
  static constexpr const char* kTargetTable = "data52b";

  explicit TxDrag(std::int32_t id) : TxObject(id) {}

  static std::unique_ptr<TxEntity> CreateByID(TxEntityOwner* owner, std::int32_t id);
  static std::unique_ptr<TxEntity> CreateNew(TxEntityOwner* owner, const std::string& name,
                                             std::int32_t parent_id, std::int32_t page_id);
  static KindClass Class() { return KindClass{&TxDrag::CreateByID, &TxDrag::CreateNew}; }

  const RxSnapChoice& GetSnapTo();
  const RxSnapBackChoice& GetSnapBack();
  const RxMultipleChoice& GetMultiple();
  const RxHitChoice& GetHitAction();
  const RxDragMovement& GetMovement();
  // The owner columns, from the inherited value when they inherit.
  std::int32_t GetSourceOwnerID() const;
  std::int32_t GetTargetOwnerID() const;
  // The inherited marks, for editing. The owner columns: set, the list
  // empties; cleared, the set's own ID is stored in the column. The groups:
  // UseSnapTo and SnapTo; UseMultiple and Multiple; UseHit and the hit
  // action; SnapBack and Duration; LeftRight, UpDown, Bound1 and Bound2.
  void SetSourcesInherited(bool flag);
  void SetTargetsInherited(bool flag);
  void SetSnapToInherited(bool flag);
  void SetMultipleInherited(bool flag);
  void SetHitInherited(bool flag);
  void SetSnapBackInherited(bool flag);
  void SetMovementInherited(bool flag);
  const LxDragObject& GetSources() const { return sources_; }
  const LxDragObject& GetTargets() const { return targets_; }
  // The loaded "data52a" and "data52b" rows, which Save writes back.
  LxListRecord& SourceRows() { return source_rows_; }
  LxListRecord& TargetRows() { return target_rows_; }

  // Reads the source and target rows of the owner columns (in the table
  // store, the set's own rows for a column it does not inherit); an entry
  // that names nothing on the set's page leaves an error-list line.
  void LoadSources();
  void LoadTargets();

  void Reload() override;
  // Table store only: the source and target rows, the row, then the lists again.
  void Save() override;
  // Table store only: the source and target rows the set owns, then the row.
  void Delete() override;
  void CreateControl(TStandardWindow& /*window*/) override {}
  void DestroyControl() override {}

  // ---- TxDragRule ----
  // The first source of that kind and ID.
  bool IsSource(KindCode kind, std::int32_t id) const override;
  std::unique_ptr<TxObjectDrag> StartDrag(TxVisibleObject& object, int x, int y) override;

 protected:
  void SetUpKind() override;

 private:
  RxSnapChoice snap_;
  RxSnapBackChoice snap_back_;
  RxMultipleChoice multiple_;
  RxHitChoice hit_;
  RxDragMovement movement_;
  LxDragObject sources_;
  LxListRecord source_rows_;
  LxDragObject targets_;
  LxListRecord target_rows_;

  void SetOwnerInherited(int field, LxDragObject& list, bool flag);
  // The owner whose rows the list of that column holds.
  std::int32_t ListOwner(int field) const;
};

class TxDragHelper : public TxObjectHelper {
 public:
  static constexpr int kUseSnapToField = 5;
  static constexpr int kSnapToField = 6;
  static constexpr int kUseMultipleField = 7;
  static constexpr int kMultipleField = 8;
  static constexpr int kUseHitField = 9;
  static constexpr int kHitActionField = 10;  // Action, ID, Modifier, Detail
  static constexpr int kSnapBackField = 14;
  static constexpr int kDurationField = 15;
  static constexpr int kSourceOwnerIDField = 16;
  static constexpr int kTargetOwnerIDField = 17;
  static constexpr int kLeftRightField = 18;
  static constexpr int kUpDownField = 19;
  static constexpr int kBound1Field = 20;
  static constexpr int kBound2Field = 21;

  TxDragHelper();

  void ListTables(NameList& control, LxList& pairs) override;
  // The set's table and its source and target tables.
  void EnsureTable() override;
  void Compile(CompileProgress& progress) override;

  // The columns of "data52a" and "data52b".
  const LxFieldRecord& SourceFields() const { return source_fields_; }
  const LxFieldRecord& TargetFields() const { return target_fields_; }

 private:
  LxFieldRecord source_fields_;
  LxFieldRecord target_fields_;
};

class DragSetKind {
 public:
  DragSetKind() : registration_(helper_, TxDrag::Class()) {}
  TxDragHelper& Helper() { return helper_; }
  bool ok() const { return registration_.ok(); }

 private:
  TxDragHelper helper_;
  KindRegistration registration_;
};

// Creates and registers the drag-set kind; the caller keeps it for the run.
std::unique_ptr<DragSetKind> RegisterDragSetKind();

}  // namespace kv
