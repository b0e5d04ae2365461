/*
 * Implements the slider kind. Its stored fields are read into four cached record structs, and its
 * track, needle and handle rectangles are worked out from the object's bounds, orientation, border
 * width and the fraction in value_. Painting draws one of two things: a bordered track with a
 * filled needle and an optional handle, or, for a page sequence, a row of squares with square
 * current_segment_ filled. SetupControl builds a mouse catcher over the slider, one over the
 * handle and one per sequence page. A drag starts with BeginHandleDrag, which fixes track_start_
 * and track_end_ for SetValueFromPoint, and ends with EndHandleDrag.
 */
#include "kinds/interactive/slider.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/item.h"
#include "core/page_sequence.h"
#include "core/project.h"
#include "kinds/interactive/dragging.h"
#include "kinds/logic/group.h"
#include "platform/os/native_path.h"
#include "store/resource.h"
#include "store/text.h"
#include "store/utils.h"

namespace kv {
namespace {

// Callers add coordinates in 64 bits, so Left + Width cannot overflow before gfx::clampCoordinate
// narrows the result.
int Clamp(std::int64_t v) { return gfx::clampCoordinate(v); }
// Division rounding toward zero, as the geometry asks.
std::int64_t Div(std::int64_t a, std::int64_t b) { return a / b; }

}  // namespace

TxSlider::TxSlider(std::int32_t id) : TxLayeredObject(id) {}

// The labels go before the state they refer to.
TxSlider::~TxSlider() {
  FreeSegments();
  handle_label_.reset();
}

std::unique_ptr<TxEntity> TxSlider::CreateByID(TxEntityOwner* owner, std::int32_t id) {
  return CreateEntityByID<TxSlider>(owner, id);
}

std::unique_ptr<TxEntity> TxSlider::CreateNew(TxEntityOwner* owner, const std::string& name,
                                              std::int32_t parent_id, std::int32_t page_id) {
  // Id 0 marks a new entity. SetUpKind must come first, because it sets the kind and table and
  // allocates the buffers before the record is made from LoaderFields. Reload comes last and also
  // sets value_ to 0.
  std::unique_ptr<TxSlider> slider(new TxSlider(0));
  slider->SetUpKind();
  slider->AttachOwner(owner);
  slider->CreateRecordOnPage(name, page_id, slider->LoaderFields(), parent_id);
  slider->Reload();
  return slider;
}

void TxSlider::SetUpKind() {
  SetKind(kKind, kTable);
  AllocBuffers();
}

// Resets every cached record to its struct defaults and drops the handle picture, the drag flag
// and the square catchers. Then the base class allocates its own buffers.
void TxSlider::AllocBuffers() {
  colours_ = RxSliderColours{};
  layout_ = RxSliderLayout{};
  handle_ = RxHandleOptions{};
  target_ = RxSliderTarget{};
  handle_picture_.clear();
  dragging_ = false;
  FreeSegments();
  TxLayeredObject::AllocBuffers();
}

void TxSlider::Reload() {
  TxLayeredObject::Reload();
  // A reloaded slider shows an empty needle until SetValue is called.
  value_ = 0;
}

// Each getter refills its cached member from the fields on every call and returns a reference to
// it. The next call overwrites it, which is why Paint and PaintTrack take copies.
const RxSliderColours& TxSlider::GetColours() {
  colours_.BackgroundColour = GetInt(TxSliderHelper::kBackgroundColourField);
  colours_.BorderColour = GetInt(TxSliderHelper::kBorderColourField);
  colours_.FillColour = GetInt(TxSliderHelper::kFillColourField);
  return colours_;
}

const RxSliderLayout& TxSlider::GetLayout() {
  layout_.Orientation = LowByte(GetInt(TxSliderHelper::kOrientationField));
  layout_.BorderWidth = GetInt(TxSliderHelper::kBorderWidthField);
  layout_.BackgroundWidth = GetInt(TxSliderHelper::kBackgroundWidthField);
  return layout_;
}

const RxHandleOptions& TxSlider::GetHandleOptions() {
  handle_.HandleUsed = GetValue(TxSliderHelper::kHandleUsedField).AsBool();
  handle_.HandleColour = GetInt(TxSliderHelper::kHandleColourField);
  handle_.HandleFileID = GetInt(TxSliderHelper::kHandleFileIDField);
  handle_.HandleWidth = GetInt(TxSliderHelper::kHandleWidthField);
  handle_.HandleHeight = GetInt(TxSliderHelper::kHandleHeightField);
  handle_.HandleKeepSize = GetValue(TxSliderHelper::kHandleKeepSizeField).AsBool();
  return handle_;
}

const RxSliderTarget& TxSlider::GetTarget() {
  target_.TargetType = LowByte(GetInt(TxSliderHelper::kTargetTypeField));
  target_.TargetID = GetInt(TxSliderHelper::kTargetIDField);
  return target_;
}

void TxSlider::SetValue(double value) {
  // For example, 1.7 becomes 1, -0.2 becomes 0 and NaN becomes 0.
  value_ = std::isnan(value) ? 0.0 : std::clamp(value, 0.0, 1.0);
}

std::int32_t TxSlider::TargetMultimediaID() const {
  // Gives the target ID only while the target type field is 0 (a multimedia item), and 0
  // otherwise.
  return GetInt(TxSliderHelper::kTargetTypeField) == 0 ? GetInt(TxSliderHelper::kTargetIDField) : 0;
}

std::int32_t TxSlider::SliderSequenceID() {
  const RxSliderTarget& target = GetTarget();
  // A sequence is reported only for target type 1 with a positive ID; every other case gives 0.
  return target.TargetType == 1 && target.TargetID > 0 ? target.TargetID : 0;
}

bool TxSlider::Horizontal() const {
  const std::int32_t o = LowByte(GetInt(TxSliderHelper::kOrientationField));
  // Orientations 2 and 3 grow along x. All other values, including those above 3, are treated as
  // vertical.
  return o == 2 || o == 3;
}

// ---- Geometry ----

gfx::Rect TxSlider::GetTrackRect(int pen_width) const {
  // const_cast is needed because GetState is not const.
  const RxObjectState& s = const_cast<TxSlider*>(this)->GetState();
  // Insets each edge by half the pen width, rounded down. For example, Left 10, Width 100 and pen
  // 3 give h 1, so the track spans x 11 to 109.
  const std::int64_t h = pen_width / 2;
  return gfx::Rect{Clamp(s.Left + h), Clamp(s.Top + h), Clamp(std::int64_t{s.Left} + s.Width - h),
                   Clamp(std::int64_t{s.Top} + s.Height - h)};
}

gfx::Rect TxSlider::GetNeedleRect(int pen_width) const {
  const RxObjectState& s = const_cast<TxSlider*>(this)->GetState();
  const std::int64_t p = pen_width;
  // The needle is inset by the pen along its axis and by pen plus BackgroundWidth across it. Its
  // moving edge is pulled back by e, the unfilled share of the inner length. Example for
  // orientation 2: Left 0, Width 104, pen 2 and value 0.25 give an inner length of 100 and e = 75,
  // so the needle spans x 2 to 27.
  const std::int64_t a = p + GetInt(TxSliderHelper::kBackgroundWidthField);
  const std::int64_t left = s.Left;
  const std::int64_t top = s.Top;
  const std::int64_t right = left + s.Width;
  const std::int64_t bottom = top + s.Height;
  const std::int32_t o = LowByte(GetInt(TxSliderHelper::kOrientationField));
  if (o == 2 || o == 3) {
    const auto e =
        static_cast<std::int64_t>(std::nearbyint((1 - value_) * double(s.Width - 2 * p)));
    // Orientation 2 grows from the left, so its right edge moves. Orientation 3 grows from the
    // right, so its left edge moves.
    if (o == 2)
      return gfx::Rect{Clamp(left + p), Clamp(top + a), Clamp(right - p - e), Clamp(bottom - a)};
    return gfx::Rect{Clamp(left + p + e), Clamp(top + a), Clamp(right - p), Clamp(bottom - a)};
  }
  const auto e = static_cast<std::int64_t>(std::nearbyint((1 - value_) * double(s.Height - 2 * p)));
  // Orientation 0 grows from the top and moves its bottom edge. The last return serves 1 and any
  // other value, growing from the bottom.
  if (o == 0)
    return gfx::Rect{Clamp(left + a), Clamp(top + p), Clamp(right - a), Clamp(bottom - p - e)};
  return gfx::Rect{Clamp(left + a), Clamp(top + p + e), Clamp(right - a), Clamp(bottom - p)};
}

gfx::Rect TxSlider::GetHandleRect(const gfx::Rect& needle) const {
  const RxObjectState& s = const_cast<TxSlider*>(this)->GetState();
  const std::int64_t w = GetInt(TxSliderHelper::kHandleWidthField);
  const std::int64_t h = GetInt(TxSliderHelper::kHandleHeightField);
  std::int64_t cx = 0;
  std::int64_t cy = 0;
  // The handle is centred on the needle's moving edge along the axis and on the slider's mid-line
  // across it. Halving truncates, so an odd width such as 9 gives a rectangle 8 wide.
  switch (LowByte(GetInt(TxSliderHelper::kOrientationField))) {
    case 0:
      cx = s.Left + Div(s.Width, 2);
      cy = needle.bottom;
      break;
    case 2:
      cx = needle.right;
      cy = s.Top + Div(s.Height, 2);
      break;
    case 3:
      cx = needle.left;
      cy = s.Top + Div(s.Height, 2);
      break;
    default:  // 1, and orientations outside 0 to 3 as 1
      cx = s.Left + Div(s.Width, 2);
      cy = needle.top;
      break;
  }
  return gfx::Rect{Clamp(cx - Div(w, 2)), Clamp(cy - Div(h, 2)), Clamp(cx + Div(w, 2)),
                   Clamp(cy + Div(h, 2))};
}

gfx::Rect TxSlider::GetPaintRect() const {
  gfx::Rect r = GetRect();
  // Without a handle, only the bounds need repainting.
  if (!GetValue(TxSliderHelper::kHandleUsedField).AsBool()) return r;
  // Grows the bounds by half the handle size, with negative sizes counted as 0, so a handle
  // overhanging the slider is repainted too. The default 8 by 20 handle adds 4 on each side and 10
  // above and below.
  const std::int64_t dx = std::max(0, GetInt(TxSliderHelper::kHandleWidthField)) / 2;
  const std::int64_t dy = std::max(0, GetInt(TxSliderHelper::kHandleHeightField)) / 2;
  return gfx::Rect{Clamp(r.left - dx), Clamp(r.top - dy), Clamp(r.right + dx),
                   Clamp(r.bottom + dy)};
}

// ---- The handle drag ----

gfx::Point TxSlider::BeginHandleDrag() {
  const int p = GetInt(TxSliderHelper::kBorderWidthField);
  // Measures the needle at value 1 to get the full travel, then restores the real value.
  // track_start_ is always the smaller-coordinate edge of that span, whichever way the needle
  // grows.
  const double kept = value_;
  value_ = 1;
  const gfx::Rect full = GetNeedleRect(p);
  value_ = kept;
  const bool horizontal = Horizontal();
  track_start_ = horizontal ? full.left : full.top;
  track_end_ = horizontal ? full.right : full.bottom;
  const std::int64_t handle =
      GetInt(horizontal ? TxSliderHelper::kHandleWidthField : TxSliderHelper::kHandleHeightField);
  // Flags a travel that is not positive or is shorter than the handle's size along the axis.
  if (std::int64_t{track_end_} - track_start_ <= 0 ||
      std::int64_t{track_end_} - track_start_ < handle)
    LogError("Slider ID=" + std::to_string(ID()) + ": its track has no room for its handle");
  // The drag goes on whatever the track: its release is what lets a clip
  // that the press paused play on.
  dragging_ = true;
  // Returns the needle's corner on its moving edge at the current value. That is (left, bottom)
  // for orientation 0 and (right, top) for 2. The default case gives (left, top), which covers 1
  // (top edge moves) and 3 (left edge moves).
  const gfx::Rect n = GetNeedleRect(p);
  gfx::Point start;
  switch (LowByte(GetInt(TxSliderHelper::kOrientationField))) {
    case 0:
      start = gfx::Point{n.left, n.bottom};
      break;
    case 2:
      start = gfx::Point{n.right, n.top};
      break;
    default:
      start = gfx::Point{n.left, n.top};
      break;
  }
  return start;
}

void TxSlider::SetValueFromPoint(int x, int y) {
  // With zero travel the value is kept, and the division below never sees 0.
  if (track_end_ == track_start_) return;
  const std::int32_t o = LowByte(GetInt(TxSliderHelper::kOrientationField));
  const bool horizontal = o == 2 || o == 3;
  // min and max keep the clamp bounds ordered even when track_end_ lies before track_start_.
  const double d = std::clamp(horizontal ? x : y, std::min(track_start_, track_end_),
                              std::max(track_start_, track_end_));
  const double travel = double(track_end_) - track_start_;
  // With the track from 2 to 102 and x = 27, orientation 2 gives (27 - 2) / 100 = 0.25, while
  // orientation 3 gives (102 - 27) / 100 = 0.75.
  SetValue(o == 0 || o == 2 ? (d - track_start_) / travel : (track_end_ - d) / travel);
}

void TxSlider::EndHandleDrag() {
  dragging_ = false;
  // Invalidates the paint rectangle, not just the bounds, so the handle's overhang is repainted
  // too.
  if (Host() != nullptr) Host()->Invalidate(GetPaintRect());
}

std::unique_ptr<TxHandleDrag> TxSlider::StartHandleDrag(int x, int y) {
  // BeginHandleDrag runs before the drag object is made, so dragging_ and the track span are
  // already set. Its start point is passed along with the press point.
  const gfx::Point start = BeginHandleDrag();
  return std::make_unique<TxSliderHandle>(*this, start, x, y);
}

// ---- Controls ----

std::unique_ptr<ui::MouseCatcher> TxSlider::MakeCatcher(const std::string& name) {
  // Gives nullptr when there is no host or the host has no current form.
  ui::Form* form = Host() != nullptr ? Host()->CurrentForm() : nullptr;
  if (form == nullptr) return nullptr;
  auto catcher = std::make_unique<ui::MouseCatcher>(*form);
  catcher->setName(name);
  if (TStandardWindow* window = TStandardWindow::OfForm(form)) window->AttachInput(*catcher);
  return catcher;
}

// The window argument is not used; the form comes from the host in MakeCatcher.
void TxSlider::CreateControl(TStandardWindow& /*window*/) { SetupControl(); }

// Releases the square and handle catchers before the base class destroys the track control.
void TxSlider::DestroyControl() {
  FreeSegments();
  handle_label_.reset();
  TxLayeredObject::DestroyControl();
}

void TxSlider::FreeSegments() { segments_.clear(); }

void TxSlider::SetupControl() {
  // Rebuilds from scratch each time: the old catchers and control go first. With no form it stops
  // after clearing, leaving no control.
  FreeSegments();
  handle_label_.reset();
  SetControl(nullptr);
  std::unique_ptr<ui::MouseCatcher> track = MakeCatcher("Sli" + std::to_string(ID()));
  if (track == nullptr) return;
  SetControl(std::move(track));
  ApplyToControl();
  const RxHandleOptions handle = GetHandleOptions();
  handle_picture_.clear();
  // A picture is loaded only for a positive file ID. A missing resource store, a false result or
  // an exception all count as failure. On failure the picture is cleared and the path is shown in
  // an error box, so PaintTrack draws nothing for the handle.
  if (handle.HandleFileID > 0) {
    TxProject* project = Project();
    TxResource* resources = project != nullptr ? project->Resources() : nullptr;
    const std::string path =
        resources != nullptr
            ? std::string(TrimBlanks(resources->ResolvePath(handle.HandleFileID, false)))
            : std::string();
    bool loaded = false;
    try {
      loaded = resources != nullptr && resources->LoadBitmap(handle_picture_, path);
    } catch (const std::exception&) {
      loaded = false;
    }
    if (!loaded) {
      handle_picture_.clear();
      ShowErrorBox(kPictureErrorCaption, os::NativePath(path));
    }
  }
  // Visible as a container when the slider is in no group or its group is active.
  GetState().ContainerVisible = GetGroupID() <= 0 || TxGroupHelper::IsGroupActive(GetGroupID());
  handle_label_ = MakeCatcher("Slh" + std::to_string(ID()));
  ui::Control* label = handle_label_.get();
  const gfx::Rect at = GetHandleRect(GetNeedleRect(GetInt(TxSliderHelper::kBorderWidthField)));
  // The handle catcher takes the handle rectangle's top-left corner with the configured size,
  // negatives counted as 0.
  label->setBounds(
      ui::Rect{at.left, at.top, std::max(0, handle.HandleWidth), std::max(0, handle.HandleHeight)});
  // Shown only when the slider is visible and uses a handle.
  label->setVisible(GetVisible() && handle.HandleUsed);
  if (GetTarget().TargetType == 1) CreateSegments();
}

// Square n is named from n - 1 but tagged with the page at position n of the sequence. A null
// catcher stops the row, keeping the squares already made.
void TxSlider::CreateSegments() {
  const std::int32_t sequence = GetTarget().TargetID;
  if (sequence <= 0) return;
  const std::int32_t count = TxPageSequenceHelper::PageCount(sequence);
  const gfx::Rect r = GetTrackRect(GetInt(TxSliderHelper::kBorderWidthField));
  // Squares are as tall and wide as the track, with a gap of twice the border width. Example:
  // border 2, Top 0, Height 22, Left 0 give a track from 1 to 21, so side 20, gap 4, and squares
  // at x 1, 25 and 49.
  const std::int64_t side = std::int64_t{r.bottom} - r.top;
  const std::int64_t gap = 2 * std::int64_t{GetInt(TxSliderHelper::kBorderWidthField)};
  std::int64_t left = r.left;
  for (std::int32_t n = 1; n <= count; ++n) {
    std::unique_ptr<ui::MouseCatcher> made =
        MakeCatcher("Sls" + std::to_string(ID()) + "_" + std::to_string(n - 1));
    if (made == nullptr) return;
    ui::Control* square = made.get();
    segments_.push_back(std::move(made));
    square->setBounds(ui::Rect{Clamp(left), r.top, Clamp(side), Clamp(side)});
    square->setTag(TxPageSequenceHelper::PageAt(sequence, n));
    square->setVisible(GetVisible());
    left += side + gap;
  }
}

// ---- Painting ----

void TxSlider::PaintClipped(gfx::Canvas& canvas, const gfx::Rect& rect) {
  // Paints the whole slider whenever the handle-widened rectangle meets the clip rectangle.
  if (GetPaintRect().intersects(rect)) Paint(canvas);
}

void TxSlider::Paint(gfx::Canvas& canvas) {
  if (!GetState().Shown()) return;
  gfx::CanvasStateSaver saved(canvas);
  const RxSliderColours colours = GetColours();
  // This background brush and border pen outline the track in PaintTrack and every square in
  // PaintSegments.
  canvas.brush() =
      gfx::Brush{gfx::BrushStyle::Solid, static_cast<gfx::Colour>(colours.BackgroundColour)};
  canvas.pen() = gfx::Pen{gfx::PenStyle::Solid, static_cast<gfx::Colour>(colours.BorderColour),
                          GetInt(TxSliderHelper::kBorderWidthField)};
  if (GetTarget().TargetType == 1)
    PaintSegments(canvas);
  else
    PaintTrack(canvas);
}

void TxSlider::PaintTrack(gfx::Canvas& canvas) {
  const int p = GetInt(TxSliderHelper::kBorderWidthField);
  const RxSliderColours colours = GetColours();
  canvas.rectangle(GetTrackRect(p));
  // The needle and a plain handle have no outline: the clear pen leaves
  // them a pixel short on the right and at the bottom.
  const gfx::Rect needle = GetNeedleRect(p);
  canvas.brush().colour = static_cast<gfx::Colour>(colours.FillColour);
  canvas.pen().style = gfx::PenStyle::Clear;
  canvas.rectangle(needle);
  const RxHandleOptions handle = GetHandleOptions();
  // Without a handle, painting stops at the needle.
  if (!handle.HandleUsed) return;
  const gfx::Rect at = GetHandleRect(needle);
  // A file ID of 0 or less paints a plain coloured handle. Otherwise the loaded bitmap is drawn at
  // its own size when HandleKeepSize is set, or stretched to the handle rectangle when it is not.
  // If no bitmap was loaded, nothing is drawn.
  if (handle.HandleFileID <= 0) {
    canvas.brush().colour = static_cast<gfx::Colour>(handle.HandleColour);
    canvas.rectangle(at);
  } else if (const gfx::Bitmap* bitmap = handle_picture_.bitmap()) {
    if (handle.HandleKeepSize)
      canvas.draw(at.left, at.top, *bitmap);
    else
      canvas.stretchDraw(at, *bitmap);
  }
  // While dragging, the handle catcher is not moved here.
  if (!dragging_ && handle_label_ != nullptr) handle_label_->setPosition(at.left, at.top);
}

// Uses the same layout as CreateSegments. n counts from 1, so current_segment_ 1 fills the first
// square and 0 fills none.
void TxSlider::PaintSegments(gfx::Canvas& canvas) {
  const std::int32_t sequence = GetTarget().TargetID;
  const std::int32_t count = sequence > 0 ? TxPageSequenceHelper::PageCount(sequence) : 0;
  const RxSliderColours colours = GetColours();
  const int p = GetInt(TxSliderHelper::kBorderWidthField);
  const gfx::Rect r = GetTrackRect(p);
  const std::int64_t side = std::int64_t{r.bottom} - r.top;
  std::int64_t left = r.left;
  for (std::int32_t n = 1; n <= count; ++n) {
    canvas.brush().colour = static_cast<gfx::Colour>(
        n == current_segment_ ? colours.FillColour : colours.BackgroundColour);
    canvas.rectangle(gfx::Rect{Clamp(left), r.top, Clamp(left + side), r.bottom});
    left += side + 2 * std::int64_t{p};
  }
}

// ---- TxSliderHelper ----

TxSliderHelper::TxSliderHelper() : TxLayeredObjectHelper(TxSlider::kKind, TxSlider::kTable) {
  // Adds the slider columns after the base fields, in the order of the field constants 23 to 36.
  // The defaults match those of the record structs.
  TxLayeredObjectHelper::AddFields();
  const auto integer = [this](const char* name, std::int32_t value) {
    AddField(MakeFieldDef(name, kFieldInteger, 0, false, Variant(value), true));
  };
  const auto small = [this](const char* name, std::int32_t value) {
    AddField(MakeFieldDef(name, kFieldSmallInt, 0, false, Variant(value), true));
  };
  const auto flag = [this](const char* name) {
    AddField(MakeFieldDef(name, kFieldBoolean, 0, false, Variant(false), true));
  };
  integer("BorderColour", 0);
  integer("BackgroundColour", 0xFFFFFF);
  integer("FillColour", 255);
  small("Orientation", 2);
  small("BorderWidth", 1);
  small("BackgroundWidth", 2);
  flag("HandleUsed");
  integer("HandleColour", 0xFF0000);
  integer("HandleFileID", 0);
  integer("HandleWidth", 8);
  integer("HandleHeight", 20);
  flag("HandleKeepSize");
  small("TargetType", 0);
  integer("TargetID", 0);
}

void TxSliderHelper::ListTables(NameList& control, LxList& pairs) {
  AddTableEntry(control, pairs, "Sliders", TxSlider::kTable);
}

void TxSliderHelper::Compile(CompileProgress& progress) { CompileTableData(progress, "sliders"); }

std::unique_ptr<SliderKind> RegisterSliderKind() { return std::make_unique<SliderKind>(); }

}  // namespace kv
