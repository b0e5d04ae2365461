/*
 * Keeps a named page point and turns it into window coordinates. TxPosition reads its five columns
 * through Values(), which refills the cached values_ on every call, and writes them back through
 * SetValues. PositionPoint uses those values: when ObjectType is 0 the offset is the point itself;
 * otherwise the referenced visible object's current or stored top-left is added, the sum widened
 * to 64 bits and clamped. Place takes a hand-placed location and writes it into the followed
 * object, or into the position's own Top and Left, then saves. TxPositionHelper defines the
 * columns in the order the field-index constants expect.
 */
#include "kinds/logic/position.h"

#include <string>

#include "core/item.h"
#include "core/kind_registry.h"
#include "core/visible_object.h"
#include "store/utils.h"

namespace kv {

// ---- TxPosition ----

std::unique_ptr<TxEntity> TxPosition::CreateByID(TxEntityOwner* owner, std::int32_t id) {
  return CreateEntityByID<TxPosition>(owner, id);
}

std::unique_ptr<TxEntity> TxPosition::CreateNew(TxEntityOwner* owner, const std::string& name,
                                                std::int32_t parent_id, std::int32_t page_id) {
  // The object starts with ID 0. SetUpKind runs first so the kind and table are set before the row
  // is created, and Reload then refills the object from the new row.
  std::unique_ptr<TxPosition> position(new TxPosition(0));
  position->SetUpKind();
  position->AttachOwner(owner);
  position->CreateRecordOnPage(name, page_id, position->LoaderFields(), parent_id);
  position->Reload();
  return position;
}

void TxPosition::SetUpKind() {
  SetKind(kKind, kTable);
  values_ = RxPositionValues{};
}

const RxPositionValues& TxPosition::Values() {
  values_.Top = GetInt(TxPositionHelper::kTopField);
  values_.Left = GetInt(TxPositionHelper::kLeftField);
  // The ObjectType column is a small int but the cached field is a byte, so LowByte narrows it
  // here.
  values_.ObjectType = LowByte(GetInt(TxPositionHelper::kObjectTypeField));
  values_.ObjectID = GetInt(TxPositionHelper::kObjectIDField);
  values_.UseCurrentValue = GetValue(TxPositionHelper::kUseCurrentValueField).AsBool() ? 1 : 0;
  return values_;
}

void TxPosition::SetValues(const RxPositionValues& values) {
  SetValue(TxPositionHelper::kTopField, Variant(values.Top));
  SetValue(TxPositionHelper::kLeftField, Variant(values.Left));
  // The byte is widened back to int32 for the column, and values_ is replaced only after all five
  // writes so the cache matches the row.
  SetValue(TxPositionHelper::kObjectTypeField, Variant(std::int32_t{values.ObjectType}));
  SetValue(TxPositionHelper::kObjectIDField, Variant(values.ObjectID));
  SetValue(TxPositionHelper::kUseCurrentValueField, Variant(values.UseCurrentValue != 0));
  values_ = values;
}

void TxPosition::SetValuesInherited(bool flag) {
  // This relies on the five position columns having consecutive indexes, Top through
  // UseCurrentValue; a column added between them would also get its inherited flag changed.
  for (int f = TxPositionHelper::kTopField; f <= TxPositionHelper::kUseCurrentValueField; ++f)
    SetInherited(f, flag);
}

bool TxPosition::PositionPoint(gfx::Point& point) {
  const RxPositionValues v = Values();
  // The point is reset to (0, 0) first, so every false return leaves the origin; Point() passes
  // that on as its result.
  point = gfx::Point{};
  if (v.ObjectType == 0) {
    point = gfx::Point{gfx::clampCoordinate(v.Left), gfx::clampCoordinate(v.Top)};
    return true;
  }
  const std::string what = "Position ID=" + std::to_string(ID());
  if (!kind::IsVisible(v.ObjectType)) {
    LogError(what + ": its object type " + std::to_string(v.ObjectType) + " is not a visible kind");
    return false;
  }
  // A negative ObjectID is resolved to a real item ID; if the result is 0 or below, object stays
  // empty and the check below reports it.
  std::int32_t id = v.ObjectID;
  // An array reference: the array's item at its family's current index.
  if (id < 0) id = TxItemHelper().ResolveOnPage(v.ObjectType, id, GetPageID());
  BorrowedItem object;
  // Only an existing positive ID is borrowed. An empty BorrowedItem makes dynamic_cast yield null,
  // which takes the error path.
  if (id > 0 && TxEntity::Exists(v.ObjectType, id)) object = Borrow(v.ObjectType, id);
  auto* visible = dynamic_cast<TxVisibleObject*>(object.get());
  if (visible == nullptr) {
    // The message shows the stored ObjectID, not the resolved one.
    LogError(what + ": its object " + KindIDText(v.ObjectType, v.ObjectID) +
             " is not a visible object of the project");
    return false;
  }
  // The sum is taken in 64 bits so it cannot overflow: Left 2,000,000,000 plus an object Left of
  // 500,000,000 gives 2,500,000,000, which clampCoordinate then limits.
  std::int64_t x = v.Left;
  std::int64_t y = v.Top;
  if (v.UseCurrentValue != 0) {
    // Where it is now: a grid offset and any move since the page was shown.
    const RxObjectState& state = visible->GetState();
    x += state.Left;
    y += state.Top;
  } else {
    const RxPosition& stored = visible->GetPosition();
    x += stored.Left;
    y += stored.Top;
  }
  point = gfx::Point{gfx::clampCoordinate(x), gfx::clampCoordinate(y)};
  return true;
}

gfx::Point TxPosition::Point() {
  gfx::Point point;
  // The success flag is dropped; on failure the caller gets (0, 0).
  PositionPoint(point);
  return point;
}

void TxPosition::Place(std::int32_t top, std::int32_t left) {
  const RxPositionValues v = Values();
  if (v.ObjectType != 0 || v.UseCurrentValue != 0) {
    // The object the position follows keeps the place; one that cannot be
    // had keeps nothing.
    BorrowedItem object =
        kind::IsVisible(v.ObjectType) ? Borrow(v.ObjectType, v.ObjectID) : BorrowedItem();
    if (auto* visible = dynamic_cast<TxVisibleObject*>(object.get())) {
      // RxPosition takes left before top, the reverse of this method's parameters.
      visible->SetPosition(RxPosition{left, top});
      visible->Save();
    }
    return;
  }
  // An absolute position keeps its own point: the new place replaces the offset and is saved at
  // once.
  RxPositionValues placed = v;
  placed.Top = top;
  placed.Left = left;
  SetValues(placed);
  Save();
}

// ---- TxPositionHelper ----

TxPositionHelper::TxPositionHelper() : TxObjectHelper(TxPosition::kKind, TxPosition::kTable) {
  // The base columns come first so Top through UseCurrentValue land on the indexes given by
  // kTopField through kUseCurrentValueField; this order must not change.
  TxObjectHelper::AddFields();
  // The default of 100 matches the defaults of RxPositionValues.
  const Variant hundred(std::int32_t{100});
  AddField(MakeFieldDef("Top", kFieldInteger, 0, false, hundred, true));
  AddField(MakeFieldDef("Left", kFieldInteger, 0, false, hundred, true));
  AddNumberFields({{"ObjectType", kFieldSmallInt}, {"ObjectID", kFieldInteger}});
  AddField(MakeFieldDef("UseCurrentValue", kFieldBoolean, 0, false, Variant(false), true));
}

void TxPositionHelper::ListTables(NameList& control, LxList& pairs) {
  AddTableEntry(control, pairs, "Positions", TxPosition::kTable);
}

void TxPositionHelper::Compile(CompileProgress& progress) {
  CompileTableData(progress, "positions");
}

// PositionKind's constructor registers the kind, and the registration lasts only as long as the
// returned object.
std::unique_ptr<PositionKind> RegisterPositionKind() { return std::make_unique<PositionKind>(); }

}  // namespace kv
