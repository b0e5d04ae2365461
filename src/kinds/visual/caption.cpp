/*
 * Implements captions: rows hold a text and font columns, and each object keeps a display text
 * apart from the stored Text. Paint takes the font and colour from ApplyFont. It then either draws
 * the display text wrapped with alignment flags or, for the TeX alignment, hands it to the one
 * typesetter shared by all captions, which draws onto a copy of the background. SetupControl makes
 * a transparent mouse catcher on the host form and resets the display text to Text. An assignment
 * replaces only the display text. The helper's column order fixes the field index constants.
 */
#include "kinds/visual/caption.h"

#include <algorithm>
#include <string_view>

#include "core/assignment_rule.h"
#include "core/row_query.h"
#include "kinds/visual/colour.h"
#include "kinds/visual/system_font.h"
#include "platform/gfx/canvas.h"
#include "platform/text/text_draw.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "store/text.h"
#include "store/utils.h"

namespace kv {
namespace {

// Borrowed and shared by every caption; null makes TeX captions draw nothing.
TxCaptionTypesetter* g_typesetter = nullptr;

// The text layer's flags for alignments 0 to 2: word break, no prefix
// characters, and the alignment; anything else draws left aligned.
unsigned DrawFlags(std::int32_t alignment) {
  // For example, alignment 1 gives word break, no prefix and centre, while 0 adds nothing. Paint
  // never calls this for TeX.
  unsigned flags = text::format::kWordBreak | text::format::kNoPrefix;
  if (alignment == TxCaption::kAlignCentre) flags |= text::format::kCentre;
  if (alignment == TxCaption::kAlignRight) flags |= text::format::kRight;
  return flags;
}

}  // namespace

// Not owned: the caller must keep the typesetter alive while captions can paint, or install null
// first.
void SetCaptionTypesetter(TxCaptionTypesetter* typesetter) { g_typesetter = typesetter; }

TxCaption::TxCaption(std::int32_t id) : TxClickDragObject(id) {}

TxCaption::~TxCaption() = default;

std::unique_ptr<TxEntity> TxCaption::CreateByID(TxEntityOwner* owner, std::int32_t id) {
  return CreateEntityByID<TxCaption>(owner, id);
}

std::unique_ptr<TxEntity> TxCaption::CreateNew(TxEntityOwner* owner, const std::string& name,
                                               std::int32_t parent_id, std::int32_t page_id) {
  // The ID stays 0 until CreateRecordOnPage makes the row.
  std::unique_ptr<TxCaption> caption(new TxCaption(0));
  caption->SetUpKind();
  caption->AttachOwner(owner);
  caption->CreateRecordOnPage(name, page_id, caption->LoaderFields(), parent_id);
  caption->Reload();
  // A caption without a parent becomes its own assignment owner. Its ID exists only after the row
  // is made, so it is saved a second time. This step is skipped when no row ID was given.
  if (parent_id == 0 && caption->GetID() > 0) {
    caption->SetValue(TxCaptionHelper::kAssignmentOwnerIDField, Variant(caption->GetID()));
    caption->Save();
  }
  return caption;
}

void TxCaption::Delete() {
  if (StoreIsPacked()) return;
  // The assignments that target the caption are deleted before the row.
  DeleteAssignmentsOf(RxAssignTarget{kTargetCaption, ID()});
  TxClickDragObject::Delete();
}

void TxCaption::SetUpKind() {
  SetKind(kKind, kTable);
  AllocBuffers();
}

void TxCaption::AllocBuffers() {
  // Cached options and display text are cleared before the base class allocates its buffers.
  options_ = RxCaptionOptions{};
  display_text_.clear();
  TxClickDragObject::AllocBuffers();
}

void TxCaption::CreateControl(TStandardWindow&) {
  // Destroying first ensures the caption never holds two controls.
  DestroyControl();
  SetupControl();
}

void TxCaption::SetupControl() {
  // An existing control is reused; a new catcher is made only when there is none and the host has
  // a form.
  if (Control() == nullptr && Host() != nullptr) {
    if (ui::Form* form = Host()->CurrentForm())
      SetControl(std::make_unique<ui::MouseCatcher>(*form));
  }
  ui::Control* control = Control();
  if (control == nullptr) return;
  ApplyToControl();
  // For example, ID 12 gives the name "Cap12".
  control->setName(kControlTag + std::to_string(ID()));
  AttachWindowInput(*control);
  GetState().ContainerVisible = true;
  // Any text set by an assignment is replaced by the stored Text here.
  display_text_ = GetText();
}

std::string TxCaption::GetText() const { return GetValue(TxCaptionHelper::kTextField).AsString(); }

void TxCaption::SetDisplayText(std::string text) { display_text_ = std::move(text); }

void TxCaption::SetAssignedText(const std::string& text) {
  SetDisplayText(text);
  // Only the caption's own rectangle is invalidated.
  if (Host() != nullptr) Host()->Invalidate(GetRect());
}

// The options are reread from the row on every call. The returned reference is overwritten by the
// next call.
const RxCaptionOptions& TxCaption::GetOptions() {
  options_.FontName = GetValue(TxCaptionHelper::kFontNameField).AsString();
  options_.FontSize = GetValue(TxCaptionHelper::kFontSizeField).AsInt();
  options_.FontBold = GetValue(TxCaptionHelper::kFontBoldField).AsBool() ? 1 : 0;
  options_.FontItalic = GetValue(TxCaptionHelper::kFontItalicField).AsBool() ? 1 : 0;
  options_.FontColour = GetValue(TxCaptionHelper::kFontColourField).AsInt();
  options_.Alignment =
      static_cast<std::uint8_t>(GetValue(TxCaptionHelper::kAlignmentField).AsInt());
  options_.FontID = GetValue(TxCaptionHelper::kFontIDField).AsInt();
  options_.ColourID = GetValue(TxCaptionHelper::kColourIDField).AsInt();
  return options_;
}

void TxCaption::ApplyFont(RxCaptionFont& font) {
  const RxCaptionOptions& o = GetOptions();
  const bool highlighted = GetState().Highlighted;
  const auto highlight_colour = static_cast<gfx::Colour>(GetHighlightOptions().HighlightColour);
  font.Spec = text::FontSpec{};
  // FontID -1 uses the caption's own columns, a positive ID uses a system font, and 0 or any other
  // negative ID uses the default face.
  if (o.FontID == kOwnFont) {
    // Blanks are trimmed from the font name before it is used as the face.
    font.Spec.face = std::string(TrimBlanks(o.FontName));
    font.Spec.size = o.FontSize;
    font.Spec.bold = o.FontBold != 0;
    font.Spec.italic = o.FontItalic != 0;
    // The own-font case takes the raw FontColour column; the system and default cases go through
    // ColourID.
    font.Colour = highlighted ? highlight_colour : static_cast<gfx::Colour>(o.FontColour);
    return;
  }
  font.Spec.face = kDefaultFace;
  font.Spec.size = kDefaultSize;
  // A system font that the project does not hold leaves Arial 12.
  if (const RxSysFont* record =
          o.FontID > 0 ? TxSystemFontHelper::FontRecordOf(o.FontID) : nullptr) {
    font.Spec.face = record->FontName;
    font.Spec.size = record->FontSize;
    font.Spec.bold = record->Bold != 0;
    font.Spec.italic = record->Italic != 0;
  }
  font.Colour = highlighted ? highlight_colour : TxColourHelper::ColourOf(o.ColourID);
}

void TxCaption::Paint(gfx::Canvas& canvas) {
  if (!GetState().Shown()) return;
  RxCaptionFont font;
  ApplyFont(font);
  // The canvas state is saved and restored so the cleared brush does not leak into later painting.
  const gfx::CanvasState saved = canvas.save();
  // A clear brush keeps whatever lies under the text visible.
  canvas.brush().style = gfx::BrushStyle::Clear;
  const gfx::Rect rect = GetRect();
  const std::int32_t alignment = GetOptions().Alignment;
  if (alignment == kAlignTex) {
    PaintTex(canvas, rect);
  } else {
    text::drawText(canvas, font.Spec, font.Colour, rect, display_text_, DrawFlags(alignment));
  }
  canvas.restore(saved);
}

void TxCaption::PaintClipped(gfx::Canvas& canvas, const gfx::Rect& rect) {
  gfx::Rect common = rect;
  // Paint runs only when ClipToRect reports true for the given rectangle, and then it draws the
  // whole caption.
  if (ClipToRect(common)) Paint(canvas);
}

void TxCaption::PaintTex(gfx::Canvas& canvas, const gfx::Rect& rect) {
  if (g_typesetter == nullptr) return;
  const RxObjectState& state = GetState();
  // A zero or negative width or height draws nothing and logs nothing.
  if (state.Width <= 0 || state.Height <= 0) return;
  gfx::Bitmap bitmap;
  // A caption larger than any picture the drawing layer makes is a TeX
  // error, not an allocation.
  if (!bitmap.resize(state.Width, state.Height)) {
    LogError("TeX error");
    return;
  }
  const gfx::Rect whole{0, 0, bitmap.width(), bitmap.height()};
  gfx::Canvas picture(bitmap);
  // The background is copied in so the typesetter draws over what lies under the caption.
  picture.copyRect(whole, canvas, rect);
  const RxCaptionOptions& o = GetOptions();
  try {
    // Negative selectors are clamped, so the default FontID -1 reaches the typesetter as 0.
    g_typesetter->Typeset(display_text_, std::max(o.FontID, 0), std::max(o.ColourID, 0), bitmap);
    // The bitmap is copied back only when Typeset returns; a throw leaves the canvas untouched.
    canvas.copyRect(rect, bitmap, whole);
  } catch (...) {
    LogError("TeX error");
  }
}

TxCaptionHelper::TxCaptionHelper() : TxClickDragObjectHelper(TxCaption::kKind, TxCaption::kTable) {
  AddFields();
}

void TxCaptionHelper::AddFields() {
  // The base columns come first. kTextField to kColourIDField (27 to 36) address the ten columns
  // below in this order.
  TxClickDragObjectHelper::AddFields();
  AddField(MakeFieldDef("Text", kFieldMemo, 0, false, Variant("(new caption)"), true));
  AddField(MakeFieldDef("FontName", kFieldString, 50, false, Variant("Arial"), true));
  AddField(SmallColumn("FontSize", 12));
  AddField(BoolColumn("FontBold"));
  AddField(BoolColumn("FontItalic"));
  AddField(IntColumn("FontColour", 0));
  AddField(SmallColumn("Alignment", 0));
  AddField(IntColumn("AssignmentOwnerID", 0));
  AddField(IntColumn("FontID", -1));
  AddField(IntColumn("ColourID", 0));
}

void TxCaptionHelper::ListTables(NameList& control, LxList& pairs) {
  int at = control.Add("Captions");
  // The table entry goes at the same position as its name. A negative or out-of-range position
  // appends it at the end.
  if (at < 0 || at > pairs.Count()) at = pairs.Count();
  pairs.Insert(at, RxRecord{TxCaption::kTable, 0});
}

void TxCaptionHelper::Compile(CompileProgress& progress) { CompileTableData(progress, "captions"); }

std::unique_ptr<CaptionKind> RegisterCaptionKind() { return std::make_unique<CaptionKind>(); }

}  // namespace kv
