/*
 * Draws shapes. A mouse-catching control takes the input while the shape is painted onto the page
 * canvas: a rectangle, rounded rectangle or ellipse chosen by the Options column, with the border
 * as pen and the interior or highlight colour as brush. Highlighting can fade between the interior
 * and highlight colours. StartFade makes a timer on the current form and hands it, with the
 * duration and direction, to the standard window; without a window the fade jumps to its last
 * step. fading_, fade_colour_ and the timer are the fade state that AllocBuffers and
 * DestroyControl reset.
 */
#include "kinds/visual/shape.h"

#include <algorithm>

#include "core/transition.h"
#include "kinds/visual/colour.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "platform/ui/timer.h"

namespace kv {
namespace {

// (k * high + (n - k) * low) div n, one channel; n is at least 1.
std::int32_t Mix(std::int32_t low, std::int32_t high, std::int32_t n, std::int32_t k) {
  // k = 0 gives low and k = n gives high. For example, low 0, high 200, n 4, k 1 gives (200 + 0) /
  // 4 = 50. The 64-bit products keep large inputs from overflowing, and the clamp keeps the
  // channel within 0..255.
  const std::int64_t v = (std::int64_t{k} * high + std::int64_t{n - k} * low) / n;
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, 0, 255));
}

}  // namespace

bool AttachMouseCatcher(TxVisibleObject& object, const std::string& name) {
  ObjectHost* host = object.Host();
  ui::Form* form = host != nullptr ? host->CurrentForm() : nullptr;
  // The old control is dropped even when there is no form, so a false result leaves the object
  // with no control at all.
  object.SetControl(nullptr);
  if (form == nullptr) return false;
  auto catcher = std::make_unique<ui::MouseCatcher>(*form);
  catcher->setName(name);
  object.SetControl(std::move(catcher));
  return true;
}

TxShape::TxShape(std::int32_t id) : TxClickDragObject(id) {}

// The timer goes before the state its ticks use.
TxShape::~TxShape() { fade_timer_.reset(); }

std::unique_ptr<TxEntity> TxShape::CreateByID(TxEntityOwner* owner, std::int32_t id) {
  return CreateEntityByID<TxShape>(owner, id);
}

std::unique_ptr<TxEntity> TxShape::CreateNew(TxEntityOwner* owner, const std::string& name,
                                             std::int32_t parent_id, std::int32_t page_id) {
  std::unique_ptr<TxShape> shape(new TxShape(0));
  shape->SetUpKind();
  shape->AttachOwner(owner);
  shape->CreateRecordOnPage(name, page_id, shape->LoaderFields(), parent_id);
  shape->Reload();
  return shape;
}

void TxShape::SetUpKind() {
  SetKind(kKind, kTable);
  AllocBuffers();
}

void TxShape::AllocBuffers() {
  fade_timer_.reset();
  fading_ = false;
  fade_colour_ = 0;
  border_ = RxShapeBorder{};
  interior_ = RxShapeInterior{};
  durations_ = RxHighlightDurations{};
  TxClickDragObject::AllocBuffers();
}

std::int32_t TxShape::GetOptions() const {
  // Only the low byte counts, so a stored 257 selects the same outline as 1.
  return static_cast<std::uint8_t>(GetValue(TxShapeHelper::kOptionsField).AsInt());
}

const RxShapeBorder& TxShape::GetBorder() {
  // Each getter re-reads its columns on every call. The returned record holds these values only
  // until the next call.
  border_.BorderVisible = GetValue(TxShapeHelper::kBorderVisibleField).AsBool() ? 1 : 0;
  border_.BorderColour = GetValue(TxShapeHelper::kBorderColourField).AsInt();
  border_.BorderWidth = GetValue(TxShapeHelper::kBorderWidthField).AsInt();
  return border_;
}

const RxShapeInterior& TxShape::GetInterior() {
  interior_.InteriorVisible = GetValue(TxShapeHelper::kInteriorVisibleField).AsBool() ? 1 : 0;
  interior_.InteriorColour = GetValue(TxShapeHelper::kInteriorColourField).AsInt();
  return interior_;
}

const RxHighlightDurations& TxShape::GetHighlightDurations() {
  durations_.InHighlightDuration = GetValue(TxShapeHelper::kInHighlightDurationField).AsInt();
  durations_.OutHighlightDuration = GetValue(TxShapeHelper::kOutHighlightDurationField).AsInt();
  return durations_;
}

void TxShape::SetupControl() {
  // Without a form there is no control to wire up, so input, state and visibility are left alone.
  if (!AttachMouseCatcher(*this, kControlPrefix + std::to_string(ID()))) return;
  AttachWindowInput(*Control());
  ApplyToControl();
  GetState().ContainerVisible = true;
}

void TxShape::CreateControl(TStandardWindow& /*window*/) { SetupControl(); }

void TxShape::DestroyControl() {
  fade_timer_.reset();
  fading_ = false;
  TxClickDragObject::DestroyControl();
}

void TxShape::SetHighlightNow(bool on) {
  GetState().Highlighted = on;
  RepaintOwnRect();
}

void TxShape::HighlightOn(bool immediate) {
  if (Control() == nullptr) return;
  // A zero duration means the change happens at once, with no timer.
  if (immediate || GetHighlightDurations().InHighlightDuration == 0) {
    SetHighlightNow(true);
    return;
  }
  // A running fade is neither restarted nor reversed, so a request made during a fade is dropped.
  if (fading_) return;
  // The start colour is set before any step, so a paint before the first tick shows the colour the
  // fade leaves from.
  fade_colour_ = static_cast<gfx::Colour>(GetInterior().InteriorColour);
  StartFade(true);
}

void TxShape::HighlightOff(bool immediate) {
  if (Control() == nullptr) return;
  if (immediate || GetHighlightDurations().OutHighlightDuration == 0) {
    SetHighlightNow(false);
    return;
  }
  if (fading_) return;
  fade_colour_ = static_cast<gfx::Colour>(GetHighlightOptions().HighlightColour);
  StartFade(false);
}

void TxShape::StartFade(bool direction) {
  ui::Form* form = Host() != nullptr ? Host()->CurrentForm() : nullptr;
  // Any previous timer is freed by the assignment; direction true fades toward the highlight.
  fade_timer_ =
      std::make_unique<ui::Timer>(form, kFadeTimerPrefix + std::to_string(ID()), kEffectStepMs);
  fading_ = true;
  const RxHighlightDurations& d = GetHighlightDurations();
  const std::int32_t duration = direction ? d.InHighlightDuration : d.OutHighlightDuration;
  if (TStandardWindow* window = TStandardWindow::OfForm(form)) {
    window->StartShapeTimer(*this, duration, *fade_timer_, direction);
    return;
  }
  // Fallback with no standard window: one step at k = n paints the final colour, then EndFade
  // settles the state.
  const std::int32_t steps = EffectSteps(duration);
  FadeStep(steps, steps, direction);
  EndFade(direction);
}

void TxShape::FadeStep(std::int32_t n, std::int32_t k, bool direction) {
  n = std::max(n, 1);
  k = std::clamp(k, 0, n);
  // toward counts steps taken toward the highlight colour. For example, n 10, k 3, fading off:
  // toward = 7, so a red of 0 (interior) and 200 (highlight) mixes to (7·200 + 3·0) / 10 = 140.
  const std::int32_t toward = direction ? k : n - k;
  // Both ends are resolved first, so a system colour fades from the colour
  // it shows, not from the bytes of its index.
  const RxBlendColour i =
      TxColourHelper::ChannelsOf(static_cast<gfx::Colour>(GetInterior().InteriorColour));
  const RxBlendColour h =
      TxColourHelper::ChannelsOf(static_cast<gfx::Colour>(GetHighlightOptions().HighlightColour));
  fade_colour_ = gfx::rgbColour(Mix(i.Red, h.Red, n, toward), Mix(i.Green, h.Green, n, toward),
                                Mix(i.Blue, h.Blue, n, toward));
  RepaintOwnRect();
}

// The repaint shows the end state: a shape without an interior fills only
// once it is highlighted, and goes clear only once it is not.
void TxShape::EndFade(bool direction) {
  GetState().Highlighted = direction;
  fading_ = false;
  fade_timer_.reset();
  RepaintOwnRect();
}

void TxShape::SetupPenAndBrush(gfx::Canvas& canvas) {
  const RxObjectState& state = GetState();
  gfx::Brush& brush = canvas.brush();
  // Highlight wins over interior. During a fade, fade_colour_ stands in for either colour;
  // otherwise the stored colour goes through PaletteRelative.
  if (state.Highlighted) {
    brush.style = gfx::BrushStyle::Solid;
    brush.colour = fading_ ? fade_colour_
                           : TxColourHelper::PaletteRelative(
                                 static_cast<gfx::Colour>(GetHighlightOptions().HighlightColour));
  } else if (GetInterior().InteriorVisible != 0) {
    brush.style = gfx::BrushStyle::Solid;
    // interior_ is current here because the condition just called GetInterior.
    brush.colour =
        fading_
            ? fade_colour_
            : TxColourHelper::PaletteRelative(static_cast<gfx::Colour>(interior_.InteriorColour));
  } else {
    brush.style = gfx::BrushStyle::Clear;
  }
  const RxShapeBorder& border = GetBorder();
  gfx::Pen& pen = canvas.pen();
  if (border.BorderVisible != 0) {
    pen.style = gfx::PenStyle::Solid;
    // The border colour is used as stored, without PaletteRelative.
    pen.colour = static_cast<gfx::Colour>(border.BorderColour);
    pen.width = border.BorderWidth;
  } else {
    pen.style = gfx::PenStyle::Clear;
  }
}

gfx::Rect TxShape::ShapeRect(const gfx::Pen& pen) const {
  gfx::Rect r = GetRect();
  if (pen.style == gfx::PenStyle::Clear) return r;
  // A negative stored width insets nothing rather than growing the shape.
  const int inset = gfx::clampCoordinate(std::max(pen.width, 0) / 2);
  return gfx::Rect{r.left, r.top, r.right, r.bottom}
      .offset(inset, inset)
      .grown(-2 * inset, -2 * inset);
}

void TxShape::Paint(gfx::Canvas& canvas) {
  if (!GetState().Shown()) return;
  // The saver restores the canvas pen and brush after painting, so other objects keep their own.
  gfx::CanvasStateSaver saved(canvas);
  SetupPenAndBrush(canvas);
  const gfx::Rect r = ShapeRect(canvas.pen());
  switch (GetOptions()) {
    case kSquare:
    case kRectangle:
      canvas.rectangle(r);
      break;
    case kRoundedSquare:
    case kRoundedRectangle:
      // The corner radius is fixed at 5 whatever the shape's size.
      canvas.roundRect(r, 5, 5);
      break;
    case kCircle:
    case kEllipse:
      canvas.ellipse(r);
      break;
    default:
      break;  // any other outline draws nothing
  }
}

void TxShape::PaintClipped(gfx::Canvas& canvas, const gfx::Rect& rect) {
  // No clipping happens here: any overlap with rect repaints the whole shape.
  if (GetRect().intersects(rect)) Paint(canvas);
}

TxShapeHelper::TxShapeHelper() : TxClickDragObjectHelper(TxShape::kKind, TxShape::kTable) {
  AddFields();
}

void TxShapeHelper::AddFields() {
  TxClickDragObjectHelper::AddFields();
  // By default the border is visible, 2 wide, in colour 0, and the interior is visible. Both
  // durations are 0, which makes highlighting instant.
  AddField(MakeFieldDef("Options", kFieldSmallInt, 0, false, Variant(std::int32_t{0}), true));
  AddField(MakeFieldDef("BorderVisible", kFieldBoolean, 0, false, Variant(true), true));
  AddField(MakeFieldDef("BorderColour", kFieldInteger, 0, false, Variant(std::int32_t{0}), true));
  AddField(MakeFieldDef("BorderWidth", kFieldSmallInt, 0, false, Variant(std::int32_t{2}), true));
  AddField(MakeFieldDef("InteriorVisible", kFieldBoolean, 0, false, Variant(true), true));
  AddField(
      MakeFieldDef("InteriorColour", kFieldInteger, 0, false, Variant(std::int32_t{0xFFFF}), true));
  AddField(
      MakeFieldDef("InHighlightDuration", kFieldInteger, 0, false, Variant(std::int32_t{0}), true));
  AddField(MakeFieldDef("OutHighlightDuration", kFieldInteger, 0, false, Variant(std::int32_t{0}),
                        true));
}

void TxShapeHelper::ListTables(NameList& control, LxList& pairs) {
  int at = control.Add("Shapes");
  // An index outside pairs falls back to appending, so pairs stays in step with the names added to
  // control.
  if (at < 0 || at > pairs.Count()) at = pairs.Count();
  pairs.Insert(at, RxRecord{TxShape::kTable, 0});
}

void TxShapeHelper::Compile(CompileProgress& progress) { CompileTableData(progress, "shapes"); }

std::unique_ptr<ShapeKind> RegisterShapeKind() { return std::make_unique<ShapeKind>(); }

}  // namespace kv
