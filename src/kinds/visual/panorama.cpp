/*
 * Implements the panorama kind: a picture larger than its object, of which an object-sized view is
 * painted with its top-left at view_.Left/Top. The view jumps to a stored position or a picture
 * corner, or moves there in steps that the standard window drives with a timer through ShowStep
 * and FinishMove. Positions and moves are rows of two child tables keyed by OwnerID. MoveOwnerID
 * and PositionOwnerID can point at another panorama, so a list can be shared. LoadMoves and
 * LoadPositions fill a shared list from the owner in effect and an own list from this object's ID.
 * Save writes the child rows, then the object, then reloads both lists. TxPanoramaHelper declares
 * the columns and child tables, and it finds and runs the position, move and reset actions, taking
 * a status record first.
 */
#include "kinds/visual/panorama.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <exception>

#include "core/action_codes.h"
#include "core/object_host.h"
#include "core/project.h"
#include "core/row_query.h"
#include "kinds/visual/shape.h"
#include "platform/gfx/canvas.h"
#include "platform/os/native_path.h"
#include "platform/ui/control.h"
#include "platform/ui/timer.h"
#include "store/pixel_blend.h"
#include "store/resource.h"
#include "store/text.h"
#include "store/utils.h"

namespace kv {
namespace {

// Null when no panorama helper is registered; the child lists are then neither loaded nor saved.
const TxPanoramaHelper* Loader() {
  return dynamic_cast<const TxPanoramaHelper*>(TxHelper::HelperOfKind(kKindPanorama));
}

// Saturates instead of wrapping: 3,000,000,000 becomes INT32_MAX.
std::int32_t ToInt32(std::int64_t v) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

// A size from a bitmap header: a negative height is a top-down bitmap.
std::int32_t HeaderSide(std::int32_t side) {
  // The absolute value is taken in 64 bits, so INT32_MIN does not overflow; -480 gives 480.
  return gfx::clampCoordinate(std::llabs(std::int64_t{side}));
}

}  // namespace

TxPanorama::TxPanorama(std::int32_t id) : TxLayeredObject(id) {}

// The timer goes before the view its ticks change.
TxPanorama::~TxPanorama() { move_timer_.reset(); }

std::unique_ptr<TxEntity> TxPanorama::CreateByID(TxEntityOwner* owner, std::int32_t id) {
  std::unique_ptr<TxEntity> entity = CreateEntityByID<TxPanorama>(owner, id);
  if (auto* panorama = dynamic_cast<TxPanorama*>(entity.get())) {
    // The child lists are loaded only after the record exists, since they use its owner fields and
    // ID.
    panorama->LoadMoves();
    panorama->LoadPositions();
  }
  return entity;
}

std::unique_ptr<TxEntity> TxPanorama::CreateNew(TxEntityOwner* owner, const std::string& name,
                                                std::int32_t parent_id, std::int32_t page_id) {
  std::unique_ptr<TxPanorama> panorama(new TxPanorama(0));
  panorama->SetUpKind();
  panorama->AttachOwner(owner);
  panorama->CreateRecordOnPage(name, page_id, panorama->LoaderFields(), parent_id);
  panorama->Reload();
  // A new top-level panorama owns its own moves and positions: both owner fields point at its own
  // ID, and this is saved only once the record has an ID.
  if (parent_id == 0 && panorama->GetID() > 0) {
    panorama->SetValue(TxPanoramaHelper::kMoveOwnerIDField, Variant(panorama->GetID()));
    panorama->SetValue(TxPanoramaHelper::kPositionOwnerIDField, Variant(panorama->GetID()));
    panorama->Save();
  }
  return panorama;
}

void TxPanorama::SetUpKind() {
  SetKind(kKind, kTable);
  AllocBuffers();
}

void TxPanorama::AllocBuffers() {
  use_image_size_ = RxPanUseImageSize{};
  start_ = RxPanStart{};
  view_ = RxPanoramaView{};
  own_moves_.ClearAll();
  shared_moves_.ClearAll();
  own_positions_.ClearAll();
  shared_positions_.ClearAll();
  moving_ = false;
  placed_ = false;
  TxLayeredObject::AllocBuffers();
}

void TxPanorama::Save() {
  // A packed store is read-only, so nothing is written.
  if (StoreIsPacked()) return;
  if (const TxPanoramaHelper* loader = Loader()) {
    // Child rows are saved before the object, and both lists are reloaded after, so new rows (ID
    // 0) come back with their stored IDs.
    SaveChildRows(loader->PositionFields(), position_rows_, nullptr, kPositionsTable);
    SaveChildRows(loader->MoveFields(), move_rows_, nullptr, kMovesTable);
  }
  TxLayeredObject::Save();
  LoadPositions();
  LoadMoves();
}

void TxPanorama::Delete() {
  if (StoreIsPacked()) return;
  // The rows owned by this ID are deleted before the object that owns them.
  DeleteOwnedRows(kPositionsTable, ID());
  DeleteOwnedRows(kMovesTable, ID());
  TxLayeredObject::Delete();
}

void TxPanorama::Reload() {
  TxLayeredObject::Reload();
  LoadMoves();
  LoadPositions();
}

void TxPanorama::OwnAllValues() {
  TxLayeredObject::OwnAllValues();
  // This relies on the panorama's own columns from FileID to StandardSpeed being contiguous in
  // field order. The two owner fields are handled next, because owning them copies rows.
  for (int f = TxPanoramaHelper::kFileIDField; f <= TxPanoramaHelper::kStandardSpeedField; ++f)
    SetInherited(f, false);
  SetMovesInherited(false);
  SetPositionsInherited(false);
}

void TxPanorama::CopyOwnedRows(const LxFieldRecord& fields, LxListRecord& rows, std::int32_t owner,
                               const char* table) {
  LxListRecord copies;
  LoadChildRows(fields, copies, owner, table);
  // The save writes the rows last to first: held in reverse, the copies
  // are stored in the order of the rows they copy.
  const int first = rows.Count();
  while (copies.Count() > 0) {
    std::unique_ptr<RxListRecord> row = copies.Delete(0);
    // Row ID 0 marks the row as new; OwnerID makes it belong to this panorama.
    SetRowValue(row->Values, 0, Variant(std::int32_t{0}));  // ID: a new row
    SetRowValue(row->Values, 1, Variant(GetID()));          // OwnerID
    rows.Insert(first, std::move(row));
  }
}

template <class Record>
void TxPanorama::SetListInherited(const OwnedList<Record>& list, bool flag) {
  const TxPanoramaHelper* loader = Loader();
  if (flag) {
    SetInherited(list.field, true);
    (this->*list.load)();  // the list of the inherited owner; rows: the own ones stored
    list.own.ClearAll();
    // The own rows are deleted at the next save (a negative ID), so the
    // list stays empty past it and a list made own again holds only the
    // copies it takes then.
    for (const std::unique_ptr<RxListRecord>& row : list.rows)
      SetRowValue(row->Values, 0, Variant(-GetRowValue(row->Values, 0).AsInt()));
    return;
  }
  // This is the owner in effect before taking ownership; if it is already this object, there is
  // nothing to copy.
  const std::int32_t used = GetUsedInt(list.field);
  SetInherited(list.field, false);
  SetValue(list.field, Variant(GetID()));
  if (used == GetID() || loader == nullptr) return;
  // Shared records are copied into the own list for use now, and the matching rows are copied for
  // the next save.
  for (const auto& record : list.shared) {
    Record copy = *record;
    copy.ID = 0;  // not stored yet
    list.own.Add(std::move(copy));
  }
  CopyOwnedRows((loader->*list.fields)(), list.rows, used, list.table);
}

void TxPanorama::SetMovesInherited(bool flag) {
  SetListInherited(OwnedList<RxPanMove>{TxPanoramaHelper::kMoveOwnerIDField, own_moves_,
                                        shared_moves_, move_rows_, &TxPanoramaHelper::MoveFields,
                                        kMovesTable, &TxPanorama::LoadMoves},
                   flag);
}

void TxPanorama::SetPositionsInherited(bool flag) {
  SetListInherited(
      OwnedList<RxPanPosition>{TxPanoramaHelper::kPositionOwnerIDField, own_positions_,
                               shared_positions_, position_rows_, &TxPanoramaHelper::PositionFields,
                               kPositionsTable, &TxPanorama::LoadPositions},
      flag);
}

bool TxPanorama::PositionsInherited() const {
  return IsInherited(TxPanoramaHelper::kPositionOwnerIDField);
}
bool TxPanorama::MovesInherited() const { return IsInherited(TxPanoramaHelper::kMoveOwnerIDField); }

const RxPanUseImageSize& TxPanorama::GetUseImageSize() {
  use_image_size_.UseImageWidth = GetValue(TxPanoramaHelper::kUseImageWidthField).AsBool();
  use_image_size_.UseImageHeight = GetValue(TxPanoramaHelper::kUseImageHeightField).AsBool();
  return use_image_size_;
}

const RxPanStart& TxPanorama::GetStart() {
  start_.StartWindowID = GetValue(TxPanoramaHelper::kStartWindowIDField).AsInt();
  start_.StartWindowDefPos = GetValue(TxPanoramaHelper::kStartWindowDefPosField).AsInt();
  start_.StandardSpeed = GetValue(TxPanoramaHelper::kStandardSpeedField).AsInt();
  return start_;
}

// Both passes reuse position_rows_, so after the call it holds the own rows, which Save writes.
// When the owner in effect is this object, both lists hold the same records.
void TxPanorama::LoadPositions() {
  own_positions_.ClearAll();
  shared_positions_.ClearAll();
  const TxPanoramaHelper* loader = Loader();
  if (loader == nullptr) return;
  auto fill = [&](LxPanPosition& list, std::int32_t owner) {
    LoadChildRows(loader->PositionFields(), position_rows_, owner, kPositionsTable);
    for (const auto& row : position_rows_) {
      auto p = std::make_unique<RxPanPosition>();
      // The column indexes follow the helper's field order: 0 ID, 1 OwnerID, 2 Name, 3 Top, 4
      // Left.
      p->ID = GetRowValue(row->Values, 0).AsInt();
      p->Name = std::string(TrimTrailingBlanks(GetRowValue(row->Values, 2).AsString()));
      p->Top = GetRowValue(row->Values, 3).AsInt();
      p->Left = GetRowValue(row->Values, 4).AsInt();
      list.Add(std::move(p));
    }
  };
  fill(shared_positions_, GetUsedInt(TxPanoramaHelper::kPositionOwnerIDField));
  fill(own_positions_, GetID());
}

void TxPanorama::LoadMoves() {
  own_moves_.ClearAll();
  shared_moves_.ClearAll();
  const TxPanoramaHelper* loader = Loader();
  if (loader == nullptr) return;
  auto fill = [&](LxPanMove& list, std::int32_t owner) {
    LoadChildRows(loader->MoveFields(), move_rows_, owner, kMovesTable);
    for (const auto& row : move_rows_) {
      auto m = std::make_unique<RxPanMove>();
      // The columns follow the move field order: 0 ID, 1 OwnerID, then Name through UseDefSpeed at
      // 2 to 7.
      m->ID = GetRowValue(row->Values, 0).AsInt();
      m->Name = std::string(TrimTrailingBlanks(GetRowValue(row->Values, 2).AsString()));
      m->DestinationID = GetRowValue(row->Values, 3).AsInt();
      m->DestinationDefPos = GetRowValue(row->Values, 4).AsInt();
      m->Duration = GetRowValue(row->Values, 5).AsInt();
      m->Speed = GetRowValue(row->Values, 6).AsInt();
      m->UseDefSpeed = GetRowValue(row->Values, 7).AsBool();
      list.Add(std::move(m));
    }
  };
  fill(shared_moves_, GetUsedInt(TxPanoramaHelper::kMoveOwnerIDField));
  fill(own_moves_, GetID());
}

const RxPanPosition* TxPanorama::FindPosition(std::int32_t id, bool shared) const {
  // A linear search by ID in either the shared or the own list; null when the ID is absent.
  for (const auto& p : shared ? shared_positions_ : own_positions_)
    if (p->ID == id) return p.get();
  return nullptr;
}

const RxPanMove* TxPanorama::FindMove(std::int32_t id, bool shared) const {
  for (const auto& m : shared ? shared_moves_ : own_moves_)
    if (m->ID == id) return m.get();
  return nullptr;
}

// ---- Control and painting ----

void TxPanorama::CreateControl(TStandardWindow& /*window*/) {
  // Dropping the control makes SetupControl attach a new catcher and read the picture size again.
  SetControl(nullptr);
  SetupControl();
}

void TxPanorama::ReadImageSize() {
  TxProject* project = Project();
  TxResource* resources = project != nullptr ? project->Resources() : nullptr;
  const std::int32_t file_id = GetValue(TxPanoramaHelper::kFileIDField).AsInt();
  // Without resources or a picture, the stored sizes stay as they are.
  if (resources == nullptr || file_id <= 0) return;
  const std::string path(TrimBlanks(resources->ResolvePath(file_id, false)));
  if (path.empty()) return;
  RxBitmapSize header;
  BitmapSize(resources, path, header);
  view_.PictureWidth = HeaderSide(header.Width);
  view_.PictureHeight = HeaderSide(header.Height);
  const RxPanUseImageSize& use = GetUseImageSize();
  // With either flag set, the object's matching side takes the picture's side from its header.
  if (!use.UseImageWidth && !use.UseImageHeight) return;
  RxSize size = GetSize();
  if (use.UseImageWidth) size.Width = view_.PictureWidth;
  if (use.UseImageHeight) size.Height = view_.PictureHeight;
  SetSize(size);
}

void TxPanorama::SetupControl() {
  // A control made here (the live page sets up controls it has not created)
  // is made as CreateControl makes it: the catcher, then the picture's size,
  // which the start view's corners need.
  if (Control() == nullptr && AttachMouseCatcher(*this, std::string())) ReadImageSize();
  // Only the first setup puts the view at the start position; a jump or move made earlier sets
  // placed_ and keeps its view.
  if (!placed_) {
    const RxPanStart& start = GetStart();
    JumpTo(start.StartWindowID, start.StartWindowDefPos);
    placed_ = false;
  }
  // Without a control, only the view is set.
  if (Control() == nullptr) return;
  ApplyToControl();
  TxProject* project = Project();
  TxResource* resources = project != nullptr ? project->Resources() : nullptr;
  const std::int32_t file_id = GetValue(TxPanoramaHelper::kFileIDField).AsInt();
  const std::string path = resources != nullptr && file_id > 0
                               ? std::string(TrimBlanks(resources->ResolvePath(file_id, false)))
                               : std::string();
  if (!path.empty()) {
    bool loaded = false;
    // A load that throws counts as a failure: the picture is cleared and the error box names the
    // platform form of the path.
    try {
      loaded = resources->LoadBitmap(picture_, path);
    } catch (const std::exception&) {
      loaded = false;
    }
    if (!loaded) {
      picture_.clear();
      ShowErrorBox(kPictureErrorCaption, os::NativePath(path));
    }
    Control()->setName(kControlPrefix + std::to_string(ID()));
    if (TStandardWindow* window = TStandardWindow::OfForm(Host()->CurrentForm()))
      window->AttachInput(*Control());
  }
  GetState().ContainerVisible = true;
}

void TxPanorama::DestroyControl() {
  // The move stops where it is, without snapping to its target, and the picture is released.
  move_timer_.reset();
  moving_ = false;
  picture_.clear();
  TxLayeredObject::DestroyControl();
}

gfx::Rect TxPanorama::GetSourceRect() {
  const RxObjectState& state = GetState();
  // With no picture size known, the view starts at the picture's origin.
  if (view_.PictureWidth <= 0) return gfx::Rect::ofSize(0, 0, state.Width, state.Height);
  return gfx::Rect::ofSize(view_.Left, view_.Top, state.Width, state.Height);
}

void TxPanorama::Paint(gfx::Canvas& canvas) {
  const RxObjectState& state = GetState();
  const gfx::Bitmap* bitmap = picture_.bitmap();
  if (!state.Shown() || bitmap == nullptr) return;
  // Only the part of the source inside the picture is copied; the rest of
  // the view shows what lies under the panorama.
  const gfx::Rect source = GetSourceRect();
  // Example: a view at (100,50) of size 200×150 over a 250×300 bitmap copies only columns 100–249;
  // they land at state.Left, and the right 50 pixels of the object are left unpainted.
  const gfx::Rect inside =
      source.intersect(gfx::Rect::ofSize(0, 0, bitmap->width(), bitmap->height()));
  if (inside.empty()) return;
  const gfx::Rect dest = inside.offset(state.Left - source.left, state.Top - source.top);
  canvas.copyRect(dest, *bitmap, inside);
}

void TxPanorama::PaintClipped(gfx::Canvas& canvas, const gfx::Rect& rect) {
  gfx::Rect clip = rect;
  // Nothing is painted when ClipToRect rejects the rectangle.
  if (ClipToRect(clip)) Paint(canvas);
}

// ---- View and moves ----

gfx::Point TxPanorama::OffsetOf(std::int32_t position_id, std::int32_t corner) {
  // A position ID looks in the shared or own list, by whether positions are inherited; an unknown
  // ID gives the origin.
  if (position_id > 0) {
    const RxPanPosition* p = FindPosition(position_id, PositionsInherited());
    return p != nullptr ? gfx::Point{p->Left, p->Top} : gfx::Point{0, 0};
  }
  const RxSize& size = GetSize();
  // Example: a 1000×600 picture behind a 400×300 object gives max_left 600 and max_top 300, so
  // corner 3 is (600,300). A picture smaller than the object gives 0.
  const std::int32_t max_left =
      ToInt32(std::max<std::int64_t>(std::int64_t{view_.PictureWidth} - size.Width, 0));
  const std::int32_t max_top =
      ToInt32(std::max<std::int64_t>(std::int64_t{view_.PictureHeight} - size.Height, 0));
  switch (corner) {
    case 1:
      return {max_left, 0};
    case 2:
      return {0, max_top};
    case 3:
      return {max_left, max_top};
    default:
      return {0, 0};
  }
}

void TxPanorama::SetView(std::int64_t left, std::int64_t top) {
  view_.Left = ToInt32(left);
  view_.Top = ToInt32(top);
}

void TxPanorama::JumpTo(std::int32_t position_id, std::int32_t corner) {
  // A running move is ended first; FinishMove runs only if the move is still marked as running
  // after the window has finished its timer.
  if (moving_) {
    ui::Form* form = Host() != nullptr ? Host()->CurrentForm() : nullptr;
    TStandardWindow* window = TStandardWindow::OfForm(form);
    if (window != nullptr && move_timer_ != nullptr) window->FinishPanoramaTimer(*move_timer_);
    if (moving_) FinishMove();
  }
  // Setting placed_ stops a later SetupControl from moving the view back to the start.
  placed_ = true;
  const gfx::Point offset = OffsetOf(position_id, corner);
  SetView(offset.x, offset.y);
}

std::int32_t TxPanorama::StepsOf(const RxPanMove& move, std::int64_t distance,
                                 std::int32_t standard_speed) {
  std::int64_t steps;
  if (move.UseDefSpeed) {
    // With S steps per second, a distance of 300 at speed 10 takes 300·S/10 + 1 steps, that is 30
    // seconds. A speed of 0 or less gives one step.
    steps =
        standard_speed > 0 ? distance * TxPanoramaHelper::kStepsPerSecond / standard_speed + 1 : 1;
  } else if (move.Speed != 0) {
    steps = move.Speed > 0 ? distance * TxPanoramaHelper::kStepsPerSecond / move.Speed + 1 : 1;
  } else {
    // A duration is in milliseconds: 2000 gives 2·S + 1 steps.
    steps = std::int64_t{move.Duration} * TxPanoramaHelper::kStepsPerSecond / 1000 + 1;
  }
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(steps, 1, INT32_MAX));
}

void TxPanorama::StartMove(std::int32_t move_id, bool immediate) {
  const RxPanMove* found = FindMove(move_id, MovesInherited());
  if (found == nullptr) return;
  // The move is copied, so later changes to the move list cannot affect it.
  const RxPanMove move = *found;
  if (immediate) {
    JumpTo(move.DestinationID, move.DestinationDefPos);
    return;
  }
  placed_ = true;
  // A move asked for while another runs is ignored, but placed_ is still set.
  if (moving_) return;
  const gfx::Point target = OffsetOf(move.DestinationID, move.DestinationDefPos);
  start_left_ = view_.Left;
  start_top_ = view_.Top;
  target_left_ = target.x;
  target_top_ = target.y;
  const double dx = static_cast<double>(start_left_) - target_left_;
  const double dy = static_cast<double>(start_top_) - target_top_;
  // The straight-line distance, rounded to whole pixels, sets the step count when moving by speed.
  const auto distance = static_cast<std::int64_t>(std::nearbyint(std::sqrt(dx * dx + dy * dy)));
  steps_ = StepsOf(move, distance, GetStart().StandardSpeed);
  step_ = 0;

  ui::Form* form = Host() != nullptr ? Host()->CurrentForm() : nullptr;
  TStandardWindow* window = TStandardWindow::OfForm(form);
  moving_ = true;
  if (window == nullptr) {
    // No runtime window to run the steps: the move ends where it would.
    FinishMove();
    return;
  }
  move_timer_ =
      std::make_unique<ui::Timer>(form, kTimerPrefix + std::to_string(ID()), kTimerIntervalMs);
  window->StartPanoramaTimer(*this, steps_, *move_timer_);
}

void TxPanorama::Reset() {
  const RxPanStart& start = GetStart();
  JumpTo(start.StartWindowID, start.StartWindowDefPos);
}

double TxPanorama::StepsPerSecond() const { return TxPanoramaHelper::kStepsPerSecond; }

void TxPanorama::ShowStep(std::int32_t step) {
  // n is at least 1, so there is no division by zero; the step is clamped to 0..n.
  const std::int64_t n = std::max<std::int32_t>(steps_, 1);
  const std::int64_t k = std::clamp<std::int64_t>(step, 0, n);
  step_ = static_cast<std::int32_t>(k);
  // Integer linear interpolation: from 0 to 600 in 4 steps, step 1 gives 150 and step 4 gives 600.
  SetView((k * target_left_ + (n - k) * start_left_) / n,
          (k * target_top_ + (n - k) * start_top_) / n);
  Repaint();
}

void TxPanorama::FinishMove() {
  // The view snaps to the target, so a move always ends exactly there.
  SetView(target_left_, target_top_);
  move_timer_.reset();
  moving_ = false;
}

void TxPanorama::Repaint() {
  if (Host() != nullptr) Host()->Invalidate(PaintRect());
}

// ---- Status records ----

void TxPanorama::RecordKindStatus(RxMultimediaStatus& status) const {
  status.PanoramaView = std::make_unique<RxPanoramaView>(view_);
}

void TxPanorama::RestoreKindStatus(const RxMultimediaStatus& status) {
  const auto* view = dynamic_cast<const RxPanoramaView*>(status.PanoramaView.get());
  if (view == nullptr) return;
  // A running move is stopped without reaching its target, so the restored view stays.
  if (moving_) {
    move_timer_.reset();
    moving_ = false;
  }
  placed_ = true;
  SetView(view->Left, view->Top);
}

// ---- TxPanoramaHelper ----

TxPanoramaHelper::TxPanoramaHelper()
    : TxLayeredObjectHelper(TxPanorama::kKind, TxPanorama::kTable) {
  AddFields();
  const Variant zero(std::int32_t{0});
  // The order of these definitions fixes the column indexes that LoadMoves and LoadPositions read.
  move_fields_.Add(MakeFieldDef("ID", kFieldAutoInc, 0, true, zero, false));
  move_fields_.Add(MakeFieldDef("OwnerID", kFieldInteger, 0, false, zero, true));
  move_fields_.Add(MakeFieldDef("Name", kFieldString, 50, true, Variant("Default move"), false));
  move_fields_.Add(MakeFieldDef("DestinationID", kFieldInteger, 0, false, zero, true));
  move_fields_.Add(MakeFieldDef("DestinationDefPos", kFieldSmallInt, 0, false, zero, true));
  move_fields_.Add(MakeFieldDef("Duration", kFieldInteger, 0, false, zero, true));
  move_fields_.Add(MakeFieldDef("Speed", kFieldInteger, 0, false, zero, true));
  move_fields_.Add(MakeFieldDef("UseDefSpeed", kFieldBoolean, 0, false, Variant(true), true));
  position_fields_.Add(MakeFieldDef("ID", kFieldAutoInc, 0, true, zero, false));
  position_fields_.Add(MakeFieldDef("OwnerID", kFieldInteger, 0, false, zero, true));
  position_fields_.Add(
      MakeFieldDef("Name", kFieldString, 50, true, Variant("Default position"), false));
  position_fields_.Add(MakeFieldDef("Top", kFieldInteger, 0, false, zero, true));
  position_fields_.Add(MakeFieldDef("Left", kFieldInteger, 0, false, zero, true));
}

void TxPanoramaHelper::AddFields() {
  TxLayeredObjectHelper::AddFields();
  const Variant zero(std::int32_t{0});
  AddField(MakeFieldDef("FileID", kFieldInteger, 0, false, zero, true));
  AddField(MakeFieldDef("UseImageHeight", kFieldBoolean, 0, false, Variant(false), true));
  AddField(MakeFieldDef("UseImageWidth", kFieldBoolean, 0, false, Variant(false), true));
  AddField(MakeFieldDef("StartWindowID", kFieldInteger, 0, false, zero, true));
  AddField(MakeFieldDef("StartWindowDefPos", kFieldSmallInt, 0, false, zero, true));
  // StandardSpeed defaults to 10, the speed used by moves with UseDefSpeed.
  AddField(MakeFieldDef("StandardSpeed", kFieldInteger, 0, false, Variant(std::int32_t{10}), true));
  AddField(MakeFieldDef("MoveOwnerID", kFieldInteger, 0, false, zero, true));
  AddField(MakeFieldDef("PositionOwnerID", kFieldInteger, 0, false, zero, true));
}

void TxPanoramaHelper::ListTables(NameList& control, LxList& pairs) {
  AddTableEntry(control, pairs, "Panoramas", TxPanorama::kTable);
  AddTableEntry(control, pairs, "Panoramas: positions", TxPanorama::kPositionsTable);
  AddTableEntry(control, pairs, "Panoramas: moves", TxPanorama::kMovesTable);
}

void TxPanoramaHelper::EnsureTable() {
  TxHelper::EnsureTable();
  // The two child tables are created along with the main one.
  EnsureTableNamed(TxPanorama::kPositionsTable, PositionFields());
  EnsureTableNamed(TxPanorama::kMovesTable, MoveFields());
}

void TxPanoramaHelper::Compile(CompileProgress& progress) {
  CompileTableData(progress, "panoramas");
  CompileSubTable(progress, TxPanorama::kPositionsTable, PositionFields());
  CompileSubTable(progress, TxPanorama::kMovesTable, MoveFields());
}

std::int32_t TxPanoramaHelper::CornerOfCode(std::int32_t code) {
  // Maps action modifiers to corners: -1 is bottom-left (2), -2 bottom-right (3), -3 top-left (0),
  // -4 top-right (1); any other value gives 0.
  switch (code) {
    case -1:
      return 2;
    case -2:
      return 3;
    case -3:
      return 0;
    case -4:
      return 1;
    default:
      return 0;
  }
}

std::string TxPanoramaHelper::CornerName(std::int32_t corner) {
  static constexpr const char* kNames[] = {" <Top left>", " <Top right>", " <Bottom left>",
                                           " <Bottom right>"};
  // Indexes follow OffsetOf's corner numbers; out-of-range corners give an empty name.
  return corner >= 0 && corner <= 3 ? kNames[corner] : std::string();
}

std::int32_t TxPanoramaHelper::PanoramaOfPosition(std::int32_t panorama_id,
                                                  std::int32_t position_id,
                                                  std::int32_t page_id) const {
  // Gives 0 unless IsOwnedByAncestor accepts the position for the panorama through
  // PositionOwnerID; otherwise the panorama is resolved on the page.
  if (!IsOwnedByAncestor(panorama_id, position_id, TxPanorama::kPositionsTable, "PositionOwnerID",
                         TxPanorama::kTable))
    return 0;
  return ResolveOnPage(kKindPanorama, panorama_id, page_id);
}

std::int32_t TxPanoramaHelper::PanoramaOfMove(std::int32_t panorama_id, std::int32_t move_id,
                                              std::int32_t page_id) const {
  if (!IsOwnedByAncestor(panorama_id, move_id, TxPanorama::kMovesTable, "MoveOwnerID",
                         TxPanorama::kTable))
    return 0;
  return ResolveOnPage(kKindPanorama, panorama_id, page_id);
}

ActionOutcome TxPanoramaHelper::RunKindAction(const RxActionRef& action,
                                              const RxActionContext& context) {
  // Only the low byte selects the action.
  const auto code = static_cast<ActionCode>(action.Action & 0xFF);
  BorrowedItem borrowed;
  switch (code) {
    case ActionCode::kPositionPanorama:
      // A nonzero Modifier is a corner jump on panorama action.ID; otherwise Detail names a
      // position, and the position's panorama is found first.
      if (action.Modifier != 0) {
        borrowed = GetItemOnCurrentPage(kKindPanorama, action.ID);
      } else if (const std::int32_t id =
                     PanoramaOfPosition(action.ID, action.Detail, context.page_id);
                 id > 0) {
        borrowed = GetItemOnCurrentPage(kKindPanorama, id);
      }
      break;
    case ActionCode::kMovePanorama:
      if (const std::int32_t id = PanoramaOfMove(action.ID, action.Detail, context.page_id); id > 0)
        borrowed = GetItemOnCurrentPage(kKindPanorama, id);
      break;
    case ActionCode::kResetPanorama:
      borrowed = GetItemOnCurrentPage(kKindPanorama, action.ID);
      break;
    default:
      // Any other code does nothing and still reports kTrue.
      return ActionOutcome::kTrue;
  }
  auto* panorama = dynamic_cast<TxPanorama*>(borrowed.get());
  if (panorama == nullptr) return ActionOutcome::kTrue;
  // The status record is taken before the change, so it holds the view as it was.
  AddStatusRecord(panorama, context.list, context.time);
  switch (code) {
    case ActionCode::kPositionPanorama:
      if (action.Modifier != 0)
        panorama->JumpTo(0, CornerOfCode(action.Modifier));
      else
        panorama->JumpTo(action.Detail, 0);
      break;
    case ActionCode::kMovePanorama:
      // A nested action jumps straight to the move's destination instead of animating.
      panorama->StartMove(action.Detail, context.nested);
      break;
    default:
      panorama->Reset();
      break;
  }
  return ActionOutcome::kTrue;
}

std::unique_ptr<PanoramaKind> RegisterPanoramaKind() { return std::make_unique<PanoramaKind>(); }

}  // namespace kv
