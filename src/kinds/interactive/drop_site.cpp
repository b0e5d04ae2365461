/*
 * Reads a drop site's columns into its cached groups and works out the rectangles a drag compares.
 * TargetArea turns the target into an area and an anchor: the target is a position's point, or a
 * visible object's stored place and size, grown by the tolerance. HotSpotRect cuts a dragged
 * object's rectangle down to the edge, centre or whole span the site's codes ask for, and that
 * piece is what must meet the area. The helper declares the table's columns in the order the field
 * constants index.
 */
#include "kinds/interactive/drop_site.h"

#include <algorithm>
#include <string>

#include "core/item.h"
#include "core/visible_object.h"
#include "store/utils.h"

namespace kv {
namespace {

// One axis of a hot spot: [low, high) of the object, by code.
void Span(int code, std::int32_t low, std::int32_t high, std::int32_t& from, std::int32_t& to) {
  // Example for low 10, high 30: code 1 gives [10, 11), code 2 gives [20, 21), code 3 gives [29,
  // 30), and 0 or any other code gives the whole [10, 30).
  switch (code) {
    case 1:
      from = low;
      to = low + 1;
      break;
    case 2:
      // The sum is taken in 64 bits, so two large coordinates cannot overflow before the halving.
      from = static_cast<std::int32_t>((std::int64_t{low} + high) / 2);
      to = from + 1;
      break;
    case 3:
      from = high - 1;
      to = high;
      break;
    default:
      from = low;
      to = high;
      break;
  }
}

}  // namespace

// Each axis is cut on its own. For example, align_lr 2 with align_tb 0 gives a one-pixel-wide
// column down the object's centre, running its full height.
gfx::Rect HotSpotRect(const gfx::Rect& object, int align_lr, int align_tb) {
  gfx::Rect r;
  Span(align_lr, object.left, object.right, r.left, r.right);
  Span(align_tb, object.top, object.bottom, r.top, r.bottom);
  return r;
}

// ---- TxDrop ----

std::unique_ptr<TxEntity> TxDrop::CreateByID(TxEntityOwner* owner, std::int32_t id) {
  return CreateEntityByID<TxDrop>(owner, id);
}

std::unique_ptr<TxEntity> TxDrop::CreateNew(TxEntityOwner* owner, const std::string& name,
                                            std::int32_t parent_id, std::int32_t page_id) {
  // The entity starts with ID 0. The kind is set and the owner attached before the record is
  // created on the page from the loader's fields, and Reload then reads the stored row back.
  std::unique_ptr<TxDrop> site(new TxDrop(0));
  site->SetUpKind();
  site->AttachOwner(owner);
  site->CreateRecordOnPage(name, page_id, site->LoaderFields(), parent_id);
  site->Reload();
  return site;
}

void TxDrop::SetUpKind() {
  // Empties the cached groups and the occupied mark; the getters refill the groups from the
  // columns on each call.
  SetKind(kKind, kTable);
  target_ = RxDropTarget{};
  options_ = RxDropOptions{};
  hit_ = RxActionRef{};
  occupied_ = false;
}

void TxDrop::Reload() {
  TxObject::Reload();
  // Occupied is not a column, so a reload starts the site as unoccupied again.
  occupied_ = false;
}

const RxDropTarget& TxDrop::GetTarget() {
  // Only the low byte of the stored type is kept. The peg columns are the three columns that
  // directly follow TargetXPegType.
  target_.TargetType = LowByte(GetInt(TxDropHelper::kTargetTypeField));
  target_.TargetID = GetInt(TxDropHelper::kTargetIDField);
  target_.TargetXPegType = GetInt(TxDropHelper::kTargetXPegTypeField);
  target_.TargetXPegCustom = GetInt(TxDropHelper::kTargetXPegTypeField + 1);
  target_.TargetYPegType = GetInt(TxDropHelper::kTargetXPegTypeField + 2);
  target_.TargetYPegCustom = GetInt(TxDropHelper::kTargetXPegTypeField + 3);
  return target_;
}

const RxDropOptions& TxDrop::GetOptions() {
  options_.Tolerance = GetInt(TxDropHelper::kToleranceField);
  options_.SnapTo = GetValue(TxDropHelper::kSnapToField).AsBool();
  options_.Multiple = GetValue(TxDropHelper::kMultipleField).AsBool();
  options_.AlignLR = LowByte(GetInt(TxDropHelper::kAlignLRField));
  options_.AlignTB = LowByte(GetInt(TxDropHelper::kAlignTBField));
  return options_;
}

const RxActionRef& TxDrop::GetHitAction() {
  return FillActionGroup(hit_, TxDropHelper::kHitActionField);
}

void TxDrop::SetTargetInherited(bool flag) {
  // Columns 5 through 10: TargetType, TargetID and the four peg columns, which is everything
  // before Tolerance.
  SetGroupInherited(TxDropHelper::kTargetTypeField, TxDropHelper::kToleranceField - 1, flag);
}

void TxDrop::SetOptionsInherited(bool flag) {
  // The options are not contiguous: Tolerance, SnapTo and Multiple lie before the hit group, and
  // AlignLR and AlignTB lie after it.
  SetGroupInherited(TxDropHelper::kToleranceField, TxDropHelper::kMultipleField, flag);
  SetGroupInherited(TxDropHelper::kAlignLRField, TxDropHelper::kAlignTBField, flag);
}

void TxDrop::SetHitInherited(bool flag) {
  SetActionGroupInherited(TxDropHelper::kHitActionField, flag);
}

bool TxDrop::TargetArea(gfx::Rect& area, gfx::Point& anchor, std::int32_t& element) {
  // Both groups are refilled here, so the area follows the columns as they are at this call.
  const RxDropTarget target = GetTarget();
  const std::int32_t tolerance = GetOptions().Tolerance;
  element = 0;
  // A type or ID of zero means the site has no target: nothing is logged and element stays 0.
  if (target.TargetType == 0 || target.TargetID == 0) return false;
  const std::string what = "Drop site ID=" + std::to_string(ID());
  // A position is a single point, so before tolerance its area is 1 by 1 pixel.
  std::int64_t w = 1;
  std::int64_t h = 1;
  if (target.TargetType == kKindPosition) {
    // The position is borrowed only when it exists, and only for this call. It must supply its
    // point through TxPointSource.
    BorrowedItem position = TxEntity::Exists(kKindPosition, target.TargetID)
                                ? Borrow(kKindPosition, target.TargetID)
                                : BorrowedItem();
    auto* point = dynamic_cast<TxPointSource*>(position.get());
    if (point == nullptr || !point->PositionPoint(anchor)) {
      LogError(what + ": its position ID=" + std::to_string(target.TargetID) + " cannot be had");
      return false;
    }
  } else {
    // Only visible kinds are borrowed. Any other kind, or a missing item, leaves a null item and
    // takes the error path below.
    BorrowedItem object =
        kind::IsVisible(target.TargetType) && TxEntity::Exists(target.TargetType, target.TargetID)
            ? Borrow(target.TargetType, target.TargetID)
            : BorrowedItem();
    auto* visible = dynamic_cast<TxVisibleObject*>(object.get());
    if (visible == nullptr) {
      LogError(what + ": its target (" + std::to_string(target.TargetType) + ", " +
               std::to_string(target.TargetID) + ") is not a visible object of the page");
      return false;
    }
    // The stored place: a move or a drag of the target leaves the area.
    const RxPosition stored = visible->GetPosition();
    const RxSize size = visible->GetSize();
    anchor = gfx::Point{gfx::clampCoordinate(stored.Left), gfx::clampCoordinate(stored.Top)};
    w = std::int64_t{size.Width} + 1;
    h = std::int64_t{size.Height} + 1;
    element = visible->GetArrayElementID();
  }
  // All edges are summed in 64 bits. Example: anchor (100, 50), size 20 by 10 and tolerance 5 give
  // left 95, top 45, right 100 + 5 + 21 = 126 and bottom 50 + 5 + 11 = 66.
  const std::int64_t t = tolerance;
  const std::int64_t left = std::int64_t{anchor.x} - t;
  const std::int64_t top = std::int64_t{anchor.y} - t;
  const std::int64_t right = std::int64_t{anchor.x} + t + w;
  const std::int64_t bottom = std::int64_t{anchor.y} + t + h;
  // A negative tolerance shrinks the area; only an area with nothing in it
  // is refused.
  if (right <= left || bottom <= top) {
    // For a position, any negative tolerance is refused: tolerance -1 at x 100 gives left 101 and
    // right 100.
    LogError(what + ": its area is empty (tolerance " + std::to_string(tolerance) + ")");
    return false;
  }
  // The edges are clamped to the coordinate range only after the emptiness test, so that test sees
  // the unclamped values.
  area = gfx::Rect{gfx::clampCoordinate(left), gfx::clampCoordinate(top),
                   gfx::clampCoordinate(right), gfx::clampCoordinate(bottom)};
  return true;
}

// ---- TxDropHelper ----

TxDropHelper::TxDropHelper() : TxObjectHelper(TxDrop::kKind, TxDrop::kTable) {
  // The base object's columns come first. The order of the calls below fixes the column positions
  // the TxDropHelper constants name, from TargetType at 5 to AlignTB at 19.
  TxObjectHelper::AddFields();
  // A new site's TargetType defaults to a position.
  AddField(MakeFieldDef("TargetType", kFieldSmallInt, 0, false,
                        Variant(std::int32_t{kKindPosition}), true));
  AddNumberFields({{"TargetID", kFieldInteger},
                   {"TargetXPegType", kFieldSmallInt},
                   {"TargetXPegCustom", kFieldInteger},
                   {"TargetYPegType", kFieldSmallInt},
                   {"TargetYPegCustom", kFieldInteger},
                   {"Tolerance", kFieldInteger}});
  AddField(MakeFieldDef("SnapTo", kFieldBoolean, 0, false, Variant(false), true));
  AddField(MakeFieldDef("Multiple", kFieldBoolean, 0, false, Variant(false), true));
  // HitAction, HitID, HitModifier and HitDetail stay side by side from 14 to 17, the group
  // GetHitAction and SetHitInherited read from kHitActionField.
  AddNumberFields({{"HitAction", kFieldSmallInt},
                   {"HitID", kFieldInteger},
                   {"HitModifier", kFieldSmallInt},
                   {"HitDetail", kFieldInteger},
                   {"AlignLR", kFieldSmallInt},
                   {"AlignTB", kFieldSmallInt}});
}

void TxDropHelper::ListTables(NameList& control, LxList& pairs) {
  AddTableEntry(control, pairs, "Drop sites", TxDrop::kTable);
}

void TxDropHelper::Compile(CompileProgress& progress) { CompileTableData(progress, "drop sites"); }

std::unique_ptr<DropSiteKind> RegisterDropSiteKind() { return std::make_unique<DropSiteKind>(); }

}  // namespace kv
