// Drop sites (kind 18, table "data51"): invisible target areas of a page
// onto which the objects of a drag set are dropped. The area is a position
// or a visible object of the page (its stored place, not where it has been
// moved since) grown by a tolerance on every side; the site says whether a
// dropped object snaps onto the target, whether it may hold several
// objects, which edge or centre of the dragged object must fall inside the
// area, and which action a drop on it runs. It has no control and is never
// painted; which objects sit on it is kept in their states (DropSiteID).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/kind_registry.h"
#include "core/moving.h"
#include "core/page_object.h"
#include "platform/gfx/geometry.h"

namespace kv {

struct RxDropTarget {
  std::uint8_t TargetType = 11;
  std::int32_t TargetID = 0;
  std::int32_t TargetXPegType = 0;
  std::int32_t TargetXPegCustom = 0;
  std::int32_t TargetYPegType = 0;
  std::int32_t TargetYPegCustom = 0;
};

struct RxDropOptions {
  std::int32_t Tolerance = 0;
  bool SnapTo = false;
  bool Multiple = false;
  std::uint8_t AlignTB = 0;
  std::uint8_t AlignLR = 0;
};

// The test rectangle of a dragged object whose rectangle is object, for
// the hot-spot codes: 0 the whole span, 1 the left (top) pixel, 2 the
// centre pixel, 3 the right (bottom) pixel; any other code as 0.
gfx::Rect HotSpotRect(const gfx::Rect& object, int align_lr, int align_tb);

class TxDrop : public TxObject, public TxOccupiedSite {
 public:
  static constexpr KindCode kKind = kKindDropSite;
  static constexpr const char* kTable = "data51";

  explicit TxDrop(std::int32_t id) : TxObject(id) {}

  static std::unique_ptr<TxEntity> CreateByID(TxEntityOwner* owner, std::int32_t id);
  static std::unique_ptr<TxEntity> CreateNew(TxEntityOwner* owner, const std::string& name,
                                             std::int32_t parent_id, std::int32_t page_id);
  static KindClass Class() { return KindClass{&TxDrop::CreateByID, &TxDrop::CreateNew}; }

  // The column groups, refilled on every call.
  const RxDropTarget& GetTarget();
  const RxDropOptions& GetOptions();
  const RxActionRef& GetHitAction();

  // The inherited marks of the groups, for editing: the six target
  // columns; the options (Tolerance, SnapTo, Multiple, AlignLR, AlignTB);
  // the four hit columns.
  void SetTargetInherited(bool flag);
  void SetOptionsInherited(bool flag);
  void SetHitInherited(bool flag);

  // The site's area (right and bottom exclusive) and the anchor a snap
  // puts the dropped object's top-left on, from the target fetched from
  // the site's host. False when the site has no target, or an area that
  // is empty or cannot be had (an error-list line says why): it is never hit.
  // element: the target object's ArrayElementID (0 for none).
  bool TargetArea(gfx::Rect& area, gfx::Point& anchor, std::int32_t& element);

  bool Occupied() const { return occupied_; }
  void SetOccupied(bool occupied) override { occupied_ = occupied; }

  void Reload() override;
  void CreateControl(TStandardWindow& /*window*/) override {}
  void DestroyControl() override {}

 protected:
  void SetUpKind() override;

 private:
  RxDropTarget target_;
  RxDropOptions options_;
  RxActionRef hit_;
  bool occupied_ = false;
};

class TxDropHelper : public TxObjectHelper {
 public:
  static constexpr int kTargetTypeField = 5;
  static constexpr int kTargetIDField = 6;
  static constexpr int kTargetXPegTypeField = 7;
  static constexpr int kToleranceField = 11;
  static constexpr int kSnapToField = 12;
  static constexpr int kMultipleField = 13;
  static constexpr int kHitActionField = 14;  // Action, ID, Modifier, Detail
  static constexpr int kAlignLRField = 18;
  static constexpr int kAlignTBField = 19;

  TxDropHelper();

  void ListTables(NameList& control, LxList& pairs) override;
  void Compile(CompileProgress& progress) override;
};

class DropSiteKind {
 public:
  DropSiteKind() : registration_(helper_, TxDrop::Class()) {}
  TxDropHelper& Helper() { return helper_; }
  bool ok() const { return registration_.ok(); }

 private:
  TxDropHelper helper_;
  KindRegistration registration_;
};

// Creates and registers the drop-site kind; the caller keeps it for the run.
std::unique_ptr<DropSiteKind> RegisterDropSiteKind();

}  // namespace kv
